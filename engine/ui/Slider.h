#pragma once
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"

namespace torvan {

/// A value between a minimum and a maximum, set by code or by dragging across the slider's
/// rectangle from left (minimum) to right (maximum). `onValueChanged` fires once for each change
/// of the value, never for a set that leaves it as it was.
class Slider : public Component, public IPointerHandler {
public:
    Event<float> onValueChanged;
    bool interactable = true;
    bool wholeNumbers = false;  ///< values snap to whole numbers
    /// Stretched from the left edge to the value; optional.
    Ref<RectTransform> fillRect;
    /// Moved along to the value; optional.
    Ref<RectTransform> handleRect;

    float value() const { return value_; }
    /// Clamped to the range (and rounded when `wholeNumbers`); notifies when the value changes.
    void SetValue(float value);
    void SetValueWithoutNotify(float value);
    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    /// Changing the range re-clamps the value, which notifies if it moves.
    void SetMinValue(float min);
    void SetMaxValue(float max);
    /// 0..1 across the range.
    float normalizedValue() const;
    void SetNormalizedValue(float t);

    void OnEnable() override { UpdateVisuals(); }
    void OnPointerDown(const PointerEventData& event) override { DragTo(event); }
    void OnDrag(const PointerEventData& event) override { DragTo(event); }

private:
    void Set(float value, bool notify);
    void DragTo(const PointerEventData& event);
    void UpdateVisuals();

    float value_ = 0;
    float min_ = 0;
    float max_ = 1;
};

}  // namespace torvan
