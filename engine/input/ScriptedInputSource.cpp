/*
 * Stores what code asks for between polls and writes it into the frame at each Poll. Held state
 * sits in a map and sets and is written again every time, while taps and on-screen presses wait in
 * vectors that Poll empties after delivery. The time argument is ignored, so results depend only
 * on the calls made before each Poll.
 */
#include "engine/input/ScriptedInputSource.h"

#include "engine/input/InputFrame.h"

namespace torvan {

void ScriptedInputSource::Poll(InputFrame& frame, const TimeState& /*time*/) {
    for (auto& [name, value] : axes_) frame.SetAxis(name, value);
    for (auto& b : buttons_) frame.SetButton(b);
    for (KeyCode k : keys_) frame.SetKey(k);
    for (auto& b : buttonTaps_) frame.TapButton(b);
    for (KeyCode k : keyTaps_) frame.TapKey(k);
    for (auto& u : uiPresses_) frame.PressUiButton(u);
    frame.SetThrottle(throttle_);
    frame.SetBrake(brake_);
    frame.SetSteer(steer_);
    frame.SetHandbrake(handbrake_);
    // Emptied only after delivery; entries left here would repeat at every later poll.
    buttonTaps_.clear();
    keyTaps_.clear();
    uiPresses_.clear();
}

void ScriptedInputSource::SetAxis(const std::string& name, float value) { axes_[name] = value; }

void ScriptedInputSource::Press(const std::string& button) { buttons_.insert(button); }

// Presses aren't counted: two Press calls on one button need a single Release.
void ScriptedInputSource::Release(const std::string& button) { buttons_.erase(button); }

void ScriptedInputSource::Tap(const std::string& button) { buttonTaps_.push_back(button); }

void ScriptedInputSource::PressKey(KeyCode key) { keys_.insert(key); }

void ScriptedInputSource::ReleaseKey(KeyCode key) { keys_.erase(key); }

void ScriptedInputSource::TapKey(KeyCode key) { keyTaps_.push_back(key); }

void ScriptedInputSource::SetDriving(float throttle, float brake, float steer, bool handbrake) {
    throttle_ = throttle;
    brake_ = brake;
    steer_ = steer;
    handbrake_ = handbrake;
}

void ScriptedInputSource::PressUiButton(const std::string& name) { uiPresses_.push_back(name); }

void ScriptedInputSource::ReleaseAll() {
    // An erased axis is no longer written to the frame, whereas one set to 0 still is.
    axes_.clear();
    buttons_.clear();
    keys_.clear();
    buttonTaps_.clear();
    keyTaps_.clear();
    uiPresses_.clear();
    SetDriving(0, 0, 0, false);
}

}  // namespace torvan
