#include "engine/input/InputFrame.h"

#include <cmath>

#include "engine/math/Mathf.h"

namespace torvan {

namespace {

std::size_t Bit(KeyCode key) { return static_cast<std::size_t>(key); }

bool ValidKey(KeyCode key) { return key != KeyCode::None && Bit(key) < kKeyCodeCount; }

// Keeps whichever value is further from zero, so an idle source never masks an active one.
void KeepLarger(float& slot, float value) {
    if (std::fabs(value) > std::fabs(slot)) slot = value;
}

}  // namespace

bool InputFrame::IsDeltaAxis(std::string_view name) {
    return name == "Mouse X" || name == "Mouse Y" || name == "Mouse ScrollWheel";
}

void InputFrame::SetAxis(std::string_view name, float value) {
    if (std::isnan(value)) return;
    if (!IsDeltaAxis(name)) value = Mathf::Clamp(value, -1.0f, 1.0f);
    auto it = axes_.find(name);
    if (it == axes_.end()) {
        axes_.emplace(std::string(name), value);
    } else {
        KeepLarger(it->second, value);
    }
}

void InputFrame::SetButton(std::string_view name, bool held) {
    if (held) buttons_.emplace(name);
}

void InputFrame::TapButton(std::string_view name) {
    buttons_.emplace(name);
    buttonTaps_.emplace(name);
}

void InputFrame::SetKey(KeyCode key, bool held) {
    if (held && ValidKey(key)) keys_.set(Bit(key));
}

void InputFrame::TapKey(KeyCode key) {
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

void InputFrame::PressUiButton(std::string_view name) { uiPresses_.emplace(name); }

float InputFrame::axis(std::string_view name) const {
    auto it = axes_.find(name);
    return it == axes_.end() ? 0.0f : it->second;
}

bool InputFrame::button(std::string_view name) const { return buttons_.contains(name); }

bool InputFrame::buttonTapped(std::string_view name) const { return buttonTaps_.contains(name); }

bool InputFrame::key(KeyCode key) const { return ValidKey(key) && keys_.test(Bit(key)); }

bool InputFrame::keyTapped(KeyCode key) const { return ValidKey(key) && keyTaps_.test(Bit(key)); }

}  // namespace torvan
