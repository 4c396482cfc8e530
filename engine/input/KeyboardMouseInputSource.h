#pragma once
#include <bitset>
#include <functional>

#include "engine/input/InputEvent.h"
#include "engine/input/InputSource.h"
#include "engine/input/KeyBindings.h"

namespace torvan {

/// Keyboard and mouse as the game reads them. Fed with events by the window layer (which has
/// already given the UI its chance to take them), it reports at each poll:
/// - "Horizontal"/"Vertical" from the move keys, and the same keys as throttle, brake and
///   steering, so on-foot and driving code each read what they need;
/// - "Mouse X"/"Mouse Y" look deltas while the pointer is captured;
/// - "Fire1" held, keys Space (also the handbrake) and R;
/// - the on-screen buttons the other keys stand for, as presses;
/// - every key no action claims, as itself (except Space and R, which mean jump and reload).
/// A press that starts and ends between two polls still counts once.
class KeyboardMouseInputSource final : public InputSource {
public:
    explicit KeyboardMouseInputSource(KeyBindings bindings = KeyBindings::Defaults());

    void Poll(InputFrame& frame, const TimeState& time) override;

    /// Takes one event; false when it meant nothing here (auto-repeat, motion while the pointer
    /// is free, a key-up for a key not held).
    bool HandleEvent(const InputEvent& event);
    /// Lets go of every key and button and drops pending look motion.
    void ReleaseAll();

    /// The game asks for a captured pointer on foot (mouse look) and a free one otherwise; call
    /// it when the mode changes. Pause (Escape) frees the pointer without changing the wish, and
    /// the next click in the game view captures it again.
    void SetPointerCaptured(bool captured);
    /// The wish alone: with it set, the next click in the game view captures the pointer (on
    /// foot from the first second of a trip); cleared, it frees the pointer too.
    void SetPointerCaptureWanted(bool wanted);
    bool PointerCaptured() const { return captured_; }
    /// Whether the game wants the pointer captured, even while Escape has freed it.
    bool PointerCaptureWanted() const { return captureWanted_; }
    /// Called with the new state whenever capture changes; the window grabs or frees the mouse.
    std::function<void(bool)> onPointerCaptureChanged;
    /// Asked at each poll for every key this source holds; a key it says is up is let go. The
    /// window layer answers from the keyboard's real state, so a key-up that never reached the
    /// source (taken by the UI, lost with focus) can't leave a key stuck down.
    std::function<bool(KeyCode)> keyStillDown;

    /// The controls overlay; toggled by the ToggleKeyBindings key.
    bool KeyBindingsOverlayVisible() const { return overlayVisible_; }
    void SetKeyBindingsOverlayVisible(bool visible) { overlayVisible_ = visible; }
    /// The frame-time figures; toggled by the ToggleFrameStats key.
    bool FrameStatsVisible() const { return frameStatsVisible_; }
    void SetFrameStatsVisible(bool visible) { frameStatsVisible_ = visible; }

    const KeyBindings& bindings() const { return bindings_; }
    /// Rebinding takes effect at once; keys held at the time are let go first.
    void SetBindings(KeyBindings bindings);

    /// Look axis units per pixel of mouse motion.
    float mouseSensitivity = kDefaultMouseSensitivity;
    /// Pushing the mouse away from the player looks down instead of up.
    bool invertMouseY = false;

    /// The player's stored look settings, read each time the pointer is captured, so a change
    /// made in a menu holds from the next capture on: "MouseSensitivity" (look units per pixel)
    /// and "InvertMouseY" (1 inverts). A setting never stored leaves the field as it is.
    static constexpr const char* kMouseSensitivityKey = "MouseSensitivity";
    static constexpr const char* kInvertMouseYKey = "InvertMouseY";
    static constexpr float kDefaultMouseSensitivity = 0.1f;
    /// Stored sensitivities outside this range (or not numbers) read as the default.
    static constexpr float kMinMouseSensitivity = 0.005f;
    static constexpr float kMaxMouseSensitivity = 2.0f;
    /// Reads the two settings from the current engine's preferences; without an engine the
    /// fields stay as they are.
    void ApplyStoredLookSettings();

    bool held(KeyCode key) const;

private:
    bool ActionHeld(InputAction action) const;
    bool ActionPressed(InputAction action) const;
    void SetCaptured(bool captured);

    KeyBindings bindings_;
    std::bitset<kKeyCodeCount> held_;
    std::bitset<kKeyCodeCount> pressed_;  ///< went down since the last poll
    float lookX_ = 0;
    float lookY_ = 0;
    float wheel_ = 0;
    bool captured_ = false;
    bool captureWanted_ = false;
    bool paused_ = false;  ///< the game clock stood still at the last poll
    bool overlayVisible_ = false;
    bool frameStatsVisible_ = false;
};

}  // namespace torvan
