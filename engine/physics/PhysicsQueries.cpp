// Ray, sphere-sweep and overlap queries against the world as the components have it now.
#include <algorithm>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace torvan {

using bullet::FromBt;
using bullet::ToBt;

namespace {

// Answers ray, sphere-sweep and overlap queries by running Bullet's own tests with callbacks that
// turn Bullet objects back into colliders. Each query first rejects input that can hit nothing,
// then brings the world up to date if it is marked dirty and builds a filter. The filter works
// twice: on whole objects before the narrow test, and on the single collider once a hit names it.
// Casts work in fractions of their length, which are turned into distances at the end.
constexpr float kMaxQueryDistance = 100000.0f;

// Layers are checked per collider and not per object, because the children of one compound can be
// on different layers.
struct QueryFilter {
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
    // Layer 3 with mask 8 passes, since 8 shifted right by 3 leaves the lowest bit set. A null
    // collider is refused.
    bool AcceptCollider(const Collider* c) const { return c && ((layerMask >> c->layer()) & 1); }
};

RaycastHit MakeHit(Collider* c, const btVector3& point, const btVector3& normal, float distance) {
    RaycastHit hit;
    hit.point = FromBt(point);
    // A zero normal is passed on unchanged, as normalizing it would divide by zero.
    hit.normal = FromBt(normal.length2() > 0 ? normal.normalized() : normal);
    hit.distance = distance;
    hit.collider = c;
    hit.rigidbody = PhysicsWorld::BodyOf(c);
    // For a collider that moves with a body this is the body's transform, not the transform of the
    // part that was hit.
    hit.transform = hit.rigidbody ? hit.rigidbody->transform() : c->transform();
    return hit;
}

class RayCallback final : public btCollisionWorld::RayResultCallback {
public:
    struct Hit {
        btScalar fraction;
        btVector3 normal;
        Collider* collider;
    };
    /// `all` null: keeps only the nearest hit, in `nearest`.
    RayCallback(const QueryFilter& filter, std::vector<Hit>* all) : filter_(filter), all_(all) {}
    // Replaces Bullet's group and mask test, so what a ray can hit depends on the filter alone.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter_.AcceptObject(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a compound Bullet reports the child's index in this field; -1 stands for no part
        // information.
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = PhysicsWorld::ColliderOf(r.m_collisionObject, child);
        // Returning the fraction unchanged lets the ray go on past a refused collider at full
        // reach.
        if (!filter_.AcceptCollider(c)) return m_closestHitFraction;
        const btVector3 n = normalInWorldSpace
                                ? r.m_hitNormalLocal
                                : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        m_collisionObject = r.m_collisionObject;
        if (all_) {
            all_->push_back({r.m_hitFraction, n, c});
            // The fraction is not lowered when collecting, or Bullet would drop hits farther away
            // than this one.
            return m_closestHitFraction;
        }
        // Lowering the fraction makes Bullet ignore anything farther, so the last hit accepted is
        // the nearest.
        m_closestHitFraction = r.m_hitFraction;
        nearest = {r.m_hitFraction, n, c};
        return r.m_hitFraction;
    }
    Hit nearest{1, btVector3(0, 0, 0), nullptr};

private:
    QueryFilter filter_;
    std::vector<Hit>* all_;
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
        // Despite the member's name, Bullet delivers this point in world space for a convex sweep,
        // so it is not transformed as the normal may be.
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
        // Bullet can also report points for shapes that are close but still apart; a positive
        // distance means they do not touch.
        if (cp.getDistance() > 0) return 0;
        // Bullet may hand the pair over either way round.
        const bool probeFirst = w0->getCollisionObject() == probe;
        Collider* c = PhysicsWorld::ColliderOf(
            probeFirst ? w1->getCollisionObject() : w0->getCollisionObject(), probeFirst ? index1 : index0);
        // One collider can produce several contact points, so it is listed once, in the order
        // first reported.
        if (filter_.AcceptCollider(c) && std::find(found.begin(), found.end(), c) == found.end())
            found.push_back(c);
        return 0;
    }
    std::vector<Collider*> found;
    const btCollisionObject* probe = nullptr;

private:
    QueryFilter filter_;
};

// What every query starts with: the world caught up with the components, and the filter its
// arguments ask for.
QueryFilter BeginQuery(PhysicsWorld& world, int layerMask, QueryTriggerInteraction triggers) {
    world.SyncIfDirty();
    // Collide includes triggers, UseGlobal follows the world's setting, and any other value leaves
    // them out.
    const bool hitTriggers = triggers == QueryTriggerInteraction::Collide ||
                             (triggers == QueryTriggerInteraction::UseGlobal && world.queriesHitTriggers());
    return {layerMask, hitTriggers};
}

// A ray or sweep from `origin`: where it ends and how long it is, or false when it goes nowhere.
struct Cast {
    btVector3 from;
    btVector3 to;
    float length = 0;
};

bool BeginCast(const Vector3& origin, const Vector3& direction, float maxDistance, Cast& cast) {
    const Vector3 dir = direction.normalized();
    // Written as a negated comparison so that a NaN distance is refused along with zero and
    // negative ones.
    if (dir.sqrMagnitude() == 0 || !(maxDistance > 0)) return false;
    // An infinite distance would make the end point infinite, so the length is capped before it is
    // used.
    cast.length = std::min(maxDistance, kMaxQueryDistance);
    cast.from = ToBt(origin);
    cast.to = ToBt(origin + dir * cast.length);
    return true;
}

}  // namespace

bool PhysicsWorld::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* hit,
                           float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    Cast cast;
    // A ray that goes nowhere returns before BeginQuery and so does not trigger a sync.
    if (!BeginCast(origin, direction, maxDistance, cast)) return false;
    RayCallback cb(BeginQuery(*this, layerMask, triggers), nullptr);
    world_->rayTest(cast.from, cast.to, cb);
    const RayCallback::Hit& h = cb.nearest;
    if (!h.collider) return false;
    if (hit)
        *hit = MakeHit(h.collider, cast.from.lerp(cast.to, h.fraction), h.normal, h.fraction * cast.length);
    return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Vector3& origin, const Vector3& direction,
                                                 float maxDistance, int layerMask,
                                                 QueryTriggerInteraction triggers) {
    std::vector<RaycastHit> out;
    Cast cast;
    if (!BeginCast(origin, direction, maxDistance, cast)) return out;
    std::vector<RayCallback::Hit> hits;
    RayCallback cb(BeginQuery(*this, layerMask, triggers), &hits);
    world_->rayTest(cast.from, cast.to, cb);
    // Bullet does not promise hits in order of distance, so they are sorted near to far; equal
    // fractions keep the order they were reported in.
    std::stable_sort(hits.begin(), hits.end(), [](const RayCallback::Hit& x, const RayCallback::Hit& y) {
        return x.fraction < y.fraction;
    });
    out.reserve(hits.size());
    for (const auto& h : hits)
        out.push_back(
            MakeHit(h.collider, cast.from.lerp(cast.to, h.fraction), h.normal, h.fraction * cast.length));
    return out;
}

bool PhysicsWorld::SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit* hit,
                              float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    Cast cast;
    // The radius check also refuses NaN.
    if (!(radius > 0) || !BeginCast(origin, direction, maxDistance, cast)) return false;
    SweepCallback cb(BeginQuery(*this, layerMask, triggers));
    btSphereShape sphere(radius);
    btTransform from, to;
    from.setIdentity();
    to.setIdentity();
    from.setOrigin(cast.from);
    to.setOrigin(cast.to);
    world_->convexSweepTest(&sphere, from, to, cb);
    if (!cb.collider) return false;
    // The distance is how far the sphere's centre travelled, not how far away the point is. A
    // sphere of radius 1 sent straight at a wall 10 away reports 9, with the point on the wall.
    if (hit) *hit = MakeHit(cb.collider, cb.point, cb.normal, cb.m_closestHitFraction * cast.length);
    return true;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vector3& center, float radius, int layerMask,
                                                   QueryTriggerInteraction triggers) {
    if (!(radius > 0)) return {};
    OverlapCallback cb(BeginQuery(*this, layerMask, triggers));
    btSphereShape sphere(radius);
    // The probe lives on the stack and is not added to the world; contactTest needs just its shape
    // and transform.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    btTransform at;
    at.setIdentity();
    at.setOrigin(ToBt(center));
    probe.setWorldTransform(at);
    // Must be set before the test, since the callback uses it to tell which side of a contact is
    // the probe.
    cb.probe = &probe;
    world_->contactTest(&probe, cb);
    return cb.found;
}

}  // namespace torvan
