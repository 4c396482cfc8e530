#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/input/KeyCode.h"
#include "engine/ui/OnScreenControl.h"
#include "engine/ui/PointerHandler.h"

namespace torvan {

/// Which driving control a touch button works.
enum class DrivingInput { None, Throttle, Brake, SteerLeft, SteerRight, Handbrake };

/// An on-screen button that is held rather than clicked: fire ("Fire1"), jump (the key Space),
/// the pedals and the steering buttons. While a finger is on it the named button and key are
/// held and the driving control is fully on; the frame of the press also sees the button and key
/// go down, even when the finger lifted again before that frame's poll.
class TouchButton : public Component, public IPointerHandler, public IOnScreenControl {
public:
    std::string buttonName;  ///< empty for none
    KeyCode key = KeyCode::None;
    DrivingInput driving = DrivingInput::None;

    bool IsHeld() const { return fingers_ > 0; }

    void OnEnable() override;
    void OnDisable() override;
    void OnPointerDown(const PointerEventData& event) override;
    void OnPointerUp(const PointerEventData& event) override;
    void WriteInput(InputFrame& frame) override;

private:
    int fingers_ = 0;
    bool tapPending_ = false;
};

}  // namespace torvan
