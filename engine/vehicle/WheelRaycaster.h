#pragma once
#include <btBulletDynamicsCommon.h>

#include <functional>
#include <vector>

namespace torvan {

/// Finds the ground under each wheel. Unlike Bullet's stock caster it never lands a wheel on
/// its own car, skips triggers and anything else without a contact response (a road trigger
/// under the car would otherwise hold the wheels up in the air), filters by the chassis's
/// collision group and mask so wheels see what the car body collides with, and meets boxes
/// exactly: Bullet's convex ray cast is centimetres off on a box the size of a road, and the
/// car would shudder on its springs.
class WheelRaycaster final : public btVehicleRaycaster {
public:
    /// `ignore`, if set, rules out more objects (parts of the car that are bodies of their own).
    WheelRaycaster(btCollisionWorld& world, const btCollisionObject* chassis,
                   std::function<bool(const btCollisionObject*)> ignore = {});

    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;

    /// What each ray since the last ForgetHits stood on, null where it found nothing, in the
    /// order cast: Bullet casts one ray per wheel, in wheel order, and keeps no ground object of
    /// its own (it reports a fixed dummy body instead).
    const btCollisionObject* hit(int ray) const {
        return ray >= 0 && ray < static_cast<int>(hits_.size()) ? hits_[static_cast<std::size_t>(ray)] : nullptr;
    }
    void ForgetHits() { hits_.clear(); }

private:
    btCollisionWorld& world_;
    const btCollisionObject* chassis_;
    std::function<bool(const btCollisionObject*)> ignore_;
    std::vector<const btCollisionObject*> hits_;
};

}  // namespace torvan
