#pragma once
#include <cstdint>

#include "engine/math/Vector2.h"

namespace torvan {

/// One pointer event as a UI element sees it. Positions are in the units of the canvas the
/// element was hit on.
struct PointerEventData {
    int64_t pointerId = 0;
    Vector2 position;
    Vector2 delta;          ///< since this pointer's previous event
    Vector2 pressPosition;  ///< where it went down
    bool touch = false;     ///< a finger rather than a mouse
};

/// Implemented by UI components that react to pointers (buttons, sliders, touch controls). A
/// pointer goes to the nearest object at or above the graphic it hit that has a handler, and to
/// every enabled handler on that object. It is captured there: its drags and its release go to
/// that object wherever the pointer moves, and a release over the same object is also a click.
class IPointerHandler {
public:
    virtual void OnPointerDown(const PointerEventData& /*event*/) {}
    virtual void OnDrag(const PointerEventData& /*event*/) {}
    virtual void OnPointerUp(const PointerEventData& /*event*/) {}
    virtual void OnPointerClick(const PointerEventData& /*event*/) {}

protected:
    ~IPointerHandler() = default;
};

/// Implemented by components that cut holes in their graphic's hit area (an image's transparent
/// parts): a point inside the rectangle only hits when every filter on the object agrees.
class IRaycastFilter {
public:
    /// `screen` in pixels, origin lower-left.
    virtual bool IsRaycastLocationValid(const Vector2& screen) const = 0;

protected:
    ~IRaycastFilter() = default;
};

}  // namespace torvan
