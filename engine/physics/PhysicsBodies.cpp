// Keeping Bullet's objects in step with the components: which body each collider moves with, the
// compounds and standalone objects built from them, and the poses scripts set between steps.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace torvan {

using bullet::FromBt;
using bullet::ToBt;

namespace {

// Compound children whose pose in the body moved less than this keep their old pose: the
// transform hierarchy's own rounding must not rebuild a car every step.
constexpr float kChildPoseSlop = 1e-5f;

// Gives a weight for sharing out mass in RebuildBody, not an exact volume. Boxes, spheres and
// capsules use their formulas; any other shape counts as its bounding box, so it weighs more than
// its true volume would.
float ShapeVolume(const btCollisionShape& shape) {
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            const btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
            // Half extents need a factor of eight: 0.5, 1 and 2 give 8, the volume of a 1 by 2 by
            // 4 box.
            return 8.0f * h.x() * h.y() * h.z();
        }
        case SPHERE_SHAPE_PROXYTYPE: {
            const float r = static_cast<const btSphereShape&>(shape).getRadius();
            return 4.0f / 3.0f * SIMD_PI * r * r * r;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& c = static_cast<const btCapsuleShape&>(shape);
            const float r = c.getRadius();
            // The half height covers just the straight part, so the two end caps are added as one
            // whole sphere. With radius 0.5 and half height 0.5 that is about 0.785 + 0.524 =
            // 1.309.
            return SIMD_PI * r * r * (2.0f * c.getHalfHeight()) + 4.0f / 3.0f * SIMD_PI * r * r * r;
        }
        default: {
            btVector3 lo, hi;
            btTransform id;
            id.setIdentity();
            shape.getAabb(id, lo, hi);
            const btVector3 d = hi - lo;
            return d.x() * d.y() * d.z();
        }
    }
}

struct Pose {
    Vector3 position;
    Quaternion rotation;
};

// The pose a collider's own shape sits at: its object's pose moved by the (scaled) centre.
Pose ColliderPose(const Collider& c) {
    const Transform* t = c.transform();
    return {t->TransformPoint(c.center), t->rotation()};
}

// Wakes every dynamic body whose box overlaps the one given.
class WakeCallback final : public btBroadphaseAabbCallback {
public:
    // Standalone colliders are static or kinematic, so they are passed over here even though they
    // are btRigidBody objects too.
    bool process(const btBroadphaseProxy* proxy) override {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (auto* body = btRigidBody::upcast(object); body && !body->isStaticOrKinematicObject())
            body->activate();
        return true;
    }
};

// Frozen axes are Bullet's linear and angular factors.
void ApplyConstraints(btRigidBody* body, RigidbodyConstraints c) {
    using RC = RigidbodyConstraints;
    // A factor of 0 cancels motion along that axis and 1 leaves it alone, so freezing X by itself
    // gives (0, 1, 1).
    body->setLinearFactor(btVector3(HasFlags(c, RC::FreezePositionX) ? 0 : 1,
                                    HasFlags(c, RC::FreezePositionY) ? 0 : 1,
                                    HasFlags(c, RC::FreezePositionZ) ? 0 : 1));
    body->setAngularFactor(btVector3(HasFlags(c, RC::FreezeRotationX) ? 0 : 1,
                                     HasFlags(c, RC::FreezeRotationY) ? 0 : 1,
                                     HasFlags(c, RC::FreezeRotationZ) ? 0 : 1));
}

}  // namespace

// Does nothing while a step runs, so a query made from inside a step sees Bullet as it stands at
// that moment.
void PhysicsWorld::SyncIfDirty() {
    if (dirty_ && !stepping_) Sync();
}

// Unlike SyncIfDirty this does not ask dirty_, so it also picks up transforms that moved without
// setting the flag.
void PhysicsWorld::SyncTransforms() {
    if (!stepping_) Sync();
}

// The order matters: structure first, so that every pose written afterwards lands on an object
// built from the current components. A step must not be running, since this adds and removes
// bodies in the world.
void PhysicsWorld::Sync() {
    assert(!stepping_);
    ResolveStructure();
    // Shapes replaced by ResolveStructure were handed to Bury while objects still pointed at them,
    // so the flush has to wait until the rebuilds are done. A compound replaced later by SyncPoses
    // waits for another flush.
    FlushGraveyard();
    // Poses are caught up with every time: what a script moved since the last step is where a
    // query or a new body expects it to be.
    SyncPoses();
    // Cleared last because ResolveStructure reads it to decide whether to relink.
    dirty_ = false;
}

// Works in three passes: find each collider's body, bring shapes and standalone objects up to
// date, then rebuild the bodies marked on the way. Doing bodies last means a body with many
// changed children is rebuilt once.
void PhysicsWorld::ResolveStructure() {
    // Which body each collider moves with. Only enabling, disabling and re-parenting change it.
    const bool relink = dirty_ || seenHierarchy_ != Transform::hierarchyStamp();
    seenHierarchy_ = Transform::hierarchyStamp();
    if (relink) {
        for (Collider* c : colliders_) {
            Rigidbody* body = nullptr;
            if (!c->isCharacterController()) {
                // The walk starts at the collider's own object and stops at the nearest registered
                // Rigidbody. An unregistered one is passed over and the search goes on to its
                // parents. Controllers skip the walk and stay unattached.
                for (Transform* t = c->transform(); t && !body; t = t->parent()) {
                    Rigidbody* candidate = t->gameObject()->GetComponent<Rigidbody>();
                    if (candidate && candidate->registered_) body = candidate;
                }
            }
            if (body != c->attached_) {
                c->attached_ = body;
                // Dropping the record forces the full path below. A trigger needs this: its owner_
                // stays null whatever it is attached to, so the comparison there would miss that
                // it must switch between static and kinematic.
                c->built_.valid = false;
            }
        }
    }

    for (Collider* c : colliders_) {
        const Collider::ShapeKey key = c->shapeKey();
        const Transform* t = c->transform();
        const bool moved = t->changeStamp() != c->syncedStamp_;
        // The world scale is worked out again when the transform's stamp differs or nothing is
        // built yet; otherwise the recorded one serves. The stamp itself is not updated here, so
        // SyncPoses can still see the move.
        const Vector3 scale = moved || !c->built_.valid ? t->lossyScale() : c->built_.scale;
        const int layer = c->gameObject()->layer;
        const bool solid = !c->isTrigger && !c->isCharacterController();
        // Triggers and controllers get no owner even under a body. They keep an object of their
        // own, while a solid collider under a body becomes a child of its compound.
        Rigidbody* owner = solid ? c->attached_ : nullptr;
        const bool sameShape =
            c->built_.valid && c->shape_ && c->built_.key == key && c->built_.scale == scale;
        // Layer is left out of this test because a change of layer alone needs no rebuild. The
        // last condition catches a collider without an owner that has no object yet.
        const bool sameAll = sameShape && c->built_.trigger == c->isTrigger && c->owner_ == owner &&
                             c->built_.center == c->center && (owner || c->object_);
        if (sameAll) {
            if (c->built_.layer != layer) {
                c->built_.layer = layer;
                // A compound child has no object of its own, so for it just the recorded layer
                // changes.
                if (c->object_) RefreshProxy(c->object_.get());
            }
            continue;
        }
        // A change of centre, trigger setting or owner alone keeps the shape. When it is replaced,
        // the old one is buried rather than destroyed, because a standalone object or a compound
        // may still point at it until its rebuild.
        if (!sameShape) {
            if (c->shape_) Bury(std::move(c->shape_));
            c->shape_ = c->MakeShape(scale);
        }
        if (c->owner_ != owner) {
            if (c->owner_) {
                // The slot is emptied, not erased, so the other children keep positions that match
                // their childIndex_ until RebuildBody fills the list again.
                std::replace(c->owner_->children_.begin(), c->owner_->children_.end(), c,
                             static_cast<Collider*>(nullptr));
                c->owner_->shapeDirty_ = true;
            }
            c->owner_ = owner;
        }
        if (owner) {
            owner->shapeDirty_ = true;
            // A collider that joins a body gives up its standalone object. It has to leave the
            // world before it is destroyed, as the world holds a plain pointer to it.
            if (c->object_) {
                world_->removeRigidBody(c->object_.get());
                c->object_.reset();
            }
        }
        c->built_ = {true, key, scale, c->center, c->isTrigger, layer};
        if (!owner) RebuildStandalone(c);
    }

    // Catches bodies that lost a child as well as those that gained or changed one, and bodies not
    // yet in the world.
    for (Rigidbody* rb : bodies_) {
        if (rb->shapeDirty_ || !rb->inWorld_) RebuildBody(rb);
    }
}

// Builds or refits the object of a collider that is not part of a compound. An existing object is
// taken out and added again, so that its new shape, flags, group and mask all enter the world
// together.
void PhysicsWorld::RebuildStandalone(Collider* c) {
    const bool controller = c->isCharacterController();
    const int kind = controller ? kControllerObject : c->isTrigger ? kTriggerObject : kStaticObject;
    // A trigger carried by a body, and a controller, move every step: Bullet treats them as
    // kinematic so their pairs stay awake.
    const bool moving = controller || (c->isTrigger && c->attached_);
    if (c->object_) {
        world_->removeRigidBody(c->object_.get());
    } else {
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, c->shape_.get(), btVector3(0, 0, 0));
        c->object_ = std::make_unique<btRigidBody>(info);
    }
    btRigidBody* o = c->object_.get();
    o->setCollisionShape(c->shape_.get());
    o->setUserPointer(c);
    o->setUserIndex(kind);
    // A reused object may have been another kind before, so all three flags are cleared first. A
    // trigger made solid would otherwise keep ignoring contacts.
    int flags = o->getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    flags |= moving ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (kind == kTriggerObject) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o->setCollisionFlags(flags);
    if (moving)
        o->forceActivationState(DISABLE_DEACTIVATION);
    else
        o->forceActivationState(ACTIVE_TAG);
    const Pose pose = ColliderPose(*c);
    const btTransform bt = ToBt(pose.position, pose.rotation);
    o->setWorldTransform(bt);
    // With both transforms equal and the speeds at zero, Bullet does not take the rebuild for a
    // movement.
    o->setInterpolationWorldTransform(bt);
    o->setLinearVelocity(btVector3(0, 0, 0));
    o->setAngularVelocity(btVector3(0, 0, 0));
    int group = btBroadphaseProxy::StaticFilter;
    int mask = btBroadphaseProxy::AllFilter;
    // A trigger's mask names kTriggerQueryGroup alone, while static objects and controllers accept
    // every group.
    if (kind == kTriggerObject) {
        group = kTriggerGroup;
        mask = kTriggerQueryGroup;
    } else if (controller) {
        group = btBroadphaseProxy::CharacterFilter;
    }
    world_->addRigidBody(o, group, mask);
    // Marks this pose as delivered, so SyncPoses does not place the object a second time.
    c->syncedStamp_ = c->transform()->changeStamp();
    // Must follow addRigidBody, which creates the broadphase handle whose box is read here.
    WakeAround(o->getBroadphaseHandle()->m_aabbMin, o->getBroadphaseHandle()->m_aabbMax);
}

// Rebuilds the compound, mass, inertia and settings from the components. The btRigidBody itself is
// kept once created, so its address survives, and so does the velocity of a body that is and was
// dynamic.
void PhysicsWorld::RebuildBody(Rigidbody* rb) {
    if (rb->inWorld_) {
        world_->removeRigidBody(rb->body_.get());
        rb->inWorld_ = false;
    }
    // Children in registration order, so a rebuilt body is the same body every run.
    rb->children_.clear();
    for (Collider* c : colliders_)
        if (c->owner_ == rb) rb->children_.push_back(c);

    const Transform* t = rb->transform();
    const Vector3 p = t->position();
    const Quaternion q = t->rotation();
    const Quaternion qi = Quaternion::Inverse(q);
    // The floor keeps a dynamic body's mass above zero, because Bullet treats zero mass as static.
    const float mass = std::max(rb->mass, 1e-4f);

    // Each child's pose in the object's unscaled frame, and its share of the mass by volume.
    struct Part {
        Vector3 position;
        Quaternion rotation;
        float volume;
    };
    std::vector<Part> parts;
    parts.reserve(rb->children_.size());
    float totalVolume = 0;
    for (Collider* c : rb->children_) {
        const Pose pose = ColliderPose(*c);
        // Undoing the object's position and rotation but not its scale leaves offsets in world
        // lengths. For an unrotated object at (10, 0, 0), a collider at (12, 1, 0) gets (2, 1, 0).
        Part part{qi * (pose.position - p), (qi * pose.rotation).normalized(), ShapeVolume(*c->shape_)};
        totalVolume += part.volume;
        parts.push_back(part);
    }
    Vector3 com;
    // An override wins; otherwise the centre is the mean of the parts weighted by volume. Volumes
    // 1 and 3 at x = 0 and x = 4 give x = 3. If every volume is zero, the parts count equally.
    if (rb->comOverride_) {
        com = *rb->comOverride_;
    } else if (!parts.empty()) {
        for (const Part& part : parts)
            com += part.position * (totalVolume > 0 ? part.volume / totalVolume : 1.0f / parts.size());
    }
    rb->com_ = com;

    // The first argument turns off Bullet's tree over the children. The compound does not own the
    // child shapes; colliders keep them.
    auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(parts.size()));
    btMatrix3x3 inertia(0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        Collider* c = rb->children_[i];
        const Part& part = parts[i];
        // Bullet puts a body's origin at its centre of mass, so children are placed relative to
        // that point. A part at x = 4 with the centre at x = 3 sits at x = 1.
        const Vector3 local = part.position - com;
        // Children are added in list order, so this index is valid both in children_ and in the
        // compound. SyncPoses depends on that to move a single part.
        c->childIndex_ = static_cast<int>(i);
        c->childPosition_ = local;
        c->childRotation_ = part.rotation;
        const btTransform childT = ToBt(local, part.rotation);
        compound->addChildShape(childT, c->shape_.get());
        // Inertia of the part about the centre of mass: its own, turned into the body frame, plus
        // the parallel-axis term. Bullet keeps only a diagonal, so the cross terms are dropped.
        const float m = mass * (totalVolume > 0 ? part.volume / totalVolume : 1.0f / parts.size());
        btVector3 own(0, 0, 0);
        c->shape_->calculateLocalInertia(m, own);
        const btMatrix3x3 r = childT.getBasis();
        const btMatrix3x3 diag(own.x(), 0, 0, 0, own.y(), 0, 0, 0, own.z());
        btMatrix3x3 turned = r * diag * r.transpose();
        const btVector3 d = ToBt(local);
        const btScalar d2 = d.length2();
        // This is the squared distance on the diagonal minus the products of d with itself. For d
        // = (0, 3, 4) the diagonal is 25, 16, 9, and a part of mass 2 adds 50, 32 and 18 to the
        // three moments.
        const btMatrix3x3 shift(d2 - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(), -d.y() * d.x(),
                                d2 - d.y() * d.y(), -d.y() * d.z(), -d.z() * d.x(), -d.z() * d.y(),
                                d2 - d.z() * d.z());
        for (int row = 0; row < 3; ++row) inertia[row] += turned[row] + shift[row] * m;
    }
    if (parts.empty()) {
        // Bullet needs a shape; this one never pairs and never answers a query.
        if (!rb->placeholder_) rb->placeholder_ = std::make_unique<btSphereShape>(0.05f);
        compound->addChildShape(btTransform::getIdentity(), rb->placeholder_.get());
    }
    btVector3 localInertia(inertia[0][0], inertia[1][1], inertia[2][2]);
    // Bullet reads a zero moment as an axis that cannot turn, so if one is missing all three are
    // raised to at least the ball's value. For mass 10 that is 1, and (0, 3, 0.2) becomes (1, 3,
    // 1).
    if (parts.empty() || localInertia.x() <= 0 || localInertia.y() <= 0 || localInertia.z() <= 0) {
        const float i = 0.4f * mass * 0.25f;  // a solid half-metre ball
        localInertia.setValue(std::max(localInertia.x(), i), std::max(localInertia.y(), i),
                              std::max(localInertia.z(), i));
    }

    // The body sits at the centre of mass, not at the object's origin. Code going from body to
    // transform has to subtract the rotated com_ again.
    const btTransform bodyT = ToBt(p + q * com, q);
    if (!rb->body_) {
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, compound.get(), localInertia);
        rb->body_ = std::make_unique<btRigidBody>(info);
        rb->body_->setUserPointer(rb);
        rb->body_->setUserIndex(kBodyObject);
    }
    btRigidBody* body = rb->body_.get();
    // The body gets the new compound before the old one is buried, so it does not go on pointing
    // at a retired shape.
    body->setCollisionShape(compound.get());
    if (rb->compound_) Bury(std::unique_ptr<btCollisionShape>(rb->compound_.release()));
    rb->compound_ = std::move(compound);
    body->setWorldTransform(bodyT);
    body->setInterpolationWorldTransform(bodyT);
    body->setDamping(0, 0);

    const bool kinematic = rb->isKinematic;
    // Bullet's setMassProps sets the static flag when the mass is zero, so the flags are put right
    // after this call and not before it.
    body->setMassProps(kinematic ? 0 : mass, kinematic ? btVector3(0, 0, 0) : localInertia);
    int flags = body->getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body->setCollisionFlags(flags);
    // built_ still describes the previous build here; it must be read before it is overwritten
    // further down.
    if (kinematic || rb->built_.kinematic) {
        // Neither a kinematic body nor one let go of keeps the speed its last scripted move gave it.
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
    }
    if (kinematic)
        body->forceActivationState(DISABLE_DEACTIVATION);
    else if (body->getActivationState() == DISABLE_DEACTIVATION)
        body->forceActivationState(ACTIVE_TAG);
    // The world inertia depends on both the rotation and the mass set above, so it is computed
    // after them.
    body->updateInertiaTensor();

    const bool gravityOn = rb->useGravity && !kinematic;
    // Without this flag, addRigidBody would give a dynamic body the world's gravity even when
    // useGravity is off.
    body->setFlags(gravityOn ? body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY
                             : body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    // Bullet turns gravity into a force using the body's mass, so this has to come after
    // setMassProps.
    body->setGravity(gravityOn ? ToBt(gravity_) : btVector3(0, 0, 0));

    const auto c = rb->constraints;
    ApplyConstraints(body, c);

    // Records the mass as the component has it, not the raised value. SyncPoses compares against
    // the component, so a mass of 0 does not cause a rebuild on every pass.
    rb->built_ = {rb->mass, kinematic, rb->useGravity, rb->detectCollisions, c, rb->gameObject()->layer,
                  gravity_};
    // Only the bodies with colliders answer default ray tests (a vehicle's wheels).
    world_->addRigidBody(body, parts.empty() ? 0 : static_cast<int>(btBroadphaseProxy::DefaultFilter),
                         parts.empty() ? 0 : static_cast<int>(btBroadphaseProxy::AllFilter));
    body->activate(true);
    rb->inWorld_ = true;
    rb->shapeDirty_ = false;
    // The pose is already in Bullet, so SyncPoses must not take it for a teleport.
    rb->syncedStamp_ = t->changeStamp();
}

// Bodies go before colliders, because a rebuild in the first loop can change com_ and the child
// indices that the second loop uses.
void PhysicsWorld::SyncPoses() {
    for (Rigidbody* rb : bodies_) {
        if (!rb->inWorld_) continue;
        btRigidBody* body = rb->body_.get();
        // Settings changed since the body was built.
        const auto& b = rb->built_;
        // Mass and kinematic state affect inertia, flags and activation together, so they take a
        // full rebuild, which also reads the current transform. A requested move stays pending
        // until the next pass.
        if (b.kinematic != rb->isKinematic || b.mass != rb->mass) {
            RebuildBody(rb);
            continue;
        }
        if (b.gravity != rb->useGravity) {
            const bool on = rb->useGravity && !rb->isKinematic;
            body->setFlags(on ? body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY
                              : body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            body->setGravity(on ? ToBt(gravity_) : btVector3(0, 0, 0));
            // A sleeping body would otherwise hang where it is after gravity is switched on.
            body->activate();
            rb->built_.gravity = rb->useGravity;
        }
        if (b.constraints != rb->constraints) {
            const auto c = rb->constraints;
            ApplyConstraints(body, c);
            body->activate();
            rb->built_.constraints = c;
        }
        if (b.detect != rb->detectCollisions || b.layer != rb->gameObject()->layer) {
            rb->built_.detect = rb->detectCollisions;
            rb->built_.layer = rb->gameObject()->layer;
            RefreshProxy(body);
        }

        Transform* t = rb->transform();
        if (t->changeStamp() != rb->syncedStamp_) {
            // A script put the object somewhere: the body is there now, as if it had always been.
            btVector3 lo, hi;
            // The old box is taken before the move, so that whatever rested on the body there can
            // be woken afterwards.
            body->getCollisionShape()->getAabb(body->getWorldTransform(), lo, hi);
            const Vector3 p = t->position();
            const Quaternion q = t->rotation();
            const btTransform bt = ToBt(p + q * rb->com_, q);
            // A teleport changes the pose alone; the velocity is left as it was.
            body->setWorldTransform(bt);
            body->setInterpolationWorldTransform(bt);
            if (body->getBroadphaseHandle()) world_->updateSingleAabb(body);
            body->activate(true);
            WakeAround(lo, hi);
            rb->syncedStamp_ = t->changeStamp();
        }
        // Handled after the teleport, so a requested move starts from the newest pose. Whichever
        // half was not requested is taken from the body.
        if (rb->movePosition_ || rb->moveRotation_) {
            const btTransform& now = body->getWorldTransform();
            const Quaternion q =
                rb->moveRotation_ ? rb->moveRotation_->normalized() : FromBt(now.getRotation());
            // Turns the body's origin back into the object's position. With no rotation, an origin
            // at (5, 3, 0) and com_ (0, 1, 0) give (5, 2, 0). A requested rotation therefore turns
            // the body about the object's origin, not its centre of mass.
            const Vector3 p = rb->movePosition_
                                  ? *rb->movePosition_
                                  : FromBt(now.getOrigin()) - FromBt(now.getRotation()) * rb->com_;
            const btTransform bt = ToBt(p + q * rb->com_, q);
            body->setWorldTransform(bt);
            // A kinematic body keeps its previous pose as the interpolation one: Bullet derives the
            // velocity that pushes what is in the way from the difference.
            if (!b.kinematic) body->setInterpolationWorldTransform(bt);
            body->activate(true);
            rb->moveApplied_ = true;
            rb->movePosition_.reset();
            rb->moveRotation_.reset();
        }
    }

    for (Collider* c : colliders_) {
        Transform* t = c->transform();
        if (t->changeStamp() == c->syncedStamp_) continue;
        c->syncedStamp_ = t->changeStamp();
        if (c->object_) {
            const Pose pose = ColliderPose(*c);
            const btTransform bt = ToBt(pose.position, pose.rotation);
            // Carried triggers and controllers move often and wake nothing; equal transforms also
            // keep Bullet from deriving a speed for them. Static objects go through MoveStatic,
            // which wakes their neighbours.
            if (c->object_->isKinematicObject()) {
                c->object_->setWorldTransform(bt);
                c->object_->setInterpolationWorldTransform(bt);
                world_->updateSingleAabb(c->object_.get());
            } else {
                MoveStatic(c->object_.get(), bt);
            }
        } else if (Rigidbody* owner = c->owner_; owner && owner->inWorld_ && c->childIndex_ >= 0) {
            // A part moved within its body (or the whole body moved, which changes nothing here).
            const Transform* bt = owner->transform();
            const Quaternion qi = Quaternion::Inverse(bt->rotation());
            const Pose pose = ColliderPose(*c);
            // Must match the local pose formula in RebuildBody, or an unmoved part would look
            // moved.
            const Vector3 local = qi * (pose.position - bt->position()) - owner->com_;
            const Quaternion rot = (qi * pose.rotation).normalized();
            // Distances are compared squared: a shift of 0.001 gives 1e-6, well above 1e-10, and
            // is applied. The dot product is taken without its sign because q and -q are the same
            // rotation. The stored pose stays the last one applied, so slow drift adds up until it
            // passes the limit.
            if ((local - c->childPosition_).sqrMagnitude() < kChildPoseSlop * kChildPoseSlop &&
                std::abs(Quaternion::Dot(rot, c->childRotation_)) > 1.0f - kChildPoseSlop)
                continue;
            c->childPosition_ = local;
            c->childRotation_ = rot;
            // Moves the child and recomputes the compound's bounds, but leaves mass, inertia and
            // centre of mass as they were built.
            owner->compound_->updateChildTransform(c->childIndex_, ToBt(local, rot), true);
            // PhysicsDispatcher compares this revision, so trigger pairs are tested again although
            // the body's own transform did not change.
            ++owner->shapeRevision_;
            world_->updateSingleAabb(owner->body_.get());
            owner->body_->activate();
        }
    }
}

void PhysicsWorld::MoveStatic(btCollisionObject* object, const btTransform& pose) {
    btVector3 lo, hi;
    object->getCollisionShape()->getAabb(object->getWorldTransform(), lo, hi);
    object->setWorldTransform(pose);
    object->setInterpolationWorldTransform(pose);
    // Without a handle the object is in no broadphase, so there is no box to refresh.
    if (!object->getBroadphaseHandle()) return;
    world_->updateSingleAabb(object);
    // Bodies asleep on the old spot or in the way at the new one must notice.
    WakeAround(lo, hi);
    WakeAround(object->getBroadphaseHandle()->m_aabbMin, object->getBroadphaseHandle()->m_aabbMax);
}

// Goes by overlapping boxes, not contact, so a body that is merely near may wake too.
void PhysicsWorld::WakeAround(const btVector3& aabbMin, const btVector3& aabbMax) {
    WakeCallback wake;
    broadphase_->aabbTest(aabbMin, aabbMax, wake);
}

}  // namespace torvan
