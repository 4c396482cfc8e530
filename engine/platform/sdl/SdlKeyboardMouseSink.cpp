/*
 * Passes converted keyboard, mouse and focus events to the input source. ConnectToSdl adds the way
 * back: it installs two callbacks on the source, one to grab the mouse and one to query real key
 * state.
 */
#include "engine/platform/sdl/SdlKeyboardMouseSink.h"

#include "engine/input/KeyboardMouseInputSource.h"
#include "engine/platform/sdl/SdlInputEvents.h"

namespace torvan {

SdlKeyboardMouseSink::SdlKeyboardMouseSink(KeyboardMouseInputSource& source) : source_(source) {}

SdlKeyboardMouseSink::~SdlKeyboardMouseSink() {
    // Without ConnectToSdl the callbacks aren't this sink's and SDL may not be running, so both
    // are left alone.
    if (!connected_) return;
    source_.onPointerCaptureChanged = nullptr;
    source_.keyStillDown = nullptr;
    SDL_SetRelativeMouseMode(SDL_FALSE);
}

bool SdlKeyboardMouseSink::OnSdlEvent(const SDL_Event& event) {
    const auto converted = ToInputEvent(event);
    return converted && source_.HandleEvent(*converted);
}

void SdlKeyboardMouseSink::ConnectToSdl() {
    connected_ = true;
    source_.onPointerCaptureChanged = [](bool captured) {
        // Relative mode hides the pointer and reports motion past the window's edges.
        SDL_SetRelativeMouseMode(captured ? SDL_TRUE : SDL_FALSE);
    };
    source_.keyStillDown = [](KeyCode key) {
        switch (key) {
            case KeyCode::Mouse0: return (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) != 0;
            case KeyCode::Mouse1: return (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_RMASK) != 0;
            case KeyCode::Mouse2: return (SDL_GetMouseState(nullptr, nullptr) & SDL_BUTTON_MMASK) != 0;
            default: break;
        }
        const SDL_Scancode sc = ScancodeFromKeyCode(key);
        // SDL can't be asked about a key without a scancode, so it counts as still held rather
        // than being let go by mistake.
        if (sc == SDL_SCANCODE_UNKNOWN) return true;
        // Enter has two keys: either one keeps it down.
        const Uint8* state = SDL_GetKeyboardState(nullptr);
        return state[sc] != 0 || (key == KeyCode::Return && state[SDL_SCANCODE_KP_ENTER] != 0);
    };
    // The callback reports changes; a capture already in force before it was installed has to be
    // applied here.
    SDL_SetRelativeMouseMode(source_.PointerCaptured() ? SDL_TRUE : SDL_FALSE);
}

}  // namespace torvan
