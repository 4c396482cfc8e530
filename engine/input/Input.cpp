/*
 * Static front door to input: each call fetches the current InputSystem and passes the question
 * on, so no state is held here. Pointer capture takes a second step, looking up the keyboard and
 * mouse source among the system's sources, and copes with there being none.
 */
#include "engine/input/Input.h"

#include "engine/input/InputSystem.h"
#include "engine/input/KeyboardMouseInputSource.h"

namespace torvan {

// Reads the raw axis just as GetAxisRaw does, so the two give the same value and no smoothing is
// added here.
float Input::GetAxis(std::string_view name) { return InputSystem::Get().GetAxisRaw(name); }
float Input::GetAxisRaw(std::string_view name) { return InputSystem::Get().GetAxisRaw(name); }
bool Input::GetButton(std::string_view name) { return InputSystem::Get().GetButton(name); }
bool Input::GetButtonDown(std::string_view name) { return InputSystem::Get().GetButtonDown(name); }
bool Input::GetButtonUp(std::string_view name) { return InputSystem::Get().GetButtonUp(name); }
bool Input::GetKey(KeyCode key) { return InputSystem::Get().GetKey(key); }
bool Input::GetKeyDown(KeyCode key) { return InputSystem::Get().GetKeyDown(key); }
bool Input::GetKeyUp(KeyCode key) { return InputSystem::Get().GetKeyUp(key); }
bool Input::anyKey() { return InputSystem::Get().anyKey(); }
bool Input::anyKeyDown() { return InputSystem::Get().anyKeyDown(); }
float Input::Throttle() { return InputSystem::Get().throttle(); }
float Input::Brake() { return InputSystem::Get().brake(); }
float Input::Steer() { return InputSystem::Get().steer(); }
bool Input::Handbrake() { return InputSystem::Get().handbrake(); }
bool Input::ConsumeButtonPress(std::string_view name) { return InputSystem::Get().ConsumeButtonPress(name); }
bool Input::GetUiButtonDown(std::string_view name) { return InputSystem::Get().GetUiButtonDown(name); }

void Input::SetPointerCaptured(bool captured) {
    // Without a keyboard and mouse source the request is dropped, not stored, so a source added
    // later won't learn of it from here.
    if (auto* mouse = InputSystem::Get().FindSource<KeyboardMouseInputSource>()) mouse->SetPointerCaptured(captured);
}

void Input::SetPointerCaptureWanted(bool wanted) {
    if (auto* mouse = InputSystem::Get().FindSource<KeyboardMouseInputSource>()) mouse->SetPointerCaptureWanted(wanted);
}

bool Input::PointerCaptured() {
    const auto* mouse = InputSystem::Get().FindSource<KeyboardMouseInputSource>();
    // No such source reads as not captured.
    return mouse && mouse->PointerCaptured();
}

}  // namespace torvan
