#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/ForceMode.h"
#include "engine/physics/RigidbodyConstraints.h"

class btCollisionShape;
class btCompoundShape;
class btRigidBody;

namespace torvan {

class Collider;
class PhysicsWorld;

/// Puts its object under the physics simulation. Its body is the compound of the solid
/// colliders on the object and on children that have no Rigidbody of their own; trigger colliders
/// there move with it. The public fields may be changed at any time and take effect at the next
/// step.
///
/// Bullet's body frame sits at the centre of mass with the object's rotation: a point `p` local to
/// the object (unscaled metres) is `p - centerOfMass()` in the btRigidBody's frame. A
/// btRaycastVehicle's connection points are given in that frame.
class Rigidbody : public Component {
public:
    Rigidbody();  // out of line: the Bullet members are incomplete here
    /// Copies the settings; the copy gets its own body when it is enabled.
    Rigidbody(const Rigidbody& other);
    ~Rigidbody() override;

    float mass = 1;                ///< kg
    float drag = 0;                ///< 1/s: the velocity is divided by (1 + drag·dt) each step
    float angularDrag = 0.05f;     ///< 1/s, likewise for the angular velocity
    float maxAngularVelocity = 7;  ///< rad/s
    bool useGravity = true;
    /// Kinematic bodies are moved by their transform (or MovePosition) and push dynamic ones.
    bool isKinematic = false;
    /// False: the body moves but touches nothing and fires nothing.
    bool detectCollisions = true;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;

    /// m/s, world.
    Vector3 velocity() const;
    void SetVelocity(const Vector3& v);
    /// rad/s, world.
    Vector3 angularVelocity() const;
    void SetAngularVelocity(const Vector3& w);
    /// Velocity of a world point moving with the body (m/s).
    Vector3 GetPointVelocity(const Vector3& worldPoint) const;

    /// Local to the object, unscaled metres: set, or the volume-weighted centre of its colliders.
    Vector3 centerOfMass() const;
    void SetCenterOfMass(const Vector3& local);
    /// Back to the centre of the colliders.
    void ResetCenterOfMass();
    Vector3 worldCenterOfMass() const;

    /// World force (N) or as `mode` says; wakes the body.
    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    /// As AddForce, in the object's local axes.
    void AddRelativeForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    /// World torque (N·m) or as `mode` says.
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    void AddRelativeTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    /// A force applied at a world point, which also turns the body.
    void AddForceAtPosition(const Vector3& force, const Vector3& worldPoint,
                            ForceMode mode = ForceMode::Force);

    /// Kinematic: moves there during the next step, pushing what is in the way. Dynamic: placed
    /// there before the next step.
    void MovePosition(const Vector3& position);
    void MoveRotation(const Quaternion& rotation);

    /// World pose of the object as the simulation has it.
    Vector3 position() const;
    Quaternion rotation() const;

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    /// The Bullet body while it is in the world (enabled in an active object), else null. The
    /// pointer stays the same for the component's life, however often it leaves and rejoins.
    btRigidBody* bulletBody();
    const btRigidBody* bulletBody() const;
    /// Colliders making up the body, in compound child order.
    const std::vector<Collider*>& colliders() const { return children_; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnCloned() override;

private:
    friend class PhysicsWorld;
    friend class ContactTracker;
    friend class Collider;

    bool InWorld() const { return inWorld_; }
    void EnsureInWorld() const;

    PhysicsWorld* world_ = nullptr;
    std::unique_ptr<btRigidBody> body_;
    std::unique_ptr<btCompoundShape> compound_;
    std::unique_ptr<btCollisionShape> placeholder_;  // stands in while there are no solid colliders
    std::vector<Collider*> children_;
    bool registered_ = false;
    bool inWorld_ = false;
    bool shapeDirty_ = true;
    std::optional<Vector3> comOverride_;
    Vector3 com_;  // in use, local unscaled metres
    // What the Bullet body was last set up with, to notice changes to the public fields.
    struct Built {
        float mass = -1;
        bool kinematic = false;
        bool gravity = true;
        bool detect = true;
        RigidbodyConstraints constraints = RigidbodyConstraints::None;
        int layer = 0;
        Vector3 gravityVector;
    } built_;
    uint64_t syncedStamp_ = 0;
    uint32_t shapeRevision_ = 0;  // bumped when a part moves within the compound
    std::optional<Vector3> movePosition_;
    std::optional<Quaternion> moveRotation_;
    bool moveApplied_ = false;     // a MovePosition/MoveRotation went into this step
    Vector3 angularAcceleration_;  // rad/s² queued for the next step
    Vector3 velocityAtStepStart_;
};

}  // namespace torvan
