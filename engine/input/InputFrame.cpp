/*
 * Merges what several input sources report into one frame's state. The setters only raise flags or
 * move values further from zero, so a source reporting idle cannot cancel another, and Reset is
 * what brings everything back down before the next round of polling. A tap sets both the held flag
 * and a separate tap flag. The getters only look names up, so asking for an unknown one adds no
 * entry.
 */
#include "engine/input/InputFrame.h"

#include <cmath>

#include "engine/math/Mathf.h"

namespace torvan {

namespace {

std::size_t Bit(KeyCode key) { return static_cast<std::size_t>(key); }

bool ValidKey(KeyCode key) { return key != KeyCode::None && Bit(key) < kKeyCodeCount; }

// Keeps whichever value is further from zero, so an idle source never masks an active one.
void KeepLarger(float& slot, float value) {
    // The comparison is strict, so on a tie the first report stays: 1 followed by -1 leaves 1.
    if (std::fabs(value) > std::fabs(slot)) slot = value;
}

// The lookup takes the view as it is; a string is built only the first time a name appears.
void Raise(std::map<std::string, bool, std::less<>>& flags, std::string_view name) {
    auto it = flags.find(name);
    if (it == flags.end())
        flags.emplace(std::string(name), true);
    else
        it->second = true;
}

}  // namespace

void InputFrame::Reset() {
    for (auto& axis : axes_) axis.second = 0;
    for (auto& b : buttons_) b.second = false;
    for (auto& b : buttonTaps_) b.second = false;
    keys_.reset();
    keyTaps_.reset();
    uiPresses_.clear();
    throttle_ = brake_ = steer_ = 0;
    handbrake_ = false;
}

bool InputFrame::anyButton() const {
    for (const auto& b : buttons_)
        if (b.second) return true;
    return false;
}

bool InputFrame::IsDeltaAxis(std::string_view name) {
    return name == "Mouse X" || name == "Mouse Y" || name == "Mouse ScrollWheel";
}

void InputFrame::SetAxis(std::string_view name, float value) {
    // A NaN stored under a new name would stick for the frame, since no later value compares as
    // larger than it.
    if (std::isnan(value)) return;
    if (!IsDeltaAxis(name)) value = Mathf::Clamp(value, -1.0f, 1.0f);
    auto it = axes_.find(name);
    if (it == axes_.end()) {
        axes_.emplace(std::string(name), value);
    } else {
        // Deltas follow this rule too and are not summed: 3 and then 5 on "Mouse X" reads 5.
        KeepLarger(it->second, value);
    }
}

void InputFrame::SetButton(std::string_view name, bool held) {
    if (held) Raise(buttons_, name);
}

void InputFrame::TapButton(std::string_view name) {
    Raise(buttons_, name);
    Raise(buttonTaps_, name);
}

void InputFrame::SetKey(KeyCode key, bool held) {
    if (held && ValidKey(key)) keys_.set(Bit(key));
}

void InputFrame::TapKey(KeyCode key) {
    // The bitset throws on an index past its end, so invalid keys are dropped before it is
    // touched.
    if (!ValidKey(key)) return;
    keys_.set(Bit(key));
    keyTaps_.set(Bit(key));
}

void InputFrame::SetThrottle(float throttle) { throttle_ = Mathf::Max(throttle_, Mathf::Clamp01(throttle)); }

void InputFrame::SetBrake(float brake) { brake_ = Mathf::Max(brake_, Mathf::Clamp01(brake)); }

void InputFrame::SetSteer(float steer) {
    if (!std::isnan(steer)) KeepLarger(steer_, Mathf::Clamp(steer, -1.0f, 1.0f));
}

void InputFrame::SetHandbrake(bool pulled) { handbrake_ = handbrake_ || pulled; }

// The set holds a name once, so two sources pressing the same button in a frame make one press.
void InputFrame::PressUiButton(std::string_view name) { uiPresses_.emplace(name); }

float InputFrame::axis(std::string_view name) const {
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.0f : it->second;
}

bool InputFrame::button(std::string_view name) const {
    auto it = buttons_.find(name);
    return it != buttons_.end() && it->second;
}

bool InputFrame::buttonTapped(std::string_view name) const {
    auto it = buttonTaps_.find(name);
    return it != buttonTaps_.end() && it->second;
}

bool InputFrame::key(KeyCode key) const { return ValidKey(key) && keys_.test(Bit(key)); }

bool InputFrame::keyTapped(KeyCode key) const { return ValidKey(key) && keyTaps_.test(Bit(key)); }

}  // namespace torvan
