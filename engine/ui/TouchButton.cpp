/*
 * Turns fingers on a button into held input. Pointer events only change a finger count and a
 * pending-tap flag, and WriteInput later copies that state into the frame. The button is
 * registered for polling while enabled, and both enabling and disabling clear the state so no
 * press carries over.
 */
#include "engine/ui/TouchButton.h"

#include "engine/input/InputFrame.h"
#include "engine/ui/UISystem.h"

namespace torvan {

void TouchButton::OnEnable() {
    fingers_ = 0;
    tapPending_ = false;
    UISystem::Get().input().Register(this);
}

void TouchButton::OnDisable() {
    fingers_ = 0;
    tapPending_ = false;
    UISystem::Get().input().Unregister(this);
}

void TouchButton::OnPointerDown(const PointerEventData& /*event*/) {
    ++fingers_;
    // Stays set when the finger lifts, so a press and release between two polls still reaches the
    // next frame.
    tapPending_ = true;
}

void TouchButton::OnPointerUp(const PointerEventData& /*event*/) {
    // Hiding the button drops its fingers, so a release may come for one it no longer counts.
    if (fingers_ > 0) --fingers_;
}

void TouchButton::WriteInput(InputFrame& frame) {
    // Worked out before the flag is cleared, so even such a short tap drives the pedal or steering
    // for one frame.
    const bool on = fingers_ > 0 || tapPending_;
    if (!buttonName.empty()) {
        if (tapPending_)
            frame.TapButton(buttonName);
        else
            frame.SetButton(buttonName, on);
    }
    if (key != KeyCode::None) {
        if (tapPending_)
            frame.TapKey(key);
        else
            frame.SetKey(key, on);
    }
    tapPending_ = false;
    // Driving controls are written only while on, whereas the button and key above are also
    // written as released.
    if (!on) return;
    switch (driving) {
        case DrivingInput::None: break;
        case DrivingInput::Throttle: frame.SetThrottle(1); break;
        case DrivingInput::Brake: frame.SetBrake(1); break;
        case DrivingInput::SteerLeft: frame.SetSteer(-1); break;
        case DrivingInput::SteerRight: frame.SetSteer(1); break;
        case DrivingInput::Handbrake: frame.SetHandbrake(true); break;
    }
}

}  // namespace torvan
