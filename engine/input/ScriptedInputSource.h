#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/input/InputSource.h"
#include "engine/input/KeyCode.h"

namespace torvan {

/// Input driven from code: tests and the autopilot. Axes, held buttons, held keys and the
/// driving controls stay as set until changed; taps and on-screen presses are reported by the
/// next poll only, so a tap made before frame N begins is down for exactly frame N.
class ScriptedInputSource final : public InputSource {
public:
    void Poll(InputFrame& frame, const TimeState& time) override;

    void SetAxis(const std::string& name, float value);
    void Press(const std::string& button);
    void Release(const std::string& button);
    /// Down and held for the next frame only, up the frame after.
    void Tap(const std::string& button);
    void PressKey(KeyCode key);
    void ReleaseKey(KeyCode key);
    void TapKey(KeyCode key);
    /// Throttle and brake 0..1, steer -1..1.
    void SetDriving(float throttle, float brake, float steer, bool handbrake);
    /// Presses a named on-screen button ("Interact", "EnterCar", …) for the next frame.
    void PressUiButton(const std::string& name);
    /// Lets go of everything: axes to 0, buttons, keys and driving released, pending taps dropped.
    void ReleaseAll();

private:
    std::map<std::string, float> axes_;
    std::set<std::string> buttons_;
    std::set<KeyCode> keys_;
    std::vector<std::string> buttonTaps_;
    std::vector<KeyCode> keyTaps_;
    std::vector<std::string> uiPresses_;
    float throttle_ = 0;
    float brake_ = 0;
    float steer_ = 0;
    bool handbrake_ = false;
};

}  // namespace torvan
