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
    const std::map<std::string, float, std::less<>>& axes() const { return axes_; }
    const NameSet& buttons() const { return buttons_; }
    const NameSet& buttonTaps() const { return buttonTaps_; }
    const std::bitset<kKeyCodeCount>& keys() const { return keys_; }
    const std::bitset<kKeyCodeCount>& keyTaps() const { return keyTaps_; }
    const NameSet& uiPresses() const { return uiPresses_; }

    /// True for "Mouse X", "Mouse Y" and "Mouse ScrollWheel".
    static bool IsDeltaAxis(std::string_view name);

private:
    std::map<std::string, float, std::less<>> axes_;
    NameSet buttons_;
    NameSet buttonTaps_;
    std::bitset<kKeyCodeCount> keys_;
    std::bitset<kKeyCodeCount> keyTaps_;
    NameSet uiPresses_;
    float throttle_ = 0;
    float brake_ = 0;
    float steer_ = 0;
    bool handbrake_ = false;
};

}  // namespace torvan
