#pragma once
#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/math/Vector2.h"
#include "engine/ui/OnScreenControl.h"
#include "engine/ui/PointerHandler.h"

namespace torvan {

/// A swipe area for looking around: a finger dragged across it turns into per-frame "Mouse X"
/// and "Mouse Y" deltas, like a mouse would give. It should sit below the other controls so a
/// tap on a button over it is the button's.
class TouchLookArea : public Component, public IPointerHandler, public IOnScreenControl {
public:
    std::string horizontalAxis = "Mouse X";
    std::string verticalAxis = "Mouse Y";
    /// Axis units per canvas unit of swipe.
    float sensitivity = 0.1f;

    /// The movement gathered since the last poll, in axis units.
    Vector2 pendingDelta() const { return pending_; }

    void OnDisable() override;
    void OnEnable() override;
    void OnPointerDown(const PointerEventData& event) override;
    void OnDrag(const PointerEventData& event) override;
    void OnPointerUp(const PointerEventData& event) override;
    void WriteInput(InputFrame& frame) override;

private:
    static constexpr int64_t kNone = INT64_MIN;
    int64_t pointer_ = kNone;
    Vector2 pending_;
};

}  // namespace torvan
