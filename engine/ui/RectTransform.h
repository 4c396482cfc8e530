#pragma once
#include "engine/core/Component.h"
#include "engine/math/Vector2.h"
#include "engine/ui/Rect.h"

namespace torvan {

class Canvas;

/// Where a UI object sits inside its parent's rectangle. The anchors are fractions of the
/// parent's rectangle (0,0 its lower-left, 1,1 its upper-right); when they differ the object
/// stretches with the parent. `sizeDelta` is the size added to the anchor box (the whole size
/// when the anchors meet), `anchoredPosition` the offset of the pivot from the pivot's place in
/// the anchor box, and `pivot` the point of the object's own rectangle (in fractions) that is
/// placed. All lengths are canvas units; the Transform's rotation and scale don't apply to UI.
class RectTransform : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 sizeDelta{100, 100};
    Vector2 anchoredPosition{0, 0};

    /// The object's rectangle in its canvas's units, worked out through every RectTransform
    /// above it up to the canvas. An object outside any canvas is laid out in a 1920x1080 box.
    Rect WorldRect() const;
    /// Same, given the parent's rectangle.
    Rect RectIn(const Rect& parent) const;
    /// The canvas this object is drawn on, or null.
    Canvas* canvas() const;

    /// Anchors and offsets that make the object fill its parent, inset by `inset` units.
    void Stretch(float inset = 0);
    /// Fixed-size placement: anchors and pivot both at `anchor`, the pivot `position` units from
    /// that point of the parent.
    void Place(const Vector2& anchor, const Vector2& position, const Vector2& size);
    /// Sets the rectangle directly in the parent's units (anchors collapse to the parent's
    /// lower-left corner), for views that follow another object's rectangle.
    void SetRectInParent(const Rect& parentRect, const Rect& rect);
};

/// The rectangle of any UI object: its RectTransform's, or the parent's when it has none.
Rect UiRectOf(const GameObject* object);

}  // namespace torvan
