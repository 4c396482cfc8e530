#pragma once
#include "engine/physics/Collider.h"

namespace torvan {

/// A sphere centred on `center`.
class SphereCollider final : public Collider {
public:
    float radius = 0.5f;  ///< metres, scaled by the largest axis of the object's scale

protected:
    std::unique_ptr<btCollisionShape> MakeShape(const Vector3& scale) const override;
    ShapeKey shapeKey() const override;
};

}  // namespace torvan
