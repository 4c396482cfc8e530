#pragma once
// Conversions from SDL's events to the engine's own input events. Plain functions over the event
// structs, so they run (and are tested) without SDL_Init or a window.
#include <SDL.h>

#include <optional>

#include "engine/input/GamepadInputSource.h"
#include "engine/input/InputEvent.h"
#include "engine/input/KeyCode.h"

namespace torvan {

/// The key at that keyboard position (US layout names: WASD stays under the left hand on any
/// layout), or KeyCode::None for keys the game has no code for.
KeyCode KeyCodeFromScancode(SDL_Scancode scancode);
/// SDL_BUTTON_LEFT → Mouse0, SDL_BUTTON_RIGHT → Mouse1, SDL_BUTTON_MIDDLE → Mouse2, else None.
KeyCode KeyCodeFromMouseButton(uint8_t button);
/// Where SDL puts that key (the first scancode for keys with two, such as Enter); for key-state
/// queries.
SDL_Scancode ScancodeFromKeyCode(KeyCode key);

/// The keyboard, mouse or focus event `event` stands for; nothing for every other event, and for
/// the mouse events SDL makes up from touches (the on-screen controls handle those).
std::optional<InputEvent> ToInputEvent(const SDL_Event& event);

/// A pad event: which pad (SDL's joystick instance id) and what changed.
struct GamepadEvent {
    enum class Kind : uint8_t { Added, Removed, Axis, Button };
    Kind kind = Kind::Axis;
    int pad = 0;  ///< instance id; for Added, SDL's device index until the pad is opened
    GamepadAxis axis = GamepadAxis::Count;
    GamepadButton button = GamepadButton::Count;
    float value = 0;  ///< sticks -1..1 (y down), triggers 0..1, buttons 1 down / 0 up
};

/// The game-controller event `event` stands for; nothing for other events and for axes and
/// buttons the game doesn't know.
std::optional<GamepadEvent> ToGamepadEvent(const SDL_Event& event);

}  // namespace torvan
