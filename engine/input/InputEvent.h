#pragma once
#include <cstdint>

#include "engine/input/KeyCode.h"

namespace torvan {

/// A keyboard or mouse event in the engine's own terms, so the mapping from keys to game input
/// is the same whatever window layer delivered it. Mouse buttons are keys (KeyCode::Mouse0..2).
struct InputEvent {
    enum class Kind : uint8_t {
        KeyDown,
        KeyUp,
        PointerMotion,  ///< dx, dy: pixels moved, y growing downwards
        Wheel,          ///< dy: notches, away from the player positive
        FocusLost,      ///< the window stopped receiving keys: whatever is held is let go
    };
    Kind kind = Kind::KeyDown;
    KeyCode key = KeyCode::None;
    bool repeat = false;  ///< the keyboard's auto-repeat, not a new press
    float dx = 0;
    float dy = 0;
};

}  // namespace torvan
