#pragma once
#include <vector>

#include "engine/math/Vector3.h"

namespace torvan {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct ContactPoint {
    Vector3 point;         ///< world metres, halfway between the two surfaces
    Vector3 normal;        ///< unit, pointing from the other collider towards this one
    float separation = 0;  ///< metres; negative while the shapes overlap
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

/// What a solid contact reports to both objects: always about the other one. `gameObject` and
/// `transform` are the other side's rigidbody's when it has one (a hit on a child collider of a
/// car names the car), else its collider's.
struct Collision {
    Collider* collider = nullptr;
    GameObject* gameObject = nullptr;
    Transform* transform = nullptr;
    Rigidbody* rigidbody = nullptr;
    /// Velocity of the other side relative to this one as the step began (m/s).
    Vector3 relativeVelocity;
    /// Impulse the contact applied to this side during the step (N·s).
    Vector3 impulse;
    std::vector<ContactPoint> contacts;
};

}  // namespace torvan
