/*
 * Translates SDL's keyboard, mouse, focus and controller events into the engine's own event
 * structs, and maps keys between SDL scancodes and engine key codes. The functions keep no state:
 * whatever they can't translate comes back as an empty optional, KeyCode::None or
 * SDL_SCANCODE_UNKNOWN, which callers must check. One table of named keys serves both directions
 * of the key mapping, while letters, digits and F-keys are computed by offset.
 */
#include "engine/platform/sdl/SdlInputEvents.h"

namespace torvan {

// The pad enums mirror SDL's numbering, so events convert with a cast.
static_assert(static_cast<int>(GamepadButton::A) == SDL_CONTROLLER_BUTTON_A);
// Only some values are checked here; changing either enum's order between them would still compile
// but mix up buttons.
static_assert(static_cast<int>(GamepadButton::Start) == SDL_CONTROLLER_BUTTON_START);
static_assert(static_cast<int>(GamepadButton::RightShoulder) == SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
static_assert(static_cast<int>(GamepadButton::DpadRight) == SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
static_assert(static_cast<int>(GamepadAxis::LeftX) == SDL_CONTROLLER_AXIS_LEFTX);
static_assert(static_cast<int>(GamepadAxis::TriggerRight) == SDL_CONTROLLER_AXIS_TRIGGERRIGHT);

namespace {

// One pairing of the table below; a key code may appear in several rows, and then the row order
// matters for the reverse lookup.
struct ScancodeKey {
    SDL_Scancode scancode;
    KeyCode key;
};

// Letters, digits and F-keys are runs in both enums; these are the rest.
constexpr ScancodeKey kNamedKeys[] = {
    {SDL_SCANCODE_SPACE, KeyCode::Space},       {SDL_SCANCODE_RETURN, KeyCode::Return},
    {SDL_SCANCODE_KP_ENTER, KeyCode::Return},   {SDL_SCANCODE_ESCAPE, KeyCode::Escape},
    {SDL_SCANCODE_TAB, KeyCode::Tab},           {SDL_SCANCODE_BACKSPACE, KeyCode::Backspace},
    {SDL_SCANCODE_LSHIFT, KeyCode::LeftShift},  {SDL_SCANCODE_RSHIFT, KeyCode::RightShift},
    {SDL_SCANCODE_LCTRL, KeyCode::LeftControl}, {SDL_SCANCODE_RCTRL, KeyCode::RightControl},
    {SDL_SCANCODE_LALT, KeyCode::LeftAlt},      {SDL_SCANCODE_RALT, KeyCode::RightAlt},
    {SDL_SCANCODE_UP, KeyCode::UpArrow},        {SDL_SCANCODE_DOWN, KeyCode::DownArrow},
    {SDL_SCANCODE_LEFT, KeyCode::LeftArrow},    {SDL_SCANCODE_RIGHT, KeyCode::RightArrow},
};

// Valid only inside a run of consecutive key codes; the callers check the range first.
KeyCode Offset(KeyCode first, int by) { return static_cast<KeyCode>(static_cast<int>(first) + by); }

// The negative side has one more step than the positive, so each is divided by its own limit:
// -32768 gives exactly -1 and 32767 exactly 1. Dividing both by 32767 would let the low end slip
// just past -1.
float AxisValue(GamepadAxis axis, Sint16 raw) {
    // SDL reports -32768..32767; triggers only use the top half.
    const float v = raw < 0 ? raw / 32768.0f : raw / 32767.0f;
    // A trigger below zero is held at 0, which keeps its range at 0..1.
    if (axis == GamepadAxis::TriggerLeft || axis == GamepadAxis::TriggerRight) return v < 0 ? 0.0f : v;
    return v;
}

}  // namespace

KeyCode KeyCodeFromScancode(SDL_Scancode sc) {
    // For example, SDL_SCANCODE_D is 3 past SDL_SCANCODE_A, so it becomes the key code 3 past
    // KeyCode::A.
    if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return Offset(KeyCode::A, sc - SDL_SCANCODE_A);
    // SDL orders the digit row 1..9 then 0.
    if (sc >= SDL_SCANCODE_1 && sc <= SDL_SCANCODE_9) return Offset(KeyCode::Alpha1, sc - SDL_SCANCODE_1);
    // Zero has its own case because it follows 9 in SDL's order, so an offset from Alpha1 would
    // not reach Alpha0.
    if (sc == SDL_SCANCODE_0) return KeyCode::Alpha0;
    if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return Offset(KeyCode::F1, sc - SDL_SCANCODE_F1);
    for (const ScancodeKey& k : kNamedKeys)
        if (k.scancode == sc) return k.key;
    return KeyCode::None;
}

KeyCode KeyCodeFromMouseButton(uint8_t button) {
    switch (button) {
        case SDL_BUTTON_LEFT: return KeyCode::Mouse0;
        case SDL_BUTTON_RIGHT: return KeyCode::Mouse1;
        case SDL_BUTTON_MIDDLE: return KeyCode::Mouse2;
        default: return KeyCode::None;
    }
}

// Reverses KeyCodeFromScancode for keyboard keys by the same runs and table. Mouse buttons have no
// scancode and fall through to SDL_SCANCODE_UNKNOWN.
SDL_Scancode ScancodeFromKeyCode(KeyCode key) {
    const int code = static_cast<int>(key);
    if (key >= KeyCode::A && key <= KeyCode::Z)
        return static_cast<SDL_Scancode>(SDL_SCANCODE_A + code - static_cast<int>(KeyCode::A));
    if (key == KeyCode::Alpha0) return SDL_SCANCODE_0;
    if (key >= KeyCode::Alpha1 && key <= KeyCode::Alpha9)
        return static_cast<SDL_Scancode>(SDL_SCANCODE_1 + code - static_cast<int>(KeyCode::Alpha1));
    if (key >= KeyCode::F1 && key <= KeyCode::F12)
        return static_cast<SDL_Scancode>(SDL_SCANCODE_F1 + code - static_cast<int>(KeyCode::F1));
    // The first matching row wins: Return gives SDL_SCANCODE_RETURN because that row stands before
    // the keypad's Enter. A caller that cares about the second key must ask for it separately.
    for (const ScancodeKey& k : kNamedKeys)
        if (k.key == key) return k.scancode;
    return SDL_SCANCODE_UNKNOWN;
}

std::optional<InputEvent> ToInputEvent(const SDL_Event& e) {
    InputEvent out;
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            out.kind = e.type == SDL_KEYDOWN ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
            out.key = KeyCodeFromScancode(e.key.keysym.scancode);
            // Auto-repeated key presses are passed on with this flag set rather than dropped, so
            // the receiver can tell them from a fresh press.
            out.repeat = e.key.repeat != 0;
            if (out.key == KeyCode::None) return std::nullopt;
            return out;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID) return std::nullopt;
            // Mouse buttons travel as key events with Mouse0 to Mouse2 as their key, so a receiver
            // handles them like keyboard keys.
            out.kind = e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
            out.key = KeyCodeFromMouseButton(e.button.button);
            if (out.key == KeyCode::None) return std::nullopt;
            return out;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return std::nullopt;
            out.kind = InputEvent::Kind::PointerMotion;
            // Relative motion is used rather than the position, since it goes on arriving in
            // relative mode, where the pointer itself doesn't move.
            out.dx = static_cast<float>(e.motion.xrel);
            out.dy = static_cast<float>(e.motion.yrel);
            return out;
        case SDL_MOUSEWHEEL:
            if (e.wheel.which == SDL_TOUCH_MOUSEID) return std::nullopt;
            out.kind = InputEvent::Kind::Wheel;
            // A flipped wheel (natural scrolling) reports its amounts negated; turning them back
            // means a y of -1 marked flipped comes out as 1, the same as an ordinary y of 1.
            out.dy = static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
            return out;
        case SDL_WINDOWEVENT:
            if (e.window.event != SDL_WINDOWEVENT_FOCUS_LOST) return std::nullopt;
            out.kind = InputEvent::Kind::FocusLost;
            return out;
        default: return std::nullopt;
    }
}

std::optional<GamepadEvent> ToGamepadEvent(const SDL_Event& e) {
    GamepadEvent out;
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
            out.kind = GamepadEvent::Kind::Added;
            // This is a device index, not an instance id, so it can't be compared with the pad
            // number of the other kinds.
            out.pad = e.cdevice.which;
            return out;
        case SDL_CONTROLLERDEVICEREMOVED:
            out.kind = GamepadEvent::Kind::Removed;
            out.pad = e.cdevice.which;
            return out;
        case SDL_CONTROLLERAXISMOTION:
            // The range check comes before the cast, so the axis is always one the engine knows
            // when AxisValue and the source see it.
            if (e.caxis.axis >= static_cast<int>(GamepadAxis::Count)) return std::nullopt;
            out.kind = GamepadEvent::Kind::Axis;
            out.pad = e.caxis.which;
            out.axis = static_cast<GamepadAxis>(e.caxis.axis);
            out.value = AxisValue(out.axis, e.caxis.value);
            return out;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            // Buttons past the d-pad (misc, paddles, touchpad) have no use in the game.
            if (e.cbutton.button >= static_cast<int>(GamepadButton::Count)) return std::nullopt;
            out.kind = GamepadEvent::Kind::Button;
            out.pad = e.cbutton.which;
            out.button = static_cast<GamepadButton>(e.cbutton.button);
            out.value = e.type == SDL_CONTROLLERBUTTONDOWN ? 1.0f : 0.0f;
            return out;
        default: return std::nullopt;
    }
}

}  // namespace torvan
