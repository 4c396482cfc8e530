#pragma once
#include "engine/physics/Collider.h"
#include "engine/physics/CollisionFlags.h"

namespace torvan {

/// An upright capsule moved by Move: it slides along what it runs into, climbs steps up to
/// `stepOffset` and slopes up to `slopeLimit`, and never passes through solid colliders. It
/// counts as a kinematic body for triggers, and dynamic bodies bump into it. Setting its
/// transform teleports it. `isTrigger` is ignored.
class CharacterController final : public Collider {
public:
    CharacterController();

    float radius = 0.5f;       ///< metres
    float height = 2.0f;       ///< metres end to end, caps included
    float slopeLimit = 45.0f;  ///< degrees: steeper ground is a wall
    float stepOffset = 0.3f;   ///< metres it steps up without a slope
    float skinWidth = 0.08f;   ///< metres: ground this close below the feet after a Move counts as touched
    float minMoveDistance = 0.001f;  ///< metres: shorter moves do nothing

    /// Moves by `motion` (world metres), colliding and sliding; returns what was touched.
    CollisionFlags Move(const Vector3& motion);
    /// Moves at `speed` (m/s, the vertical part ignored) for one frame's delta time with gravity
    /// of its own; returns isGrounded.
    bool SimpleMove(const Vector3& speed);

    /// Whether the last Move touched ground below.
    bool isGrounded() const { return HasAny(flags_, CollisionFlags::Below); }
    CollisionFlags collisionFlags() const { return flags_; }
    /// What the last Move achieved, per second of the delta time it ran in (m/s).
    Vector3 velocity() const { return velocity_; }
    bool isCharacterController() const override { return true; }

protected:
    std::unique_ptr<btCollisionShape> MakeShape(const Vector3& scale) const override;
    ShapeKey shapeKey() const override;

private:
    struct Sweep;
    Vector3 CapsuleCenter() const;
    /// Sweeps the capsule from `from` by `delta`; false when the way is clear.
    bool Cast(const Vector3& from, const Vector3& delta, Sweep& hit) const;
    /// Pushes the capsule at `at` out of anything it overlaps; returns the corrected centre.
    Vector3 Depenetrate(const Vector3& at) const;
    /// Collide-and-slide along `delta`; adds to `flags` what it touched.
    Vector3 Slide(Vector3 at, Vector3 delta, CollisionFlags& flags, bool vertical) const;
    void Place(const Vector3& capsuleCenter);

    CollisionFlags flags_ = CollisionFlags::None;
    Vector3 velocity_;
    float fallSpeed_ = 0;  // SimpleMove's own gravity, m/s downwards
};

}  // namespace torvan
