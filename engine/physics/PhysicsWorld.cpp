// The world's life, layers, the components joining and leaving, who may touch whom, and the step.
// Building Bullet's objects is in PhysicsBodies.cpp, queries in PhysicsQueries.cpp, and what the
// step's contacts report in ContactTracker.
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ContactTracker.h"
#include "engine/physics/PhysicsDispatcher.h"
#include "engine/physics/Rigidbody.h"

namespace torvan {

using bullet::FromBt;
using bullet::ToBt;

namespace {

// A layer doubles as a shift count into the 32-bit rows of ignoreMatrix_, so anything outside
// 0..31 has to be turned away before it is used.
bool ValidLayer(int layer) { return layer >= 0 && layer < 32; }

}  // namespace

// Hands Bullet's pairing question to ShouldPair. Once this callback is set on the pair cache,
// Bullet asks it instead of comparing group and mask bits, so those bits no longer decide which
// objects pair.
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
    // Each Bullet part keeps plain pointers to the ones made before it and owns none of them, so
    // this order matters here and again in the destructor.
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<PhysicsDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                       config_.get());
    filter_ = std::make_unique<OverlapFilter>(*this);
    contacts_ = std::make_unique<ContactTracker>(*this);
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
    world_->setGravity(ToBt(gravity_));
    // Scenery is moved by hand (MoveStatic), so only moving bodies need their boxes refreshed.
    world_->setForceUpdateAllAabbs(false);
    // Names not set here stay empty, layer 3 among them; NameToLayer refuses an empty name, so an
    // unnamed layer cannot be found by accident.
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
    // Actions belong to their callers, so they are only detached, not deleted.
    for (btActionInterface* a : actions_) world_->removeAction(a);
    // The world goes before the parts it points at. Left to member order, filter_ would be
    // destroyed first, as it is declared after world_.
    world_.reset();
}

PhysicsWorld& PhysicsWorld::Of(Engine& engine) { return engine.System<PhysicsWorld>(); }

PhysicsWorld& PhysicsWorld::Current() {
    Engine* e = Engine::Current();
    assert(e && "physics needs an engine");
    return e->System<PhysicsWorld>();
}

btDiscreteDynamicsWorld& PhysicsWorld::bullet() {
    // In the middle of a step the caller gets the world as it stands, since catching up could add
    // or remove objects while Bullet is iterating over them.
    if (!stepping_) SyncIfDirty();
    return *world_;
}

void PhysicsWorld::AddAction(btActionInterface* action) {
    // Null and repeats are ignored; an action added twice would be updated twice in each step.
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
    // Bullet passes new world gravity on only to bodies that are awake. This loop also reaches the
    // sleeping ones and wakes them, so a body at rest reacts to the change. Bodies built without
    // gravity and kinematic ones are left alone.
    for (Rigidbody* rb : bodies_) {
        if (!rb->inWorld_ || !rb->built_.gravity || rb->built_.kinematic) continue;
        rb->body_->setGravity(ToBt(g));
        rb->body_->activate();
    }
}

int PhysicsWorld::AddPreStepHook(std::function<void(float)> hook) {
    // Ids count up from 1 and are not handed out again, so removing the same id twice does nothing
    // the second time.
    hooks_.push_back(std::make_unique<Hook>(Hook{nextHookId_, std::move(hook)}));
    return nextHookId_++;
}

void PhysicsWorld::RemovePreStepHook(int id) {
    if (runningHooks_) {
        // The hook may be the one running: it goes once they are all done.
        for (auto& h : hooks_)
            if (h->id == id) h->removed = true;
        return;
    }
    std::erase_if(hooks_, [id](const std::unique_ptr<Hook>& h) { return h->id == id; });
}

void PhysicsWorld::RunPreStepHooks(float dt) {
    // The second test stops a hook that leads back here from running the whole list again inside
    // itself.
    if (hooks_.empty() || runningHooks_) return;
    // Those added meanwhile wait for the next step; those removed meanwhile no longer run.
    runningHooks_ = true;
    const std::size_t n = hooks_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Hook& hook = *hooks_[i];
        if (!hook.removed) hook.fn(dt);
    }
    runningHooks_ = false;
    std::erase_if(hooks_, [](const std::unique_ptr<Hook>& h) { return h->removed; });
}

// ---------------------------------------------------------------------------------------------
// Layers.

void PhysicsWorld::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (!ValidLayer(layer1) || !ValidLayer(layer2)) {
        Log::Error("IgnoreLayerCollision: layers must be between 0 and 31");
        return;
    }
    // The matrix is kept symmetric, so comparing layer1's row alone shows whether anything
    // changed. Ignoring layers 3 and 5 sets bit 5 in row 3 (value 32) and bit 3 in row 5 (value
    // 8).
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
    // An invalid layer neither collides nor counts as ignored, so this is not simply the opposite
    // of GetIgnoreLayerCollision. ShouldPair relies on it: LayerOf gives -1 for an object without
    // an owner.
    if (!ValidLayer(layer1) || !ValidLayer(layer2)) return false;
    return !((ignoreMatrix_[layer1] >> layer2) & 1u);
}

std::string PhysicsWorld::LayerToName(int layer) const {
    return ValidLayer(layer) ? layerNames_[layer] : std::string();
}

int PhysicsWorld::NameToLayer(std::string_view name) const {
    if (name.empty()) return -1;
    // When two layers share a name, the lower number wins.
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
    // A collider gets a new serial each time it joins and holds 0 while it is out, so disabling
    // and enabling it again gives it a different one.
    collider->serial_ = nextSerial_++;
    collider->built_.valid = false;
    colliders_.push_back(collider);
    dirty_ = true;
}

void PhysicsWorld::Unregister(Collider* collider) {
    if (!collider->registered_) return;
    // Must come first: further down the collider loses its serial, its owner and its attached
    // body.
    contacts_->PendExitsOf(collider);
    std::erase(colliders_, collider);
    if (collider->object_) {
        // Without a user pointer the object stands for nobody: ColliderOf gives null and
        // ShouldPair refuses it, so it forms no new pairs while it waits in the graveyard.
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
            // The component keeps its btRigidBody here; only the world lets go of it. In the
            // branch above, ownership moves to the graveyard, since Bullet may still be using the
            // body.
            world_->removeRigidBody(body->body_.get());
        }
        body->inWorld_ = false;
    }
    // Colliders hold plain pointers to the body, which would dangle once it is destroyed. Clearing
    // built_.valid marks what was built for them as out of date.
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
        // A null broadphase handle means the object is in no world. The others must be removed
        // before they are deleted, or the world would keep pointers to freed memory.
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
    // Refreshing destroys the broadphase proxy and makes a new one, which drops the object's pairs
    // and puts each candidate through the filter again. Objects outside the world have no proxy
    // and are skipped.
    if (object && object->getBroadphaseHandle()) world_->refreshBroadphaseProxy(object);
}

// ---------------------------------------------------------------------------------------------
// Who touches whom.

Collider* PhysicsWorld::ColliderOf(const btCollisionObject* object, int childIndex) {
    void* p = object->getUserPointer();
    if (!p) return nullptr;
    if (object->getUserIndex() == kBodyObject) {
        const auto* rb = static_cast<const Rigidbody*>(p);
        // A child index of -1, which Bullet reports for shapes that are not compounds, names no
        // part of a body. Even a valid index can give null, when that collider left before the
        // body was rebuilt.
        if (childIndex < 0 || childIndex >= static_cast<int>(rb->children_.size())) return nullptr;
        return rb->children_[static_cast<std::size_t>(childIndex)];
    }
    // The pointer went through void*, so it must have been stored as a Collider*; a cast back from
    // void* cannot adjust for a derived type.
    return static_cast<Collider*>(p);
}

Rigidbody* PhysicsWorld::BodyOf(const Collider* collider) { return collider ? collider->attached_ : nullptr; }

int PhysicsWorld::LayerOf(const btCollisionObject* object) {
    void* p = object->getUserPointer();
    if (!p) return -1;
    // A body has one layer for all its parts: that of the Rigidbody's own object, whatever layers
    // the child colliders' objects are on.
    if (object->getUserIndex() == kBodyObject) return static_cast<const Rigidbody*>(p)->gameObject()->layer;
    return static_cast<const Collider*>(p)->gameObject()->layer;
}

uint32_t PhysicsWorld::ShapeRevisionOf(const btCollisionObject* object) {
    void* p = object->getUserPointer();
    if (!p || object->getUserIndex() != kBodyObject) return 0;
    return static_cast<const Rigidbody*>(p)->shapeRevision_;
}

int PhysicsWorld::restingTriggerPairs() const { return dispatcher_->restingTriggerPairs(); }

bool PhysicsWorld::ShouldPair(const btCollisionObject* a, const btCollisionObject* b) const {
    void* pa = a->getUserPointer();
    void* pb = b->getUserPointer();
    // An object whose component has left touches nothing.
    if (!pa || !pb) return false;
    const int ka = a->getUserIndex();
    const int kb = b->getUserIndex();
    // The Rigidbody that moves this object, if any. A trigger is a Bullet object of its own even
    // when attached to a body, so its carrier comes from attached_; static colliders and
    // controllers have none.
    auto carrier = [](int kind, void* p) -> const Rigidbody* {
        if (kind == kBodyObject) return static_cast<const Rigidbody*>(p);
        if (kind == kTriggerObject) return static_cast<const Collider*>(p)->attached_;
        return nullptr;
    };
    const Rigidbody* ra = carrier(ka, pa);
    const Rigidbody* rb = carrier(kb, pb);
    if (ra && ra == rb) return false;  // parts of one body never touch each other
    if ((ra && !ra->built_.detect) || (rb && !rb->built_.detect)) return false;
    // A body without colliders has nothing to touch with. Slots nulled by Unregister still count
    // as children until the rebuild.
    if (ka == kBodyObject && ra->children_.empty()) return false;
    if (kb == kBodyObject && rb->children_.empty()) return false;
    if (!LayersCollide(LayerOf(a), LayerOf(b))) return false;
    // A trigger needs a body or a controller on at least one side. A trigger without a body
    // therefore ignores static colliders and other such triggers, but a kinematic body is enough
    // to set it off.
    if (ka == kTriggerObject || kb == kTriggerObject)
        return ra || rb || ka == kControllerObject || kb == kControllerObject;
    // Solid pairs need at least one dynamic body. Kinematic against static, kinematic against
    // kinematic and controller against static are all refused, while a dynamic body pairs with any
    // of them.
    const bool dynamicA = ka == kBodyObject && !ra->built_.kinematic;
    const bool dynamicB = kb == kBodyObject && !rb->built_.kinematic;
    return dynamicA || dynamicB;
}

// ---------------------------------------------------------------------------------------------
// The step.

void PhysicsWorld::PhysicsStep(double dt) {
    const float h = static_cast<float>(dt);
    // Hooks run before Sync, so what they change on components is picked up in this same step.
    RunPreStepHooks(h);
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
            // Acceleration times the step gives the change in spin: 10 rad/s² over 0.02 s adds 0.2
            // rad/s. The angular factor scales each axis, so an axis with factor 0 gains nothing.
            // The sum is then cleared so it acts once.
            w += ToBt(rb->angularAcceleration_ * h) * body->getAngularFactor();
            rb->angularAcceleration_ = Vector3::zero();
        }
        if (body->isActive()) {
            // Dividing by 1 + drag * h slows the body but cannot reverse it, however large the
            // drag. Drag 0.5 with a 0.02 s step multiplies the speed by 1 / 1.01, about 0.99.
            v *= 1.0f / (1.0f + std::max(rb->drag, 0.0f) * h);
            w *= 1.0f / (1.0f + std::max(rb->angularDrag, 0.0f) * h);
            const float maxW = std::max(rb->maxAngularVelocity, 0.0f);
            // Shortens the spin without turning its axis: a limit of 7 against a spin of 14 scales
            // it by 0.5. A zero spin never passes the test, so the division by length is sound
            // even when the limit is 0.
            if (w.length2() > maxW * maxW) w *= maxW / w.length();
            body->setLinearVelocity(v);
            body->setAngularVelocity(w);
        }
        // Taken after drag and the spin limit but before Bullet applies gravity and solves
        // contacts, so it holds the velocity the body brings into the step.
        rb->velocityAtStepStart_ = FromBt(v);
    }

    stepping_ = true;
    // With 0 substeps Bullet advances once by exactly h and carries no leftover time into the next
    // call. stepping_ is set around it so that components leaving meanwhile are buried instead of
    // deleted.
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
        // Cleared so that a kinematic body is written back only for a step in which a move was
        // applied.
        rb->moveApplied_ = false;
        const btTransform& bt = body->getWorldTransform();
        const Quaternion q = FromBt(bt.getRotation());
        Transform* t = rb->transform();
        // Bullet's origin is the centre of mass, so the rotated offset is taken off to get the
        // transform's position. With com_ (0, 1, 0), no rotation and Bullet's origin at (0, 5, 0),
        // the transform lands at (0, 4, 0).
        t->SetPositionAndRotation(FromBt(bt.getOrigin()) - q * rb->com_, q);
        // Read after the write above, so the stamp already includes it and the body's own motion
        // does not look like a script moving the transform.
        rb->syncedStamp_ = t->changeStamp();
    }
}

void PhysicsWorld::AfterPhysicsStep() { contacts_->AfterStep(*dispatcher_); }

void PhysicsWorld::ObjectsTornDown() {
    // Exits of what is being destroyed go out now, while the dying colliders can still be named;
    // those of colliders merely disabled wait for the next step like every other callback.
    contacts_->ObjectsTornDown();
}

}  // namespace torvan
