/*
 * Follows one finger and turns its offset from the centre into two axis values. Pointer events
 * update the stored value through MoveTo or Release, and WriteInput copies it to the frame while
 * the stick is held.
 */
#include "engine/ui/TouchStick.h"

#include "engine/core/GameObject.h"
#include "engine/input/InputFrame.h"
#include "engine/math/Mathf.h"
#include "engine/ui/UISystem.h"

namespace torvan {

float TouchStick::Radius() const {
    if (radius > 0) return radius;
    const Rect r = UiRectOf(gameObject());
    // At least 1, because ValueFor divides by the radius.
    return Mathf::Max(1.0f, Mathf::Min(r.width, r.height) * 0.5f);
}

Vector2 TouchStick::ValueFor(const Vector2& offset) const {
    const Vector2 v = offset / Radius();
    const float magnitude = Mathf::Min(v.magnitude(), 1.0f);
    // Kept below 1 so the rescaling never divides by zero.
    const float dead = Mathf::Clamp(deadZone, 0.0f, 0.99f);
    if (magnitude <= dead) return Vector2::zero();
    // With a dead zone of 0.15, a finger halfway out reads (0.5 - 0.15) / 0.85, about 0.41, and
    // full travel still reads 1.
    return v.normalized() * ((magnitude - dead) / (1 - dead));
}

void TouchStick::MoveTo(const Vector2& position) {
    const Vector2 offset = position - UiRectOf(gameObject()).center();
    value_ = ValueFor(offset);
    if (RectTransform* k = knob.Get()) {
        k->anchorMin = k->anchorMax = Vector2(0.5f, 0.5f);
        // The knob stops at the rim even when the finger goes further, and it moves inside the
        // dead zone too.
        k->anchoredPosition = Vector2::ClampMagnitude(offset, Radius());
    }
}

void TouchStick::Release() {
    pointer_ = kNone;
    value_ = Vector2::zero();
    if (RectTransform* k = knob.Get()) k->anchoredPosition = Vector2::zero();
}

void TouchStick::OnEnable() {
    Release();
    UISystem::Get().input().Register(this);
}

void TouchStick::OnDisable() {
    Release();
    UISystem::Get().input().Unregister(this);
}

void TouchStick::OnPointerDown(const PointerEventData& event) {
    // A second finger on a held stick is ignored; the first one keeps steering.
    if (pointer_ != kNone) return;
    pointer_ = event.pointerId;
    MoveTo(event.position);
}

void TouchStick::OnDrag(const PointerEventData& event) {
    if (event.pointerId == pointer_) MoveTo(event.position);
}

void TouchStick::OnPointerUp(const PointerEventData& event) {
    if (event.pointerId == pointer_) Release();
}

void TouchStick::WriteInput(InputFrame& frame) {
    // An idle stick writes nothing, not even zeros.
    if (pointer_ == kNone) return;
    frame.SetAxis(horizontalAxis, value_.x);
    frame.SetAxis(verticalAxis, value_.y);
}

}  // namespace torvan
