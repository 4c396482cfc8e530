#pragma once
#include <bitset>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "engine/input/KeyCode.h"

namespace torvan {

/// What all input sources reported for one frame. Sources combine: an axis keeps the value with
/// the largest magnitude, buttons and keys are held when any source holds them.
class InputFrame {
public:
    /// Back to nothing reported, keeping the names seen so far: a frame that reports the same
    /// axes and buttons as the last allocates nothing.
    void Reset();

    /// Mouse axes are per-frame deltas and pass unclamped; every other axis is clamped to -1..1.
    void SetAxis(std::string_view name, float value);
    void SetButton(std::string_view name, bool held = true);
    /// The button went down since the last poll. It counts as held this frame, so a press that
    /// began and ended between two frames is still seen, and it reads as down even when the
    /// button was already held (released and pressed again between polls).
    void TapButton(std::string_view name);
    void SetKey(KeyCode key, bool held = true);
    void TapKey(KeyCode key);
    void SetThrottle(float throttle);  ///< 0..1; the largest wins
    void SetBrake(float brake);        ///< 0..1; the largest wins
    void SetSteer(float steer);        ///< -1..1; the largest magnitude wins
    void SetHandbrake(bool pulled);
    /// A named on-screen button was pressed (a went-down event, no held state).
    void PressUiButton(std::string_view name);

    /// 0 for an axis nobody reported.
    float axis(std::string_view name) const;
    bool button(std::string_view name) const;
    bool buttonTapped(std::string_view name) const;
    bool key(KeyCode key) const;
    bool keyTapped(KeyCode key) const;
    float throttle() const { return throttle_; }
    float brake() const { return brake_; }
    float steer() const { return steer_; }
    bool handbrake() const { return handbrake_; }

    using NameSet = std::set<std::string, std::less<>>;
    /// Calls `f(name)` for each button held this frame.
    template <class F>
    void ForEachButton(F&& f) const {
        for (const auto& [name, held] : buttons_)
            if (held) f(name);
    }
    bool anyButton() const;
    const std::bitset<kKeyCodeCount>& keys() const { return keys_; }
    const std::bitset<kKeyCodeCount>& keyTaps() const { return keyTaps_; }
    const NameSet& uiPresses() const { return uiPresses_; }

    /// True for "Mouse X", "Mouse Y" and "Mouse ScrollWheel".
    static bool IsDeltaAxis(std::string_view name);

private:
    // Names stay once seen; a name not reported this frame reads 0 or false.
    using NameFlags = std::map<std::string, bool, std::less<>>;
    std::map<std::string, float, std::less<>> axes_;
    NameFlags buttons_;
    NameFlags buttonTaps_;
    std::bitset<kKeyCodeCount> keys_;
    std::bitset<kKeyCodeCount> keyTaps_;
    NameSet uiPresses_;
    float throttle_ = 0;
    float brake_ = 0;
    float steer_ = 0;
    bool handbrake_ = false;
};

}  // namespace torvan
