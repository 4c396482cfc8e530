/*
 * Turns Bullet's contact manifolds into enter, stay and exit callbacks. Collect boils the contact
 * points down to one record per collider pair, sorted by key; AfterStep merges that list with the
 * pairs that touched before and queues events, and Dispatch tells both sides of each. Pairs of a
 * collider that leaves the world wait in a pending list until the next step or until teardown.
 * Callbacks can destroy objects or set off a nested dispatch, so pairs hold Refs, which are
 * resolved just before use, and the touching list is settled before any callback runs.
 */
#include "engine/physics/ContactTracker.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace torvan {

using bullet::FromBt;

namespace {

uint64_t PairKey(uint32_t a, uint32_t b) {
    // Ordering the serials gives a pair the same key whichever way round Bullet lists it: 7 and 3,
    // or 3 and 7, both put 3 in the high half and 7 in the low half.
    if (a > b) std::swap(a, b);
    return (static_cast<uint64_t>(a) << 32) | b;
}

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
        // The count is taken once, so components added by a callback are not called in this round,
        // while the second test in the loop keeps the index in range if the list shrinks.
        const std::size_t n = comps.size();
        for (std::size_t j = 1; j < n && j < comps.size(); ++j) {
            Component* c = comps[j].get();
            if (c->isActiveAndEnabled()) call(*c);
            // A callback may deactivate the object, and then its remaining components hear
            // nothing.
            if (!go->activeInHierarchy()) break;
        }
    }
}

}  // namespace

void ContactTracker::Collect(const btCollisionDispatcher& dispatcher) {
    std::vector<Pair>& out = now_;
    out.clear();
    points_.clear();
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        // Objects without a user pointer have no collider to report.
        if (!o0->getUserPointer() || !o1->getUserPointer()) continue;
        const bool trigger = o0->getUserIndex() == PhysicsWorld::kTriggerObject ||
                             o1->getUserIndex() == PhysicsWorld::kTriggerObject;
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            // A compound body holds several colliders, so the collider is looked up for each point
            // by its child index and one manifold can feed several pairs.
            Collider* c0 = PhysicsWorld::ColliderOf(o0, pt.m_index0);
            Collider* c1 = PhysicsWorld::ColliderOf(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            // A body's parts on layers of their own are filtered here, as Bullet pairs whole bodies.
            if (!world_.LayersCollide(c0->gameObject()->layer, c1->gameObject()->layer)) continue;
            const uint64_t key = PairKey(c0->serial_, c1->serial_);
            Pair* rec = nullptr;
            // Searched from the back, because the pair wanted is often the one the previous point
            // used.
            for (auto it = out.rbegin(); it != out.rend(); ++it)
                if (it->key == key) {
                    rec = &*it;
                    break;
                }
            // Side a is the collider with the lower serial, whatever Bullet's order. With serials
            // 9 for body 0 and 4 for body 1, a is body 1's collider and the normal below is
            // flipped, so that it still points from b towards a.
            const bool zeroIsA = c0->serial_ < c1->serial_;
            if (!rec) {
                rec = &out.emplace_back();
                rec->key = key;
                rec->a = zeroIsA ? c0 : c1;
                rec->b = zeroIsA ? c1 : c0;
                rec->bodyA = PhysicsWorld::BodyOf(zeroIsA ? c0 : c1);
                rec->bodyB = PhysicsWorld::BodyOf(zeroIsA ? c1 : c0);
                rec->trigger = trigger;
                // Scenery has no body and counts as standing still. The velocities are those from
                // the start of the step, since the solver has already changed the current ones.
                const Rigidbody* ra = rec->bodyA.Get();
                const Rigidbody* rb = rec->bodyB.Get();
                const Vector3 va = ra ? ra->velocityAtStepStart_ : Vector3::zero();
                const Vector3 vb = rb ? rb->velocityAtStepStart_ : Vector3::zero();
                rec->relativeVelocityForA = vb - va;
            }
            // The deepest point decides: distances of 0.02 and -0.01 leave -0.01, which counts as
            // an overlap.
            rec->minDistance = std::min(rec->minDistance, pt.getDistance());
            if (trigger) continue;
            // Bullet's normal points from body 1 towards body 0.
            const Vector3 n = FromBt(pt.m_normalWorldOnB) * (zeroIsA ? 1.0f : -1.0f);
            Point& p = points_.emplace_back();
            p.contact.point = FromBt((pt.m_positionWorldOnA + pt.m_positionWorldOnB) * 0.5f);
            p.contact.normal = n;
            p.contact.separation = pt.getDistance();
            // Points of different pairs can interleave in the shared array, so each pair links its
            // own by index; an index stays valid when the array grows, where a pointer would not.
            const int index = static_cast<int>(points_.size()) - 1;
            if (rec->lastPoint >= 0)
                points_[static_cast<std::size_t>(rec->lastPoint)].next = index;
            else
                rec->firstPoint = index;
            rec->lastPoint = index;
            rec->impulseOnA += n * pt.getAppliedImpulse();
        }
    }
    // AfterStep's merge relies on this order, and it makes callbacks come in serial order rather
    // than in Bullet's manifold order.
    std::sort(out.begin(), out.end(), [](const Pair& x, const Pair& y) { return x.key < y.key; });
}

// The collider may be either half of the key, so both are compared. Its pairs are copied out
// before they are erased, and the rest of the touching list stays sorted for the next merge.
void ContactTracker::PendExitsOf(const Collider* collider) {
    const uint32_t s = collider->serial_;
    auto mine = [s](const Pair& p) {
        return static_cast<uint32_t>(p.key >> 32) == s || static_cast<uint32_t>(p.key & 0xffffffffu) == s;
    };
    for (auto& p : touching_)
        if (mine(p)) pendingExits_.push_back(p);
    std::erase_if(touching_, mine);
}

void ContactTracker::AfterStep(const btCollisionDispatcher& dispatcher) {
    std::vector<Event>& events = events_;
    events.clear();
    next_.clear();
    // What disabled colliders left goes first, so a collider disabled and enabled again in one
    // frame reports its exit before its next enter.
    for (const Pair& p : pendingExits_) events.push_back({Kind::Exit, p});
    pendingExits_.clear();

    Collect(dispatcher);
    // Both lists are sorted by key, so one pass compares them. If 1 and 3 touched before and 2 and
    // 3 overlap now, the events are exit 1, enter 2, stay 3.
    std::size_t old = 0;
    for (Pair& rec : now_) {
        while (old < touching_.size() && touching_[old].key < rec.key) {
            events.push_back({Kind::Exit, touching_[old]});
            ++old;
        }
        const bool was = old < touching_.size() && touching_[old].key == rec.key;
        if (was) ++old;
        // Bullet keeps points a little apart from the surfaces: a pair enters only on a real
        // overlap, and a resting solid contact stays while Bullet keeps its points, so it does
        // not flicker; a trigger stays only while the shapes overlap.
        const bool touches = rec.minDistance <= 0 || (was && !rec.trigger);
        // At a distance of 0.01 a new pair is dropped without an event, a solid pair that already
        // touched goes on to a stay, and a trigger pair that already touched exits.
        if (!touches) {
            if (was) events.push_back({Kind::Exit, rec});
            continue;
        }
        // The event copies the record while it still has its point list, which is cleared just
        // after for the copy kept until the next step.
        events.push_back({was ? Kind::Stay : Kind::Enter, rec});
        // The points belong to this step only.
        rec.firstPoint = rec.lastPoint = -1;
        next_.push_back(rec);
    }
    // Keys left over are higher than any found in this step, so those pairs have ended.
    for (; old < touching_.size(); ++old) events.push_back({Kind::Exit, touching_[old]});
    // Swapped before dispatching, so a callback that disables a collider finds this step's pairs
    // to move to the pending exits. Swapping also keeps the capacity of both buffers.
    touching_.swap(next_);
    Dispatch(events);
}

void ContactTracker::ObjectsTornDown() {
    if (pendingExits_.empty()) return;
    // Walks up the parents, since an object also goes when an ancestor is destroyed.
    auto dying = [](const Collider* c) {
        if (!c) return false;
        for (const Transform* t = c->transform(); t; t = t->parent())
            if (t->gameObject()->pendingDestroy()) return true;
        return false;
    };
    // Torn down objects are rare; this may allocate, and must not touch the step's buffers, which
    // a dispatch further up the stack may be walking.
    std::vector<Event> events;
    std::vector<Pair> keep;
    for (const Pair& p : pendingExits_) {
        if (dying(p.a.Get()) || dying(p.b.Get()))
            events.push_back({Kind::Exit, p});
        else
            keep.push_back(p);
    }
    // The sent pairs leave the pending list before the callbacks run, otherwise a nested call
    // would send the same exits again.
    pendingExits_ = std::move(keep);
    Dispatch(events);
}

void ContactTracker::Dispatch(const std::vector<Event>& events) {
    // The depth tells SendCollision whether the shared Collision object is free to use.
    ++dispatchDepth_;
    for (const Event& e : events) {
        const Pair& p = e.pair;
        for (const bool toA : {true, false}) {
            if (p.trigger)
                SendTrigger(e.kind, p, toA);
            else
                SendCollision(e.kind, p, toA);
        }
    }
    --dispatchDepth_;
}

void ContactTracker::SendTrigger(Kind kind, const Pair& p, bool toA) {
    // Resolved afresh for each side: the first side's callbacks may have destroyed either.
    Collider* self = toA ? p.a.Get() : p.b.Get();
    if (!self) return;
    // May be null when the other collider is already gone; this side still gets its callback.
    Collider* other = toA ? p.b.Get() : p.a.Get();
    ForReceivers(self, toA ? p.bodyA.Get() : p.bodyB.Get(), [&](Component& c) {
        switch (kind) {
            case Kind::Enter: c.OnTriggerEnter(other); break;
            case Kind::Stay: c.OnTriggerStay(other); break;
            case Kind::Exit: c.OnTriggerExit(other); break;
        }
    });
}

void ContactTracker::SendCollision(Kind kind, const Pair& p, bool toA) {
    Collider* self = toA ? p.a.Get() : p.b.Get();
    if (!self) return;
    Collider* other = toA ? p.b.Get() : p.a.Get();
    Rigidbody* selfBody = toA ? p.bodyA.Get() : p.bodyB.Get();
    Rigidbody* otherBody = toA ? p.bodyB.Get() : p.bodyA.Get();

    Collision local;
    // A nested dispatch fills its own Collision, as the outer callback may still be reading the
    // shared one.
    Collision& col = dispatchDepth_ == 1 ? collision_ : local;
    col.collider = other;
    col.rigidbody = otherBody;
    col.gameObject = otherBody ? otherBody->gameObject() : other ? other->gameObject() : nullptr;
    col.transform = col.gameObject ? col.gameObject->transform() : nullptr;
    // Values are stored as a sees them and negated for b. If a moves at 5 m/s along x into
    // scenery, a is told -5 and b +5.
    const float sign = toA ? 1.0f : -1.0f;
    col.relativeVelocity = p.relativeVelocityForA * sign;
    col.impulse = p.impulseOnA * sign;
    col.contacts.clear();
    // An exit carries no contacts, as its pair may date from an earlier step whose points are
    // gone.
    if (kind != Kind::Exit) {
        for (int i = p.firstPoint; i >= 0; i = points_[static_cast<std::size_t>(i)].next) {
            ContactPoint& cp = col.contacts.emplace_back(points_[static_cast<std::size_t>(i)].contact);
            cp.thisCollider = self;
            cp.otherCollider = other;
            cp.normal = cp.normal * sign;
        }
    }
    ForReceivers(self, selfBody, [&](Component& c) {
        switch (kind) {
            case Kind::Enter: c.OnCollisionEnter(col); break;
            case Kind::Stay: c.OnCollisionStay(col); break;
            case Kind::Exit: c.OnCollisionExit(col); break;
        }
    });
}

}  // namespace torvan
