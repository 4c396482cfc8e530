#pragma once
#include <cstdint>
#include <functional>
#include <map>

#include "engine/input/InputSource.h"

namespace torvan {

/// Pad buttons in the order of SDL's game controller layout (Xbox names), so the window layer
/// converts by number.
enum class GamepadButton : uint8_t {
    A,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    Count
};

/// Pad axes in SDL's order. Sticks -1..1 with y growing downwards; triggers 0..1.
enum class GamepadAxis : uint8_t { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight, Count };

/// Game controllers as the game reads them; any number may be connected and they add up.
/// Left stick moves and steers, right stick looks, triggers are throttle and brake, A jumps (the
/// handbrake while driving), B interacts, X drops, Y enters or leaves the car, Start pauses,
/// right shoulder fires, left shoulder and the d-pad sides change weapon, d-pad down reloads,
/// d-pad up turns the tutorial page, Back shows the controls.
class GamepadInputSource final : public InputSource {
public:
    void Poll(InputFrame& frame, const TimeState& time) override;

    /// A pad arrived; its state starts at rest. Events for a pad never connected connect it.
    void Connect(int pad);
    /// A pad left: whatever it held is let go at once.
    void Disconnect(int pad);
    int connectedCount() const { return static_cast<int>(pads_.size()); }

    /// Sticks -1..1 (y down), triggers 0..1, as the hardware reports them: dead zones apply here.
    void SetAxis(int pad, GamepadAxis axis, float value);
    void SetButton(int pad, GamepadButton button, bool down);
    /// Lets go of every pad's sticks, triggers and buttons (focus loss); pads stay connected.
    void ReleaseAll();

    /// Stick deflection, 0..1, read as rest: worn sticks never quite centre.
    float stickDeadZone = 0.2f;
    /// Trigger travel, 0..1, read as released.
    float triggerDeadZone = 0.08f;
    /// Look axis units per 1/50 s at full right-stick deflection; each frame gives its share
    /// (the look axes are per-frame deltas, as from a mouse).
    float lookSpeed = 8;
    static constexpr double kLookSpeedFrame = 0.02;
    bool invertLookY = false;
    /// Back was pressed: the window layer shows or hides the controls overlay.
    std::function<void()> onToggleOverlay;

private:
    struct Pad {
        float axes[static_cast<int>(GamepadAxis::Count)] = {};
        bool held[static_cast<int>(GamepadButton::Count)] = {};
        bool pressed[static_cast<int>(GamepadButton::Count)] = {};  ///< went down since the last poll
    };
    Pad& PadFor(int pad);

    std::map<int, Pad> pads_;
    int weapon_ = 0;  ///< last weapon the shoulder or d-pad asked for, 0..4
};

}  // namespace torvan
