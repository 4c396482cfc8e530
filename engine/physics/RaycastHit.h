#pragma once
#include "engine/math/Vector3.h"

namespace torvan {

class Collider;
class Rigidbody;
class Transform;

/// What a ray or sweep hit. The pointers are valid for the frame the query ran in.
struct RaycastHit {
    Vector3 point;       ///< world metres
    Vector3 normal;      ///< unit, world, pointing out of the surface hit
    float distance = 0;  ///< metres along the query direction
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  ///< the body the collider is attached to, if any
    Transform* transform = nullptr;  ///< the rigidbody's transform if there is one, else the collider's
};

}  // namespace torvan
