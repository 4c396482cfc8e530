#pragma once
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/ui/OnScreenControl.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"

namespace torvan {

/// An on-screen thumbstick. A finger that goes down on it drags the knob; the offset from the
/// stick's centre over `radius` is the stick's value, kept inside the unit circle, with a dead
/// zone around the centre and the rest of the travel rescaled so the value rises smoothly from
/// zero at its edge. The value goes to two named axes while the stick is held and drops to zero
/// when the finger lifts.
class TouchStick : public Component, public IPointerHandler, public IOnScreenControl {
public:
    std::string horizontalAxis = "Horizontal";
    std::string verticalAxis = "Vertical";
    /// Canvas units from the centre to full deflection; 0 uses half the stick's smaller side.
    float radius = 0;
    /// Fraction of the radius, 0..1, that reads as centred.
    float deadZone = 0.15f;
    /// Moved to follow the finger, inside the base; optional.
    Ref<RectTransform> knob;

    /// -1..1 on each axis, within the unit circle.
    Vector2 value() const { return value_; }
    bool IsHeld() const { return pointer_ != kNone; }
    /// The value for an offset from the centre, in canvas units, with this stick's radius and
    /// dead zone.
    Vector2 ValueFor(const Vector2& offset) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnPointerDown(const PointerEventData& event) override;
    void OnDrag(const PointerEventData& event) override;
    void OnPointerUp(const PointerEventData& event) override;
    void WriteInput(InputFrame& frame) override;

private:
    static constexpr int64_t kNone = INT64_MIN;
    float Radius() const;
    void MoveTo(const Vector2& position);
    void Release();

    int64_t pointer_ = kNone;
    Vector2 value_;
};

}  // namespace torvan
