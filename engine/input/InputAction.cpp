#include "engine/input/InputAction.h"

#include <array>

namespace torvan {

namespace {

constexpr std::array<std::string_view, kInputActionCount> kUiButtons{{
    "", "", "", "", "", "", "",  // moving, fire, jump and reload are axes, buttons and keys
    "Interact", "Drop", "EnterCar", "Pause", "Weapon0", "Weapon1", "Weapon2", "Weapon3", "Weapon4",
    "TutorialNext",
    "", "",  // the overlays belong to the input layer, not the game
}};

}  // namespace

std::string_view InputActionUiButton(InputAction action) {
    const auto i = static_cast<std::size_t>(action);
    return i < kInputActionCount ? kUiButtons[i] : std::string_view();
}

}  // namespace torvan
