#pragma once
#include <map>

#include "engine/platform/sdl/Window.h"

namespace torvan {

class GamepadInputSource;

/// Opens game controllers as they are plugged in, closes them as they go, and feeds their sticks,
/// triggers and buttons to a gamepad source. Focus loss lets go of everything they held.
class SdlGamepadSink final : public SdlEventSink {
public:
    /// `source` must outlive the sink.
    explicit SdlGamepadSink(GamepadInputSource& source);
    ~SdlGamepadSink() override;

    bool OnSdlEvent(const SDL_Event& event) override;

    /// Starts SDL's game controller subsystem; the pads already plugged in then arrive as
    /// SDL_CONTROLLERDEVICEADDED events. False, with SDL's reason logged, when it can't start.
    bool ConnectToSdl();
    int openCount() const { return static_cast<int>(open_.size()); }

private:
    GamepadInputSource& source_;
    std::map<SDL_JoystickID, SDL_GameController*> open_;
    bool subsystem_ = false;
};

}  // namespace torvan
