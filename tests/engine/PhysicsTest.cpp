/*
 * Runs small scenes on the Bullet-backed physics world and checks bodies, triggers, collisions,
 * queries, the character controller and repeatability. An Engine comes first in each scene, since
 * the static calls and StepNow work on the current one. One frame is one fixed step of 0.02 s,
 * which lets expected results be given as step numbers. For triggers, Mover places a body by the
 * step counter, Recorder stamps callbacks with the same counter, and Sequence spells out the log
 * to compare with. Queries and controller moves are mostly checked straight after the call,
 * without waiting for a step.
 */
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collision.h"
#include "engine/physics/LayerMask.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

using namespace torvan;

namespace {

// Needs a live Engine. The first step counts as 1, so a callback from the first frame is stamped
// @1.
int64_t StepNow() { return Engine::Current()->time().fixedStepCount; }

// An exit can arrive with a null collider when the other object was freed before the step, and the
// log then reads "(gone)".
std::string NameOf(const Collider* c) { return c ? c->gameObject()->name : std::string("(gone)"); }

// Writes down every trigger and collision callback its object gets, with the step it came in.
class Recorder : public Component {
public:
    // One line per callback in order of arrival, such as "TriggerEnter Ball @7". Count and
    // Sequence both rely on this exact layout.
    std::vector<std::string> events;
    std::vector<Collision> collisions;  // enters, as reported
    void OnTriggerEnter(Collider* o) override { Note("TriggerEnter", o); }
    void OnTriggerStay(Collider* o) override { Note("TriggerStay", o); }
    void OnTriggerExit(Collider* o) override { Note("TriggerExit", o); }
    void OnCollisionEnter(const Collision& c) override {
        Note("CollisionEnter", c.collider);
        collisions.push_back(c);
    }
    void OnCollisionStay(const Collision& c) override { Note("CollisionStay", c.collider); }
    void OnCollisionExit(const Collision& c) override { Note("CollisionExit", c.collider); }
    // The space after the kind makes it match a whole word, so "Trigger" does not count
    // "TriggerEnter". Searching backwards from position 0 tests only the start of the line.
    int Count(const std::string& kind) const {
        int n = 0;
        for (auto& e : events)
            if (e.rfind(kind + " ", 0) == 0) ++n;
        return n;
    }

private:
    void Note(const char* kind, Collider* other) {
        events.push_back(std::string(kind) + " " + NameOf(other) + " @" + std::to_string(StepNow()));
    }
};

// Carries a kinematic body along a line, one MovePosition per step: at step k it is at
// from + perStep * k, so the step a shape starts touching is known in advance.
class Mover : public Component {
public:
    Vector3 from;
    Vector3 perStep;
    // The position is computed from the step number instead of added up, so rounding does not
    // build up over a run. At step 1 the body is already one perStep away from the start. The
    // object must carry a Rigidbody.
    void FixedUpdate() override {
        GetComponent<Rigidbody>()->MovePosition(from + perStep * static_cast<float>(StepNow()));
    }
};

// The size is the full edge length. Without a Rigidbody the box is static, and callers that want
// it to move add one afterwards.
GameObject* MakeBox(const std::string& name, const Vector3& position, const Vector3& size,
                    bool trigger = false) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(position);
    auto* box = go->AddComponent<BoxCollider>();
    box->size = size;
    box->isTrigger = trigger;
    return go;
}

// The body is dynamic and falls unless kinematic is asked for or gravity is switched off.
GameObject* MakeBall(const std::string& name, const Vector3& position, float radius, bool kinematic = false) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(position);
    go->AddComponent<SphereCollider>()->radius = radius;
    auto* rb = go->AddComponent<Rigidbody>();
    rb->isKinematic = kinematic;
    return go;
}

// A 20 m square slab whose top face is at y = 0.
GameObject* MakeGround(const std::string& name = "Ground", const Vector3& at = Vector3(0, -0.5f, 0)) {
    return MakeBox(name, at, Vector3(20, 1, 20));
}

// The exit step is the first one without contact. Sequence("Trigger", "Ball", 7, 19) gives the
// enter at 7, stays at 8 to 18 and the exit at 19. With exit = enter + 1 there are no stays.
std::vector<std::string> Sequence(const std::string& kind, const std::string& other, int enter, int exit) {
    std::vector<std::string> out;
    out.push_back(kind + "Enter " + other + " @" + std::to_string(enter));
    for (int s = enter + 1; s < exit; ++s) out.push_back(kind + "Stay " + other + " @" + std::to_string(s));
    out.push_back(kind + "Exit " + other + " @" + std::to_string(exit));
    return out;
}

// ---------------------------------------------------------------------------------------------
// Bodies.

TEST(PhysicsWorldTest, StepsOncePerFixedStepAndReachesTheEngineSystem) {
    Engine engine;
    PhysicsWorld& world = PhysicsWorld::Of(engine);
    EXPECT_EQ(&world, &PhysicsWorld::Current());
    EXPECT_FLOAT_EQ(world.gravity().y, -9.81f);
    // Seven frames must give seven steps by both the world's counter and the engine's. The step
    // numbers used throughout the trigger tests depend on this.
    engine.RunFrames(7);
    EXPECT_EQ(world.stepCount(), 7);
    EXPECT_EQ(world.stepCount(), engine.time().fixedStepCount);
    int hooked = 0;
    float seenDt = 0;
    // The hook holds references to two locals, so it is removed by its id while they still exist.
    // Only the three frames between adding and removing may count.
    const int id = world.AddPreStepHook([&](float dt) {
        ++hooked;
        seenDt = dt;
    });
    engine.RunFrames(3);
    world.RemovePreStepHook(id);
    engine.RunFrames(2);
    EXPECT_EQ(hooked, 3);
    EXPECT_FLOAT_EQ(seenDt, 0.02f);

    // What a raycast vehicle plugs in: Bullet calls it inside each step with the fixed delta.
    struct Counting final : btActionInterface {
        int calls = 0;
        btScalar dt = 0;
        void updateAction(btCollisionWorld*, btScalar step) override {
            ++calls;
            dt = step;
        }
        void debugDraw(btIDebugDraw*) override {}
    } action;
    // The second add must be ignored: four frames give four calls, not eight. One removal is then
    // enough, since the fifth frame adds no call. The action is destroyed before the engine, being
    // declared later, so it has to be out of the world by then.
    world.AddAction(&action);
    world.AddAction(&action);
    engine.RunFrames(4);
    world.RemoveAction(&action);
    engine.RunFrames(1);
    EXPECT_EQ(action.calls, 4) << "added once, however often asked";
    EXPECT_FLOAT_EQ(action.dt, 0.02f);
}

// The resting height is half the shape's height: radius 0.5 for the sphere, 0.6 / 2 = 0.3 for the
// box, and 1.0 for the default capsule, which is 2 m tall.
struct RestCase {
    const char* shape;
    float restingY;  // centre height when lying on the ground
};

class RestTest : public ::testing::TestWithParam<RestCase> {};

TEST_P(RestTest, FallingBodyRestsOnStaticGround) {
    Engine engine;
    MakeGround();
    GameObject* body = GameObject::Create("Body");
    body->transform()->SetPosition(Vector3(0, 4, 0));
    const std::string shape = GetParam().shape;
    if (shape == "sphere") body->AddComponent<SphereCollider>()->radius = 0.5f;
    if (shape == "box") body->AddComponent<BoxCollider>()->size = Vector3(1, 0.6f, 1);
    if (shape == "capsule") body->AddComponent<CapsuleCollider>();
    auto* rb = body->AddComponent<Rigidbody>();
    // After 0.2 s the speed is near 0.2 * 9.81 = 2 m/s and the body has dropped only about 0.2 m,
    // so it is still in the air.
    engine.Simulate(0.2);
    EXPECT_LT(rb->velocity().y, -1.0f) << "it falls";
    // The fall of at most 3.7 m takes under a second, which leaves about three to settle.
    engine.Simulate(4);
    EXPECT_NEAR(body->transform()->position().y, GetParam().restingY, 0.02f);
    EXPECT_NEAR(rb->velocity().magnitude(), 0, 0.05f);
    // Bullet's body and the engine's transform are two copies of the pose, and they must agree
    // after the step.
    EXPECT_NEAR(Vector3::Distance(rb->position(), body->transform()->position()), 0, 1e-4f);
}

// The last argument names each case after its shape. GoogleTest needs these names to be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Shapes, RestTest,
                         ::testing::Values(RestCase{"sphere", 0.5f}, RestCase{"box", 0.3f},
                                           RestCase{"capsule", 1.0f}),
                         [](const auto& info) { return std::string(info.param.shape); });

TEST(RigidbodyTest, CompoundOfChildCollidersRestsOnItsLowestPart) {
    Engine engine;
    MakeGround();
    // A "car": a body box and a child box hanging 1 m below it.
    GameObject* car = GameObject::Create("Car");
    car->transform()->SetPosition(Vector3(0, 5, 0));
    car->AddComponent<BoxCollider>()->size = Vector3(2, 0.5f, 4);
    GameObject* keel = GameObject::Create("Keel");
    // With false the child keeps its local pose rather than its world pose, and the next line then
    // sets that pose relative to the car.
    keel->transform()->SetParent(car->transform(), false);
    keel->transform()->SetLocalPosition(Vector3(0, -1, 0));
    keel->AddComponent<BoxCollider>()->size = Vector3(1.8f, 0.4f, 3.8f);
    // The body is added last and must gather the car's own box and the child's into one compound
    // shape.
    auto* rb = car->AddComponent<Rigidbody>();
    rb->mass = 1200;
    engine.Simulate(4);
    ASSERT_NE(rb->bulletBody(), nullptr);
    EXPECT_EQ(rb->colliders().size(), 2u);
    EXPECT_EQ(keel->GetComponent<BoxCollider>()->attachedRigidbody(), rb);
    // The keel's bottom is 1.2 m below the car's origin.
    EXPECT_NEAR(car->transform()->position().y, 1.2f, 0.03f);
    EXPECT_NEAR(
        Vector3::Distance(keel->transform()->position(), car->transform()->position() + Vector3(0, -1, 0)), 0,
        1e-3f)
        << "the child rides along";
    // The exact centre depends on how mass is shared between the boxes, so only its range is
    // checked, from the keel's centre at -1 to the body box's at 0.
    EXPECT_GT(rb->centerOfMass().y, -1.0f);
    EXPECT_LT(rb->centerOfMass().y, 0.0f) << "the centre of mass lies between the parts";
}

TEST(RigidbodyTest, ConstraintsHoldTheirAxes) {
    Engine engine;
    MakeGround();
    struct Case {
        const char* name;
        RigidbodyConstraints constraints;
    };
    const Case cases[] = {{"Free", RigidbodyConstraints::None},
                          {"All", RigidbodyConstraints::FreezeAll},
                          {"Rotation", RigidbodyConstraints::FreezeRotation},
                          {"Y", RigidbodyConstraints::FreezePositionY}};
    std::vector<Rigidbody*> bodies;
    // The four boxes stand at x = -6, -2, 2 and 6, in the order of the cases. The checks below use
    // these starting places.
    float x = -6;
    for (const Case& c : cases) {
        GameObject* go = GameObject::Create(c.name);
        go->transform()->SetPosition(Vector3(x, 3, 0));
        go->AddComponent<BoxCollider>();
        auto* rb = go->AddComponent<Rigidbody>();
        rb->constraints = c.constraints;
        bodies.push_back(rb);
        x += 4;
    }
    engine.Frame();
    for (Rigidbody* rb : bodies) {
        // Off-centre push: moves it sideways and spins it.
        rb->AddForceAtPosition(Vector3(300, 0, 0), rb->transform()->position() + Vector3(0, 0.5f, 0.5f));
        // The push is still waiting when the velocity is overwritten and acts in the coming step.
        // That is why the rotation-locked box below has both the sideways motion from the push and
        // this speed along z.
        rb->SetVelocity(Vector3(0, 0, 2));
    }
    engine.Simulate(0.5);
    const Transform* free = bodies[0]->transform();
    const Transform* all = bodies[1]->transform();
    const Transform* rotation = bodies[2]->transform();
    const Transform* y = bodies[3]->transform();
    // Half a second of free fall is about 1.2 m, from 3 down to roughly 1.8.
    EXPECT_LT(free->position().y, 2.5f);
    EXPECT_GT(Quaternion::Angle(free->rotation(), Quaternion::identity()), 5.0f);

    // Compared exactly, without a tolerance: a fully frozen body may not drift by even a rounding
    // error.
    EXPECT_EQ(all->position(), Vector3(-2, 3, 0)) << "FreezeAll does not move";
    EXPECT_EQ(all->rotation(), Quaternion::identity());
    EXPECT_EQ(bodies[1]->velocity(), Vector3::zero());

    EXPECT_LT(rotation->position().y, 2.5f) << "FreezeRotation still falls";
    EXPECT_GT(rotation->position().x, 2.2f) << "and moves sideways";
    EXPECT_NEAR(Quaternion::Angle(rotation->rotation(), Quaternion::identity()), 0, 1e-3f);

    EXPECT_FLOAT_EQ(y->position().y, 3) << "FreezePositionY does not fall";
    // At 2 m/s for 0.5 s it should travel about 1 m along z.
    EXPECT_GT(y->position().z, 0.5f) << "but moves along the free axes";
}

TEST(RigidbodyTest, TeleportedBodyIsPickedUpBeforeTheNextStep) {
    Engine engine;
    MakeGround();
    MakeGround("Far", Vector3(3000, -0.5f, 0));
    GameObject* ball = MakeBall("Ball", Vector3(0, 0.5f, 0), 0.5f);
    auto* rb = ball->GetComponent<Rigidbody>();
    engine.Simulate(3);
    EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.02f);

    // Only the transform is written here. The body must take the new place before the step; if the
    // step ran from its old pose, the result would overwrite the move.
    ball->transform()->SetPosition(Vector3(3000, 5, 0));
    engine.Frame();
    EXPECT_NEAR(rb->position().x, 3000, 1e-2f) << "the body went where the script put it";
    EXPECT_LT(ball->transform()->position().y, 5.0f) << "and falls from there";
    // One step from rest falls 9.81 * 0.02 * 0.02 = 0.004 m, so a greater drop would mean that it
    // arrived with speed it should not have.
    EXPECT_GT(ball->transform()->position().y, 4.9f);
    engine.Simulate(3);
    EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.02f) << "onto the far ground";
    EXPECT_NEAR(ball->transform()->position().x, 3000, 0.05f);
}

TEST(RigidbodyTest, MovingTheGroundAwayWakesWhatSleptOnIt) {
    Engine engine;
    GameObject* patch = MakeGround("Patch");
    MakeGround("Below", Vector3(0, -10.5f, 0));
    GameObject* ball = MakeBall("Ball", Vector3(0, 0.5f, 0), 0.5f);
    auto* rb = ball->GetComponent<Rigidbody>();
    // Long enough for the ball to lie still until Bullet deactivates it. The case needs a sleeping
    // body, hence the assertion.
    engine.Simulate(6);
    ASSERT_TRUE(rb->IsSleeping()) << "a body at rest goes to sleep";
    // The road moves a patch far ahead once the player has passed it.
    patch->transform()->SetPosition(Vector3(0, -0.5f, 3000));
    engine.Simulate(3);
    EXPECT_NEAR(ball->transform()->position().y, -9.5f, 0.05f);
}

TEST(RigidbodyTest, ForceModesScaleWithMassAsDocumented) {
    Engine engine;
    // Without gravity the push is the only thing that changes a ball's velocity.
    Physics::SetGravity(Vector3::zero());
    struct Case {
        ForceMode mode;
        float mass;
        float expectedSpeed;  // after one step with a 10-unit push
    };
    // With mass 2 and a push of 10 the speeds are 0.1, 0.2, 5 and 10. Force and Acceleration act
    // over the 0.02 s step, the other two at once; Force and Impulse divide by mass.
    const Case cases[] = {{ForceMode::Force, 2, 10.0f / 2 * 0.02f},
                          {ForceMode::Acceleration, 2, 10.0f * 0.02f},
                          {ForceMode::Impulse, 2, 10.0f / 2},
                          {ForceMode::VelocityChange, 2, 10.0f}};
    std::vector<Rigidbody*> bodies;
    float z = 0;
    for (const Case& c : cases) {
        auto* rb = MakeBall("Ball", Vector3(0, 0, z), 0.5f)->GetComponent<Rigidbody>();
        rb->mass = c.mass;
        rb->angularDrag = 0;
        bodies.push_back(rb);
        // The balls are 1 m wide and 5 m apart, so they cannot touch and disturb each other's
        // speed.
        z += 5;
    }
    engine.Frame();
    for (std::size_t i = 0; i < bodies.size(); ++i) bodies[i]->AddForce(Vector3(10, 0, 0), cases[i].mode);
    engine.Frame();
    for (std::size_t i = 0; i < bodies.size(); ++i)
        EXPECT_NEAR(bodies[i]->velocity().x, cases[i].expectedSpeed, 1e-4f) << "case " << i;
}

TEST(RigidbodyTest, KinematicFollowsItsTransformAndSwitchesToDynamic) {
    Engine engine;
    MakeGround();
    GameObject* lift = MakeBall("Lift", Vector3(0, 3, 0), 0.5f, true);
    auto* rb = lift->GetComponent<Rigidbody>();
    engine.Simulate(1);
    EXPECT_EQ(lift->transform()->position(), Vector3(0, 3, 0)) << "gravity does not move a kinematic body";
    // For a kinematic body the transform leads and the body follows. MovePosition below goes the
    // other way, from body to transform.
    lift->transform()->SetPosition(Vector3(1, 4, 0));
    engine.Frame();
    EXPECT_NEAR(Vector3::Distance(rb->position(), Vector3(1, 4, 0)), 0, 1e-5f);
    rb->MovePosition(Vector3(2, 4, 0));
    engine.Frame();
    EXPECT_NEAR(Vector3::Distance(lift->transform()->position(), Vector3(2, 4, 0)), 0, 1e-5f)
        << "MovePosition reaches the transform after the step";
    // The last step carried it 1 m in 0.02 s, which is 50 m/s. None of that may remain once it
    // turns dynamic, or it would land far from x = 2.
    rb->isKinematic = false;
    engine.Simulate(3);
    EXPECT_NEAR(lift->transform()->position().y, 0.5f, 0.02f);
    EXPECT_NEAR(lift->transform()->position().x, 2, 0.01f) << "let go, it drops straight down";
}

TEST(RigidbodyTest, InstantiatedCopiesGetBodiesOfTheirOwn) {
    Engine engine;
    MakeGround();
    // A prefab keeps its components but takes no part in the simulation. Each copy must build its
    // own Bullet body instead of sharing or inheriting one.
    GameObject* prefab = engine.activeScene().CreatePrefab("Crate");
    prefab->AddComponent<BoxCollider>();
    prefab->AddComponent<Rigidbody>()->mass = 5;
    GameObject* a = Instantiate(prefab, Vector3(-2, 3, 0), Quaternion::identity());
    GameObject* b = Instantiate(prefab, Vector3(2, 6, 0), Quaternion::identity());
    engine.Frame();
    EXPECT_EQ(prefab->GetComponent<Rigidbody>()->bulletBody(), nullptr) << "templates stay out of the world";
    btRigidBody* ba = a->GetComponent<Rigidbody>()->bulletBody();
    btRigidBody* bb = b->GetComponent<Rigidbody>()->bulletBody();
    ASSERT_NE(ba, nullptr);
    ASSERT_NE(bb, nullptr);
    EXPECT_NE(ba, bb);
    // Settings are carried over to the copies, while the Bullet body is not.
    EXPECT_FLOAT_EQ(a->GetComponent<Rigidbody>()->mass, 5);
    engine.Simulate(4);
    EXPECT_NEAR(a->transform()->position().y, 0.5f, 0.02f);
    EXPECT_NEAR(b->transform()->position().y, 0.5f, 0.02f);
    EXPECT_NEAR(a->transform()->position().x, -2, 0.01f);
    EXPECT_NEAR(b->transform()->position().x, 2, 0.01f);
}

TEST(RigidbodyTest, BodyPointerSurvivesDisableAndEnable) {
    Engine engine;
    GameObject* ball = MakeBall("Ball", Vector3(0, 3, 0), 0.5f);
    auto* rb = ball->GetComponent<Rigidbody>();
    // No frame has run yet, so the call itself has to build the body.
    btRigidBody* first = rb->bulletBody();
    ASSERT_NE(first, nullptr) << "the body exists as soon as it is asked for";
    ball->SetActive(false);
    // While the object is inactive the getter gives null although the body is kept. Code that
    // stores the pointer gets the same one back after enabling, as checked below, but must expect
    // null in between.
    EXPECT_EQ(rb->bulletBody(), nullptr);
    engine.Simulate(1);
    EXPECT_EQ(ball->transform()->position(), Vector3(0, 3, 0)) << "an inactive body does not fall";
    ball->SetActive(true);
    EXPECT_EQ(rb->bulletBody(), first);
    engine.Simulate(0.5);
    EXPECT_LT(ball->transform()->position().y, 2.5f);
}

// ---------------------------------------------------------------------------------------------
// Triggers.

TEST(TriggerTest, EnterStayExitWithExactSteps) {
    Engine engine;
    GameObject* zone = MakeBox("Zone", Vector3::zero(), Vector3(2, 2, 2), true);
    auto* zoneLog = zone->AddComponent<Recorder>();
    GameObject* ball = MakeBall("Ball", Vector3(-3.1f, 0, 0), 0.5f, true);
    auto* ballLog = ball->AddComponent<Recorder>();
    auto* mover = ball->AddComponent<Mover>();
    mover->from = Vector3(-3.1f, 0, 0);
    mover->perStep = Vector3(0.25f, 0, 0);
    // Six frames run past the exit, so a late or repeated event would show up in the log.
    engine.RunFrames(25);
    // At step k the ball's centre is at -3.1 + 0.25k: it first overlaps the zone (|x| < 1.5) at
    // step 7 and last at step 18.
    EXPECT_EQ(zoneLog->events, Sequence("Trigger", "Ball", 7, 19));
    EXPECT_EQ(ballLog->events, Sequence("Trigger", "Zone", 7, 19));
}

TEST(TriggerTest, BoxesThatOnlyOverlapAsBoundingBoxesDoNotEnter) {
    struct Case {
        float lineOffset;  // the ball runs along x + z = offset, past the zone's corner at (1, 1)
        bool touches;
    };
    // Distance from the corner to the line is |2 - offset| / sqrt(2): 0.64 m misses a 0.5 m ball
    // although their bounding boxes overlap near the corner; 0.35 m touches. At 0.495 m the
    // ball passes a centimetre from the box's edge (Bullet rounds it by 4 cm), close enough for
    // Bullet to keep contact points, which must not count as touching.
    for (const Case c : {Case{2.9f, false}, Case{2.7f, false}, Case{2.5f, true}}) {
        Engine engine;
        GameObject* zone = MakeBox("Zone", Vector3::zero(), Vector3(2, 2, 2), true);
        auto* log = zone->AddComponent<Recorder>();
        GameObject* ball = MakeBall("Ball", Vector3(c.lineOffset + 1, 0, -1), 0.5f, true);
        auto* mover = ball->AddComponent<Mover>();
        mover->from = Vector3(c.lineOffset + 1, 0, -1);
        // Equal and opposite steps keep x + z at the offset. The 80 steps cover 4 m on each axis,
        // which takes the ball past the corner and clear of the zone on the far side.
        mover->perStep = Vector3(-0.05f, 0, 0.05f);
        engine.RunFrames(80);
        EXPECT_EQ(log->Count("TriggerEnter") > 0, c.touches) << "offset " << c.lineOffset;
        // The ball has passed by the end, so a touch must have ended too. For the misses both
        // counts are zero.
        EXPECT_EQ(log->Count("TriggerEnter"), log->Count("TriggerExit"));
    }
}

// Two colliders without any Rigidbody never report to each other. The body may be on either object
// and may be kinematic or dynamic.
TEST(TriggerTest, NeedsARigidbodyOnOneSide) {
    enum class Body { None, Kinematic, Dynamic, OnTheTrigger };
    struct Case {
        const char* name;
        Body body;
        bool fires;
    };
    const Case cases[] = {{"static collider", Body::None, false},
                          {"kinematic body", Body::Kinematic, true},
                          {"dynamic body", Body::Dynamic, true},
                          {"body carrying the trigger", Body::OnTheTrigger, true}};
    for (const Case& c : cases) {
        Engine engine;
        // Keeps the dynamic rock in the zone for all three steps.
        Physics::SetGravity(Vector3::zero());
        GameObject* zone = MakeBox("Zone", Vector3::zero(), Vector3(2, 2, 2), true);
        auto* log = zone->AddComponent<Recorder>();
        GameObject* rock = MakeBox("Rock", Vector3(0.5f, 0, 0), Vector3(1, 1, 1));
        if (c.body == Body::Kinematic || c.body == Body::Dynamic)
            rock->AddComponent<Rigidbody>()->isKinematic = c.body == Body::Kinematic;
        if (c.body == Body::OnTheTrigger) zone->AddComponent<Rigidbody>()->isKinematic = true;
        engine.RunFrames(3);
        // The overlap exists from the start, so a pair that fires gives an enter at step 1 and
        // stays at steps 2 and 3.
        EXPECT_EQ(log->Count("TriggerEnter"), c.fires ? 1 : 0) << c.name;
        EXPECT_EQ(log->Count("TriggerStay"), c.fires ? 2 : 0) << c.name;
    }
}

TEST(TriggerTest, DisablingReportsExitAndEnablingRearms) {
    enum class Off { Component, Object };
    for (Off off : {Off::Component, Off::Object}) {
        Engine engine;
        GameObject* zone = MakeBox("Zone", Vector3::zero(), Vector3(2, 2, 2), true);
        auto* box = zone->GetComponent<BoxCollider>();
        auto* zoneLog = zone->AddComponent<Recorder>();
        GameObject* ball = MakeBall("Ball", Vector3::zero(), 0.5f, true);
        auto* ballLog = ball->AddComponent<Recorder>();
        // Gives the pair an enter at step 1 and a stay at step 2, so that there is a contact to
        // break.
        engine.RunFrames(2);
        ASSERT_EQ(ballLog->events, (std::vector<std::string>{"TriggerEnter Zone @1", "TriggerStay Zone @2"}));

        if (off == Off::Component)
            box->SetEnabled(false);
        else
            zone->SetActive(false);
        // Steps 3 to 5 pass with the zone off. The exit belongs to step 3, and a count of three
        // shows that steps 4 and 5 were silent.
        engine.RunFrames(3);
        EXPECT_EQ(ballLog->events.back(), "TriggerExit Zone @3") << "the exit comes, then nothing";
        EXPECT_EQ(ballLog->events.size(), 3u);
        if (off == Off::Component)
            EXPECT_EQ(zoneLog->events.back(), "TriggerExit Ball @3")
                << "the disabled trigger's object hears it too";
        else
            EXPECT_EQ(zoneLog->events.size(), 2u) << "an inactive object hears nothing";
        // Above the ball, through where the zone was.
        EXPECT_FALSE(Physics::Raycast(Vector3(-5, 0.7f, 0), Vector3::right(), 10, Physics::AllLayers,
                                      QueryTriggerInteraction::Collide));

        if (off == Off::Component)
            box->SetEnabled(true);
        else
            zone->SetActive(true);
        // Steps 6 and 7. The ball never moved, so the new enter can only come from the zone being
        // put back.
        engine.RunFrames(2);
        EXPECT_EQ(ballLog->events.size(), 5u);
        EXPECT_EQ(ballLog->events[3], "TriggerEnter Zone @6") << "re-armed";
        EXPECT_EQ(ballLog->events[4], "TriggerStay Zone @7");
    }
}

TEST(TriggerTest, ResizingAndMovingATriggerTakesEffect) {
    Engine engine;
    GameObject* zone = MakeBox("Zone", Vector3::zero(), Vector3(1, 1, 1), true);
    auto* box = zone->GetComponent<BoxCollider>();
    auto* log = zone->AddComponent<Recorder>();
    MakeBall("Ball", Vector3(2, 0, 0), 0.5f, true);
    engine.RunFrames(2);
    EXPECT_EQ(log->Count("TriggerEnter"), 0);
    // The half width grows from 0.5 to 2 and the ball's near side is at 1.5, so they now overlap
    // without either having moved.
    box->size = Vector3(4, 1, 1);
    engine.Frame();
    EXPECT_EQ(log->Count("TriggerEnter"), 1) << "grown to reach the ball";
    // The centre is an offset within the object, so the shape moves 5 m away while the transform
    // stays put.
    box->center = Vector3(0, 0, 5);
    engine.Frame();
    EXPECT_EQ(log->Count("TriggerExit"), 1) << "moved away from it";
    // The box covers the ball again but is solid in the same frame, so the trigger count must not
    // rise.
    box->center = Vector3::zero();
    box->isTrigger = false;
    engine.Frame();
    EXPECT_EQ(log->Count("TriggerEnter"), 1) << "a solid box reports no trigger";
    box->isTrigger = true;
    zone->transform()->SetPosition(Vector3(3000, 0, 0));
    engine.Frame();
    EXPECT_EQ(log->Count("TriggerEnter"), 1) << "carried far ahead";
    // Four metres wide around x = 1, the box spans -1 to 3 and covers the ball at 2.
    zone->transform()->SetPosition(Vector3(1, 0, 0));
    engine.Frame();
    EXPECT_EQ(log->Count("TriggerEnter"), 2) << "and back onto the ball";
}

TEST(TriggerTest, PairsAtRestStillSeeEveryChange) {
    // Something rests in a trigger (or beside it) for four steps, so the pair is quiet, then one
    // thing changes before step 5; the recorder must hear exactly what a fresh test would find.
    struct Built {
        // Both the recorder and whatever the change touches belong to the case's own Engine, so a
        // Built must not be used after that engine is gone.
        Recorder* log;
        std::function<void()> change;
    };
    struct Case {
        const char* name;
        // A function rather than a ready scene, because each case gets its own Engine in the loop
        // below and objects must be made after it.
        std::function<Built()> build;
        std::vector<std::string> expected;  // over steps 1..7
    };
    auto zone = [] {
        return MakeBox("Zone", Vector3::zero(), Vector3(2, 2, 2), true)->AddComponent<Recorder>();
    };
    // For pairs still touching at the end: it asks for an exit at step 8, one past the run, and
    // drops it. stays("Ball", 5) is the enter at 5 and stays at 6 and 7.
    auto stays = [](const std::string& other, int enter) {
        auto s = Sequence("Trigger", other, enter, 8);
        s.pop_back();
        return s;
    };
    const Case cases[] = {
        {"the body leaves",
         [&] {
             Recorder* log = zone();
             GameObject* ball = MakeBall("Ball", Vector3::zero(), 0.5f, true);
             // The pointer is captured by value, since the change runs after this builder has
             // returned and its locals are gone.
             return Built{log, [ball] { ball->transform()->SetPosition(Vector3(10, 0, 0)); }};
         },
         Sequence("Trigger", "Ball", 1, 5)},
        {"the body is teleported in",
         [&] {
             Recorder* log = zone();
             GameObject* ball = MakeBall("Ball", Vector3(10, 0, 0), 0.5f, true);
             return Built{log, [ball] { ball->transform()->SetPosition(Vector3::zero()); }};
         },
         stays("Ball", 5)},
        {"the body goes away and comes back between two steps",
         [&] {
             Recorder* log = zone();
             GameObject* ball = MakeBall("Ball", Vector3::zero(), 0.5f, true);
             // Only the pose at the step counts. Treating the first move as a departure would put
             // a false exit and a second enter in the log.
             return Built{log, [ball] {
                              ball->transform()->SetPosition(Vector3(10, 0, 0));
                              ball->transform()->SetPosition(Vector3::zero());
                          }};
         },
         stays("Ball", 1)},
        {"the body moves ten centimetres off the edge",
         [&] {
             Recorder* log = zone();
             // Contact ends at 1 + 0.5 = 1.5, so the ball goes from 5 cm inside to 5 cm outside. A
             // change this small must still be noticed in a pair that has been quiet.
             GameObject* ball = MakeBall("Ball", Vector3(1.45f, 0, 0), 0.5f, true);
             return Built{log, [ball] { ball->transform()->SetPosition(Vector3(1.55f, 0, 0)); }};
         },
         Sequence("Trigger", "Ball", 1, 5)},
        {"a part slides out while its body stands still",
         [&] {
             Recorder* log = zone();
             // The cart's other part keeps its bounding box over the zone, so only the shapes
             // can tell that the part left.
             GameObject* cart = GameObject::Create("Cart");
             GameObject* part = MakeBox("Part", Vector3::zero(), Vector3(0.5f, 0.5f, 0.5f));
             // With true the part keeps its world pose when it is attached. The cart is at the
             // origin, so here the local and world positions are the same.
             part->transform()->SetParent(cart->transform(), true);
             MakeBox("Anchor", Vector3(-3, 0, 0), Vector3(0.5f, 0.5f, 0.5f))
                 ->transform()
                 ->SetParent(cart->transform(), true);
             cart->AddComponent<Rigidbody>()->isKinematic = true;
             // Only the part's local position changes, never the cart's pose, so watching the body
             // alone would miss it. The part ends at 2.75 to 3.25, clear of the zone's edge at 1,
             // while the anchor stays near -3.
             return Built{log, [part] { part->transform()->SetLocalPosition(Vector3(3, 0, 0)); }};
         },
         Sequence("Trigger", "Part", 1, 5)},
        {"the trigger is moved off the body",
         [&] {
             Recorder* log = zone();
             MakeBall("Ball", Vector3::zero(), 0.5f, true);
             Transform* t = log->transform();
             // Here the static side moves and the ball's body does nothing, so the change has to
             // be picked up from the trigger's transform.
             return Built{log, [t] { t->SetPosition(Vector3(0, 10, 0)); }};
         },
         Sequence("Trigger", "Ball", 1, 5)},
        {"a trigger hanging on a kinematic body is lifted out of a solid box",
         [&] {
             // The housing's side is at x = -0.4 and the nozzle reaches from -0.62 to -0.32, so
             // they overlap by 8 cm. Lifted to y = 3, the nozzle's lowest point is 2.8, well above
             // the housing's top at 0.9.
             MakeBox("Housing", Vector3::zero(), Vector3(0.8f, 1.8f, 1.2f));
             GameObject* nozzle =
                 MakeBox("Nozzle", Vector3(-0.47f, 0.3f, 0), Vector3(0.3f, 0.4f, 0.3f), true);
             nozzle->AddComponent<Rigidbody>()->isKinematic = true;
             Recorder* log = nozzle->AddComponent<Recorder>();
             return Built{log, [nozzle] { nozzle->transform()->SetPosition(Vector3(-0.47f, 3, 0)); }};
         },
         Sequence("Trigger", "Housing", 1, 5)},
        {"a body put to sleep inside stays inside",
         [&] {
             // This ball is dynamic, so without gravity switched off it would fall out of the zone
             // by itself.
             Physics::SetGravity(Vector3::zero());
             Recorder* log = zone();
             GameObject* ball = MakeBall("Ball", Vector3::zero(), 0.5f);
             auto* rb = ball->GetComponent<Rigidbody>();
             // Bullet does less work for sleeping bodies, but a missing update must not be read as
             // an exit; the stays go on.
             return Built{log, [rb] { rb->Sleep(); }};
         },
         stays("Ball", 1)},
    };
    for (const Case& c : cases) {
        Engine engine;
        Built b = c.build();
        engine.RunFrames(4);
        b.change();
        engine.RunFrames(3);
        // The whole log is compared, so an extra, missing or late event fails the case, not just a
        // wrong last one.
        EXPECT_EQ(b.log->events, c.expected) << c.name;
    }
}

TEST(TriggerTest, DestroyingAnObjectMidContactReportsExitToTheSurvivor) {
    struct Case {
        const char* destroyed;
        bool immediate;
        const char* lastEvent;  // what the survivor hears last
        std::size_t eventCount;
    };
    // Destroy waits for the end of the frame, after that frame's step (a stay); the exit names the
    // dying object while it still exists. DestroyImmediate frees it at once: the exit at the next
    // step can no longer name it.
    const Case cases[] = {{"Ball", false, "TriggerExit Ball @3", 4},
                          {"Zone", false, "TriggerExit Zone @3", 4},
                          {"Ball", true, "TriggerExit (gone) @3", 3}};
    for (const Case& c : cases) {
        Engine engine;
        GameObject* zone = MakeBox("Zone", Vector3::zero(), Vector3(2, 2, 2), true);
        auto* zoneLog = zone->AddComponent<Recorder>();
        GameObject* ball = MakeBall("Ball", Vector3::zero(), 0.5f, true);
        auto* ballLog = ball->AddComponent<Recorder>();
        // Gives an enter at step 1 and a stay at step 2. A delayed Destroy adds a stay and an exit
        // at step 3, four events in all. DestroyImmediate adds only the exit, three in all.
        engine.RunFrames(2);
        const bool ballGoes = std::string(c.destroyed) == "Ball";
        // Only the survivor's log is read later, because the other recorder dies with its object.
        Recorder* survivor = ballGoes ? zoneLog : ballLog;
        // The immediate path always removes the ball, so a case that sets immediate must name
        // "Ball" as the one destroyed.
        if (c.immediate)
            DestroyImmediate(ball);
        else
            Destroy(ballGoes ? ball : zone);
        engine.RunFrames(3);
        ASSERT_EQ(survivor->events.size(), c.eventCount) << c.destroyed;
        EXPECT_EQ(survivor->events.back(), c.lastEvent) << c.destroyed;
    }
}

// ---------------------------------------------------------------------------------------------
// Collisions.

TEST(CollisionTest, EnterReportsTheOtherSideToBoth) {
    Engine engine;
    GameObject* ground = MakeGround();
    ground->tag = "Ground";
    auto* groundLog = ground->AddComponent<Recorder>();
    GameObject* ball = MakeBall("Ball", Vector3(0, 2, 0), 0.5f);
    ball->tag = "Player";
    auto* ballLog = ball->AddComponent<Recorder>();
    // The ball falls 1.5 m in about 0.55 s and lands at some 5.4 m/s. The rest of the time leaves
    // over forty steps of resting contact for the stay count below.
    engine.Simulate(1.5);
    ASSERT_EQ(ballLog->collisions.size(), 1u);
    ASSERT_EQ(groundLog->collisions.size(), 1u);
    const Collision& hitGround = ballLog->collisions[0];
    EXPECT_EQ(hitGround.gameObject, ground);
    EXPECT_EQ(hitGround.gameObject->tag, "Ground");
    EXPECT_EQ(hitGround.collider, ground->GetComponent<BoxCollider>());
    // Static ground has no Rigidbody, so code that handles a collision must expect null here.
    EXPECT_EQ(hitGround.rigidbody, nullptr);
    // The value is the other side's velocity minus one's own: 0 - (-5.4) is upwards for the ball.
    EXPECT_GT(hitGround.relativeVelocity.y, 3.0f) << "the ground comes up at the falling ball";
    EXPECT_GT(hitGround.impulse.y, 0.0f) << "and pushes it up";
    ASSERT_FALSE(hitGround.contacts.empty());
    // The normal points from the other object towards the one that receives the callback, so the
    // ball sees up and the ground sees down.
    EXPECT_NEAR(hitGround.contacts[0].normal.y, 1, 1e-3f);
    EXPECT_NEAR(hitGround.contacts[0].point.y, 0, 0.05f);
    EXPECT_EQ(hitGround.contacts[0].thisCollider, ball->GetComponent<SphereCollider>());

    // The same contact from the ground's side: impulse and normal change sign, and the other side
    // now has a Rigidbody.
    const Collision& hitBall = groundLog->collisions[0];
    EXPECT_EQ(hitBall.gameObject->tag, "Player");
    EXPECT_EQ(hitBall.rigidbody, ball->GetComponent<Rigidbody>());
    EXPECT_LT(hitBall.impulse.y, 0.0f);
    EXPECT_NEAR(hitBall.contacts[0].normal.y, -1, 1e-3f);
    EXPECT_GT(ballLog->Count("CollisionStay"), 10) << "a resting contact stays";
    EXPECT_EQ(ballLog->Count("CollisionExit"), 0);

    // At 8 m/s upwards the ball is still rising after 0.3 s, so it cannot land again and blur the
    // count.
    ball->GetComponent<Rigidbody>()->SetVelocity(Vector3(0, 8, 0));
    engine.Simulate(0.3);
    EXPECT_EQ(ballLog->Count("CollisionExit"), 1) << "it left the ground";
}

TEST(CollisionTest, ChildColliderNamesTheBodyAndTellsTheBodyObject) {
    Engine engine;
    GameObject* wall = MakeBox("Wall", Vector3(5, 0, 0), Vector3(1, 4, 4));
    auto* wallLog = wall->AddComponent<Recorder>();
    GameObject* car = GameObject::Create("Car");
    // The recorder is on the car while the collider is on its child, so an event reaches it only
    // if contacts are passed on to the body's object.
    auto* carLog = car->AddComponent<Recorder>();
    GameObject* bumper = GameObject::Create("Bumper");
    bumper->transform()->SetParent(car->transform(), false);
    bumper->transform()->SetLocalPosition(Vector3(1, 0, 0));
    bumper->AddComponent<BoxCollider>()->size = Vector3(0.5f, 0.5f, 2);
    auto* rb = car->AddComponent<Rigidbody>();
    // Keeps the car level, so that it reaches the wall by its own speed alone.
    rb->useGravity = false;
    engine.Frame();
    rb->SetVelocity(Vector3(5, 0, 0));
    // Unhindered, the car would travel 7.5 m in this time, beyond the wall.
    engine.Simulate(1.5);
    ASSERT_FALSE(wallLog->collisions.empty());
    EXPECT_EQ(wallLog->collisions[0].gameObject, car) << "the other side is the body, not its part";
    EXPECT_EQ(wallLog->collisions[0].collider, bumper->GetComponent<BoxCollider>());
    ASSERT_FALSE(carLog->collisions.empty()) << "the body's object hears about its part's contacts";
    EXPECT_EQ(carLog->collisions[0].gameObject, wall);
    // The wall's face is at 4.5 and the bumper's front is 1.25 ahead of the car, so the car stops
    // near x = 3.25.
    EXPECT_LT(car->transform()->position().x, 5 - 0.5f - 1.25f + 0.05f) << "the bumper stopped at the wall";
}

TEST(CollisionTest, IgnoredLayersPassThrough) {
    Engine engine;
    LayerMask::SetLayerName(8, "Animal");
    LayerMask::SetLayerName(9, "Ground");
    GameObject* ground = MakeGround();
    ground->layer = LayerMask::NameToLayer("Ground");
    // The zone spans 2.5 to 3.5 in height and the ghost starts just above it, so the ghost must
    // cross it on its way to the ground.
    GameObject* zone = MakeBox("Zone", Vector3(0, 3, 0), Vector3(2, 1, 2), true);
    zone->layer = 9;
    auto* zoneLog = zone->AddComponent<Recorder>();
    GameObject* ghost = MakeBall("Ghost", Vector3(0, 4, 0), 0.4f);
    ghost->layer = LayerMask::NameToLayer("Animal");
    Physics::IgnoreLayerCollision(8, 9);
    // Set as (8, 9) and read as (9, 8): the rule holds for the pair in either order.
    EXPECT_TRUE(Physics::GetIgnoreLayerCollision(9, 8));
    engine.Simulate(1.5);
    EXPECT_LT(ghost->transform()->position().y, -1.0f) << "fell through the ground";
    EXPECT_TRUE(zoneLog->events.empty()) << "and past the trigger unseen";
}

TEST(LayerMaskTest, NamesAndMasks) {
    Engine engine;
    LayerMask::SetLayerName(8, "Player");
    LayerMask::SetLayerName(11, "Car");
    struct Case {
        const char* name;
        int layer;
    };
    // The first four names exist without being set. Lookup is case-sensitive, so "car" fails, and
    // an empty name gives -1 rather than the first unnamed layer.
    for (const Case c : {Case{"Default", 0}, Case{"Ignore Raycast", 2}, Case{"Water", 4}, Case{"UI", 5},
                         Case{"Player", 8}, Case{"Car", 11}, Case{"car", -1}, Case{"", -1}}) {
        EXPECT_EQ(LayerMask::NameToLayer(c.name), c.layer) << c.name;
        if (c.layer >= 0) {
            EXPECT_EQ(LayerMask::LayerToName(c.layer), c.name);
        }
    }
    // An unknown name adds no bit. Its index is -1, and shifting by that would be undefined.
    EXPECT_EQ(LayerMask::GetMask("Default", "Player", "Car", "Nope"), (1 << 0) | (1 << 8) | (1 << 11));
    EXPECT_EQ(LayerMask::GetMask("Water"), 1 << 4);
    EXPECT_EQ(LayerMask::LayerToName(40), "");
    // The second engine becomes the current one while the first is still alive, and it starts
    // without the names set above.
    Engine fresh;
    EXPECT_EQ(LayerMask::NameToLayer("Player"), -1) << "names belong to one engine";
}

// ---------------------------------------------------------------------------------------------
// Queries.

class QueryTest : public ::testing::Test {
protected:
    // Lines up four boxes along +x, each 1 m thick, with near faces at 1.5, 4.5, 9.5 and 14.5.
    // They differ in what a filter looks at: a trigger, a named layer, a kinematic body and the
    // Ignore Raycast layer. The tests run no frame, so queries must see new colliders at once.
    void SetUp() override {
        LayerMask::SetLayerName(9, "Walls");
        zone = MakeBox("Zone", Vector3(2, 0, 0), Vector3(1, 2, 2), true);
        nearWall = MakeBox("Near", Vector3(5, 0, 0), Vector3(1, 2, 2));
        nearWall->layer = 9;
        mid = MakeBox("Mid", Vector3(10, 0, 0), Vector3(1, 2, 2));
        midBody = mid->AddComponent<Rigidbody>();
        midBody->isKinematic = true;
        far = MakeBox("Far", Vector3(15, 0, 0), Vector3(1, 2, 2));
        far->layer = 2;  // Ignore Raycast
    }
    // Built with the fixture, before SetUp makes any object, and new for each test.
    Engine engine;
    GameObject* zone = nullptr;
    GameObject* nearWall = nullptr;
    GameObject* mid = nullptr;
    GameObject* far = nullptr;
    Rigidbody* midBody = nullptr;
};

TEST_F(QueryTest, RaycastHitsTheNearestThatTheFiltersAllow) {
    struct Case {
        const char* why;
        float maxDistance;
        int mask;
        QueryTriggerInteraction triggers;
        bool globalHitsTriggers;
        const char* expected;  // nullptr: no hit
    };
    const int allButWalls = ~LayerMask::GetMask("Walls");
    // The rows with an explicit trigger choice set the global flag to the opposite, which shows
    // that the explicit one wins. A reach of 4 falls short of Near's face at 4.5. The row that
    // leaves out Ignore Raycast also drops Default and Walls, so no box is left to hit.
    const Case cases[] = {
        {"triggers ignored", Mathf::Infinity, Physics::AllLayers, QueryTriggerInteraction::Ignore, true,
         "Near"},
        {"triggers asked for", Mathf::Infinity, Physics::AllLayers, QueryTriggerInteraction::Collide, false,
         "Zone"},
        {"global default on", Mathf::Infinity, Physics::AllLayers, QueryTriggerInteraction::UseGlobal, true,
         "Zone"},
        {"global default off", Mathf::Infinity, Physics::AllLayers, QueryTriggerInteraction::UseGlobal, false,
         "Near"},
        {"layer masked out", Mathf::Infinity, allButWalls, QueryTriggerInteraction::Ignore, true, "Mid"},
        {"too short", 4.0f, Physics::AllLayers, QueryTriggerInteraction::Ignore, true, nullptr},
        {"Ignore Raycast left out", Mathf::Infinity,
         Physics::DefaultRaycastLayers & ~LayerMask::GetMask("Default", "Walls"),
         QueryTriggerInteraction::Ignore, true, nullptr},
        {"Ignore Raycast asked for", Mathf::Infinity, LayerMask::GetMask("Ignore Raycast"),
         QueryTriggerInteraction::Ignore, true, "Far"},
    };
    for (const Case& c : cases) {
        Physics::SetQueriesHitTriggers(c.globalHitsTriggers);
        RaycastHit hit;
        const bool got =
            Physics::Raycast(Vector3::zero(), Vector3(3, 0, 0), hit, c.maxDistance, c.mask, c.triggers);
        ASSERT_EQ(got, c.expected != nullptr) << c.why;
        // The overload without a hit result must agree with the one that fills it in.
        EXPECT_EQ(Physics::Raycast(Vector3::zero(), Vector3::right(), c.maxDistance, c.mask, c.triggers), got)
            << c.why;
        if (got) {
            EXPECT_EQ(hit.collider->gameObject()->name, c.expected) << c.why;
        }
    }
    Physics::SetQueriesHitTriggers(true);

    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 0.3f, 0), Vector3::right(), hit, Mathf::Infinity,
                                 ~LayerMask::GetMask("Walls"), QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider, mid->GetComponent<BoxCollider>());
    // Distance runs from the ray's origin to Mid's near face at 10 - 0.5, and the normal faces
    // back along the ray.
    EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
    EXPECT_NEAR(Vector3::Distance(hit.point, Vector3(9.5f, 0.3f, 0)), 0, 1e-3f);
    EXPECT_NEAR(Vector3::Distance(hit.normal, Vector3::left()), 0, 1e-4f);
    EXPECT_EQ(hit.rigidbody, midBody);
    EXPECT_EQ(hit.transform, mid->transform());
}

TEST_F(QueryTest, RaycastAllComesNearestFirst) {
    // All layers and triggers are asked for, so even the box on Ignore Raycast is in the list.
    const auto hits = Physics::RaycastAll(Vector3::zero(), Vector3::right(), 100, Physics::AllLayers,
                                          QueryTriggerInteraction::Collide);
    std::vector<std::string> names;
    for (const auto& h : hits) names.push_back(h.collider->gameObject()->name);
    EXPECT_EQ(names, (std::vector<std::string>{"Zone", "Near", "Mid", "Far"}));
    // Strictly increasing, so nothing is reported twice at the same distance.
    for (std::size_t i = 1; i < hits.size(); ++i) EXPECT_LT(hits[i - 1].distance, hits[i].distance);
}

TEST_F(QueryTest, SphereCastHitsWhatARayWouldMiss) {
    // A box off to the side that a ray along x passes by, but a 0.5 m sphere does not.
    MakeBox("Side", Vector3(3.5f, 0, 0.9f), Vector3(1, 1, 1));
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 0, 0), Vector3::right(), hit, 100, Physics::AllLayers,
                                 QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->gameObject()->name, "Near");
    ASSERT_TRUE(Physics::SphereCast(Vector3(0, 0, 0), 0.5f, Vector3::right(), hit, 100, Physics::AllLayers,
                                    QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->gameObject()->name, "Side");
    // The sphere first touches the box's near edge (x = 3, z = 0.4) when its centre is 0.5 m from
    // it: at x = 3 - sqrt(0.25 - 0.16) = 2.7. Bullet rounds box edges by its 4 cm margin, which
    // lets the sphere come up to 3 cm further.
    EXPECT_GT(hit.distance, 2.69f);
    EXPECT_LT(hit.distance, 2.735f);
    ASSERT_TRUE(Physics::SphereCast(Vector3(0, 0, -0.5f), 0.5f, Vector3::right(), hit, 100,
                                    Physics::AllLayers, QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->gameObject()->name, "Near");
    // The distance is how far the sphere's centre travels: Near's face at 4.5 less the radius of
    // 0.5. Starting at z = -0.5, the sphere stays clear of the side box, which begins at z = 0.4.
    EXPECT_NEAR(hit.distance, 4.0f, 0.02f);
    EXPECT_NEAR(Vector3::Distance(hit.normal, Vector3::left()), 0, 1e-3f);
    // Starting inside a box: that box is not in the way, the next one is.
    ASSERT_TRUE(Physics::SphereCast(Vector3(5, 0, 0), 0.3f, Vector3::right(), hit, 100, Physics::AllLayers,
                                    QueryTriggerInteraction::Ignore));
    // The trigger lies behind the start, and the sphere begins wholly within Near, so Mid is the
    // first box in its way.
    EXPECT_EQ(hit.collider->gameObject()->name, "Mid");
}

TEST_F(QueryTest, OverlapSphereFindsShapesItReallyTouches) {
    // Sorts the names, so the comparison does not depend on the order in which colliders are
    // returned.
    auto names = [](const std::vector<Collider*>& cs) {
        std::vector<std::string> out;
        for (Collider* c : cs) out.push_back(c->gameObject()->name);
        std::sort(out.begin(), out.end());
        return out;
    };
    // The sphere spans 2.4 to 4.6 and reaches 0.1 into the trigger's end at 2.5 and into the
    // wall's face at 4.5. Triggers are included by default.
    EXPECT_EQ(names(Physics::OverlapSphere(Vector3(3.5f, 0, 0), 1.1f)),
              (std::vector<std::string>{"Near", "Zone"}));
    EXPECT_EQ(names(Physics::OverlapSphere(Vector3(3.5f, 0, 0), 1.1f, Physics::AllLayers,
                                           QueryTriggerInteraction::Ignore)),
              (std::vector<std::string>{"Near"}));
    // Near a corner: inside the bounding box of the sphere, not touching it.
    EXPECT_TRUE(Physics::OverlapSphere(Vector3(6.2f, 1.2f, 1.2f), 0.3f).empty());
    // The sphere is completely inside the box and crosses none of its faces, which still counts as
    // an overlap.
    EXPECT_EQ(names(Physics::OverlapSphere(Vector3(10, 0, 0), 0.2f)), (std::vector<std::string>{"Mid"}));
}

TEST_F(QueryTest, QueriesSeeCollidersEnabledAndMovedThisFrame) {
    RaycastHit hit;
    // Takes effect on the next query, with no step in between.
    nearWall->GetComponent<BoxCollider>()->SetEnabled(false);
    ASSERT_TRUE(Physics::Raycast(Vector3::zero(), Vector3::right(), hit, 100, Physics::AllLayers,
                                 QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->gameObject()->name, "Mid");
    nearWall->GetComponent<BoxCollider>()->SetEnabled(true);
    mid->transform()->SetPosition(Vector3(7, 0, 0));
    // Hands moved transforms to the physics world without running a step, so no body moves and no
    // callback is due.
    Physics::SyncTransforms();
    ASSERT_TRUE(Physics::Raycast(Vector3(5.6f, 0, 0), Vector3::right(), hit, 100, Physics::AllLayers,
                                 QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->gameObject()->name, "Mid");
    // The ray starts just past Near, at 5.6, and Mid's near face is now at 7 - 0.5 = 6.5.
    EXPECT_NEAR(hit.distance, 0.9f, 1e-3f);
}

// ---------------------------------------------------------------------------------------------
// Character controller.

class ControllerTest : public ::testing::Test {
protected:
    // The default capsule is 2 m tall, so with its centre at 1.5 the feet start half a metre above
    // the ground.
    void SetUp() override {
        MakeGround();
        player = GameObject::Create("Player");
        player->transform()->SetPosition(Vector3(0, 1.5f, 0));
        cc = player->AddComponent<CharacterController>();
    }
    // Moves with gravity-like fall for `steps` physics steps.
    void Walk(const Vector3& perStep, int steps) {
        for (int i = 0; i < steps; ++i) {
            // The constant drop of 0.1 presses the capsule onto the ground, and Move must stop it
            // there. Ten steps cover the half metre from the starting height with room to spare.
            // Move acts at once; the frame after it lets the physics step see the result.
            cc->Move(perStep + Vector3(0, -0.1f, 0));
            engine.Frame();
        }
    }
    Engine engine;
    GameObject* player = nullptr;
    CharacterController* cc = nullptr;
};

TEST_F(ControllerTest, StandsOnTheGround) {
    // The flag describes the last Move, and none has been made yet.
    EXPECT_FALSE(cc->isGrounded());
    Walk(Vector3::zero(), 10);
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_NEAR(player->transform()->position().y, 1.0f, 0.02f) << "a 2 m capsule's centre stands 1 m up";
    // This move has no downward part, so the ground must be found by looking for it rather than by
    // bumping into it.
    cc->Move(Vector3(0.1f, 0, 0));
    EXPECT_TRUE(cc->isGrounded()) << "walking on flat ground keeps it grounded";
    cc->Move(Vector3(0, 1.0f, 0));
    EXPECT_FALSE(cc->isGrounded()) << "a jump leaves the ground";
}

TEST_F(ControllerTest, SlidesAlongAWallItCannotPass) {
    MakeBox("Wall", Vector3(3, 2, 0), Vector3(1, 4, 40));
    Walk(Vector3::zero(), 10);
    // Sixty steps of 0.1 ask for 6 m each way. The wall's face at 2.5 less the radius of 0.5 stops
    // x at 2, while z must keep its full 6 m.
    Walk(Vector3(0.1f, 0, 0.1f), 60);
    const Vector3 p = player->transform()->position();
    EXPECT_LE(p.x, 2.5f - 0.5f + 1e-3f) << "never into the wall";
    EXPECT_GT(p.x, 1.9f) << "pressed against it";
    EXPECT_NEAR(p.z, 6.0f, 0.1f) << "sliding along it at the full sideways speed";
    EXPECT_TRUE(HasAny(cc->collisionFlags(), CollisionFlags::Sides));
    // One big move straight at it stops at its face too.
    const CollisionFlags f = cc->Move(Vector3(20, 0, 0));
    EXPECT_TRUE(HasAny(f, CollisionFlags::Sides));
    // The wall is 1 m thick and the move 20 m long, so testing only the end point would let the
    // capsule through. The path in between must be swept.
    EXPECT_LE(player->transform()->position().x, 2.0f + 1e-3f);
}

TEST_F(ControllerTest, ClimbsStepsButNotWalls) {
    struct Case {
        float stepHeight;
        bool climbs;
    };
    float z = 0;
    for (const Case c : {Case{0.2f, true}, Case{0.6f, false}}) {
        // Each case has its own lane 10 m from the other, so the first block is not in the second
        // one's way.
        player->transform()->SetPosition(Vector3(0, 1.0f, z));
        // Lifted by half its height so that the block stands on the ground. Its front face is at x
        // = 1.5.
        MakeBox("Step", Vector3(2, c.stepHeight * 0.5f, z), Vector3(1, c.stepHeight, 1));
        Walk(Vector3::zero(), 5);
        // Asks for 2.5 m in total, enough to be on top of the low step or to have been stopped
        // well before.
        Walk(Vector3(0.1f, 0, 0), 25);
        const Vector3 p = player->transform()->position();
        if (c.climbs) {
            EXPECT_GT(p.x, 1.6f) << "walked onto the step";
            EXPECT_NEAR(p.y, 1.0f + c.stepHeight, 0.03f);
        } else {
            // The block's face at 1.5 less the capsule's radius of 0.5 gives 1.0.
            EXPECT_LT(p.x, 1.0f + 1e-3f) << "stopped at the block";
            EXPECT_NEAR(p.y, 1.0f, 0.03f);
        }
        z += 10;
    }
}

TEST_F(ControllerTest, FiresTriggersLikeAKinematicBody) {
    GameObject* zone = MakeBox("Pump", Vector3(3, 1, 0), Vector3(1, 2, 1), true);
    auto* zoneLog = zone->AddComponent<Recorder>();
    auto* playerLog = player->AddComponent<Recorder>();
    Walk(Vector3::zero(), 5);
    // The capsule overlaps the zone from x = 2 to x = 4, and the walk goes on to about 6, so it
    // enters and leaves exactly once. The player has no Rigidbody; the controller alone must be
    // enough to fire triggers.
    Walk(Vector3(0.1f, 0, 0), 60);
    EXPECT_EQ(zoneLog->Count("TriggerEnter"), 1);
    EXPECT_EQ(zoneLog->Count("TriggerExit"), 1);
    EXPECT_EQ(playerLog->Count("TriggerEnter"), 1);
    ASSERT_FALSE(zoneLog->events.empty());
    // The first 19 characters are the kind and the name. The step number after them is left out
    // because it depends on when the capsule arrives.
    EXPECT_EQ(zoneLog->events[0].substr(0, 19), "TriggerEnter Player");
    EXPECT_GT(player->transform()->position().x, 4.0f) << "a trigger does not stop it";
}

TEST_F(ControllerTest, SettingTheTransformTeleports) {
    Walk(Vector3::zero(), 5);
    player->transform()->SetPosition(Vector3(0, 1.0f, 9));
    // The move must start from the new place, 9 + 0.1. A controller that kept its own old position
    // would pull the player back towards z = 0.
    Walk(Vector3(0, 0, 0.1f), 1);
    EXPECT_NEAR(player->transform()->position().z, 9.1f, 1e-3f);
    // The capsule is where the player is, so a ray finds it there.
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(Vector3(0, 1, 0), Vector3::forward(), hit, 20));
    // The controller is itself a collider, so queries report it directly.
    EXPECT_EQ(hit.collider, cc);
}

TEST_F(ControllerTest, DynamicBodiesBumpIntoIt) {
    GameObject* ball = MakeBall("Ball", Vector3(0, 4, 0), 0.4f);
    // Forty steps are 0.8 s, in which free fall would take the ball down to about 0.9. The
    // player's head is at 2, so a centre above that means it was stopped.
    Walk(Vector3::zero(), 40);
    EXPECT_GT(ball->transform()->position().y, 2.0f) << "landed on the player's head, not through it";
}

// ---------------------------------------------------------------------------------------------
// Determinism.

std::vector<float> RunPileScene() {
    // Each call has its own world, so nothing can carry over from one run to the next.
    Engine engine;
    MakeGround();
    MakeBox("Ramp", Vector3(0, 0.5f, 0), Vector3(4, 1, 4))->transform()->SetEulerAngles(Vector3(0, 0, 20));
    std::vector<GameObject*> bodies;
    for (int i = 0; i < 12; ++i) {
        GameObject* go = GameObject::Create("Body");
        // The bodies differ in place, height and tilt, with 1.1 m of height between one and the
        // next, so none overlap at the start. The mix of shapes and masses makes many contacts
        // whose order could affect the outcome.
        go->transform()->SetPosition(Vector3(-1.0f + 0.3f * (i % 4), 3.0f + 1.1f * i, 0.2f * (i % 3)));
        go->transform()->SetEulerAngles(Vector3(10.0f * i, 5.0f * i, 0));
        if (i % 2)
            go->AddComponent<BoxCollider>()->size = Vector3(0.8f, 0.5f, 0.6f);
        else
            go->AddComponent<SphereCollider>()->radius = 0.35f;
        go->AddComponent<Rigidbody>()->mass = 1.0f + i;
        bodies.push_back(go);
    }
    engine.Simulate(5);
    std::vector<float> out;
    for (GameObject* go : bodies) {
        const Vector3 p = go->transform()->position();
        const Quaternion q = go->transform()->rotation();
        // Seven floats for each body, position and then rotation, which makes 84 for the twelve.
        // The test below steps through them by the same seven.
        out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    return out;
}

TEST(DeterminismTest, SameSceneTwiceGivesTheSameBits) {
    const std::vector<float> first = RunPileScene();
    const std::vector<float> second = RunPileScene();
    ASSERT_EQ(first.size(), second.size());
    // Compares bits rather than values, which is stricter: 0 and -0 are equal as floats but differ
    // here.
    EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
    float spread = 0;
    // Each seventh float is a body's x.
    for (std::size_t i = 0; i < first.size(); i += 7) spread += std::abs(first[i]);
    EXPECT_GT(spread, 1.0f) << "the pile actually tumbled";
}

}  // namespace
