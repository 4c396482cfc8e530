#pragma once
#include "engine/physics/Collider.h"

namespace torvan {

/// A box centred on `center`.
class BoxCollider final : public Collider {
public:
    Vector3 size = Vector3::one();  ///< metres along the object's axes, before its scale

protected:
    std::unique_ptr<btCollisionShape> MakeShape(const Vector3& scale) const override;
    ShapeKey shapeKey() const override;
};

}  // namespace torvan
