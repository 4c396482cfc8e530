/*
 * Builds the rows of the controls list afresh on each call and keeps nothing between calls, so a
 * list held across a rebinding shows the old keys until it is asked for again. Only the keyboard
 * column follows the bindings. The gamepad column is fixed text that mirrors the button choices in
 * GamepadInputSource::Poll, so a change there has to be repeated here by hand.
 */
#include "engine/input/ControlsReference.h"

#include "engine/input/KeyBindings.h"

namespace torvan {

std::vector<ControlsRow> ControlsReference(const KeyBindings& b, KeyCode touchToggle, KeyCode questToggle) {
    using A = InputAction;
    // Captures the bindings by reference, which is fine because the labels are all built before
    // the function returns.
    auto keys = [&b](A a) { return b.KeysLabel(a); };
    auto move = keys(A::MoveForward) + ", " + keys(A::MoveLeft) + ", " + keys(A::MoveBack) + ", " +
                keys(A::MoveRight);
    // Same order as the weapon names in the row's action text: the third key listed belongs to the
    // crossbow.
    auto weapons = keys(A::Weapon1) + ", " + keys(A::Weapon2) + ", " + keys(A::Weapon3) + ", " +
                   keys(A::Weapon4) + ", " + keys(A::Weapon5);
    // Some actions feed two rows: MoveForward is also the throttle and Jump the handbrake, so
    // rebinding one changes both. The two toggles arrive as key codes, not actions, hence KeyName
    // in place of KeysLabel.
    return {
        {"On foot", "Move", move, "Left stick"},
        {"On foot", "Look", "Mouse (pointer captured)", "Right stick"},
        {"On foot", "Fire", keys(A::Fire), "Right shoulder"},
        {"On foot", "Jump", keys(A::Jump), "A"},
        {"On foot", "Reload", keys(A::Reload), "D-pad down"},
        {"On foot", "Interact", keys(A::Interact), "B"},
        {"On foot", "Drop", keys(A::Drop), "X"},
        {"On foot", "Knife, blowgun, crossbow, shotgun, rifle", weapons, "Left shoulder, d-pad left / right"},
        {"Driving", "Throttle", keys(A::MoveForward), "Right trigger"},
        {"Driving", "Brake, then reverse", keys(A::MoveBack), "Left trigger"},
        {"Driving", "Steer", keys(A::MoveLeft) + ", " + keys(A::MoveRight), "Left stick"},
        {"Driving", "Handbrake", keys(A::Jump), "A"},
        {"Anywhere", "Enter or leave the car", keys(A::EnterExitCar), "Y"},
        {"Anywhere", "Pause (frees the pointer)", keys(A::Pause), "Start"},
        {"Anywhere", "Next tutorial page", keys(A::TutorialNext), "D-pad up"},
        {"Anywhere", "Capture the pointer again", "Click in the game view", ""},
        {"Anywhere", "Show or hide this list", keys(A::ToggleKeyBindings), "Back"},
        {"Anywhere", "Frame time, draw calls, physics steps", keys(A::ToggleFrameStats), ""},
        {"Anywhere", "Open or fold the quest list", std::string(KeyBindings::KeyName(questToggle)), ""},
        {"Anywhere", "Touch controls on screen", std::string(KeyBindings::KeyName(touchToggle)), ""},
        {"Anywhere", "Fullscreen", "F11 / Alt+Enter", ""},
    };
}

}  // namespace torvan
