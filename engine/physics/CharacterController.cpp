/*
 * Moves an upright capsule by sweeping it through the physics world instead of simulating forces.
 * Move first pushes the capsule out of overlaps, then tries the motion with a step climb and, if
 * that ends badly, without one; it finally probes for ground, places the object and stores flags
 * and velocity. Slide performs each leg through repeated Cast calls, and the two Bullet callbacks
 * decide which contacts count. SimpleMove adds gravity and calls Move.
 */
#include "engine/physics/CharacterController.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <tuple>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace torvan {

using bullet::FromBt;
using bullet::ToBt;

namespace {

// Room kept between the capsule and what it stands on or leans against, so the next sweep does
// not start touching.
constexpr float kGap = 0.01f;
// Upper limit on surfaces handled in one Slide; motion left after that is dropped.
constexpr int kSlideIterations = 4;

// What the capsule may run into: solid colliders on layers that touch its own, never itself.
struct ControllerFilter {
    const PhysicsWorld* world;
    const btCollisionObject* self;
    int layer;

    // Coarse test on whole Bullet objects, run before the detailed collision work. AcceptCollider
    // repeats the layer check for the collider actually hit.
    bool AcceptObject(const btCollisionObject* o) const {
        if (o == self || !o->getUserPointer()) return false;
        // The index says what the user pointer refers to, so it must be checked before the cast to
        // Rigidbody.
        const int kind = o->getUserIndex();
        if (kind == PhysicsWorld::kTriggerObject) return false;
        if (kind == PhysicsWorld::kBodyObject &&
            static_cast<const Rigidbody*>(o->getUserPointer())->colliders().empty())
            return false;
        return world->LayersCollide(layer, PhysicsWorld::LayerOf(o));
    }
    bool AcceptCollider(const Collider* c, const CharacterController* me) const {
        return c && c != me && world->LayersCollide(layer, c->layer());
    }
};

// Keeps the nearest hit that opposes the motion. With a floor normal of (0, 1, 0) and a sideways
// direction the dot is 0, so the ground underfoot does not block walking.
class ControllerSweep final : public btCollisionWorld::ConvexResultCallback {
public:
    ControllerSweep(const ControllerFilter& filter, const CharacterController* me, const btVector3& direction)
        : filter_(filter), me_(me), direction_(direction) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter_.AcceptObject(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        // Without shape info there is no child index, and -1 is passed instead.
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = PhysicsWorld::ColliderOf(r.m_hitCollisionObject, child);
        if (!filter_.AcceptCollider(c, me_)) return m_closestHitFraction;
        const btVector3 n = normalInWorldSpace
                                ? r.m_hitNormalLocal
                                : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // Surfaces the capsule moves along or away from are not in its way.
        if (n.dot(direction_) > -1e-3f) return m_closestHitFraction;
        // Lowered only for accepted hits; a rejected one leaves it alone and so cannot hide a
        // farther obstacle.
        m_closestHitFraction = r.m_hitFraction;
        collider = c;
        normal = n;
        point = r.m_hitPointLocal;
        return r.m_hitFraction;
    }
    Collider* collider = nullptr;
    btVector3 normal{0, 0, 0};
    btVector3 point{0, 0, 0};

private:
    ControllerFilter filter_;
    const CharacterController* me_;
    btVector3 direction_;
};

// Collects one entry per collider, its deepest contact, so a flat face touching at several points
// pushes the capsule once and not once per point.
class ControllerOverlap final : public btCollisionWorld::ContactResultCallback {
public:
    ControllerOverlap(const ControllerFilter& filter, const CharacterController* me,
                      const btCollisionObject* probe)
        : filter_(filter), me_(me), probe_(probe) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter_.AcceptObject(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // Negative while the shapes overlap, so a smaller value is deeper: -0.03 replaces -0.01.
        const btScalar d = cp.getDistance();
        if (d >= 0) return 0;
        // The probe can be on either side of the pair. This picks the other side's collider and
        // flips the normal where needed so that `out` leads the probe away from it.
        const bool probeFirst = w0->getCollisionObject() == probe_;
        Collider* c = PhysicsWorld::ColliderOf(
            probeFirst ? w1->getCollisionObject() : w0->getCollisionObject(), probeFirst ? index1 : index0);
        if (!filter_.AcceptCollider(c, me_)) return 0;
        // Bullet's normal points towards body 0 of the pair.
        const btVector3 out = cp.m_normalWorldOnB * (probeFirst ? 1.0f : -1.0f);
        for (auto& e : deepest)
            if (e.collider == c) {
                if (d < e.depth) e = {c, d, out};
                return 0;
            }
        deepest.push_back({c, d, out});
        return 0;
    }
    struct Entry {
        Collider* collider;
        btScalar depth;
        btVector3 out;
    };
    std::vector<Entry> deepest;

private:
    ControllerFilter filter_;
    const CharacterController* me_;
    const btCollisionObject* probe_;
};

}  // namespace

// Filled in by Cast when it hits and left untouched on a miss. fraction is the share of the
// requested move covered before contact.
struct CharacterController::Sweep {
    float fraction = 1;
    Vector3 normal;
    Collider* collider = nullptr;
};

CharacterController::CharacterController() = default;

// Always upright, whatever the object's tilt. Height 2 and radius 0.5 at scale 1 leave a straight
// part of 1; when the scaled height is below two radii the shape is a sphere.
std::unique_ptr<btCollisionShape> CharacterController::MakeShape(const Vector3& scale) const {
    const float across = std::max(std::abs(scale.x), std::abs(scale.z));
    const float r = std::max(radius * across, 1e-3f);
    return std::make_unique<btCapsuleShape>(r, std::max(height * std::abs(scale.y) - 2 * r, 0.0f));
}

Collider::ShapeKey CharacterController::shapeKey() const { return {radius, height, 0, 0}; }

Vector3 CharacterController::CapsuleCenter() const { return transform()->TransformPoint(center); }

// Sweeps the unrotated capsule from `from` by delta and reports the nearest blocking hit. delta
// must not be zero, because its direction is normalised.
bool CharacterController::Cast(const Vector3& from, const Vector3& delta, Sweep& hit) const {
    PhysicsWorld& world = world_ ? *world_ : PhysicsWorld::Current();
    const auto shape = MakeShape(transform()->lossyScale());
    const btVector3 dir = ToBt(delta).normalized();
    ControllerSweep cb({&world, object_.get(), layer()}, this, dir);
    btTransform a, b;
    a.setIdentity();
    b.setIdentity();
    a.setOrigin(ToBt(from));
    b.setOrigin(ToBt(from + delta));
    world.bullet().convexSweepTest(static_cast<const btConvexShape*>(shape.get()), a, b, cb);
    if (!cb.collider) return false;
    hit.fraction = cb.m_closestHitFraction;
    hit.normal = FromBt(cb.normal.normalized());
    hit.collider = cb.collider;
    return true;
}

// Returns a corrected centre without moving the object. The probe is a temporary that is not added
// to the world, and the real capsule is filtered out as self.
Vector3 CharacterController::Depenetrate(const Vector3& at) const {
    PhysicsWorld& world = world_ ? *world_ : PhysicsWorld::Current();
    const auto shape = MakeShape(transform()->lossyScale());
    btCollisionObject probe;
    probe.setCollisionShape(shape.get());
    Vector3 pos = at;
    for (int i = 0; i < 4; ++i) {
        btTransform t;
        t.setIdentity();
        t.setOrigin(ToBt(pos));
        probe.setWorldTransform(t);
        ControllerOverlap cb({&world, object_.get(), layer()}, this, &probe);
        world.bullet().contactTest(&probe, cb);
        btVector3 push(0, 0, 0);
        // Each push covers the overlap plus half the gap: a depth of -0.03 moves the capsule
        // 0.035. Overlaps under 0.0001 are ignored, so the loop can settle.
        for (const auto& e : cb.deepest)
            if (e.depth < -1e-4f) push += e.out * (-e.depth + kGap * 0.5f);
        if (push.length2() == 0) break;
        pos += FromBt(push);
    }
    return pos;
}

// Advances to the first obstacle, redirects what is left of the motion along it and repeats.
// Returns the centre reached and adds the contacts met to flags.
Vector3 CharacterController::Slide(Vector3 at, Vector3 delta, CollisionFlags& flags, bool vertical) const {
    const float cosSlope = std::cos(slopeLimit * Mathf::Deg2Rad);
    // The original motion, kept to notice when the redirected remainder turns back on it.
    const Vector3 wanted = delta;
    for (int i = 0; i < kSlideIterations && delta.sqrMagnitude() > 1e-12f; ++i) {
        Sweep hit;
        const float length = delta.magnitude();
        if (!Cast(at, delta, hit)) {
            at += delta;
            break;
        }
        // Stops kGap short of contact. A 0.5 move hit at fraction 0.4 travels 0.19 and leaves
        // 0.31; the max avoids stepping backwards when the obstacle is closer than the gap.
        const float travel = std::max(0.0f, hit.fraction * length - kGap);
        at += delta * (travel / length);
        Vector3 rest = delta * (1.0f - travel / length);
        const Vector3 n = hit.normal;
        if (vertical) {
            // A vertical move stops at what it meets; running down a slope is a sideways move.
            flags |= n.y > 0   ? CollisionFlags::Below
                     : n.y < 0 ? CollisionFlags::Above
                               : CollisionFlags::Sides;
            break;
        }
        // n.y is the cosine of the surface's incline, so a 45 degree limit accepts values from
        // about 0.707 up.
        if (n.y >= cosSlope) {
            // Walkable: follow the slope up.
            flags |= CollisionFlags::Below;
            // Removes the part heading into the slope: (1, 0, 0) against normal (-0.6, 0.8, 0)
            // becomes (0.64, 0.48, 0), which climbs along it.
            rest = rest - n * Vector3::Dot(rest, n);
        } else {
            // A wall: slide along it, never up it.
            flags |= n.y < -cosSlope ? CollisionFlags::Above : CollisionFlags::Sides;
            // The normal is flattened so that a slope too steep to walk acts like a vertical wall.
            Vector3 across(n.x, 0, n.z);
            across = across.normalized();
            // The normal is vertical, as under a flat ceiling, so there is no sideways direction
            // to slide in.
            if (across.sqrMagnitude() == 0) break;
            rest = rest - across * Vector3::Dot(rest, across);
            rest.y = 0;
        }
        // In a corner the second wall can send the motion back; stopping here prevents jitter
        // between the two.
        if (Vector3::Dot(rest, wanted) <= 0) break;
        delta = rest;
    }
    return at;
}

void CharacterController::Place(const Vector3& capsuleCenter) {
    Transform* t = transform();
    // SetPosition moves the object's origin, so the capsule's offset from it is subtracted to land
    // the capsule centre on the requested point.
    const Vector3 offset = CapsuleCenter() - t->position();
    t->SetPosition(capsuleCenter - offset);
    // Keep the Bullet capsule with it, so other movers and queries see it before the next step.
    if (object_ && world_ && !world_->stepping()) {
        btTransform bt = object_->getWorldTransform();
        bt.setOrigin(ToBt(CapsuleCenter()));
        object_->setWorldTransform(bt);
        object_->setInterpolationWorldTransform(bt);
        // An object without a broadphase handle has no bounds there to refresh.
        if (object_->getBroadphaseHandle()) world_->bullet().updateSingleAabb(object_.get());
        // Read after SetPosition, so it matches the pose just written to Bullet.
        syncedStamp_ = t->changeStamp();
    }
}

CollisionFlags CharacterController::Move(const Vector3& motion) {
    PhysicsWorld& world = world_ ? *world_ : PhysicsWorld::Current();
    world.SyncIfDirty();
    // Taken before the push out of overlaps, so the reported velocity includes that correction.
    const Vector3 start = CapsuleCenter();
    const Vector3 from = Depenetrate(start);
    CollisionFlags flags = CollisionFlags::None;
    Vector3 end = from;
    // A shorter motion is skipped, but pushing out, the ground probe and placement still happen.
    if (motion.magnitude() >= minMoveDistance) {
        const Vector3 lateral(motion.x, 0, motion.z);
        const float vertical = motion.y;
        const float cosSlope = std::cos(slopeLimit * Mathf::Deg2Rad);
        // Runs one attempt in order: climb, rise, sideways, descend. It starts from `from` each
        // time, so a second attempt does not inherit anything from the first.
        auto run = [&](float climb, CollisionFlags& f) {
            Vector3 pos = from;
            float lifted = 0;
            if (climb > 0) {
                // Bumping the head during a trial climb is not a contact the caller should see.
                CollisionFlags ignored = CollisionFlags::None;
                const Vector3 up = Slide(pos, Vector3(0, climb, 0), ignored, true);
                // The height actually gained, which may be less than climb under a low ceiling.
                lifted = up.y - pos.y;
                pos = up;
            }
            if (vertical > 0) pos = Slide(pos, Vector3(0, vertical, 0), f, true);
            if (lateral.sqrMagnitude() > 0) pos = Slide(pos, lateral, f, false);
            // Undoes the climb and adds the requested fall: lifted 0.3 with motion.y -0.05
            // descends 0.35.
            const float down = lifted + std::max(-vertical, 0.0f);
            Sweep landing;
            bool landed = false;
            if (down > 0) {
                const Vector3 before = pos;
                // Separate flags, so that Below from the sideways leg is not mistaken for a
                // landing.
                CollisionFlags g = CollisionFlags::None;
                pos = Slide(pos, Vector3(0, -down, 0), g, true);
                f |= g;
                landed = HasAny(g, CollisionFlags::Below);
                // Slide does not return the surface normal, so the same downward sweep is repeated
                // to read it.
                if (landed) Cast(before, Vector3(0, -down, 0), landing);
            }
            return std::make_tuple(pos, landed, landed ? landing.normal.y : 1.0f);
        };
        const bool tryStep = stepOffset > 0 && lateral.sqrMagnitude() > 0;
        auto [pos, landed, groundY] = run(tryStep ? stepOffset : 0, flags);
        // A climb counts only when it ends on walkable ground; otherwise walk without it.
        const bool climbed = pos.y > from.y + std::max(vertical, 0.0f) + 1e-4f;
        // With a 45 degree limit, a climb that ends on a face whose normal.y is 0.5 is discarded
        // and the move is redone without stepping.
        if (tryStep && climbed && (!landed || groundY < cosSlope - 1e-4f)) {
            // The flags gathered belong to the abandoned path and must not leak into the result.
            flags = CollisionFlags::None;
            std::tie(pos, landed, groundY) = run(0, flags);
        }
        end = pos;
    }
    // Skipped for upward motion, so a jump is not reported as grounded on its first frame.
    if (!HasAny(flags, CollisionFlags::Below) && motion.y <= 0) {
        // Standing still on the ground is still standing on it.
        Sweep probe;
        // Downward moves stop kGap above the floor, so the probe has to reach beyond that gap to
        // find it.
        if (Cast(end, Vector3(0, -(skinWidth + kGap), 0), probe) && probe.normal.y > 0)
            flags |= CollisionFlags::Below;
    }
    Place(end);
    flags_ = flags;
    const float dt = Time::deltaTime();
    // Measured from the distance really covered, not the motion requested, so walking into a wall
    // gives little speed. A zero time step gives zero instead of a division by zero.
    velocity_ = dt > 0 ? (end - start) / dt : Vector3::zero();
    return flags;
}

// Takes a speed per second and ignores speed.y; the vertical part comes from the accumulated fall
// speed.
bool CharacterController::SimpleMove(const Vector3& speed) {
    const float dt = Time::deltaTime();
    PhysicsWorld& world = world_ ? *world_ : PhysicsWorld::Current();
    // On the ground the fall speed restarts at 0 and Move's ground probe keeps contact. In the
    // air, gravity 9.81 and a step of 0.02 add 0.1962 per call.
    if (isGrounded())
        fallSpeed_ = 0;
    else
        fallSpeed_ += std::abs(world.gravity().y) * dt;
    Move(Vector3(speed.x * dt, -fallSpeed_ * dt, speed.z * dt));
    return isGrounded();
}

}  // namespace torvan
