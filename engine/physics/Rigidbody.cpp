/*
 * Component side of a simulated body: it registers with the physics world while enabled and turns
 * calls into operations on one btRigidBody. Most calls go through bulletBody(), which lets the
 * world sync pending changes first and gives null while the body is out of the world; readers then
 * fall back to zero or to the transform, and the calls that push or set motion do nothing.
 * Centre-of-mass edits, moves and angular accelerations are only stored here and reach Bullet
 * later.
 */
#include "engine/physics/Rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/PhysicsWorld.h"

namespace torvan {

using bullet::FromBt;
using bullet::ToBt;

Rigidbody::Rigidbody() = default;

// Queued moves, pending angular acceleration and the built_ record keep their defaults, so the
// copy starts as a body that was never set up, with its shape still dirty.
Rigidbody::Rigidbody(const Rigidbody& other)
    : Component(other),
      mass(other.mass),
      drag(other.drag),
      angularDrag(other.angularDrag),
      maxAngularVelocity(other.maxAngularVelocity),
      useGravity(other.useGravity),
      isKinematic(other.isKinematic),
      detectCollisions(other.detectCollisions),
      constraints(other.constraints),
      comOverride_(other.comOverride_) {}

// Covers a component destroyed while still registered, so the world is not left holding a pointer
// to it.
Rigidbody::~Rigidbody() {
    if (registered_ && world_) world_->Unregister(this);
}

void Rigidbody::OnEnable() { PhysicsWorld::Current().Register(this); }

void Rigidbody::OnDisable() {
    if (world_) world_->Unregister(this);
}

void Rigidbody::OnDestroy() {
    if (world_) world_->Unregister(this);
}

void Rigidbody::OnCloned() {
    // The copy constructor left the engine-side state behind already; nothing of the original's
    // body may leak into the copy.
    body_.reset();
    compound_.reset();
    children_.clear();
    registered_ = inWorld_ = false;
}

// Syncing is skipped during a step, so calls made from inside one see the body as it was last set
// up.
void Rigidbody::EnsureInWorld() const {
    if (registered_ && world_ && !world_->stepping()) world_->SyncIfDirty();
}

btRigidBody* Rigidbody::bulletBody() {
    EnsureInWorld();
    // body_ can exist while the component is disabled, so inWorld_ decides, not the pointer.
    return inWorld_ ? body_.get() : nullptr;
}

const btRigidBody* Rigidbody::bulletBody() const {
    EnsureInWorld();
    return inWorld_ ? body_.get() : nullptr;
}

Vector3 Rigidbody::velocity() const {
    const btRigidBody* b = bulletBody();
    return b ? FromBt(b->getLinearVelocity()) : Vector3::zero();
}

void Rigidbody::SetVelocity(const Vector3& v) {
    btRigidBody* b = bulletBody();
    // built_.kinematic is what Bullet was last given; isKinematic may have changed since, for
    // example during a step.
    if (!b || built_.kinematic) return;
    // Frozen axes stay frozen whatever a script asks.
    b->setLinearVelocity(ToBt(v) * b->getLinearFactor());
    // Setting zero leaves a sleeping body asleep.
    if (v.sqrMagnitude() > 0) b->activate(true);
}

Vector3 Rigidbody::angularVelocity() const {
    const btRigidBody* b = bulletBody();
    return b ? FromBt(b->getAngularVelocity()) : Vector3::zero();
}

void Rigidbody::SetAngularVelocity(const Vector3& w) {
    btRigidBody* b = bulletBody();
    if (!b || built_.kinematic) return;
    b->setAngularVelocity(ToBt(w) * b->getAngularFactor());
    if (w.sqrMagnitude() > 0) b->activate(true);
}

Vector3 Rigidbody::GetPointVelocity(const Vector3& worldPoint) const {
    const btRigidBody* b = bulletBody();
    if (!b) return Vector3::zero();
    // Bullet wants the offset from the centre of mass in world axes. Turning at (0, 2, 0) rad/s, a
    // point 1 m along x adds (0, 0, -2) m/s to the linear velocity.
    return FromBt(b->getVelocityInLocalPoint(ToBt(worldPoint) - b->getCenterOfMassPosition()));
}

Vector3 Rigidbody::centerOfMass() const {
    EnsureInWorld();
    if (comOverride_) return *comOverride_;
    return com_;
}

void Rigidbody::SetCenterOfMass(const Vector3& local) {
    comOverride_ = local;
    // The body frame sits at the centre of mass, so moving it means rebuilding the compound. With
    // no world yet, the flag just waits.
    shapeDirty_ = true;
    if (world_) world_->MarkDirty();
}

void Rigidbody::ResetCenterOfMass() {
    comOverride_.reset();
    shapeDirty_ = true;
    if (world_) world_->MarkDirty();
}

Vector3 Rigidbody::worldCenterOfMass() const {
    const btRigidBody* b = bulletBody();
    if (b) return FromBt(b->getCenterOfMassPosition());
    // The centre is in unscaled metres, so the object's scale is left out.
    return transform()->position() + transform()->rotation() * centerOfMass();
}

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    btRigidBody* b = bulletBody();
    if (!b || built_.kinematic) return;
    const btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force: b->applyCentralForce(f); break;
        // Scaling by mass cancels Bullet's division by it: 3 m/s² on a 2 kg body goes in as 6 N.
        // The floor keeps a zero or negative mass from cancelling or reversing the push.
        case ForceMode::Acceleration: b->applyCentralForce(f * std::max(mass, 1e-4f)); break;
        case ForceMode::Impulse: b->applyCentralImpulse(f); break;
        case ForceMode::VelocityChange:
            b->setLinearVelocity(b->getLinearVelocity() + f * b->getLinearFactor());
            break;
    }
    b->activate(true);
}

void Rigidbody::AddRelativeForce(const Vector3& force, ForceMode mode) {
    AddForce(transform()->TransformDirection(force), mode);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    btRigidBody* b = bulletBody();
    if (!b || built_.kinematic) return;
    const btVector3 t = ToBt(torque);
    switch (mode) {
        case ForceMode::Force: b->applyTorque(t); break;
        // Queued in rad/s², since turning it into a torque would need the inertia tensor. Calls
        // before the next step add up.
        case ForceMode::Acceleration: angularAcceleration_ += torque; break;
        case ForceMode::Impulse: b->applyTorqueImpulse(t); break;
        case ForceMode::VelocityChange:
            b->setAngularVelocity(b->getAngularVelocity() + t * b->getAngularFactor());
            break;
    }
    b->activate(true);
}

void Rigidbody::AddRelativeTorque(const Vector3& torque, ForceMode mode) {
    AddTorque(transform()->TransformDirection(torque), mode);
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode) {
    btRigidBody* b = bulletBody();
    if (!b || built_.kinematic) return;
    const btVector3 rel = ToBt(worldPoint) - b->getCenterOfMassPosition();
    const btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force: b->applyForce(f, rel); break;
        case ForceMode::Acceleration: b->applyForce(f * std::max(mass, 1e-4f), rel); break;
        case ForceMode::Impulse: b->applyImpulse(f, rel); break;
        // An impulse rather than a direct velocity change as in AddForce, so that an off-centre
        // push also spins the body.
        case ForceMode::VelocityChange: b->applyImpulse(f * std::max(mass, 1e-4f), rel); break;
    }
    b->activate(true);
}

// Only the last target set before the step counts, and position() does not show it until then.
void Rigidbody::MovePosition(const Vector3& p) { movePosition_ = p; }

void Rigidbody::MoveRotation(const Quaternion& q) { moveRotation_ = q; }

Vector3 Rigidbody::position() const {
    const btRigidBody* b = bulletBody();
    if (!b) return transform()->position();
    const btTransform& t = b->getWorldTransform();
    // Bullet's origin is the centre of mass, so the rotated offset is taken off: origin (0, 5, 0)
    // with com_ (0, 1, 0) and no rotation gives (0, 4, 0).
    return FromBt(t.getOrigin()) - FromBt(t.getRotation()) * com_;
}

Quaternion Rigidbody::rotation() const {
    const btRigidBody* b = bulletBody();
    return b ? FromBt(b->getWorldTransform().getRotation()) : transform()->rotation();
}

void Rigidbody::Sleep() {
    btRigidBody* b = bulletBody();
    if (!b || built_.kinematic) return;
    // Cleared first, or the body would resume its old motion when woken.
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    b->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    // The forced form also wakes kinematic bodies, which a plain activate() passes over.
    if (btRigidBody* b = bulletBody()) b->activate(true);
}

bool Rigidbody::IsSleeping() const {
    const btRigidBody* b = bulletBody();
    return b && !b->isActive();
}

}  // namespace torvan
