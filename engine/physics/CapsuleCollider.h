#pragma once
#include "engine/physics/Collider.h"

namespace torvan {

/// A capsule centred on `center`, its axis along the object's x, y or z axis.
class CapsuleCollider final : public Collider {
public:
    float radius = 0.5f;  ///< metres
    float height = 2.0f;  ///< metres end to end, caps included; below 2·radius it is a sphere
    int direction = 1;    ///< axis: 0 x, 1 y, 2 z

protected:
    std::unique_ptr<btCollisionShape> MakeShape(const Vector3& scale) const override;
    ShapeKey shapeKey() const override;
};

}  // namespace torvan
