#include "engine/vehicle/ChaseCamera.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"

namespace torvan {

namespace {
// Frame-rate independent easing: the same fraction of the gap closes per second whatever the
// frame length.
float Ease(float rate, float deltaTime) { return rate <= 0 ? 1.0f : 1.0f - std::exp(-rate * deltaTime); }
}  // namespace

float ChaseCamera::TargetYaw() const {
    Vector3 forward = target->forward();
    forward.y = 0;
    // Pointing straight up or down: keep the heading it had.
    if (forward.sqrMagnitude() < 1e-6f) return yaw_;
    return std::atan2(forward.x, forward.z) * Mathf::Rad2Deg;
}

Vector3 ChaseCamera::Spot(float yaw) const {
    const Vector3 back = Quaternion::Euler(0, yaw, 0) * Vector3::back();
    return target->position() + back * distance + Vector3::up() * height;
}

void ChaseCamera::Snap() {
    if (!target) return;
    yaw_ = TargetYaw();
    transform()->SetPosition(Spot(yaw_));
    transform()->LookAt(target->position() + Vector3::up() * lookHeight);
    placed_ = true;
}

void ChaseCamera::LateUpdate() {
    if (!target) return;
    if (!placed_) {
        Snap();
        return;
    }
    const float dt = Time::deltaTime();
    yaw_ = Mathf::LerpAngle(yaw_, TargetYaw(), Ease(rotationDamping, dt));
    const Vector3 position = Vector3::Lerp(transform()->position(), Spot(yaw_), Ease(damping, dt));
    transform()->SetPosition(position);
    transform()->LookAt(target->position() + Vector3::up() * lookHeight);
}

}  // namespace torvan
