#pragma once
#include "engine/platform/sdl/Window.h"

namespace torvan {

class KeyboardMouseInputSource;

/// Feeds the window's keyboard, mouse and focus events to a keyboard/mouse source, grabs the
/// mouse (SDL relative mode) while the source has the pointer captured, and lets the source check
/// its held keys against the keyboard's real state.
class SdlKeyboardMouseSink final : public SdlEventSink {
public:
    /// `source` must outlive the sink. Hooking the pointer grab to SDL is left to
    /// ConnectToSdl, so the sink also runs without SDL_Init (tests).
    explicit SdlKeyboardMouseSink(KeyboardMouseInputSource& source);
    ~SdlKeyboardMouseSink() override;

    /// True when the source used the event; other events pass on.
    bool OnSdlEvent(const SDL_Event& event) override;

    /// Makes the source's pointer capture grab the real mouse and its held keys follow SDL's
    /// keyboard state. Needs SDL's video subsystem.
    void ConnectToSdl();

private:
    KeyboardMouseInputSource& source_;
    bool connected_ = false;
};

}  // namespace torvan
