/*
 * Builds a button's label with the matching key or pad button in brackets, and rewrites the Text
 * only on the first pass and when the active input device changes.
 */
#include "game/hud/KeyHint.h"

#include "engine/input/InputSystem.h"
#include "engine/input/KeyBindings.h"
#include "game/hud/TutorialOverlayView.h"

namespace torvan {

namespace {

// The pad's buttons for the actions that have HUD buttons (the pad layout is fixed).
const char* PadButton(InputAction action) {
    switch (action) {
        case InputAction::Interact: return "B";
        case InputAction::Drop: return "X";
        case InputAction::EnterExitCar: return "Y";
        case InputAction::Pause: return "Start";
        default: return nullptr;
    }
}

}  // namespace

std::string KeyHint::For(InputDevice device) const {
    const char* control = nullptr;
    // Declared out here because `control` may point into its buffer until the return builds the
    // string.
    std::string key;
    if (device == InputDevice::KeyboardMouse && action != InputAction::Count) {
        const std::vector<KeyCode>& keys = CurrentBindings().KeysFor(action);
        if (!keys.empty()) {
            key = KeyBindings::KeyName(keys.front());
            control = key.c_str();
        }
    } else if (device == InputDevice::Gamepad) {
        control = PadButton(action);
    }
    // An unbound action, a pad action without a button or any other device leaves `control` null
    // and gives the bare label.
    return control ? label + " (" + control + ")" : label;
}

void KeyHint::LateUpdate() {
    Text* t = text.Get();
    if (!t) return;
    const InputDevice device = InputSystem::Get().activeDevice();
    // shownDevice_ starts as KeyboardMouse, so without shown_ a player starting at the keyboard
    // would not get the first write.
    if (shown_ && device == shownDevice_) return;
    shown_ = true;
    shownDevice_ = device;
    t->text = For(device);
}

}  // namespace torvan
