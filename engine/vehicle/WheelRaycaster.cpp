/*
 * Finds the ground under each wheel for Bullet's raycast vehicle. Each castRay runs a fresh
 * GroundSearch through the broadphase, which filters the candidates, tests their shapes and keeps
 * the nearest hit. The hit is recorded in hits_ and handed back to Bullet as a fraction, point and
 * normal. Boxes get an exact test of their own, compounds are taken apart child by child, and
 * other shapes go to Bullet's ray test.
 */
#include "engine/vehicle/WheelRaycaster.h"

#include <utility>

namespace torvan {

namespace {

/// Where the segment from..to (in the box's frame) enters a box of half extents `half`, as a
/// fraction 0..1 along it, with the face normal. A segment starting inside reports nothing, as
/// Bullet's own ray tests do.
bool SegmentEntersBox(const btVector3& from, const btVector3& to, const btVector3& half, btScalar& fraction,
                      btVector3& normal) {
    // Each axis bounds the box by two planes; the segment is inside between the latest entry and
    // the earliest exit. Example on y with half 1, from 3 to -1: the planes are crossed at 1 and
    // 0.5, which swap, so it enters at 0.5 through the +y face.
    const btVector3 d = to - from;
    btScalar enter = -BT_LARGE_FLOAT;
    btScalar exit = BT_LARGE_FLOAT;
    int axis = -1;
    btScalar side = 0;
    for (int a = 0; a < 3; ++a) {
        // Parallel to this pair of planes: dividing would blow up, so the start point alone
        // decides whether the segment can hit.
        if (btFabs(d[a]) < btScalar(1e-12)) {
            if (from[a] < -half[a] || from[a] > half[a]) return false;
            continue;
        }
        btScalar near = (-half[a] - from[a]) / d[a];
        btScalar far = (half[a] - from[a]) / d[a];
        btScalar face = -1;
        if (near > far) {
            std::swap(near, far);
            face = 1;
        }
        if (near > enter) {
            enter = near;
            axis = a;
            side = face;
        }
        if (far < exit) exit = far;
        if (enter > exit) return false;
    }
    // A negative entry means the segment starts inside or the box lies behind it; above 1 the box
    // is out of reach. No axis is set when the segment has practically no length.
    if (axis < 0 || enter < 0 || enter > 1) return false;
    fraction = enter;
    normal.setZero();
    normal[axis] = side;
    return true;
}

/// Walks the broadphase along the ray and keeps the nearest surface of the objects the wheel
/// may stand on.
class GroundSearch final : public btBroadphaseRayCallback {
public:
    GroundSearch(const btVector3& from, const btVector3& to, const btCollisionObject* chassis,
                 const std::function<bool(const btCollisionObject*)>& ignore)
        : from_(from), to_(to), chassis_(chassis), ignore_(ignore) {
        btVector3 dir = (to - from).normalized();
        for (int a = 0; a < 3; ++a) {
            // The broadphase multiplies by these inverses in its bounding box tests, so a zero
            // component becomes a huge number instead of a division by zero.
            m_rayDirectionInverse[a] =
                dir[a] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[a];
            m_signs[a] = m_rayDirectionInverse[a] < 0;
        }
        // Length of the ray, the limit for the broadphase's search along the unit direction.
        m_lambda_max = dir.dot(to - from);
        // The ray collides as the chassis would, using its filter group and mask; a chassis
        // without a broadphase proxy leaves the defaults below.
        if (const btBroadphaseProxy* proxy = chassis->getBroadphaseHandle()) {
            group_ = proxy->m_collisionFilterGroup;
            mask_ = proxy->m_collisionFilterMask;
        }
    }

    bool process(const btBroadphaseProxy* proxy) override {
        // Nothing can be nearer than a hit at the very start of the ray.
        if (fraction_ == 0) return false;
        // Both sides must accept each other, as in Bullet's own pair filter.
        if (!(proxy->m_collisionFilterGroup & mask_) || !(group_ & proxy->m_collisionFilterMask)) return true;
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (object == chassis_ || !object->hasContactResponse()) return true;
        // Only bodies carry a wheel; a ghost or a bare collision object is never ground.
        if (!btRigidBody::upcast(object)) return true;
        if (ignore_ && ignore_(object)) return true;
        TestShape(object, object->getCollisionShape(), object->getWorldTransform());
        return true;
    }

    const btCollisionObject* hit() const { return hit_; }
    btScalar fraction() const { return fraction_; }
    const btVector3& normal() const { return normal_; }

private:
    void TestShape(const btCollisionObject* object, const btCollisionShape* shape, const btTransform& pose) {
        switch (shape->getShapeType()) {
            case BOX_SHAPE_PROXYTYPE: {
                // Bullet's convex ray cast drifts by centimetres and misses now and then on large
                // boxes, the shape of every road; a slab test is exact.
                const auto* box = static_cast<const btBoxShape*>(shape);
                // Moving the ray into the box's frame lets the slab test work on a box at any
                // angle. The pose is rigid, so the fraction found there holds in the world too;
                // only the normal has to be rotated back.
                const btTransform toLocal = pose.inverse();
                btScalar f;
                btVector3 n;
                if (SegmentEntersBox(toLocal(from_), toLocal(to_), box->getHalfExtentsWithMargin(), f, n) &&
                    f < fraction_)
                    Keep(object, f, pose.getBasis() * n);
                return;
            }
            case COMPOUND_SHAPE_PROXYTYPE: {
                const auto* compound = static_cast<const btCompoundShape*>(shape);
                // Each child's pose is chained onto its parent's, so nested compounds resolve to
                // world space as well.
                for (int i = 0; i < compound->getNumChildShapes(); ++i)
                    TestShape(object, compound->getChildShape(i), pose * compound->getChildTransform(i));
                return;
            }
            default: {
                btTransform rayFrom = btTransform::getIdentity();
                btTransform rayTo = btTransform::getIdentity();
                rayFrom.setOrigin(from_);
                rayTo.setOrigin(to_);
                // This callback starts afresh for each shape and knows nothing of earlier hits,
                // hence the comparison with fraction_ before keeping its result.
                btCollisionWorld::ClosestRayResultCallback single(from_, to_);
                btCollisionWorld::rayTestSingle(rayFrom, rayTo, const_cast<btCollisionObject*>(object), shape,
                                                pose, single);
                if (single.hasHit() && single.m_closestHitFraction < fraction_)
                    Keep(object, single.m_closestHitFraction, single.m_hitNormalWorld);
                return;
            }
        }
    }

    void Keep(const btCollisionObject* object, btScalar fraction, const btVector3& normal) {
        hit_ = object;
        fraction_ = fraction;
        normal_ = normal.normalized();
    }

    btVector3 from_, to_;
    const btCollisionObject* chassis_;
    // Held by reference, so the function must outlive the search; castRay's local search borrows
    // the raycaster's member.
    const std::function<bool(const btCollisionObject*)>& ignore_;
    int group_ = btBroadphaseProxy::DefaultFilter;
    int mask_ = btBroadphaseProxy::AllFilter;
    const btCollisionObject* hit_ = nullptr;
    // Starts at the ray's end and only shrinks. Comparisons are strict, so a hit exactly at the
    // end is dropped and the first of two equal hits stays.
    btScalar fraction_ = 1;
    btVector3 normal_{0, 1, 0};
};

}  // namespace

WheelRaycaster::WheelRaycaster(btCollisionWorld& world, const btCollisionObject* chassis,
                               std::function<bool(const btCollisionObject*)> ignore)
    : world_(world), chassis_(chassis), ignore_(std::move(ignore)) {
    hits_.reserve(8);
}

void* WheelRaycaster::castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) {
    GroundSearch search(from, to, chassis_, ignore_);
    world_.getBroadphase()->rayTest(from, to, search);
    // A miss is stored too, as null, so the entries stay in step with the casts.
    hits_.push_back(search.hit());
    if (!search.hit()) return nullptr;
    result.m_distFraction = search.fraction();
    result.m_hitPointInWorld = from.lerp(to, search.fraction());
    result.m_hitNormalInWorld = search.normal();
    return const_cast<btCollisionObject*>(search.hit());
}

}  // namespace torvan
