#include "engine/input/GamepadInputSource.h"

#include "engine/input/InputSystem.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Time.h"
#include "engine/input/InputFrame.h"
#include "engine/math/Mathf.h"

namespace torvan {

namespace {

constexpr int kWeaponCount = 5;

int Index(GamepadAxis a) { return static_cast<int>(a); }
int Index(GamepadButton b) { return static_cast<int>(b); }

// Radial dead zone, rescaled so the stick still reaches 1 and starts from 0 just past the zone:
// diagonals stay diagonal and there is no jump at the zone's edge.
void DeadZone(float& x, float& y, float zone) {
    const float length = std::sqrt(x * x + y * y);
    if (length <= zone || zone >= 1) {
        x = y = 0;
        return;
    }
    const float scaled = Mathf::Min(1.0f, (length - zone) / (1 - zone));
    x = x / length * scaled;
    y = y / length * scaled;
}

float Trigger(float value, float zone) {
    if (value <= zone || zone >= 1) return 0;
    return Mathf::Clamp01((value - zone) / (1 - zone));
}

std::string WeaponButton(int index) { return "Weapon" + std::to_string(index); }

}  // namespace

GamepadInputSource::Pad& GamepadInputSource::PadFor(int pad) { return pads_[pad]; }

void GamepadInputSource::Connect(int pad) { pads_[pad] = Pad{}; }

void GamepadInputSource::Disconnect(int pad) { pads_.erase(pad); }

void GamepadInputSource::SetAxis(int pad, GamepadAxis axis, float value) {
    if (axis >= GamepadAxis::Count || std::isnan(value)) return;
    PadFor(pad).axes[Index(axis)] = Mathf::Clamp(value, -1.0f, 1.0f);
    const bool trigger = axis == GamepadAxis::TriggerLeft || axis == GamepadAxis::TriggerRight;
    if (std::fabs(value) > (trigger ? triggerDeadZone : stickDeadZone)) InputSystem::NoteActivity(InputDevice::Gamepad);
}

void GamepadInputSource::SetButton(int pad, GamepadButton button, bool down) {
    if (button >= GamepadButton::Count) return;
    Pad& p = PadFor(pad);
    const int i = Index(button);
    if (down && !p.held[i]) {
        p.pressed[i] = true;
        InputSystem::NoteActivity(InputDevice::Gamepad);
        if (button == GamepadButton::Back && onToggleOverlay) onToggleOverlay();
    }
    p.held[i] = down;
}

void GamepadInputSource::ReleaseAll() {
    for (auto& [id, pad] : pads_) pad = Pad{};
}

void GamepadInputSource::Poll(InputFrame& frame, const TimeState& time) {
    using B = GamepadButton;
    for (auto& entry : pads_) {
        // A named reference, not a structured binding: clang before 16 can't capture those.
        Pad& pad = entry.second;
        auto held = [&pad](B b) { return pad.held[Index(b)]; };
        auto pressed = [&pad](B b) { return pad.pressed[Index(b)]; };

        float mx = pad.axes[Index(GamepadAxis::LeftX)];
        float my = pad.axes[Index(GamepadAxis::LeftY)];
        DeadZone(mx, my, stickDeadZone);
        frame.SetAxis("Horizontal", mx);
        frame.SetAxis("Vertical", -my);
        frame.SetSteer(mx);

        float lx = pad.axes[Index(GamepadAxis::RightX)];
        float ly = pad.axes[Index(GamepadAxis::RightY)];
        DeadZone(lx, ly, stickDeadZone);
        // Squared response: fine aim near the centre, full turning speed at the rim.
        const float rim = std::sqrt(lx * lx + ly * ly);
        // The look axes are per-frame turns; a held stick turns by the time the frame took, so the
        // view turns as fast at any frame rate. A stalled frame is cut as the simulation cuts it,
        // so the view doesn't jump.
        const double seconds = std::min(time.unscaledDeltaTime, time.maximumDeltaTime);
        const float perFrame = lookSpeed * static_cast<float>(seconds / kLookSpeedFrame);
        frame.SetAxis("Mouse X", lx * rim * perFrame);
        frame.SetAxis("Mouse Y", (invertLookY ? ly : -ly) * rim * perFrame);

        frame.SetThrottle(Trigger(pad.axes[Index(GamepadAxis::TriggerRight)], triggerDeadZone));
        frame.SetBrake(Trigger(pad.axes[Index(GamepadAxis::TriggerLeft)], triggerDeadZone));

        if (held(B::A)) frame.SetKey(KeyCode::Space);
        if (pressed(B::A)) frame.TapKey(KeyCode::Space);
        frame.SetHandbrake(held(B::A) || pressed(B::A));
        if (held(B::DpadDown)) frame.SetKey(KeyCode::R);
        if (pressed(B::DpadDown)) frame.TapKey(KeyCode::R);
        if (held(B::RightShoulder)) frame.SetButton("Fire1");
        if (pressed(B::RightShoulder)) frame.TapButton("Fire1");

        if (pressed(B::B)) frame.PressUiButton("Interact");
        if (pressed(B::X)) frame.PressUiButton("Drop");
        if (pressed(B::Y)) {
            frame.PressUiButton("EnterCar");
            frame.PressUiButton("ExitCar");
        }
        if (pressed(B::Start)) frame.PressUiButton("Pause");
        if (pressed(B::DpadUp)) frame.PressUiButton("TutorialNext");
        if (pressed(B::LeftShoulder) || pressed(B::DpadRight)) {
            weapon_ = (weapon_ + 1) % kWeaponCount;
            frame.PressUiButton(WeaponButton(weapon_));
        }
        if (pressed(B::DpadLeft)) {
            weapon_ = (weapon_ + kWeaponCount - 1) % kWeaponCount;
            frame.PressUiButton(WeaponButton(weapon_));
        }
        for (bool& p : pad.pressed) p = false;
    }
}

}  // namespace torvan
