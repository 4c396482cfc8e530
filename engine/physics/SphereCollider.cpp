/*
 * Builds a Bullet sphere, never thinner than a millimetre in radius, and a key holding the
 * unscaled radius.
 */
#include "engine/physics/SphereCollider.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace torvan {

std::unique_ptr<btCollisionShape> SphereCollider::MakeShape(const Vector3& scale) const {
    // Scale (1, -3, 2) gives 3.
    const float s = std::max({std::abs(scale.x), std::abs(scale.y), std::abs(scale.z)});
    return std::make_unique<btSphereShape>(std::max(std::abs(radius) * s, 1e-3f));
}

Collider::ShapeKey SphereCollider::shapeKey() const { return {radius, 0, 0, 0}; }

}  // namespace torvan
