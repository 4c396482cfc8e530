/*
 * Works out UI rectangles from anchors, pivot and offsets. UiRectOf climbs to the root canvas, or
 * to the top of the tree if there is none, and applies RectIn on the way back down. Results aren't
 * stored, so a change higher up shows at the next request.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

namespace torvan {

namespace {
// What an object outside any canvas is laid out in: the reference canvas.
constexpr Rect kLooseRect{0, 0, 1920, 1080};
}  // namespace

// Along x, in a parent from 0 to 1000, anchors 0 and 1, pivot 0.5 and sizeDelta -20 give width
// 980, the pivot at 500 and the left edge at 10.
Rect RectTransform::RectIn(const Rect& parent) const {
    const Vector2 boxMin = parent.min() + parent.size() * anchorMin;
    const Vector2 boxMax = parent.min() + parent.size() * anchorMax;
    const Vector2 size = (boxMax - boxMin) + sizeDelta;
    const Vector2 pivotAt = boxMin + (boxMax - boxMin) * pivot + anchoredPosition;
    const Vector2 min = pivotAt - size * pivot;
    return Rect(min.x, min.y, size.x, size.y);
}

Rect UiRectOf(const GameObject* object) {
    if (!object) return kLooseRect;
    // A root canvas ends the climb, even if it has a RectTransform; a nested canvas is laid out
    // like any other object.
    if (const auto* c = object->GetComponent<Canvas>(); c && c->isRootCanvas()) return c->rect();
    const Transform* parent = object->transform()->parent();
    const Rect parentRect = parent ? UiRectOf(parent->gameObject()) : kLooseRect;
    if (const auto* rt = object->GetComponent<RectTransform>()) return rt->RectIn(parentRect);
    return parentRect;
}

Rect RectTransform::WorldRect() const { return UiRectOf(gameObject()); }

Canvas* RectTransform::canvas() const {
    Canvas* found = nullptr;
    // The root-most canvas lays the tree out.
    for (const Transform* t = transform(); t; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<Canvas>()) found = c;
    return found;
}

// A negative inset reaches beyond the parent: -8 gives a sizeDelta of 16, 8 units past each edge.
void RectTransform::Stretch(float inset) {
    anchorMin = Vector2(0, 0);
    anchorMax = Vector2(1, 1);
    pivot = Vector2(0.5f, 0.5f);
    anchoredPosition = Vector2(0, 0);
    sizeDelta = Vector2(-2 * inset, -2 * inset);
}

void RectTransform::Place(const Vector2& anchor, const Vector2& position, const Vector2& size) {
    anchorMin = anchorMax = pivot = anchor;
    anchoredPosition = position;
    sizeDelta = size;
}

void RectTransform::SetRectInParent(const Rect& parentRect, const Rect& rect) {
    anchorMin = anchorMax = pivot = Vector2(0, 0);
    anchoredPosition = rect.min() - parentRect.min();
    sizeDelta = rect.size();
}

}  // namespace torvan
