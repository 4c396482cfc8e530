#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "engine/core/Component.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Bounds.h"

class btCollisionObject;
class btCollisionShape;
class btRigidBody;

namespace torvan {

class PhysicsWorld;
class Rigidbody;

/// A shape on a game object. A solid collider under a Rigidbody (on its object or a child without
/// one of its own) is part of that body; any other solid collider is static scenery. A trigger
/// touches nothing but reports OnTriggerEnter/Stay/Exit while it overlaps another collider, when
/// at least one of the two has a Rigidbody (kinematic counts) or is a CharacterController.
/// Every field may change at run time; the change shows from the next step. Disabling the
/// component (or its object) reports the exits of what it touched, then it is silent until
/// enabled again.
class Collider : public Component {
public:
    Collider(const Collider& other);
    ~Collider() override;

    bool isTrigger = false;
    /// Centre of the shape in the object's local space (scaled with the object).
    Vector3 center;

    /// The Rigidbody this collider moves with, or null for scenery.
    Rigidbody* attachedRigidbody() const;
    /// World axis-aligned box around the shape.
    Bounds bounds() const;
    /// Its game object's layer (0..31).
    int layer() const;
    /// Whether this is a CharacterController's capsule.
    virtual bool isCharacterController() const { return false; }

protected:
    Collider();  // out of line: the Bullet members are incomplete here
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnCloned() override;

    using ShapeKey = std::array<float, 4>;
    /// The shape for the current settings at the object's `scale`, centred on its own origin.
    virtual std::unique_ptr<btCollisionShape> MakeShape(const Vector3& scale) const = 0;
    /// The settings MakeShape reads; a change rebuilds the shape.
    virtual ShapeKey shapeKey() const = 0;

private:
    friend class PhysicsWorld;
    friend class ContactTracker;
    friend class Rigidbody;
    friend class CharacterController;

    PhysicsWorld* world_ = nullptr;
    uint32_t serial_ = 0;  // per registration, orders pairs so callbacks come in a stable order
    bool registered_ = false;
    Rigidbody* owner_ = nullptr;     // the body whose compound holds the shape
    Rigidbody* attached_ = nullptr;  // the body it moves with (owner_, or a trigger's carrier)
    int childIndex_ = -1;
    std::unique_ptr<btCollisionShape> shape_;
    std::unique_ptr<btRigidBody> object_;  // its own Bullet object when not part of a compound
    struct Built {
        bool valid = false;
        ShapeKey key{};
        Vector3 scale;
        Vector3 center;
        bool trigger = false;
        int layer = 0;
    } built_;
    uint64_t syncedStamp_ = 0;
    Vector3 childPosition_;  // pose in the owner's body frame
    Quaternion childRotation_;
};

}  // namespace torvan
