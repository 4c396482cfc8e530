/*
 * Ties a shape component to the physics world. Enabling registers the collider with the current
 * world; disabling, destroying or destructing it unregisters it from the world it remembers. The
 * questions it answers about its body and box first bring a registered collider's world up to
 * date, and fall back on the object's transform and parents when it has no Bullet state.
 */
#include "engine/physics/Collider.h"

#include <btBulletDynamicsCommon.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace torvan {

Collider::Collider() = default;
// Copies the settings only; registration, owner and Bullet objects keep their defaults, as two
// colliders can't share them.
Collider::Collider(const Collider& other)
    : Component(other), isTrigger(other.isTrigger), center(other.center) {}

Collider::~Collider() {
    if (registered_ && world_) world_->Unregister(this);
}

void Collider::OnEnable() { PhysicsWorld::Current().Register(this); }

void Collider::OnDisable() {
    if (world_) world_->Unregister(this);
}

void Collider::OnDestroy() {
    if (world_) world_->Unregister(this);
}

void Collider::OnCloned() {
    // A copy starts with no Bullet state of its own; it gets it when enabled.
    registered_ = false;
    owner_ = attached_ = nullptr;
    shape_.reset();
    object_.reset();
    built_ = {};
}

Rigidbody* Collider::attachedRigidbody() const {
    // The sync comes first, since a moved or reparented object may have changed the body since the
    // last step.
    if (registered_ && world_) {
        world_->SyncIfDirty();
        return attached_;
    }
    return gameObject() ? gameObject()->GetComponentInParent<Rigidbody>() : nullptr;
}

int Collider::layer() const { return gameObject() ? gameObject()->layer : 0; }

Bounds Collider::bounds() const {
    Bounds b;
    // Must precede the reads of the shape and object below, which a sync may replace.
    if (registered_ && world_) world_->SyncIfDirty();
    btVector3 lo, hi;
    if (object_ && shape_) {
        shape_->getAabb(object_->getWorldTransform(), lo, hi);
    } else if (owner_ && owner_->bulletBody() && shape_) {
        // The child pose is in the body's frame, so the body's transform goes on the left of the
        // product.
        const btTransform child = bullet::ToBt(childPosition_, childRotation_);
        shape_->getAabb(owner_->bulletBody()->getWorldTransform() * child, lo, hi);
    } else {
        // Not in a world: a box of the right size where the object stands.
        auto shape = MakeShape(transform()->lossyScale());
        // The shape is built around its own origin, so the centre offset enters through the
        // transform.
        const Transform* t = transform();
        shape->getAabb(bullet::ToBt(t->TransformPoint(center), t->rotation()), lo, hi);
    }
    b.SetMinMax(bullet::FromBt(lo), bullet::FromBt(hi));
    return b;
}

}  // namespace torvan
