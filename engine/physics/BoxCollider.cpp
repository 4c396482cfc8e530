#include "engine/physics/BoxCollider.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace torvan {

std::unique_ptr<btCollisionShape> BoxCollider::MakeShape(const Vector3& scale) const {
    const btVector3 half(std::max(std::abs(size.x * scale.x) * 0.5f, 1e-3f),
                         std::max(std::abs(size.y * scale.y) * 0.5f, 1e-3f),
                         std::max(std::abs(size.z * scale.z) * 0.5f, 1e-3f));
    auto box = std::make_unique<btBoxShape>(half);
    // Bullet keeps its margin inside the box; a thin box needs a thinner one to keep its size.
    const btScalar thinnest = half[half.minAxis()];
    if (thinnest < box->getMargin() * 2) box->setMargin(thinnest * 0.5f);
    return box;
}

Collider::ShapeKey BoxCollider::shapeKey() const { return {size.x, size.y, size.z, 0}; }

}  // namespace torvan
