#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/WorldOrigin.h"
#include "engine/math/Vector3.h"

namespace torvan {

/// On the player's car: records the distance driven, each physics step, into the trip and the
/// profile, and offers the looking-at test behind the wrong-direction warning.
class CheckWrongDirection : public Component, public IOriginShiftHandler {
public:
    bool record = true;
    /// Metres driven this trip. Double: a float counting half-metre steps drifts by several per
    /// cent once a long trip has gone a few thousand kilometres.
    double totalDistance = 0;

    /// Whether `target` lies within `fieldOfView` degrees (full cone, in the test's own measure)
    /// of where `looker` faces.
    static bool IsLookingAtObject(const Transform* looker, const Vector3& target, float fieldOfView);
    void ToggleRecord() { record = !record; }

    /// Counts on from where the car is now: for a car put somewhere, which is no distance driven.
    void ForgetLastPosition() { lastPosition_ = transform()->position(); }

    void FixedUpdate() override;
    /// The last position moves with the world, so a shift adds nothing to the distance.
    void OnOriginShift(const Vector3& offset) override { lastPosition_ -= offset; }

private:
    // Starts at the world origin, so a trip's first recorded step counts from there.
    Vector3 lastPosition_;
};

}  // namespace torvan
