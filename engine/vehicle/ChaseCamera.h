#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"

namespace torvan {

/// Follows a car from behind and above. It trails the car's heading flattened onto the ground,
/// so a car pitching over a bump doesn't swing the view, and eases towards its spot at a rate
/// set by the damping values. Runs in LateUpdate, after the car has moved for the frame.
class ChaseCamera : public Component {
public:
    Ref<Transform> target;
    float distance = 6.5f;  ///< metres behind the target
    float height = 2.4f;    ///< metres above it
    /// Metres above the target's origin the camera looks at.
    float lookHeight = 1.0f;
    /// How quickly the camera closes on its spot, per second; 0 snaps.
    float damping = 6;
    /// How quickly the heading it trails follows the car's, per second; 0 snaps.
    float rotationDamping = 3;

    /// Puts the camera on its spot at once (a cut), e.g. after the car was moved.
    void Snap();

    void LateUpdate() override;

private:
    /// Where the camera wants to be for a heading (yaw, degrees).
    Vector3 Spot(float yaw) const;
    float TargetYaw() const;

    float yaw_ = 0;
    bool placed_ = false;
};

}  // namespace torvan
