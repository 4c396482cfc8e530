#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"

namespace torvan {

using bullet::FromBt;
using bullet::ToBt;

namespace {

constexpr float kMaxQueryDistance = 100000.0f;
// Compound children whose pose in the body moved less than this keep their old pose: the
// transform hierarchy's own rounding must not rebuild a car every step.
constexpr float kChildPoseSlop = 1e-5f;

uint64_t PairKey(uint32_t a, uint32_t b) {
    if (a > b) std::swap(a, b);
    return (static_cast<uint64_t>(a) << 32) | b;
}

bool ValidLayer(int layer) { return layer >= 0 && layer < 32; }

float ShapeVolume(const btCollisionShape& shape) {
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            const btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
            return 8.0f * h.x() * h.y() * h.z();
        }
        case SPHERE_SHAPE_PROXYTYPE: {
            const float r = static_cast<const btSphereShape&>(shape).getRadius();
            return 4.0f / 3.0f * SIMD_PI * r * r * r;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& c = static_cast<const btCapsuleShape&>(shape);
            const float r = c.getRadius();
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
    bool process(const btBroadphaseProxy* proxy) override {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (auto* body = btRigidBody::upcast(object); body && !body->isStaticOrKinematicObject())
            body->activate();
        return true;
    }
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Pair bookkeeping.

struct PhysicsWorld::PairRecord {
    uint64_t key = 0;
    Ref<Collider> a;  // the lower serial
    Ref<Collider> b;
    Ref<Rigidbody> bodyA;  // what each side moved with while they touched
    Ref<Rigidbody> bodyB;
    bool trigger = false;
    btScalar minDistance = BT_LARGE_FLOAT;
    std::vector<ContactPoint> contacts;  // as `a` sees them
    Vector3 impulseOnA;
    Vector3 relativeVelocityForA;  // b's velocity minus a's as the step began
};

struct PhysicsWorld::Event {
    enum Kind { Enter, Stay, Exit } kind;
    PairRecord pair;
};

class PhysicsWorld::OverlapFilter final : public btOverlapFilterCallback {
public:
    explicit OverlapFilter(const PhysicsWorld& world) : world_(world) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        return world_.ShouldPair(static_cast<const btCollisionObject*>(p0->m_clientObject),
                                 static_cast<const btCollisionObject*>(p1->m_clientObject));
    }

private:
    const PhysicsWorld& world_;
};

// ---------------------------------------------------------------------------------------------
// Life.

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine) {
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                       config_.get());
    filter_ = std::make_unique<OverlapFilter>(*this);
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
    world_->setGravity(ToBt(gravity_));
    // Scenery is moved by hand (MoveStatic), so only moving bodies need their boxes refreshed.
    world_->setForceUpdateAllAabbs(false);
    layerNames_[0] = "Default";
    layerNames_[1] = "TransparentFX";
    layerNames_[2] = "Ignore Raycast";
    layerNames_[4] = "Water";
    layerNames_[5] = "UI";
}

PhysicsWorld::~PhysicsWorld() {
    // Every component is gone by now (the engine tears objects down before its systems); what is
    // left is buried objects and shapes.
    FlushGraveyard();
    for (btActionInterface* a : actions_) world_->removeAction(a);
    world_.reset();
}

PhysicsWorld& PhysicsWorld::Of(Engine& engine) { return engine.System<PhysicsWorld>(); }

PhysicsWorld& PhysicsWorld::Current() {
    Engine* e = Engine::Current();
    assert(e && "physics needs an engine");
    return e->System<PhysicsWorld>();
}

btDiscreteDynamicsWorld& PhysicsWorld::bullet() {
    if (!stepping_) SyncIfDirty();
    return *world_;
}

void PhysicsWorld::AddAction(btActionInterface* action) {
    if (!action || std::find(actions_.begin(), actions_.end(), action) != actions_.end()) return;
    actions_.push_back(action);
    world_->addAction(action);
}

void PhysicsWorld::RemoveAction(btActionInterface* action) {
    auto it = std::find(actions_.begin(), actions_.end(), action);
    if (it == actions_.end()) return;
    actions_.erase(it);
    world_->removeAction(action);
}

void PhysicsWorld::SetGravity(const Vector3& g) {
    gravity_ = g;
    world_->setGravity(ToBt(g));
    for (Rigidbody* rb : bodies_) {
        if (!rb->inWorld_ || !rb->built_.gravity || rb->built_.kinematic) continue;
        rb->body_->setGravity(ToBt(g));
        rb->body_->activate();
    }
}

int PhysicsWorld::AddPreStepHook(std::function<void(float)> hook) {
    hooks_.push_back({nextHookId_, std::move(hook)});
    return nextHookId_++;
}

void PhysicsWorld::RemovePreStepHook(int id) {
    std::erase_if(hooks_, [id](const Hook& h) { return h.id == id; });
}

// ---------------------------------------------------------------------------------------------
// Layers.

void PhysicsWorld::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (!ValidLayer(layer1) || !ValidLayer(layer2)) {
        Log::Error("IgnoreLayerCollision: layers must be between 0 and 31");
        return;
    }
    const uint32_t before = ignoreMatrix_[layer1];
    if (ignore) {
        ignoreMatrix_[layer1] |= 1u << layer2;
        ignoreMatrix_[layer2] |= 1u << layer1;
    } else {
        ignoreMatrix_[layer1] &= ~(1u << layer2);
        ignoreMatrix_[layer2] &= ~(1u << layer1);
    }
    if (before == ignoreMatrix_[layer1]) return;
    // Pairs are filtered when they form; let every object form its pairs again.
    if (stepping_) return;
    for (Rigidbody* rb : bodies_)
        if (rb->inWorld_) RefreshProxy(rb->body_.get());
    for (Collider* c : colliders_)
        if (c->object_) RefreshProxy(c->object_.get());
}

bool PhysicsWorld::GetIgnoreLayerCollision(int layer1, int layer2) const {
    if (!ValidLayer(layer1) || !ValidLayer(layer2)) return false;
    return (ignoreMatrix_[layer1] >> layer2) & 1u;
}

bool PhysicsWorld::LayersCollide(int layer1, int layer2) const {
    if (!ValidLayer(layer1) || !ValidLayer(layer2)) return false;
    return !((ignoreMatrix_[layer1] >> layer2) & 1u);
}

std::string PhysicsWorld::LayerToName(int layer) const {
    return ValidLayer(layer) ? layerNames_[layer] : std::string();
}

int PhysicsWorld::NameToLayer(std::string_view name) const {
    if (name.empty()) return -1;
    for (int i = 0; i < 32; ++i)
        if (layerNames_[i] == name) return i;
    return -1;
}

void PhysicsWorld::SetLayerName(int layer, std::string name) {
    if (!ValidLayer(layer)) {
        Log::Error("SetLayerName: layer " + std::to_string(layer) + " is not between 0 and 31");
        return;
    }
    layerNames_[layer] = std::move(name);
}

// ---------------------------------------------------------------------------------------------
// Registration.

void PhysicsWorld::Register(Collider* collider) {
    if (collider->registered_) return;
    collider->world_ = this;
    collider->registered_ = true;
    collider->serial_ = nextSerial_++;
    collider->built_.valid = false;
    colliders_.push_back(collider);
    dirty_ = true;
}

void PhysicsWorld::Unregister(Collider* collider) {
    if (!collider->registered_) return;
    PendExitsOf(collider);
    std::erase(colliders_, collider);
    if (collider->object_) {
        collider->object_->setUserPointer(nullptr);
        if (stepping_) {
            Bury(std::unique_ptr<btCollisionObject>(collider->object_.release()));
        } else {
            world_->removeRigidBody(collider->object_.get());
            collider->object_.reset();
        }
    }
    if (Rigidbody* owner = collider->owner_) {
        // The compound still points at the shape until the body is rebuilt.
        std::replace(owner->children_.begin(), owner->children_.end(), collider,
                     static_cast<Collider*>(nullptr));
        owner->shapeDirty_ = true;
    }
    if (collider->shape_) Bury(std::move(collider->shape_));
    collider->owner_ = nullptr;
    collider->attached_ = nullptr;
    collider->childIndex_ = -1;
    collider->registered_ = false;
    collider->serial_ = 0;
    collider->built_.valid = false;
    dirty_ = true;
}

void PhysicsWorld::Register(Rigidbody* body) {
    if (body->registered_) return;
    body->world_ = this;
    body->registered_ = true;
    body->shapeDirty_ = true;
    bodies_.push_back(body);
    dirty_ = true;
}

void PhysicsWorld::Unregister(Rigidbody* body) {
    if (!body->registered_) return;
    std::erase(bodies_, body);
    if (body->inWorld_) {
        if (stepping_) {
            // Only an action misbehaving gets here; the body goes at the next catch-up.
            body->body_->setUserPointer(nullptr);
            Bury(std::unique_ptr<btCollisionObject>(body->body_.release()));
        } else {
            world_->removeRigidBody(body->body_.get());
        }
        body->inWorld_ = false;
    }
    for (Collider* c : colliders_) {
        if (c->owner_ == body || c->attached_ == body) {
            c->owner_ = nullptr;
            c->attached_ = nullptr;
            c->built_.valid = false;
        }
    }
    body->children_.clear();
    body->registered_ = false;
    body->shapeDirty_ = true;
    dirty_ = true;
}

void PhysicsWorld::Bury(std::unique_ptr<btCollisionObject> object) {
    deadObjects_.push_back(std::move(object));
}

void PhysicsWorld::Bury(std::unique_ptr<btCollisionShape> shape) { deadShapes_.push_back(std::move(shape)); }

void PhysicsWorld::FlushGraveyard() {
    for (auto& o : deadObjects_) {
        if (o->getBroadphaseHandle()) {
            if (auto* rb = btRigidBody::upcast(o.get()))
                world_->removeRigidBody(rb);
            else
                world_->removeCollisionObject(o.get());
        }
    }
    deadObjects_.clear();
    deadShapes_.clear();
}

void PhysicsWorld::RefreshProxy(btCollisionObject* object) {
    if (object && object->getBroadphaseHandle()) world_->refreshBroadphaseProxy(object);
}

// ---------------------------------------------------------------------------------------------
// Who touches whom.

Collider* PhysicsWorld::ColliderOf(const btCollisionObject* object, int childIndex) {
    void* p = object->getUserPointer();
    if (!p) return nullptr;
    if (object->getUserIndex() == kBodyObject) {
        const auto* rb = static_cast<const Rigidbody*>(p);
        if (childIndex < 0 || childIndex >= static_cast<int>(rb->children_.size())) return nullptr;
        return rb->children_[static_cast<std::size_t>(childIndex)];
    }
    return static_cast<Collider*>(p);
}

Rigidbody* PhysicsWorld::BodyOf(const Collider* collider) { return collider ? collider->attached_ : nullptr; }

int PhysicsWorld::LayerOf(const btCollisionObject* object) {
    void* p = object->getUserPointer();
    if (!p) return -1;
    if (object->getUserIndex() == kBodyObject) return static_cast<const Rigidbody*>(p)->gameObject()->layer;
    return static_cast<const Collider*>(p)->gameObject()->layer;
}

bool PhysicsWorld::ShouldPair(const btCollisionObject* a, const btCollisionObject* b) const {
    void* pa = a->getUserPointer();
    void* pb = b->getUserPointer();
    if (!pa || !pb) return false;
    const int ka = a->getUserIndex();
    const int kb = b->getUserIndex();
    auto carrier = [](int kind, void* p) -> const Rigidbody* {
        if (kind == kBodyObject) return static_cast<const Rigidbody*>(p);
        if (kind == kTriggerObject) return static_cast<const Collider*>(p)->attached_;
        return nullptr;
    };
    const Rigidbody* ra = carrier(ka, pa);
    const Rigidbody* rb = carrier(kb, pb);
    if (ra && ra == rb) return false;  // parts of one body never touch each other
    if ((ra && !ra->built_.detect) || (rb && !rb->built_.detect)) return false;
    if (ka == kBodyObject && ra->children_.empty()) return false;
    if (kb == kBodyObject && rb->children_.empty()) return false;
    if (!LayersCollide(LayerOf(a), LayerOf(b))) return false;
    if (ka == kTriggerObject || kb == kTriggerObject)
        return ra || rb || ka == kControllerObject || kb == kControllerObject;
    const bool dynamicA = ka == kBodyObject && !ra->built_.kinematic;
    const bool dynamicB = kb == kBodyObject && !rb->built_.kinematic;
    return dynamicA || dynamicB;
}

// ---------------------------------------------------------------------------------------------
// Catching up with the components.

void PhysicsWorld::SyncIfDirty() {
    if (dirty_ && !stepping_) Sync();
}

void PhysicsWorld::SyncTransforms() {
    if (!stepping_) Sync();
}

void PhysicsWorld::Sync() {
    assert(!stepping_);
    ResolveStructure();
    FlushGraveyard();
    // Poses are caught up with every time: what a script moved since the last step is where a
    // query or a new body expects it to be.
    SyncPoses();
    dirty_ = false;
}

void PhysicsWorld::ResolveStructure() {
    // Which body each collider moves with. Only enabling, disabling and re-parenting change it.
    const bool relink = dirty_ || seenHierarchy_ != Transform::hierarchyStamp();
    seenHierarchy_ = Transform::hierarchyStamp();
    if (relink) {
        for (Collider* c : colliders_) {
            Rigidbody* body = nullptr;
            if (!c->isCharacterController()) {
                for (Transform* t = c->transform(); t && !body; t = t->parent()) {
                    Rigidbody* candidate = t->gameObject()->GetComponent<Rigidbody>();
                    if (candidate && candidate->registered_) body = candidate;
                }
            }
            if (body != c->attached_) {
                c->attached_ = body;
                c->built_.valid = false;
            }
        }
    }

    for (Collider* c : colliders_) {
        const Collider::ShapeKey key = c->shapeKey();
        const Transform* t = c->transform();
        const bool moved = t->changeStamp() != c->syncedStamp_;
        const Vector3 scale = moved || !c->built_.valid ? t->lossyScale() : c->built_.scale;
        const int layer = c->gameObject()->layer;
        const bool solid = !c->isTrigger && !c->isCharacterController();
        Rigidbody* owner = solid ? c->attached_ : nullptr;
        const bool sameShape =
            c->built_.valid && c->shape_ && c->built_.key == key && c->built_.scale == scale;
        const bool sameAll = sameShape && c->built_.trigger == c->isTrigger && c->owner_ == owner &&
                             c->built_.center == c->center && (owner || c->object_);
        if (sameAll) {
            if (c->built_.layer != layer) {
                c->built_.layer = layer;
                if (c->object_) RefreshProxy(c->object_.get());
            }
            continue;
        }
        if (!sameShape) {
            if (c->shape_) Bury(std::move(c->shape_));
            c->shape_ = c->MakeShape(scale);
        }
        if (c->owner_ != owner) {
            if (c->owner_) {
                std::replace(c->owner_->children_.begin(), c->owner_->children_.end(), c,
                             static_cast<Collider*>(nullptr));
                c->owner_->shapeDirty_ = true;
            }
            c->owner_ = owner;
        }
        if (owner) {
            owner->shapeDirty_ = true;
            if (c->object_) {
                world_->removeRigidBody(c->object_.get());
                c->object_.reset();
            }
        }
        c->built_ = {true, key, scale, c->center, c->isTrigger, layer};
        if (!owner) RebuildStandalone(c);
    }

    for (Rigidbody* rb : bodies_) {
        if (rb->shapeDirty_ || !rb->inWorld_) RebuildBody(rb);
    }
}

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
    o->setInterpolationWorldTransform(bt);
    o->setLinearVelocity(btVector3(0, 0, 0));
    o->setAngularVelocity(btVector3(0, 0, 0));
    int group = btBroadphaseProxy::StaticFilter;
    int mask = btBroadphaseProxy::AllFilter;
    if (kind == kTriggerObject) {
        group = kTriggerGroup;
        mask = kTriggerQueryGroup;
    } else if (controller) {
        group = btBroadphaseProxy::CharacterFilter;
    }
    world_->addRigidBody(o, group, mask);
    c->syncedStamp_ = c->transform()->changeStamp();
    WakeAround(o->getBroadphaseHandle()->m_aabbMin, o->getBroadphaseHandle()->m_aabbMax);
}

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
        Part part{qi * (pose.position - p), (qi * pose.rotation).normalized(), ShapeVolume(*c->shape_)};
        totalVolume += part.volume;
        parts.push_back(part);
    }
    Vector3 com;
    if (rb->comOverride_) {
        com = *rb->comOverride_;
    } else if (!parts.empty()) {
        for (const Part& part : parts)
            com += part.position * (totalVolume > 0 ? part.volume / totalVolume : 1.0f / parts.size());
    }
    rb->com_ = com;

    auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(parts.size()));
    btMatrix3x3 inertia(0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        Collider* c = rb->children_[i];
        const Part& part = parts[i];
        const Vector3 local = part.position - com;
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
    if (parts.empty() || localInertia.x() <= 0 || localInertia.y() <= 0 || localInertia.z() <= 0) {
        const float i = 0.4f * mass * 0.25f;  // a solid half-metre ball
        localInertia.setValue(std::max(localInertia.x(), i), std::max(localInertia.y(), i),
                              std::max(localInertia.z(), i));
    }

    const btTransform bodyT = ToBt(p + q * com, q);
    if (!rb->body_) {
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, compound.get(), localInertia);
        rb->body_ = std::make_unique<btRigidBody>(info);
        rb->body_->setUserPointer(rb);
        rb->body_->setUserIndex(kBodyObject);
    }
    btRigidBody* body = rb->body_.get();
    body->setCollisionShape(compound.get());
    if (rb->compound_) Bury(std::unique_ptr<btCollisionShape>(rb->compound_.release()));
    rb->compound_ = std::move(compound);
    body->setWorldTransform(bodyT);
    body->setInterpolationWorldTransform(bodyT);
    body->setDamping(0, 0);

    const bool kinematic = rb->isKinematic;
    body->setMassProps(kinematic ? 0 : mass, kinematic ? btVector3(0, 0, 0) : localInertia);
    int flags = body->getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    body->setCollisionFlags(flags);
    if (kinematic || rb->built_.kinematic) {
        // Neither a kinematic body nor one let go of keeps the speed its last scripted move gave it.
        body->setLinearVelocity(btVector3(0, 0, 0));
        body->setAngularVelocity(btVector3(0, 0, 0));
    }
    if (kinematic)
        body->forceActivationState(DISABLE_DEACTIVATION);
    else if (body->getActivationState() == DISABLE_DEACTIVATION)
        body->forceActivationState(ACTIVE_TAG);
    body->updateInertiaTensor();

    const bool gravityOn = rb->useGravity && !kinematic;
    body->setFlags(gravityOn ? body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY
                             : body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body->setGravity(gravityOn ? ToBt(gravity_) : btVector3(0, 0, 0));

    const auto c = rb->constraints;
    using RC = RigidbodyConstraints;
    body->setLinearFactor(btVector3(HasFlags(c, RC::FreezePositionX) ? 0 : 1,
                                    HasFlags(c, RC::FreezePositionY) ? 0 : 1,
                                    HasFlags(c, RC::FreezePositionZ) ? 0 : 1));
    body->setAngularFactor(btVector3(HasFlags(c, RC::FreezeRotationX) ? 0 : 1,
                                     HasFlags(c, RC::FreezeRotationY) ? 0 : 1,
                                     HasFlags(c, RC::FreezeRotationZ) ? 0 : 1));

    rb->built_ = {rb->mass, kinematic, rb->useGravity, rb->detectCollisions, c, rb->gameObject()->layer,
                  gravity_};
    // Only the bodies with colliders answer default ray tests (a vehicle's wheels).
    world_->addRigidBody(body, parts.empty() ? 0 : static_cast<int>(btBroadphaseProxy::DefaultFilter),
                         parts.empty() ? 0 : static_cast<int>(btBroadphaseProxy::AllFilter));
    body->activate(true);
    rb->inWorld_ = true;
    rb->shapeDirty_ = false;
    rb->syncedStamp_ = t->changeStamp();
}

void PhysicsWorld::SyncPoses() {
    for (Rigidbody* rb : bodies_) {
        if (!rb->inWorld_) continue;
        btRigidBody* body = rb->body_.get();
        // Settings changed since the body was built.
        const auto& b = rb->built_;
        if (b.kinematic != rb->isKinematic || b.mass != rb->mass) {
            RebuildBody(rb);
            continue;
        }
        if (b.gravity != rb->useGravity) {
            const bool on = rb->useGravity && !rb->isKinematic;
            body->setFlags(on ? body->getFlags() & ~BT_DISABLE_WORLD_GRAVITY
                              : body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
            body->setGravity(on ? ToBt(gravity_) : btVector3(0, 0, 0));
            body->activate();
            rb->built_.gravity = rb->useGravity;
        }
        if (b.constraints != rb->constraints) {
            using RC = RigidbodyConstraints;
            const auto c = rb->constraints;
            body->setLinearFactor(btVector3(HasFlags(c, RC::FreezePositionX) ? 0 : 1,
                                            HasFlags(c, RC::FreezePositionY) ? 0 : 1,
                                            HasFlags(c, RC::FreezePositionZ) ? 0 : 1));
            body->setAngularFactor(btVector3(HasFlags(c, RC::FreezeRotationX) ? 0 : 1,
                                             HasFlags(c, RC::FreezeRotationY) ? 0 : 1,
                                             HasFlags(c, RC::FreezeRotationZ) ? 0 : 1));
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
            body->getCollisionShape()->getAabb(body->getWorldTransform(), lo, hi);
            const Vector3 p = t->position();
            const Quaternion q = t->rotation();
            const btTransform bt = ToBt(p + q * rb->com_, q);
            body->setWorldTransform(bt);
            body->setInterpolationWorldTransform(bt);
            if (body->getBroadphaseHandle()) world_->updateSingleAabb(body);
            body->activate(true);
            WakeAround(lo, hi);
            rb->syncedStamp_ = t->changeStamp();
        }
        if (rb->movePosition_ || rb->moveRotation_) {
            const btTransform& now = body->getWorldTransform();
            const Quaternion q =
                rb->moveRotation_ ? rb->moveRotation_->normalized() : FromBt(now.getRotation());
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
            const Vector3 local = qi * (pose.position - bt->position()) - owner->com_;
            const Quaternion rot = (qi * pose.rotation).normalized();
            if ((local - c->childPosition_).sqrMagnitude() < kChildPoseSlop * kChildPoseSlop &&
                std::abs(Quaternion::Dot(rot, c->childRotation_)) > 1.0f - kChildPoseSlop)
                continue;
            c->childPosition_ = local;
            c->childRotation_ = rot;
            owner->compound_->updateChildTransform(c->childIndex_, ToBt(local, rot), true);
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
    if (!object->getBroadphaseHandle()) return;
    world_->updateSingleAabb(object);
    // Bodies asleep on the old spot or in the way at the new one must notice.
    WakeAround(lo, hi);
    WakeAround(object->getBroadphaseHandle()->m_aabbMin, object->getBroadphaseHandle()->m_aabbMax);
}

void PhysicsWorld::WakeAround(const btVector3& aabbMin, const btVector3& aabbMax) {
    WakeCallback wake;
    broadphase_->aabbTest(aabbMin, aabbMax, wake);
}

// ---------------------------------------------------------------------------------------------
// The step.

void PhysicsWorld::PhysicsStep(double dt) {
    const float h = static_cast<float>(dt);
    if (!hooks_.empty()) {
        // Hooks may add or remove hooks; run those present when the step began.
        std::vector<int>& ids = hookIds_;
        ids.clear();
        for (const Hook& hook : hooks_) ids.push_back(hook.id);
        for (int id : ids) {
            auto it =
                std::find_if(hooks_.begin(), hooks_.end(), [id](const Hook& hk) { return hk.id == id; });
            if (it != hooks_.end()) {
                auto fn = it->fn;
                fn(h);
            }
        }
    }
    Sync();

    for (Rigidbody* rb : bodies_) {
        if (!rb->inWorld_) continue;
        btRigidBody* body = rb->body_.get();
        if (rb->built_.kinematic) {
            // Bullet derives a kinematic body's velocity inside the step; WriteBack reads it.
            continue;
        }
        btVector3 v = body->getLinearVelocity();
        btVector3 w = body->getAngularVelocity();
        if (rb->angularAcceleration_.sqrMagnitude() > 0) {
            w += ToBt(rb->angularAcceleration_ * h) * body->getAngularFactor();
            rb->angularAcceleration_ = Vector3::zero();
        }
        if (body->isActive()) {
            v *= 1.0f / (1.0f + std::max(rb->drag, 0.0f) * h);
            w *= 1.0f / (1.0f + std::max(rb->angularDrag, 0.0f) * h);
            const float maxW = std::max(rb->maxAngularVelocity, 0.0f);
            if (w.length2() > maxW * maxW) w *= maxW / w.length();
            body->setLinearVelocity(v);
            body->setAngularVelocity(w);
        }
        rb->velocityAtStepStart_ = FromBt(v);
    }

    stepping_ = true;
    world_->stepSimulation(h, 0, h);
    stepping_ = false;
    ++stepCount_;
    WriteBack();
}

void PhysicsWorld::WriteBack() {
    for (Rigidbody* rb : bodies_) {
        if (!rb->inWorld_) continue;
        const btRigidBody* body = rb->body_.get();
        if (rb->built_.kinematic) rb->velocityAtStepStart_ = FromBt(body->getLinearVelocity());
        // A sleeping body has not moved; a kinematic one is where its transform put it, unless
        // MovePosition took it elsewhere.
        if (rb->built_.kinematic ? !rb->moveApplied_ : !body->isActive()) continue;
        rb->moveApplied_ = false;
        const btTransform& bt = body->getWorldTransform();
        const Quaternion q = FromBt(bt.getRotation());
        Transform* t = rb->transform();
        t->SetPositionAndRotation(FromBt(bt.getOrigin()) - q * rb->com_, q);
        rb->syncedStamp_ = t->changeStamp();
    }
}

// ---------------------------------------------------------------------------------------------
// Contacts.

void PhysicsWorld::CollectContacts(std::vector<PairRecord>& out) const {
    const int manifolds = dispatcher_->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        if (!o0->getUserPointer() || !o1->getUserPointer()) continue;
        const bool trigger = o0->getUserIndex() == kTriggerObject || o1->getUserIndex() == kTriggerObject;
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            Collider* c0 = ColliderOf(o0, pt.m_index0);
            Collider* c1 = ColliderOf(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            // A body's parts on layers of their own are filtered here, as Bullet pairs whole bodies.
            if (!LayersCollide(c0->gameObject()->layer, c1->gameObject()->layer)) continue;
            const uint64_t key = PairKey(c0->serial_, c1->serial_);
            PairRecord* rec = nullptr;
            for (auto it = out.rbegin(); it != out.rend(); ++it)
                if (it->key == key) {
                    rec = &*it;
                    break;
                }
            const bool zeroIsA = c0->serial_ < c1->serial_;
            if (!rec) {
                out.emplace_back();
                rec = &out.back();
                rec->key = key;
                rec->a = zeroIsA ? c0 : c1;
                rec->b = zeroIsA ? c1 : c0;
                rec->bodyA = BodyOf(zeroIsA ? c0 : c1);
                rec->bodyB = BodyOf(zeroIsA ? c1 : c0);
                rec->trigger = trigger;
                const Rigidbody* ra = rec->bodyA.Get();
                const Rigidbody* rb = rec->bodyB.Get();
                const Vector3 va = ra ? ra->velocityAtStepStart_ : Vector3::zero();
                const Vector3 vb = rb ? rb->velocityAtStepStart_ : Vector3::zero();
                rec->relativeVelocityForA = vb - va;
            }
            rec->minDistance = std::min(rec->minDistance, pt.getDistance());
            if (trigger) continue;
            // Bullet's normal points from body 1 towards body 0.
            const Vector3 n = FromBt(pt.m_normalWorldOnB) * (zeroIsA ? 1.0f : -1.0f);
            ContactPoint cp;
            cp.point = FromBt((pt.m_positionWorldOnA + pt.m_positionWorldOnB) * 0.5f);
            cp.normal = n;
            cp.separation = pt.getDistance();
            cp.thisCollider = rec->a.Get();
            cp.otherCollider = rec->b.Get();
            rec->contacts.push_back(cp);
            rec->impulseOnA += n * pt.getAppliedImpulse();
        }
    }
    std::sort(out.begin(), out.end(), [](const PairRecord& x, const PairRecord& y) { return x.key < y.key; });
}

void PhysicsWorld::PendExitsOf(const Collider* collider) {
    const uint32_t s = collider->serial_;
    auto mine = [s](const PairRecord& p) {
        return static_cast<uint32_t>(p.key >> 32) == s || static_cast<uint32_t>(p.key & 0xffffffffu) == s;
    };
    for (auto& p : pairs_)
        if (mine(p)) pendingExits_.push_back(std::move(p));
    std::erase_if(pairs_, [&](const PairRecord& p) { return p.key == 0 || mine(p); });
}

void PhysicsWorld::AfterPhysicsStep() {
    // The step's buffers are kept between steps, so a steady scene allocates nothing here.
    std::vector<Event>& events = events_;
    std::vector<PairRecord>& now = now_;
    std::vector<PairRecord>& touching = touching_;
    events.clear();
    now.clear();
    touching.clear();
    // What disabled colliders left goes first, so a collider disabled and enabled again in one
    // frame reports its exit before its next enter.
    for (auto& p : pendingExits_) events.push_back({Event::Exit, std::move(p)});
    pendingExits_.clear();

    CollectContacts(now);
    std::size_t old = 0;
    for (PairRecord& rec : now) {
        while (old < pairs_.size() && pairs_[old].key < rec.key) {
            events.push_back({Event::Exit, std::move(pairs_[old])});
            ++old;
        }
        const bool was = old < pairs_.size() && pairs_[old].key == rec.key;
        if (was) ++old;
        // Bullet keeps points a little apart from the surfaces: a pair enters only on a real
        // overlap, and a resting solid contact stays while Bullet keeps its points, so it does
        // not flicker; a trigger stays only while the shapes overlap.
        const bool touches = rec.minDistance <= 0 || (was && !rec.trigger);
        if (!touches) {
            if (was) events.push_back({Event::Exit, std::move(rec)});
            continue;
        }
        events.push_back({was ? Event::Stay : Event::Enter, rec});
        rec.contacts.clear();
        touching.push_back(std::move(rec));
    }
    for (; old < pairs_.size(); ++old) events.push_back({Event::Exit, std::move(pairs_[old])});
    pairs_.swap(touching);
    Dispatch(events);
}

void PhysicsWorld::ObjectsTornDown() {
    // Exits of what is being destroyed go out now, while the dying colliders can still be named;
    // those of colliders merely disabled wait for the next step like every other callback.
    if (pendingExits_.empty()) return;
    auto dying = [](const Collider* c) {
        if (!c) return false;
        for (const Transform* t = c->transform(); t; t = t->parent())
            if (t->gameObject()->pendingDestroy()) return true;
        return false;
    };
    std::vector<Event> events;
    std::vector<PairRecord> keep;
    for (auto& p : pendingExits_) {
        if (dying(p.a.Get()) || dying(p.b.Get()))
            events.push_back({Event::Exit, std::move(p)});
        else
            keep.push_back(std::move(p));
    }
    pendingExits_ = std::move(keep);
    Dispatch(events);
}

namespace {

// Calls `call` on every enabled component of the collider's object and of the object of the
// body it moves with, when that is another one.
template <class F>
void ForReceivers(Collider* self, Rigidbody* body, F&& call) {
    GameObject* first = self->gameObject();
    GameObject* second = body ? body->gameObject() : nullptr;
    if (second == first) second = nullptr;
    for (GameObject* go : {first, second}) {
        if (!go || !go->activeInHierarchy()) continue;
        const auto& comps = go->components();
        const std::size_t n = comps.size();
        for (std::size_t j = 1; j < n && j < comps.size(); ++j) {
            Component* c = comps[j].get();
            if (c->isActiveAndEnabled()) call(*c);
            if (!go->activeInHierarchy()) break;
        }
    }
}

}  // namespace

void PhysicsWorld::Dispatch(std::vector<Event>& events) {
    for (Event& e : events) {
        PairRecord& p = e.pair;
        Collider* a = p.a.Get();
        Collider* b = p.b.Get();
        Rigidbody* ra = p.bodyA.Get();
        Rigidbody* rb = p.bodyB.Get();
        if (p.trigger) {
            auto send = [&](Collider* self, Rigidbody* selfBody, Collider* other) {
                if (!self) return;
                ForReceivers(self, selfBody, [&](Component& c) {
                    switch (e.kind) {
                        case Event::Enter: c.OnTriggerEnter(other); break;
                        case Event::Stay: c.OnTriggerStay(other); break;
                        case Event::Exit: c.OnTriggerExit(other); break;
                    }
                });
            };
            send(a, ra, b);
            send(b, rb, a);
            continue;
        }
        auto send = [&](Collider* self, Rigidbody* selfBody, Collider* other, Rigidbody* otherBody,
                        bool selfIsA) {
            if (!self) return;
            Collision col;
            col.collider = other;
            col.rigidbody = otherBody;
            col.gameObject = otherBody ? otherBody->gameObject() : other ? other->gameObject() : nullptr;
            col.transform = col.gameObject ? col.gameObject->transform() : nullptr;
            col.relativeVelocity = selfIsA ? p.relativeVelocityForA : p.relativeVelocityForA * -1.0f;
            col.impulse = selfIsA ? p.impulseOnA : p.impulseOnA * -1.0f;
            if (e.kind != Event::Exit) {
                col.contacts = p.contacts;
                for (ContactPoint& cp : col.contacts) {
                    cp.thisCollider = self;
                    cp.otherCollider = other;
                    if (!selfIsA) cp.normal = cp.normal * -1.0f;
                }
            }
            ForReceivers(self, selfBody, [&](Component& c) {
                switch (e.kind) {
                    case Event::Enter: c.OnCollisionEnter(col); break;
                    case Event::Stay: c.OnCollisionStay(col); break;
                    case Event::Exit: c.OnCollisionExit(col); break;
                }
            });
        };
        send(a, ra, b, rb, true);
        send(b, rb, a, ra, false);
    }
}

// ---------------------------------------------------------------------------------------------
// Queries.

namespace {

struct QueryFilter {
    const PhysicsWorld* world;
    int layerMask;
    bool triggers;
    const btCollisionObject* skip = nullptr;

    bool AcceptObject(const btCollisionObject* o) const {
        if (o == skip || !o->getUserPointer()) return false;
        const int kind = o->getUserIndex();
        if (kind == PhysicsWorld::kTriggerObject && !triggers) return false;
        if (kind == PhysicsWorld::kBodyObject)
            return !static_cast<const Rigidbody*>(o->getUserPointer())->colliders().empty();
        return true;
    }
    bool AcceptCollider(const Collider* c) const { return c && ((layerMask >> c->layer()) & 1); }
};

RaycastHit MakeHit(Collider* c, const btVector3& point, const btVector3& normal, float distance) {
    RaycastHit hit;
    hit.point = FromBt(point);
    hit.normal = FromBt(normal.length2() > 0 ? normal.normalized() : normal);
    hit.distance = distance;
    hit.collider = c;
    hit.rigidbody = PhysicsWorld::BodyOf(c);
    hit.transform = hit.rigidbody ? hit.rigidbody->transform() : c->transform();
    return hit;
}

class RayCallback final : public btCollisionWorld::RayResultCallback {
public:
    RayCallback(const QueryFilter& filter, bool all) : filter_(filter), all_(all) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter_.AcceptObject(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = PhysicsWorld::ColliderOf(r.m_collisionObject, child);
        if (!filter_.AcceptCollider(c)) return m_closestHitFraction;
        const btVector3 n = normalInWorldSpace
                                ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        m_collisionObject = r.m_collisionObject;
        if (all_) {
            hits.push_back({r.m_hitFraction, n, c});
            return m_closestHitFraction;
        }
        m_closestHitFraction = r.m_hitFraction;
        hits.assign(1, {r.m_hitFraction, n, c});
        return r.m_hitFraction;
    }
    struct Hit {
        btScalar fraction;
        btVector3 normal;
        Collider* collider;
    };
    std::vector<Hit> hits;

private:
    QueryFilter filter_;
    bool all_;
};

class SweepCallback final : public btCollisionWorld::ConvexResultCallback {
public:
    explicit SweepCallback(const QueryFilter& filter) : filter_(filter) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter_.AcceptObject(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        // What the sphere overlaps where it starts is not in its way.
        if (r.m_hitFraction <= 0) return m_closestHitFraction;
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = PhysicsWorld::ColliderOf(r.m_hitCollisionObject, child);
        if (!filter_.AcceptCollider(c)) return m_closestHitFraction;
        m_closestHitFraction = r.m_hitFraction;
        collider = c;
        point = r.m_hitPointLocal;
        normal = normalInWorldSpace
                     ? r.m_hitNormalLocal
                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
    Collider* collider = nullptr;
    btVector3 point;
    btVector3 normal;

private:
    QueryFilter filter_;
};

class OverlapCallback final : public btCollisionWorld::ContactResultCallback {
public:
    explicit OverlapCallback(const QueryFilter& filter) : filter_(filter) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter_.AcceptObject(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        if (cp.getDistance() > 0) return 0;
        // Bullet may hand the pair over either way round.
        const bool probeFirst = w0->getCollisionObject() == probe;
        Collider* c = PhysicsWorld::ColliderOf(
            probeFirst ? w1->getCollisionObject() : w0->getCollisionObject(), probeFirst ? index1 : index0);
        if (filter_.AcceptCollider(c) && std::find(found.begin(), found.end(), c) == found.end())
            found.push_back(c);
        return 0;
    }
    std::vector<Collider*> found;
    const btCollisionObject* probe = nullptr;

private:
    QueryFilter filter_;
};

}  // namespace

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* hit,
                           float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    const Vector3 dir = direction.normalized();
    if (dir.sqrMagnitude() == 0 || !(maxDistance > 0)) return false;
    SyncIfDirty();
    const float length = std::min(maxDistance, kMaxQueryDistance);
    const bool hitTriggers = triggers == QueryTriggerInteraction::Collide ||
                             (triggers == QueryTriggerInteraction::UseGlobal && queriesHitTriggers_);
    RayCallback cb({this, layerMask, hitTriggers}, false);
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + dir * length);
    world_->rayTest(from, to, cb);
    if (cb.hits.empty()) return false;
    if (hit) {
        const auto& h = cb.hits.front();
        *hit = MakeHit(h.collider, from.lerp(to, h.fraction), h.normal, h.fraction * length);
    }
    return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction,
                                                 float maxDistance, int layerMask,
                                                 QueryTriggerInteraction triggers) {
    std::vector<RaycastHit> out;
    const Vector3 dir = direction.normalized();
    if (dir.sqrMagnitude() == 0 || !(maxDistance > 0)) return out;
    SyncIfDirty();
    const float length = std::min(maxDistance, kMaxQueryDistance);
    const bool hitTriggers = triggers == QueryTriggerInteraction::Collide ||
                             (triggers == QueryTriggerInteraction::UseGlobal && queriesHitTriggers_);
    RayCallback cb({this, layerMask, hitTriggers}, true);
    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + dir * length);
    world_->rayTest(from, to, cb);
    std::stable_sort(
        cb.hits.begin(), cb.hits.end(),
        [](const RayCallback::Hit& x, const RayCallback::Hit& y) { return x.fraction < y.fraction; });
    for (const auto& h : cb.hits)
        out.push_back(MakeHit(h.collider, from.lerp(to, h.fraction), h.normal, h.fraction * length));
    return out;
}

bool PhysicsWorld::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit* hit,
                              float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    const Vector3 dir = direction.normalized();
    if (dir.sqrMagnitude() == 0 || !(maxDistance > 0) || !(radius > 0)) return false;
    SyncIfDirty();
    const float length = std::min(maxDistance, kMaxQueryDistance);
    const bool hitTriggers = triggers == QueryTriggerInteraction::Collide ||
                             (triggers == QueryTriggerInteraction::UseGlobal && queriesHitTriggers_);
    SweepCallback cb({this, layerMask, hitTriggers});
    btSphereShape sphere(radius);
    btTransform from, to;
    from.setIdentity();
    to.setIdentity();
    from.setOrigin(ToBt(origin));
    to.setOrigin(ToBt(origin + dir * length));
    world_->convexSweepTest(&sphere, from, to, cb);
    if (!cb.collider) return false;
    if (hit) *hit = MakeHit(cb.collider, cb.point, cb.normal, cb.m_closestHitFraction * length);
    return true;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& center, float radius, int layerMask,
                                                   QueryTriggerInteraction triggers) {
    if (!(radius > 0)) return {};
    SyncIfDirty();
    const bool hitTriggers = triggers == QueryTriggerInteraction::Collide ||
                             (triggers == QueryTriggerInteraction::UseGlobal && queriesHitTriggers_);
    OverlapCallback cb({this, layerMask, hitTriggers});
    btSphereShape sphere(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    btTransform at;
    at.setIdentity();
    at.setOrigin(ToBt(center));
    probe.setWorldTransform(at);
    cb.probe = &probe;
    world_->contactTest(&probe, cb);
    return cb.found;
}

}  // namespace torvan
