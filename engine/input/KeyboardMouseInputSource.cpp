#include "engine/input/KeyboardMouseInputSource.h"

#include <cmath>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/input/InputFrame.h"
#include "engine/input/InputSystem.h"
#include "engine/prefs/PlayerPrefs.h"

namespace torvan {

namespace {

std::size_t Bit(KeyCode key) { return static_cast<std::size_t>(key); }

bool Valid(KeyCode key) { return key != KeyCode::None && Bit(key) < kKeyCodeCount; }

// Keys the game reads as actions (jump, reload). Unbound, they must stay silent, or moving jump
// to another key would leave Space jumping too.
bool IsActionOutput(KeyCode key) { return key == KeyCode::Space || key == KeyCode::R; }

// The actions that stand for an on-screen button; the source presses it when a key goes down.
constexpr InputAction kUiActions[] = {
    InputAction::Interact, InputAction::Drop,        InputAction::EnterExitCar, InputAction::Pause,
    InputAction::Weapon1,  InputAction::Weapon2,     InputAction::Weapon3,      InputAction::Weapon4,
    InputAction::Weapon5,  InputAction::TutorialNext};

}  // namespace

KeyboardMouseInputSource::KeyboardMouseInputSource(KeyBindings bindings) : bindings_(std::move(bindings)) {}

bool KeyboardMouseInputSource::held(KeyCode key) const { return Valid(key) && held_.test(Bit(key)); }

bool KeyboardMouseInputSource::ActionHeld(InputAction action) const {
    for (KeyCode key : bindings_.KeysFor(action))
        if (held_.test(Bit(key))) return true;
    return false;
}

bool KeyboardMouseInputSource::ActionPressed(InputAction action) const {
    for (KeyCode key : bindings_.KeysFor(action))
        if (pressed_.test(Bit(key))) return true;
    return false;
}

bool KeyboardMouseInputSource::HandleEvent(const InputEvent& event) {
    switch (event.kind) {
        case InputEvent::Kind::FocusLost:
            // Without focus the key-ups go to another window; holding on would leave the car
            // accelerating on its own.
            ReleaseAll();
            SetCaptured(false);
            return true;
        case InputEvent::Kind::KeyDown: {
            if (event.repeat || !Valid(event.key)) return false;
            InputSystem::NoteActivity(InputDevice::KeyboardMouse);
            // The click that takes the pointer back is not a shot. A paused game keeps the
            // pointer for its menu, whatever is clicked.
            if (event.key == KeyCode::Mouse0 && captureWanted_ && !captured_ && !paused_) {
                SetCaptured(true);
                return true;
            }
            const InputAction action = bindings_.ActionFor(event.key);
            if (action == InputAction::Count && IsActionOutput(event.key)) return false;
            held_.set(Bit(event.key));
            pressed_.set(Bit(event.key));
            if (action == InputAction::ToggleKeyBindings) overlayVisible_ = !overlayVisible_;
            if (action == InputAction::ToggleFrameStats) frameStatsVisible_ = !frameStatsVisible_;
            // A paused game needs the pointer for its menu.
            if (action == InputAction::Pause) SetCaptured(false);
            return true;
        }
        case InputEvent::Kind::KeyUp:
            if (!held(event.key)) return false;
            held_.reset(Bit(event.key));
            return true;
        case InputEvent::Kind::PointerMotion:
            if (!captured_) return false;
            InputSystem::NoteActivity(InputDevice::KeyboardMouse);
            lookX_ += event.dx * mouseSensitivity;
            // Screen y grows downwards; pushing the mouse away looks up.
            lookY_ += (invertMouseY ? event.dy : -event.dy) * mouseSensitivity;
            return true;
        case InputEvent::Kind::Wheel: wheel_ += event.dy; return true;
    }
    return false;
}

void KeyboardMouseInputSource::Poll(InputFrame& frame, const TimeState& time) {
    // However the game was paused (Escape, the on-screen button, a lost focus), its menu needs
    // the pointer.
    paused_ = time.timeScale <= 0;
    if (paused_) SetCaptured(false);
    if (keyStillDown && held_.any()) {
        for (std::size_t i = 0; i < kKeyCodeCount; ++i)
            if (held_.test(i) && !keyStillDown(static_cast<KeyCode>(i))) held_.reset(i);
    }
    auto active = [this](InputAction a) { return ActionHeld(a) || ActionPressed(a); };
    const float horizontal =
        (active(InputAction::MoveRight) ? 1.0f : 0.0f) - (active(InputAction::MoveLeft) ? 1.0f : 0.0f);
    const float vertical =
        (active(InputAction::MoveForward) ? 1.0f : 0.0f) - (active(InputAction::MoveBack) ? 1.0f : 0.0f);
    frame.SetAxis("Horizontal", horizontal);
    frame.SetAxis("Vertical", vertical);
    frame.SetThrottle(active(InputAction::MoveForward) ? 1.0f : 0.0f);
    frame.SetBrake(active(InputAction::MoveBack) ? 1.0f : 0.0f);
    frame.SetSteer(horizontal);

    if (ActionHeld(InputAction::Fire)) frame.SetButton("Fire1");
    if (ActionPressed(InputAction::Fire)) frame.TapButton("Fire1");
    if (ActionHeld(InputAction::Jump)) frame.SetKey(KeyCode::Space);
    if (ActionPressed(InputAction::Jump)) frame.TapKey(KeyCode::Space);
    frame.SetHandbrake(active(InputAction::Jump));
    if (ActionHeld(InputAction::Reload)) frame.SetKey(KeyCode::R);
    if (ActionPressed(InputAction::Reload)) frame.TapKey(KeyCode::R);

    for (InputAction action : kUiActions) {
        if (!ActionPressed(action)) continue;
        frame.PressUiButton(InputActionUiButton(action));
        // One key for both ways; the game acts on whichever applies and the other lapses.
        if (action == InputAction::EnterExitCar) frame.PressUiButton("ExitCar");
    }

    // Keys no action claims pass through as themselves, for whatever reads them directly (the
    // touch controls' toggle, debug keys).
    for (std::size_t i = 0; i < kKeyCodeCount; ++i) {
        if (!held_.test(i) && !pressed_.test(i)) continue;
        const auto key = static_cast<KeyCode>(i);
        if (bindings_.ActionFor(key) != InputAction::Count) continue;
        if (pressed_.test(i)) frame.TapKey(key);
        if (held_.test(i)) frame.SetKey(key);
    }

    frame.SetAxis("Mouse X", lookX_);
    frame.SetAxis("Mouse Y", lookY_);
    frame.SetAxis("Mouse ScrollWheel", wheel_);
    lookX_ = lookY_ = wheel_ = 0;
    pressed_.reset();
}

void KeyboardMouseInputSource::ReleaseAll() {
    held_.reset();
    pressed_.reset();
    lookX_ = lookY_ = wheel_ = 0;
}

void KeyboardMouseInputSource::SetPointerCaptured(bool captured) {
    captureWanted_ = captured;
    SetCaptured(captured);
}

void KeyboardMouseInputSource::SetPointerCaptureWanted(bool wanted) {
    captureWanted_ = wanted;
    if (!wanted) SetCaptured(false);
}

void KeyboardMouseInputSource::ApplyStoredLookSettings() {
    if (!Engine::Current()) return;
    if (PlayerPrefs::HasKey(kMouseSensitivityKey)) {
        const float stored = PlayerPrefs::GetFloat(kMouseSensitivityKey, kDefaultMouseSensitivity);
        mouseSensitivity = std::isfinite(stored) && stored >= kMinMouseSensitivity && stored <= kMaxMouseSensitivity
                               ? stored
                               : kDefaultMouseSensitivity;
    }
    if (PlayerPrefs::HasKey(kInvertMouseYKey)) invertMouseY = PlayerPrefs::GetInt(kInvertMouseYKey, 0) == 1;
}

void KeyboardMouseInputSource::SetCaptured(bool captured) {
    if (captured == captured_) return;
    captured_ = captured;
    if (captured) ApplyStoredLookSettings();
    // Motion from before the grab was the player aiming at the window, not turning.
    lookX_ = lookY_ = 0;
    if (onPointerCaptureChanged) onPointerCaptureChanged(captured);
}

void KeyboardMouseInputSource::SetBindings(KeyBindings bindings) {
    ReleaseAll();
    bindings_ = std::move(bindings);
}

}  // namespace torvan
