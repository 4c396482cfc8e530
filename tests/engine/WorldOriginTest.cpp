#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/WorldOrigin.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

using namespace torvan;

namespace {

// Counts the contact callbacks its object gets.
class ContactCounter : public Component {
public:
    int enters = 0, exits = 0, stays = 0;
    void OnTriggerEnter(Collider*) override { ++enters; }
    void OnTriggerExit(Collider*) override { ++exits; }
    void OnTriggerStay(Collider*) override { ++stays; }
    void OnCollisionEnter(const Collision&) override { ++enters; }
    void OnCollisionExit(const Collision&) override { ++exits; }
    void OnCollisionStay(const Collision&) override { ++stays; }
};

// Carries a kinematic body along a line from a world point it keeps, as a lift or a door would:
// the point has to move with the world.
class Lift : public Component, public IOriginShiftHandler {
public:
    Vector3 from;
    Vector3 perStep;
    int step = 0;
    int told = 0;
    void FixedUpdate() override {
        GetComponent<Rigidbody>()->MovePosition(from + perStep * static_cast<float>(++step));
    }
    void OnOriginShift(const Vector3& offset) override {
        from -= offset;
        ++told;
    }
};

GameObject* Box(const std::string& name, const Vector3& at, const Vector3& size, bool trigger = false) {
    GameObject* o = GameObject::Create(name);
    o->transform()->SetPosition(at);
    auto* box = o->AddComponent<BoxCollider>();
    box->size = size;
    box->isTrigger = trigger;
    return o;
}

GameObject* Ball(const std::string& name, const Vector3& at) {
    GameObject* o = GameObject::Create(name);
    o->transform()->SetPosition(at);
    o->AddComponent<SphereCollider>()->radius = 0.5f;
    o->AddComponent<Rigidbody>();
    return o;
}

// Where the little world below is built: a few kilometres out, as a trip would be when its
// world is moved back to the origin.
const Vector3 kFar(1000, 0, 3000);

// A small world with one of each thing a shift must carry along unnoticed: a crate asleep on
// the ground, a ball resting inside a trigger, a body flying freely, a kinematic lift driven
// from a point a script keeps, a child hanging off its parent, an inactive object and a
// template.
class WorldOriginTest : public ::testing::Test {
protected:
    void SetUp() override {
        Box("Ground", kFar + Vector3(0, -0.5f, 0), Vector3(40, 1, 40));
        crate = Box("Crate", kFar + Vector3(-5, 0.5f, 0), Vector3(1, 1, 1));
        crate->AddComponent<Rigidbody>();
        crateContacts = crate->AddComponent<ContactCounter>();
        Box("Zone", kFar + Vector3(5, 1, 0), Vector3(4, 2, 4), true);
        ball = Ball("Ball", kFar + Vector3(5, 0.5f, 0));
        ballContacts = ball->AddComponent<ContactCounter>();

        flyer = Ball("Flyer", kFar + Vector3(0, 20, -10));
        flyer->GetComponent<Rigidbody>()->useGravity = false;
        lift = Box("Lift", kFar + Vector3(0, 10, 5), Vector3(2, 0.2f, 2));
        lift->AddComponent<Rigidbody>()->isKinematic = true;
        mover = lift->AddComponent<Lift>();
        mover->from = kFar + Vector3(0, 10, 5);
        mover->perStep = Vector3(0.01f, 0, 0.02f);
        child = GameObject::Create("Lamp");
        child->transform()->SetParent(lift->transform());
        child->transform()->SetLocalPosition(Vector3(0.5f, 1, 0));
        parked = GameObject::Create("Parked");
        parked->transform()->SetPosition(kFar + Vector3(7, 0, 7));
        parkedLift = parked->AddComponent<Lift>();
        parked->SetActive(false);
        folder = GameObject::Create("Rig");  // nothing on it: it only groups the eye
        eye = GameObject::Create("Eye");
        eye->transform()->SetParent(folder->transform());
        eye->transform()->SetPosition(kFar + Vector3(0, 3, -8));
        holder = GameObject::Create("Holder");  // a manager: what it holds is placed in the world
        holder->AddComponent<ContactCounter>();
        held = GameObject::Create("Held");
        held->transform()->SetParent(holder->transform());
        held->transform()->SetPosition(kFar + Vector3(2, 1, 2));
        WorldOrigin::Of(engine).KeepInPlace(holder);
        prefab = engine.activeScene().CreatePrefab("Template");
        prefab->transform()->SetPosition(Vector3(1, 2, 3));

        engine.Simulate(6);  // the crate and the ball come to rest and fall asleep
        auto* flying = flyer->GetComponent<Rigidbody>();
        flying->SetVelocity(Vector3(3, 0, 5));
        flying->SetAngularVelocity(Vector3(0, 2, 0));
        engine.Simulate(0.2);
    }

    Engine engine;
    GameObject* crate = nullptr;
    GameObject* ball = nullptr;
    GameObject* flyer = nullptr;
    GameObject* lift = nullptr;
    GameObject* child = nullptr;
    GameObject* parked = nullptr;
    GameObject* prefab = nullptr;
    GameObject* folder = nullptr;
    GameObject* eye = nullptr;
    GameObject* holder = nullptr;
    GameObject* held = nullptr;
    ContactCounter* crateContacts = nullptr;
    ContactCounter* ballContacts = nullptr;
    Lift* mover = nullptr;
    Lift* parkedLift = nullptr;
};

void ExpectNear(const Vector3& a, const Vector3& b, float tolerance, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

TEST_F(WorldOriginTest, EverythingMovesBackTogetherAndNothingFeelsIt) {
    const Vector3 offset = kFar;
    auto* crateBody = crate->GetComponent<Rigidbody>();
    auto* flying = flyer->GetComponent<Rigidbody>();
    ASSERT_TRUE(crateBody->IsSleeping());
    ASSERT_EQ(crateContacts->enters, 1);
    ASSERT_EQ(ballContacts->enters, 2) << "the ground and the zone";

    struct Seen {
        GameObject* object;
        Vector3 position;
    };
    std::vector<Seen> before;
    for (GameObject* o : {crate, ball, flyer, lift, child, parked, eye, held}) before.push_back({o, o->transform()->position()});
    const Vector3 velocity = flying->velocity();
    const Vector3 spin = flying->angularVelocity();
    const Vector3 liftStep = lift->transform()->position();

    WorldOrigin& origin = WorldOrigin::Of(engine);
    origin.Shift(offset);

    for (const Seen& s : before) ExpectNear(s.object->transform()->position(), s.position - offset, 1e-3f, s.object->name);
    EXPECT_EQ(child->transform()->localPosition(), Vector3(0.5f, 1, 0)) << "children keep their place on the parent";
    EXPECT_EQ(prefab->transform()->position(), Vector3(1, 2, 3)) << "a template is not in the world";
    // A folder stays put and what it holds moves, so that stays small in local terms too.
    EXPECT_EQ(folder->transform()->position(), Vector3::zero());
    EXPECT_EQ(eye->transform()->localPosition(), Vector3(0, 3, -8));
    EXPECT_EQ(holder->transform()->position(), Vector3::zero()) << "so does one kept in place";
    EXPECT_EQ(held->transform()->localPosition(), Vector3(2, 1, 2));
    EXPECT_EQ(flying->velocity(), velocity);
    EXPECT_EQ(flying->angularVelocity(), spin);
    EXPECT_TRUE(crateBody->IsSleeping()) << "nothing was woken";
    EXPECT_EQ(mover->told, 1);
    EXPECT_EQ(parkedLift->told, 1) << "an inactive object's handler is told too";
    EXPECT_DOUBLE_EQ(origin.offset().x, 1000.0);
    EXPECT_DOUBLE_EQ(origin.offset().z, 3000.0);
    EXPECT_DOUBLE_EQ(origin.TruePosition(Vector3(0, 0, 12)).z, 3012.0);

    // Queries see the moved world at once, before any step has run.
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast(crate->transform()->position() + Vector3(0, 5, 0), Vector3::down(), hit, 10));
    EXPECT_EQ(hit.collider->gameObject(), crate);
    EXPECT_FALSE(Physics::Raycast(kFar + Vector3(-5, 5, 0), Vector3::down(), hit, 10)) << "nothing is left where it was";

    const int crateStays = crateContacts->stays;
    engine.Simulate(1);
    EXPECT_EQ(crateContacts->enters, 1) << "resting pairs do not leave and touch again";
    EXPECT_EQ(crateContacts->exits, 0);
    EXPECT_EQ(ballContacts->enters, 2);
    EXPECT_EQ(ballContacts->exits, 0);
    EXPECT_GE(crateContacts->stays, crateStays) << "and go on touching";
    EXPECT_TRUE(crateBody->IsSleeping());
    ExpectNear(crate->transform()->position(), before[0].position - offset, 1e-3f, "the crate did not settle anew");

    // The free body and the lift carry on exactly as if nothing had happened.
    ExpectNear(flyer->transform()->position(), before[2].position - offset + velocity * 1.0f, 1e-3f, "flyer");
    ExpectNear(lift->transform()->position(), liftStep - offset + mover->perStep * 50.0f, 1e-3f, "the lift's path");
}

TEST_F(WorldOriginTest, AMoveAScriptMadeJustBeforeTheShiftIsKept) {
    // A script puts the ball on the far side of the ground in the same frame as the shift.
    const Vector3 spot = kFar + Vector3(-15, 0.5f, 15);
    ball->transform()->SetPosition(spot);
    WorldOrigin::Of(engine).Shift(kFar);
    ExpectNear(ball->GetComponent<Rigidbody>()->position(), spot - kFar, 1e-3f,
               "the body is where the script put it, moved with the world");
    engine.Simulate(0.5);
    ExpectNear(ball->transform()->position(), spot - kFar, 0.02f, "resting there");
    EXPECT_EQ(ballContacts->exits, 1) << "it left the zone, as the script meant";
}

TEST_F(WorldOriginTest, ListenersAreToldUntilTheyLeaveAndTheOffsetAddsUp) {
    WorldOrigin& origin = WorldOrigin::Of(engine);
    std::vector<Vector3> heard;
    const int id = origin.AddListener([&](const Vector3& o) { heard.push_back(o); });
    origin.Shift(Vector3(0, 0, 3000));
    origin.Shift(Vector3(0, 0, -6000));
    origin.RemoveListener(id);
    origin.Shift(Vector3(0, 0, 3000));
    EXPECT_EQ(heard, (std::vector<Vector3>{Vector3(0, 0, 3000), Vector3(0, 0, -6000)}));
    EXPECT_DOUBLE_EQ(origin.offset().z, 0.0);
    EXPECT_EQ(origin.shiftCount(), 3);
    EXPECT_EQ(mover->told, 3);
}

}  // namespace
