/*
 * Turns SDL mouse and finger events into UI pointer calls and returns whether the UI used each one
 * up. Positions first become drawable pixels counted from the bottom, using the sizes last given
 * to SetSizes, so those must be current before events arrive. Mouse events are checked against the
 * game's capture, while fingers skip that check. The ids of fingers that pressed on the UI are
 * kept, and decide whether touch-made mouse events are swallowed.
 */
#include "engine/ui/imgui/UiSdlSink.h"

#include <algorithm>

#include "engine/ui/UISystem.h"

namespace torvan {

UiSdlSink::UiSdlSink(UISystem& ui) : ui_(ui) {}

// Sizes are kept at 1 or more because FromWindow divides by the window size, which could otherwise
// be zero.
void UiSdlSink::SetSizes(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight) {
    windowWidth_ = static_cast<float>(std::max(1, windowWidth));
    windowHeight_ = static_cast<float>(std::max(1, windowHeight));
    drawableWidth_ = static_cast<float>(std::max(1, drawableWidth));
    drawableHeight_ = static_cast<float>(std::max(1, drawableHeight));
}

// SDL counts from the top; the UI from the bottom.
Vector2 UiSdlSink::FromWindow(int x, int y) const {
    // With a 1920x1080 window and a 3840x2160 drawable, a click at (100, 50) scales to (200, 100)
    // and flips to (200, 2060).
    const float px = static_cast<float>(x) * drawableWidth_ / windowWidth_;
    const float py = static_cast<float>(y) * drawableHeight_ / windowHeight_;
    return Vector2(px, drawableHeight_ - py);
}

Vector2 UiSdlSink::FromTouch(float x, float y) const {
    return Vector2(x * drawableWidth_, (1 - y) * drawableHeight_);
}

bool UiSdlSink::MouseCaptured() const {
    return mouseCaptured ? mouseCaptured() : SDL_GetRelativeMouseMode() == SDL_TRUE;
}

bool UiSdlSink::AnyFingerOnUi() const { return !fingersOnUi_.empty(); }

bool UiSdlSink::OnSdlEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (e.button.which == SDL_TOUCH_MOUSEID) return AnyFingerOnUi();
            const Vector2 at = FromWindow(e.button.x, e.button.y);
            if (e.button.button != SDL_BUTTON_LEFT) {
                // Other buttons do nothing on the UI, but a right click on a panel is no shot either.
                return !MouseCaptured() && !ui_.IsCaptured(UISystem::kMousePointer) &&
                       ui_.IsPointerOverUI(at);
            }
            if (e.type == SDL_MOUSEBUTTONDOWN)
                return !MouseCaptured() && ui_.PointerDown(UISystem::kMousePointer, at);
            // A release always reaches the UI: it may end a press made before the capture began.
            return ui_.PointerUp(UISystem::kMousePointer, at);
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) return AnyFingerOnUi();
            // A drag the UI already holds keeps getting its moves even if the game captures the
            // mouse midway.
            if (MouseCaptured() && !ui_.IsCaptured(UISystem::kMousePointer)) return false;
            return ui_.PointerMove(UISystem::kMousePointer, FromWindow(e.motion.x, e.motion.y));
        // Being over a UI element is not enough to use up the wheel; the UI must be holding the
        // mouse pointer.
        case SDL_MOUSEWHEEL: return ui_.IsCaptured(UISystem::kMousePointer);
        case SDL_FINGERDOWN: {
            const int64_t id = e.tfinger.fingerId;
            const bool onUi = ui_.PointerDown(id, FromTouch(e.tfinger.x, e.tfinger.y), true);
            // A finger that missed the UI is not listed, though its moves and release are still
            // offered to the UI.
            if (onUi) fingersOnUi_.push_back(id);
            return onUi;
        }
        case SDL_FINGERMOTION:
            return ui_.PointerMove(e.tfinger.fingerId, FromTouch(e.tfinger.x, e.tfinger.y));
        case SDL_FINGERUP: {
            const int64_t id = e.tfinger.fingerId;
            std::erase(fingersOnUi_, id);
            return ui_.PointerUp(id, FromTouch(e.tfinger.x, e.tfinger.y));
        }
        case SDL_WINDOWEVENT:
            // Focus gone: whatever was held lifts, without clicks.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                // Both are reset together: an id left in the list would go on swallowing
                // touch-made mouse events.
                ui_.CancelPointers();
                fingersOnUi_.clear();
            }
            return false;
        default: return false;
    }
}

}  // namespace torvan
