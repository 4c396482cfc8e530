#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/platform/sdl/Window.h"

namespace torvan {

class UISystem;

/// Gives the UI the first pick of the window's pointer events: a press that lands on a UI
/// element is used up here (with its drags and its release), so the keyboard/mouse bindings
/// behind it never fire with it; presses anywhere else pass on. Fingers always go to the UI (the
/// touch controls are UI elements); the mouse events SDL makes up from fingers are swallowed
/// while a finger is on the UI. While the game holds the mouse captured (mouse look on foot),
/// mouse events are the game's.
class UiSdlSink final : public SdlEventSink {
public:
    explicit UiSdlSink(UISystem& ui);

    /// The window's size in its own coordinates and its drawable size in pixels; mouse events
    /// come in the first, the UI works in the second.
    void SetSizes(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);
    /// Whether the game has the mouse captured; null reads SDL's relative mouse mode.
    std::function<bool()> mouseCaptured;

    bool OnSdlEvent(const SDL_Event& event) override;

private:
    Vector2 FromWindow(int x, int y) const;
    Vector2 FromTouch(float x, float y) const;
    bool MouseCaptured() const;
    bool AnyFingerOnUi() const;

    UISystem& ui_;
    float windowWidth_ = 1920, windowHeight_ = 1080;
    float drawableWidth_ = 1920, drawableHeight_ = 1080;
    std::vector<int64_t> fingersOnUi_;
};

}  // namespace torvan
