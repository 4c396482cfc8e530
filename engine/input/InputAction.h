#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace torvan {

/// What a player can ask for with a key, a mouse button or a pad button. The sources turn each
/// action into the names the game reads: axes, held buttons, keys, driving controls or
/// on-screen button presses.
enum class InputAction : uint8_t {
    MoveForward,        ///< "Vertical" +1 on foot, throttle while driving
    MoveBack,           ///< "Vertical" -1 on foot, brake (then reverse) while driving
    MoveLeft,           ///< "Horizontal" -1, steer left
    MoveRight,          ///< "Horizontal" +1, steer right
    Fire,               ///< button "Fire1", held
    Jump,               ///< key Space; the handbrake while driving
    Reload,             ///< key R
    Interact,           ///< on-screen "Interact"
    Drop,               ///< on-screen "Drop"
    EnterExitCar,       ///< on-screen "EnterCar" and "ExitCar" together: the game takes the one that applies
    Pause,              ///< on-screen "Pause"; also lets go of the mouse pointer
    Weapon1,            ///< on-screen "Weapon0" (knife)
    Weapon2,            ///< "Weapon1" (blowgun)
    Weapon3,            ///< "Weapon2" (crossbow)
    Weapon4,            ///< "Weapon3" (shotgun)
    Weapon5,            ///< "Weapon4" (rifle)
    TutorialNext,       ///< on-screen "TutorialNext"
    ToggleKeyBindings,  ///< shows or hides the controls overlay
    ToggleFrameStats,   ///< shows or hides the frame-time figures
    Count               ///< not an action: the number of actions
};

inline constexpr std::size_t kInputActionCount = static_cast<std::size_t>(InputAction::Count);

/// The on-screen button an action presses (first of two for EnterExitCar), or empty when the
/// action is not a button press.
std::string_view InputActionUiButton(InputAction action);

}  // namespace torvan
