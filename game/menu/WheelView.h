#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/RectTransform.h"

namespace torvan {

/// Draws the spin wheel on the menu's canvas: each segment's marker sits where that segment of
/// the turning wheel is, so what the player sees is the wheel the arrow reads.
class WheelView : public Component {
public:
    Ref<GameObject> spin;
    /// One marker per child of `spin`, in the same order.
    std::vector<Ref<RectTransform>> markers;
    float unitsPerMetre = 100;  ///< canvas units per metre of the wheel

    void LateUpdate() override;
};

}  // namespace torvan
