#pragma once
#include <LinearMath/btScalar.h>

#include <cstdint>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Collision.h"

class btCollisionDispatcher;

namespace torvan {

class Collider;
class PhysicsWorld;
class Rigidbody;

/// Turns the contact manifolds Bullet leaves after a step into trigger and collision callbacks:
/// which collider pairs touch, which began or stopped touching, and what each side is told.
///
/// Every buffer lives from step to step and is only cleared, so a scene whose pairs neither
/// appear nor vanish makes no heap allocation here, however many points its contacts have.
class ContactTracker {
public:
    explicit ContactTracker(const PhysicsWorld& world) : world_(world) {}

    /// Reads the manifolds of the step just taken and sends the enters, stays and exits.
    void AfterStep(const btCollisionDispatcher& dispatcher);
    /// A collider leaving the world: its pairs exit at the next step (or at teardown, see below).
    void PendExitsOf(const Collider* collider);
    /// Sends now the pending exits of pairs with a side being destroyed, while it can be named.
    void ObjectsTornDown();

private:
    struct Pair {
        uint64_t key = 0;
        Ref<Collider> a;  // the lower serial
        Ref<Collider> b;
        Ref<Rigidbody> bodyA;  // what each side moved with while they touched
        Ref<Rigidbody> bodyB;
        bool trigger = false;
        btScalar minDistance = BT_LARGE_FLOAT;
        // This step's points as `a` sees them, a list threaded through points_ (-1: none).
        int firstPoint = -1;
        int lastPoint = -1;
        Vector3 impulseOnA;
        Vector3 relativeVelocityForA;  // b's velocity minus a's as the step began
    };
    struct Point {
        ContactPoint contact;
        int next = -1;
    };
    enum class Kind { Enter, Stay, Exit };
    struct Event {
        Kind kind;
        Pair pair;
    };

    void Collect(const btCollisionDispatcher& dispatcher);
    void Dispatch(const std::vector<Event>& events);
    void SendTrigger(Kind kind, const Pair& p, bool toA);
    void SendCollision(Kind kind, const Pair& p, bool toA);

    const PhysicsWorld& world_;
    std::vector<Pair> touching_;      // pairs touching after the last step, by key
    std::vector<Pair> pendingExits_;  // pairs a collider that left the world was in
    // Per-step scratch.
    std::vector<Pair> now_;
    std::vector<Pair> next_;
    std::vector<Point> points_;
    std::vector<Event> events_;
    // What a collision callback is handed; reused so its contact list keeps its capacity. Only
    // the outermost dispatch uses it, as a callback may set off another.
    Collision collision_;
    int dispatchDepth_ = 0;
};

}  // namespace torvan
