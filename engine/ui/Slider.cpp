/*
 * Holds a number between two ends and draws it as a fill and a handle. The setters and drags all
 * end in Set, which clamps, rounds, stores, redraws and then notifies, so listeners run when the
 * slider already shows the new value. A drag is first turned into a fraction of the rectangle's
 * width.
 */
#include "engine/ui/Slider.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/ui/UISystem.h"

namespace torvan {

void Slider::SetValue(float value) { Set(value, true); }

void Slider::SetValueWithoutNotify(float value) { Set(value, false); }

void Slider::SetMinValue(float min) {
    min_ = min;
    Set(value_, true);
}

void Slider::SetMaxValue(float max) {
    max_ = max;
    Set(value_, true);
}

float Slider::normalizedValue() const {
    if (min_ == max_) return 0;
    return Mathf::InverseLerp(min_, max_, value_);
}

void Slider::SetNormalizedValue(float t) { SetValue(Mathf::Lerp(min_, max_, t)); }

void Slider::Set(float value, bool notify) {
    // NaN is unequal even to itself, so the equality test below could not filter it out.
    if (std::isnan(value)) return;
    // The ends may come in either order: with 10 and 0 the clamp still runs over 0..10.
    float v = Mathf::Clamp(value, Mathf::Min(min_, max_), Mathf::Max(min_, max_));
    if (wholeNumbers) v = std::round(v);
    if (v == value_) return;
    value_ = v;
    UpdateVisuals();
    if (notify) onValueChanged.Invoke(value_);
}

void Slider::DragTo(const PointerEventData& event) {
    if (!interactable || !UISystem::GroupsAllowInteraction(gameObject())) return;
    const Rect r = UiRectOf(gameObject());
    if (r.width <= 0) return;
    SetNormalizedValue((event.position.x - r.x) / r.width);
}

void Slider::UpdateVisuals() {
    const float t = normalizedValue();
    if (RectTransform* fill = fillRect.Get()) {
        fill->anchorMin = Vector2(0, 0);
        fill->anchorMax = Vector2(t, 1);
        fill->sizeDelta = Vector2(0, 0);
        fill->anchoredPosition = Vector2(0, 0);
    }
    if (RectTransform* handle = handleRect.Get()) {
        handle->anchorMin = Vector2(t, 0);
        handle->anchorMax = Vector2(t, 1);
        handle->anchoredPosition = Vector2(0, 0);
    }
}

}  // namespace torvan
