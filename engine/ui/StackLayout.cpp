/*
 * Places child rectangles in a row or column by rewriting their anchors, pivot and position.
 * Arrange first settles which children are shown, then lets inner stacks size themselves, then
 * measures and places its own children, since each step reads what the one before it changed.
 * ContentSize and the placing loop skip the same children through Placeable, so the measured size
 * matches the layout.
 */
#include "engine/ui/StackLayout.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/RectTransform.h"

namespace torvan {

namespace {

bool Vertical(StackLayout::Direction d) {
    return d == StackLayout::Direction::Down || d == StackLayout::Direction::Up;
}

// Children are placed with fixed sizes, so their own size is their sizeDelta. One with nothing
// to show (an inner stack whose children are all hidden) takes no room and no spacing.
RectTransform* Placeable(const Transform* child, bool vertical) {
    GameObject* o = child->gameObject();
    RectTransform* rt = o->activeSelf() ? o->GetComponent<RectTransform>() : nullptr;
    if (!rt || (vertical ? rt->sizeDelta.y : rt->sizeDelta.x) <= 0) return nullptr;
    return rt;
}

}  // namespace

Vector2 StackLayout::ContentSize() const {
    const bool vertical = Vertical(direction);
    float along = 0, across = 0;
    int placed = 0;
    const Transform* t = transform();
    for (int i = 0; i < t->childCount(); ++i) {
        const RectTransform* rt = Placeable(t->GetChild(i), vertical);
        if (!rt) continue;
        const Vector2 size = rt->sizeDelta;
        // Spacing goes between children, so the first one placed adds none. Heights of 40 and 30
        // with spacing 12 add up to 82.
        along += (vertical ? size.y : size.x) + (placed++ > 0 ? spacing : 0);
        across = std::max(across, vertical ? size.x : size.y);
    }
    // An empty stack reports zero without padding, so that a parent stack gives it no room either.
    if (placed == 0) return Vector2(0, 0);
    along += 2 * padding;
    across += 2 * padding;
    return vertical ? Vector2(across, along) : Vector2(along, across);
}

// Picks the active child that wasn't the one shown last time. If several appeared since the last
// pass, the last in sibling order wins and the others are hidden.
void StackLayout::KeepNewestShown() {
    Transform* t = transform();
    GameObject* newest = nullptr;
    for (int i = 0; i < t->childCount(); ++i)
        if (GameObject* o = t->GetChild(i)->gameObject(); o->activeSelf() && o != shown_.Get()) newest = o;
    if (!newest) {
        // Forget a shown child that was hidden or destroyed, so it counts as new when it is shown
        // again.
        if (GameObject* s = shown_.Get(); !s || !s->activeSelf()) shown_ = nullptr;
        return;
    }
    for (int i = 0; i < t->childCount(); ++i)
        if (GameObject* o = t->GetChild(i)->gameObject(); o != newest && o->activeSelf()) o->SetActive(false);
    shown_ = newest;
}

void StackLayout::Arrange() {
    // Runs before anything is measured, so the children it hides take no room in this pass.
    if (oneAtATime) KeepNewestShown();
    Transform* t = transform();
    for (int i = 0; i < t->childCount(); ++i)
        if (GameObject* o = t->GetChild(i)->gameObject(); o->activeSelf())
            if (auto* inner = o->GetComponent<StackLayout>(); inner && inner->enabled()) inner->Arrange();

    auto* own = GetComponent<RectTransform>();
    if (!own) return;
    const bool vertical = Vertical(direction);
    if (fitContent) own->sizeDelta = ContentSize();
    // Children are placed by their pivot at an anchor in this rectangle's start corner, so the
    // placement holds whatever size the stack itself has.
    const float startAlong = (direction == Direction::Down || direction == Direction::Left) ? 1.0f : 0.0f;
    // Down and Left start at the top or right edge, where moving into the stack means negative
    // coordinates.
    const float sign = startAlong > 0.5f ? -1.0f : 1.0f;
    // Going down with padding 10, spacing 12 and heights 40 and 30, the children land at y = -10
    // and y = -62.
    float offset = padding;
    for (int i = 0; i < t->childCount(); ++i) {
        RectTransform* rt = Placeable(t->GetChild(i), vertical);
        if (!rt) continue;
        const Vector2 anchor = vertical ? Vector2(crossAlign, startAlong) : Vector2(startAlong, crossAlign);
        rt->anchorMin = rt->anchorMax = rt->pivot = anchor;
        // Padding pushes inwards from whichever side the children line up on; centred children
        // need none.
        const float inset = padding * (crossAlign > 0.5f ? -1.0f : crossAlign < 0.5f ? 1.0f : 0.0f);
        rt->anchoredPosition = vertical ? Vector2(inset, sign * offset) : Vector2(sign * offset, inset);
        offset += (vertical ? rt->sizeDelta.y : rt->sizeDelta.x) + spacing;
    }
}

}  // namespace torvan
