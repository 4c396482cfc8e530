/*
 * Turns SDL controller events into calls on a gamepad source and owns the SDL handles of the
 * opened pads, keyed by joystick instance id. ConnectToSdl starts the subsystem and the destructor
 * gives it back if that succeeded.
 */
#include "engine/platform/sdl/SdlGamepadSink.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/input/GamepadInputSource.h"
#include "engine/platform/sdl/SdlInputEvents.h"

namespace torvan {

SdlGamepadSink::SdlGamepadSink(GamepadInputSource& source) : source_(source) {}

SdlGamepadSink::~SdlGamepadSink() {
    // Handles are closed while the controller subsystem is still up; quitting it first would leave
    // them pointing at a closed subsystem.
    for (auto& [id, controller] : open_) SDL_GameControllerClose(controller);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool SdlGamepadSink::ConnectToSdl() {
    // SDL counts subsystem starts, so a second call must not add one that the destructor's single
    // quit would not match.
    if (subsystem_) return true;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Log::Warning(std::string("Gamepads unavailable: ") + SDL_GetError());
        return false;
    }
    subsystem_ = true;
    return true;
}

bool SdlGamepadSink::OnSdlEvent(const SDL_Event& event) {
    if (event.type == SDL_WINDOWEVENT) {
        // Returns false even after releasing, so the focus change is not reported as consumed.
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) source_.ReleaseAll();
        return false;
    }
    const auto pad = ToGamepadEvent(event);
    if (!pad) return false;
    switch (pad->kind) {
        case GamepadEvent::Kind::Added: {
            // For an added pad this number is a device index; the later events carry the instance
            // id read from the opened controller.
            SDL_GameController* controller = SDL_GameControllerOpen(pad->pad);
            if (!controller) {
                Log::Warning(std::string("Could not open gamepad: ") + SDL_GetError());
                return true;
            }
            const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
            // SDL reports pads present at start-up and may report one twice; keep a single handle.
            if (open_.contains(id)) {
                // SDL counts opens of one controller, so this close gives back the extra open and
                // leaves the stored handle valid.
                SDL_GameControllerClose(controller);
                return true;
            }
            open_[id] = controller;
            source_.Connect(id);
            const char* name = SDL_GameControllerName(controller);
            Log::Info(std::string("Gamepad connected: ") + (name ? name : "unnamed"));
            return true;
        }
        case GamepadEvent::Kind::Removed:
            if (auto it = open_.find(pad->pad); it != open_.end()) {
                SDL_GameControllerClose(it->second);
                open_.erase(it);
            }
            source_.Disconnect(pad->pad);
            return true;
        case GamepadEvent::Kind::Axis: source_.SetAxis(pad->pad, pad->axis, pad->value); return true;
        case GamepadEvent::Kind::Button:
            source_.SetButton(pad->pad, pad->button, pad->value > 0.5f);
            return true;
    }
    return false;
}

}  // namespace torvan
