/*
 * Builds a Bullet capsule along the chosen axis with the object's scale already worked into its
 * radius and height.
 */
#include "engine/physics/CapsuleCollider.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace torvan {

std::unique_ptr<btCollisionShape> CapsuleCollider::MakeShape(const Vector3& scale) const {
    // An out-of-range direction is clamped, so 7 acts as 2, the z axis.
    const int axis = std::clamp(direction, 0, 2);
    const float along = std::abs(scale[axis]);
    // The larger cross-axis scale wins, because a capsule's cross-section must stay round.
    const float across = std::max(std::abs(scale[(axis + 1) % 3]), std::abs(scale[(axis + 2) % 3]));
    const float r = std::max(std::abs(radius) * across, 1e-3f);
    // Bullet's height is the straight part between the caps.
    const float straight = std::max(std::abs(height) * along - 2 * r, 0.0f);
    switch (axis) {
        case 0: return std::make_unique<btCapsuleShapeX>(r, straight);
        case 2: return std::make_unique<btCapsuleShapeZ>(r, straight);
        default: return std::make_unique<btCapsuleShape>(r, straight);
    }
}

Collider::ShapeKey CapsuleCollider::shapeKey() const {
    return {radius, height, static_cast<float>(direction), 0};
}

}  // namespace torvan
