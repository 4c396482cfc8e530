#pragma once
#include <cstddef>
#include <cstdint>

namespace torvan {

/// The kinds of control a player plays with; what the game says about its controls follows the
/// one last used.
enum class InputDevice : uint8_t {
    KeyboardMouse,
    Gamepad,
    Touch,
};

inline constexpr std::size_t kInputDeviceCount = 3;

}  // namespace torvan
