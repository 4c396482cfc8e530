#pragma once
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/physics/QueryTriggerInteraction.h"
#include "engine/physics/RaycastHit.h"

namespace torvan {

class CharacterController;
class Collider;
class ContactTracker;
class PhysicsDispatcher;
class Rigidbody;

/// One engine's Bullet world. It steps exactly once per fixed step with the fixed delta and no
/// substep clock, so a run is the same every time; then it turns Bullet's contact manifolds into
/// trigger and collision callbacks.
///
/// Bodies and colliders join and leave as their components are enabled and disabled; Bullet is
/// brought up to date lazily (before a step, a query, or when a body is asked for), never in the
/// middle of a step. A body's transform is written back after every step; a transform a script
/// moves is picked up before the next one (a teleport).
///
/// Bullet objects carry their owner in the user pointer: a btRigidBody made for a Rigidbody
/// has user index kBodyObject and points at the Rigidbody; every other object points at its
/// Collider. Triggers sit in their own broadphase group (kTriggerGroup) that answers only
/// queries asking for kTriggerQueryGroup, so Bullet's own ray tests (a raycast vehicle) pass
/// through them.
class PhysicsWorld final : public EngineSystem {
public:
    static constexpr int kBodyObject = 1;        ///< user index of a Rigidbody's btRigidBody
    static constexpr int kStaticObject = 2;      ///< a solid collider without a Rigidbody
    static constexpr int kTriggerObject = 3;     ///< a trigger collider
    static constexpr int kControllerObject = 4;  ///< a CharacterController's capsule
    static constexpr int kTriggerGroup = 1 << 6;
    static constexpr int kTriggerQueryGroup = 1 << 7;

    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    /// The engine's world, made on first use.
    static PhysicsWorld& Of(Engine& engine);
    /// The current engine's world.
    static PhysicsWorld& Current();

    /// The Bullet world, brought up to date with the components first.
    btDiscreteDynamicsWorld& bullet();
    /// Adds something Bullet updates inside each step (a btRaycastVehicle). Not owned.
    void AddAction(btActionInterface* action);
    void RemoveAction(btActionInterface* action);

    /// m/s²; (0, -9.81, 0) unless set.
    Vector3 gravity() const { return gravity_; }
    void SetGravity(const Vector3& g);

    /// Runs `hook(dt)` right before every Bullet step (after FixedUpdate and after the world
    /// caught up with the components). Returns an id for RemovePreStepHook.
    int AddPreStepHook(std::function<void(float)> hook);
    void RemovePreStepHook(int id);

    // Layers: names and which pairs collide (both also filter triggers).
    void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    bool GetIgnoreLayerCollision(int layer1, int layer2) const;
    /// Whether objects on these layers touch (not ignored, both in 0..31).
    bool LayersCollide(int layer1, int layer2) const;
    std::string LayerToName(int layer) const;
    int NameToLayer(std::string_view name) const;
    void SetLayerName(int layer, std::string name);

    /// What QueryTriggerInteraction::UseGlobal means. True unless set.
    bool queriesHitTriggers() const { return queriesHitTriggers_; }
    void SetQueriesHitTriggers(bool hit) { queriesHitTriggers_ = hit; }

    // Queries. Directions need not be unit length; distances are metres; hits come nearest first.
    bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit* hit, float maxDistance,
                 int layerMask, QueryTriggerInteraction triggers);
    std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance,
                                       int layerMask, QueryTriggerInteraction triggers);
    /// Sweeps a sphere; colliders the sphere already overlaps at the start are not reported.
    bool SphereCast(const Vector3& origin, float radius, const Vector3& direction, RaycastHit* hit,
                    float maxDistance, int layerMask, QueryTriggerInteraction triggers);
    /// Colliders whose shapes overlap the sphere, in a stable order.
    std::vector<Collider*> OverlapSphere(const Vector3& center, float radius, int layerMask,
                                         QueryTriggerInteraction triggers);
    /// Brings Bullet up to date with every transform moved since the last step. Queries only
    /// catch up with components enabled or disabled meanwhile, as stepping does the rest.
    void SyncTransforms();
    /// Moves the world by -offset with the scene: catches up with what scripts moved, lets
    /// `moveTransforms` move the scene's transforms by -offset, then moves every Bullet object,
    /// its broadphase box and the contact points with them, keeping velocities, sleep and the
    /// touching pairs. Not while stepping. WorldOrigin calls it.
    void ShiftOrigin(const Vector3& offset, const std::function<void()>& moveTransforms);

    /// Fixed steps taken so far.
    int64_t stepCount() const { return stepCount_; }

    // EngineSystem.
    void PhysicsStep(double dt) override;
    void AfterPhysicsStep() override;
    void ObjectsTornDown() override;

    // Bookkeeping called by the components.
    void Register(Collider* collider);
    void Unregister(Collider* collider);
    void Register(Rigidbody* body);
    void Unregister(Rigidbody* body);
    /// Catches up with components enabled or disabled since the last time (cheap when none).
    void SyncIfDirty();
    /// Marks the component set changed, so the next SyncIfDirty rebuilds.
    void MarkDirty() { dirty_ = true; }
    /// True while Bullet is stepping.
    bool stepping() const { return stepping_; }
    /// Keeps a Bullet object or shape alive until the world is next brought up to date, for
    /// things a component let go of while Bullet may still point at them.
    void Bury(std::unique_ptr<btCollisionObject> object);
    void Bury(std::unique_ptr<btCollisionShape> shape);
    /// Sets a standalone object's pose and lets bodies sleeping around either pose wake.
    void MoveStatic(btCollisionObject* object, const btTransform& pose);
    /// Whether two Bullet objects may touch at all (layers, triggers, kinematic and static rules).
    bool ShouldPair(const btCollisionObject* a, const btCollisionObject* b) const;

    /// The collider a Bullet object and a compound child index stand for, or null.
    static Collider* ColliderOf(const btCollisionObject* object, int childIndex);
    /// The Rigidbody a collider answers to: its attached body, or null.
    static Rigidbody* BodyOf(const Collider* collider);
    /// The layer a Bullet object is filtered by: its Rigidbody's object's for a body.
    static int LayerOf(const btCollisionObject* object);
    /// Changes whenever a body's compound moves a part without the body being rebuilt; 0 for
    /// every other object, whose shape only changes with a new Bullet object.
    static uint32_t ShapeRevisionOf(const btCollisionObject* object);
    /// Pairs with a trigger on one side that the last step found unchanged and did not test again.
    int restingTriggerPairs() const;

private:
    struct Hook {
        int id;
        std::function<void(float)> fn;
        bool removed = false;  // while the hooks run: skipped, and dropped once they are done
    };
    class OverlapFilter;

    // Catching up with the components (PhysicsBodies.cpp).
    void Sync();
    void ResolveStructure();
    void RebuildBody(Rigidbody* body);
    void RebuildStandalone(Collider* collider);
    void SyncPoses();
    void WakeAround(const btVector3& aabbMin, const btVector3& aabbMax);
    // The step (PhysicsWorld.cpp; the contacts it leaves are ContactTracker's).
    void RunPreStepHooks(float dt);
    void WriteBack();
    void FlushGraveyard();
    void RefreshProxy(btCollisionObject* object);

    Engine& engine_;
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<PhysicsDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::unique_ptr<OverlapFilter> filter_;

    std::vector<Collider*> colliders_;  // enabled, in registration order
    std::vector<Rigidbody*> bodies_;
    std::vector<btActionInterface*> actions_;
    std::vector<std::unique_ptr<btCollisionObject>> deadObjects_;
    std::vector<std::unique_ptr<btCollisionShape>> deadShapes_;
    std::unique_ptr<ContactTracker> contacts_;
    // Boxed, so a hook may add hooks while it runs without moving the one running.
    std::vector<std::unique_ptr<Hook>> hooks_;
    bool runningHooks_ = false;
    int nextHookId_ = 1;
    uint32_t nextSerial_ = 1;
    int64_t stepCount_ = 0;
    bool dirty_ = true;
    uint64_t seenHierarchy_ = 0;
    bool stepping_ = false;
    bool queriesHitTriggers_ = true;
    Vector3 gravity_{0.0f, -9.81f, 0.0f};
    std::array<std::string, 32> layerNames_;
    std::array<uint32_t, 32> ignoreMatrix_{};  // bit b of row a: layers a and b do not touch
};

}  // namespace torvan
