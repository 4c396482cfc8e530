#include "engine/physics/PhysicsDispatcher.h"

#include <algorithm>

#include "engine/physics/PhysicsWorld.h"

namespace torvan {

namespace {

bool IsTrigger(const btCollisionObject* o) { return o->getUserIndex() == PhysicsWorld::kTriggerObject; }

}  // namespace

PhysicsDispatcher::PhysicsDispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) {
    setNearCallback(&PhysicsDispatcher::NearCallback);
}

void PhysicsDispatcher::dispatchAllCollisionPairs(btOverlappingPairCache* pairCache,
                                                  const btDispatcherInfo& info, btDispatcher* dispatcher) {
    ++pass_;
    restingThisPass_ = 0;
    btCollisionDispatcher::dispatchAllCollisionPairs(pairCache, info, dispatcher);
    // A pair this pass did not see is gone from the broadphase; if it comes back it is a new pair
    // with a new manifold, whatever its poses.
    std::erase_if(tested_, [this](const Tested& t) { return t.pass != pass_; });
    restingLastPass_ = restingThisPass_;
}

void PhysicsDispatcher::NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                                     const btDispatcherInfo& info) {
    static_cast<PhysicsDispatcher&>(dispatcher).Near(pair, info);
}

void PhysicsDispatcher::Near(btBroadphasePair& pair, const btDispatcherInfo& info) {
    const auto* o0 = static_cast<const btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    const auto* o1 = static_cast<const btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (!IsTrigger(o0) && !IsTrigger(o1)) {
        // Solid pairs feed the solver, which wants fresh points every step.
        defaultNearCallback(pair, *this, info);
        return;
    }
    auto pose = [](const btCollisionObject* o) {
        const btTransform& t = o->getWorldTransform();
        Pose p;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) p.m[r * 3 + c] = t.getBasis()[r][c];
        for (int c = 0; c < 3; ++c) p.m[9 + c] = t.getOrigin()[c];
        p.shape = PhysicsWorld::ShapeRevisionOf(o);
        return p;
    };
    const Pose now0 = pose(o0);
    const Pose now1 = pose(o1);
    const uint64_t a = static_cast<uint32_t>(pair.m_pProxy0->getUid());
    const uint64_t b = static_cast<uint32_t>(pair.m_pProxy1->getUid());
    const uint64_t key = a < b ? (a << 32) | b : (b << 32) | a;
    auto it = std::lower_bound(tested_.begin(), tested_.end(), key,
                               [](const Tested& t, uint64_t k) { return t.key < k; });
    if (it == tested_.end() || it->key != key) it = tested_.insert(it, Tested{key, pass_, false, now0, now1});

    Tested& t = *it;
    // Seen by the pass before this one, tested since, and neither side changed since that test:
    // the manifold is what a test now would leave.
    const bool unchanged =
        t.pass == pass_ - 1 && t.valid && pair.m_algorithm && t.pose0 == now0 && t.pose1 == now1;
    t.pass = pass_;
    if (unchanged) {
        ++restingThisPass_;
        return;
    }
    // The default callback tests nothing either when both sides sleep; only a real test makes the
    // manifold match these poses.
    if (!needsCollision(o0, o1)) return;
    defaultNearCallback(pair, *this, info);
    t.valid = pair.m_algorithm != nullptr;
    t.pose0 = now0;
    t.pose1 = now1;
}

}  // namespace torvan
