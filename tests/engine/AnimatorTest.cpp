/*
 * Checks the Animator from the outside: switching states, transitions driven by parameters, the
 * place of the IK pass within a frame, and what IK does to a leg and a head. An engine test builds
 * its Engine first, creates an object under it, steps time with Frame or Simulate, and then reads
 * state info or bone positions. The IK tests work through a handler component that copies its
 * public fields into the Animator during the pass, so changing a field between frames changes the
 * next solve. Call order is recorded in one global list, which a test clears before comparing it.
 * The solver is also called directly, without an engine.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/anim/IAnimatorIKHandler.h"
#include "engine/anim/TwoBoneIK.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/math/Quaternion.h"

using namespace torvan;

namespace {

// The tolerance bounds each axis on its own, not the distance between the points. The checks don't
// stop the test, so one failure reports all the axes that are off.
void ExpectVectorNear(const Vector3& actual, const Vector3& expected, float tolerance,
                      const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// An animal's controller: idle by default, walk, and a half-second attack that plays once.
Animator* MakeAnimal(GameObject* o) {
    // Idle has to be added first, because the first state of a layer is its default and the tests
    // count on starting there.
    auto* a = o->AddComponent<Animator>();
    a->AddState(0, "idle");
    a->AddState(0, "walk", 1.2f);
    a->AddState(0, "attack", 0.5f, false);
    return a;
}

TEST(AnimatorTest, PlaySwitchesAtOnceAndTheStateInfoFollowsTheClock) {
    Engine engine;
    Animator* a = MakeAnimal(GameObject::Create("Wolf"));
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("idle")) << "the first state is the default";

    a->Play("attack");
    AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("attack")) << "before any animation pass";
    EXPECT_TRUE(info.IsName("Base Layer.attack"));
    EXPECT_FALSE(info.IsName("Base Layer.idle"));
    // A prefix must not match: names are compared whole, either bare or with the layer name in
    // front.
    EXPECT_FALSE(info.IsName("attac"));
    EXPECT_FLOAT_EQ(info.length, 0.5f);

    // 0.2 s into a 0.5 s state is 0.2 / 0.5 = 0.4.
    engine.Simulate(0.2);
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.4f, 1e-4f);
    // The clock is now at 1.2 s, which a looping state would report as 2.4. The state doesn't
    // loop, so it stops at 1 and stays current, as no transition leads out of it.
    engine.Simulate(1.0);
    EXPECT_FLOAT_EQ(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.0f) << "a one-shot holds its end";
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("attack"));

    a->Play("walk");
    a->speed = 2;
    // At speed 2, 0.9 s of game time is 1.8 s of the state, and 1.8 / 1.2 = 1.5: one full loop and
    // half of the next. The sum also needs Play to have started walk from its beginning.
    engine.Simulate(0.9);
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.5f, 1e-3f)
        << "loops count in the whole part";

    // The capture has to exist before the call whose message it should hold.
    LogCapture log;
    a->Play("fly");
    EXPECT_TRUE(log.Contains("'fly' could not be found"));
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("walk")) << "an unknown state changes nothing";
    // Asking about a layer that doesn't exist gives an info that matches no name here, rather than
    // an error.
    EXPECT_FALSE(a->GetCurrentAnimatorStateInfo(3).IsName("walk")) << "no such layer";
}

TEST(AnimatorTest, PlayOnAnyLayerPicksTheFirstLayerWithTheState) {
    Engine engine;
    Animator* a = MakeAnimal(GameObject::Create("Wolf"));
    // AddLayer returns the new layer's index. Here aim is added before attack, so aim is the
    // default state of the upper layer, and attack exists on both layers.
    const int upper = a->AddLayer("Upper");
    a->AddState(upper, "aim");
    a->AddState(upper, "attack");
    a->Play("attack");
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("attack"));
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(upper).IsName("aim")) << "only the first layer switches";
    // With the layer given, the search is skipped and the upper layer's own attack plays.
    a->Play("attack", upper);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(upper).IsName("Upper.attack"));
}

TEST(AnimatorTest, TransitionConditionsOnParameters) {
    using Mode = AnimatorConditionMode;
    using Type = AnimatorControllerParameterType;
    // One row is one parameter "p", one condition on it, and a function that sets the value before
    // the frame runs. With fires false, the animator has to remain outside walk.
    struct Case {
        const char* what;
        Type type;
        Mode mode;
        float threshold;
        std::function<void(Animator&)> set;
        bool fires;
    };
    // The rows with an equal value show that the float comparison is strict: 0.5 is not greater
    // than a threshold of 0.5. The two rows that set nothing show that a new bool reads as false,
    // so If holds back and IfNot fires.
    const std::vector<Case> cases = {
        {"int equals", Type::Int, Mode::Equals, 2, [](Animator& a) { a.SetInteger("p", 2); }, true},
        {"int equals, other value", Type::Int, Mode::Equals, 2, [](Animator& a) { a.SetInteger("p", -1); },
         false},
        {"int not equal", Type::Int, Mode::NotEqual, 2, [](Animator& a) { a.SetInteger("p", 1); }, true},
        {"float greater", Type::Float, Mode::Greater, 0.5f, [](Animator& a) { a.SetFloat("p", 0.6f); }, true},
        {"float greater, equal", Type::Float, Mode::Greater, 0.5f, [](Animator& a) { a.SetFloat("p", 0.5f); },
         false},
        {"float less", Type::Float, Mode::Less, 0.5f, [](Animator& a) { a.SetFloat("p", 0.4f); }, true},
        {"bool if", Type::Bool, Mode::If, 0, [](Animator& a) { a.SetBool("p", true); }, true},
        {"bool if, unset", Type::Bool, Mode::If, 0, [](Animator&) {}, false},
        {"bool if not", Type::Bool, Mode::IfNot, 0, [](Animator&) {}, true},
        {"trigger", Type::Trigger, Mode::If, 0, [](Animator& a) { a.SetTrigger("p"); }, true},
        {"trigger reset", Type::Trigger, Mode::If, 0,
         [](Animator& a) {
             a.SetTrigger("p");
             a.ResetTrigger("p");
         },
         false},
    };
    for (const Case& c : cases) {
        // A new engine and animator for each row, so that neither a parameter value nor the state
        // reached can carry over to the next.
        Engine engine;
        Animator* a = MakeAnimal(GameObject::Create("Wolf"));
        a->AddParameter("p", c.type);
        // No exit time is given, so the condition alone decides and a single frame is enough to
        // see the result.
        a->AddTransition(0, {.from = "idle", .to = "walk", .conditions = {{c.mode, "p", c.threshold}}});
        c.set(*a);
        engine.Frame();
        EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).IsName("walk"), c.fires) << c.what;
    }
}

TEST(AnimatorTest, ATriggerIsUsedUpByTheTransitionItFires) {
    Engine engine;
    Animator* a = MakeAnimal(GameObject::Create("Player"));
    a->AddState(0, "cry", 0.5f, false);
    // Both ways on the same trigger: a trigger left set would bounce the state straight back.
    a->AddTransition(0, {.from = "idle", .to = "cry", .conditions = {{AnimatorConditionMode::If, "Cry"}}});
    a->AddTransition(0, {.from = "cry", .to = "idle", .conditions = {{AnimatorConditionMode::If, "Cry"}}});
    // And back on its own once the cry has played through.
    a->AddTransition(0, {.from = "cry", .to = "walk", .exitTime = 1});

    // A trigger reads as true through GetBool while it is pending, which is how the test sees it
    // being set here and used up after the frame.
    a->SetTrigger("Cry");
    EXPECT_TRUE(a->GetBool("Cry"));
    engine.Frame();
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("cry"));
    EXPECT_FALSE(a->GetBool("Cry")) << "consumed";
    // An exit time of 1 means one full play, 0.5 s for cry. The first 0.3 s stays short of that
    // and the second, at about 0.6 s in total, goes past it.
    engine.Simulate(0.3);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("cry")) << "not bounced back";
    engine.Simulate(0.3);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("walk")) << "left at its exit time";

    LogCapture log;
    // Setting a parameter through the wrong type is logged and stores nothing, so the float still
    // reads 0.
    a->SetFloat("Cry", 1);
    EXPECT_TRUE(log.Contains("'Cry' is a Trigger, not a Float"));
    EXPECT_FLOAT_EQ(a->GetFloat("Cry"), 0.0f);
}

// Shared by Recorder and FootGoal, and it outlives each test's Engine. A test that compares it
// must clear it first, or entries from earlier tests are counted too.
std::vector<std::string> g_calls;

class Recorder : public Component {
public:
    // The entry starts with the object's name, so the same component on two objects can be told
    // apart.
    void Update() override { g_calls.push_back(name() + ".Update"); }
    void LateUpdate() override { g_calls.push_back(name() + ".LateUpdate"); }
};

// Pulls the left foot to a goal in the IK pass, as the scene's SetIK does.
class FootGoal : public Component, public IAnimatorIKHandler {
public:
    // With these defaults only the foot's position is driven: hint, rotation and look-at have
    // weight 0 until a test raises them.
    Vector3 goal;
    float weight = 1;
    Vector3 hint;
    float hintWeight = 0;
    Quaternion rotation = Quaternion::identity();
    float rotationWeight = 0;
    Vector3 lookAt;
    float lookAtWeight = 0;
    Vector3 seenBefore;  // the foot's IK position before this handler set it

    // Needs an Animator on the same object. The position is read before it is set, since
    // afterwards it would no longer show the animated foot. Values and weights are written on
    // every call, zeros included, so a weight lowered between two frames takes effect in the next
    // pass.
    void OnAnimatorIK(int layer) override {
        g_calls.push_back(name() + ".IK" + std::to_string(layer));
        Animator* a = GetComponent<Animator>();
        seenBefore = a->GetIKPosition(AvatarIKGoal::LeftFoot);
        a->SetIKPosition(AvatarIKGoal::LeftFoot, goal);
        a->SetIKPositionWeight(AvatarIKGoal::LeftFoot, weight);
        a->SetIKHintPosition(AvatarIKHint::LeftKnee, hint);
        a->SetIKHintPositionWeight(AvatarIKHint::LeftKnee, hintWeight);
        a->SetIKRotation(AvatarIKGoal::LeftFoot, rotation);
        a->SetIKRotationWeight(AvatarIKGoal::LeftFoot, rotationWeight);
        a->SetLookAtPosition(lookAt);
        a->SetLookAtWeight(lookAtWeight);
    }
};

TEST(AnimatorTest, IKHandlersRunAfterEveryLateUpdateOncePerIKLayer) {
    g_calls.clear();
    Engine engine;
    GameObject* body = GameObject::Create("Body");
    body->AddComponent<Recorder>();
    Animator* a = MakeAnimal(body);
    // The layers are 0, 1 (Hands) and 2 (Face), and only 0 and 2 have the IK pass on. The expected
    // list therefore has IK0 and IK2 but no IK1.
    a->layers[0].ikPass = true;
    const int hands = a->AddLayer("Hands");
    a->AddState(hands, "hold");
    const int face = a->AddLayer("Face");
    a->AddState(face, "blink");
    a->layers[face].ikPass = true;
    auto* handler = body->AddComponent<FootGoal>();
    handler->weight = 0;
    GameObject::Create("Later")->AddComponent<Recorder>();  // made after the animator: still before IK

    // Two frames, so that the order is shown to repeat and no pass is run twice or left out the
    // second time.
    engine.Frame();
    engine.Frame();
    const std::vector<std::string> frame = {"Body.Update",      "Later.Update", "Body.LateUpdate",
                                            "Later.LateUpdate", "Body.IK0",     "Body.IK2"};
    std::vector<std::string> expected = frame;
    expected.insert(expected.end(), frame.begin(), frame.end());
    EXPECT_EQ(g_calls, expected);

    g_calls.clear();
    handler->SetEnabled(false);
    engine.Frame();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"Body.Update", "Later.Update", "Body.LateUpdate",
                                                 "Later.LateUpdate"}))
        << "a disabled handler is skipped";
    g_calls.clear();
    handler->SetEnabled(true);
    // The handler is enabled again here, so the missing IK entries can only come from the disabled
    // animator. The four calls left are Update and LateUpdate of the two recorders.
    a->SetEnabled(false);
    engine.Frame();
    EXPECT_EQ(g_calls.size(), 4u) << "no pass for a disabled animator";
}

// A leg hanging straight down from the hip: thigh at (0.1, 1, 0), knee 0.5 below, foot 0.5 below
// that. Bones are found by name as a rig import would.
struct Leg {
    GameObject* body;
    Animator* animator;
    FootGoal* handler;
    Transform* thigh;
    Transform* knee;
    Transform* foot;
    Transform* head;
};

// World positions come out as hip (0.1, 1, 0), knee (0.1, 0.5, 0) and foot (0.1, 0, 0), with a
// reach of 1. The handler's position weight is 1 from the start, so a test has to set a goal or
// lower the weight before its first frame.
Leg MakeLeg() {
    Leg leg{};
    GameObject* body = GameObject::Create("Hunter");
    // The parent is set before the local position, so the offset is measured from that parent.
    auto child = [](Transform* parent, const char* name, const Vector3& local) {
        GameObject* o = GameObject::Create(name);
        o->transform()->SetParent(parent);
        o->transform()->SetLocalPosition(local);
        return o->transform();
    };
    leg.body = body;
    leg.thigh = child(body->transform(), "thigh.L", {0.1f, 1, 0});
    leg.knee = child(leg.thigh, "shin.L", {0, -0.5f, 0});
    leg.foot = child(leg.knee, "foot.L", {0, -0.5f, 0});
    leg.head = child(body->transform(), "head", {0, 1.7f, 0});
    leg.animator = MakeAnimal(body);
    leg.animator->layers[0].ikPass = true;
    // The lookup by name searches existing objects, so the bones must be created and parented
    // first. It returns false when the name isn't found. The head is bound by its Transform
    // instead.
    EXPECT_TRUE(leg.animator->SetBoneTransform(HumanBodyBones::LeftUpperLeg, "thigh.L"));
    EXPECT_TRUE(leg.animator->SetBoneTransform(HumanBodyBones::LeftLowerLeg, "shin.L"));
    EXPECT_TRUE(leg.animator->SetBoneTransform(HumanBodyBones::LeftFoot, "foot.L"));
    leg.animator->SetBoneTransform(HumanBodyBones::Head, leg.head);
    leg.handler = body->AddComponent<FootGoal>();
    return leg;
}

TEST(AnimatorTest, BonesAreFoundByNameAndFollowACopy) {
    Engine engine;
    Leg leg = MakeLeg();
    EXPECT_EQ(leg.animator->GetBoneTransform(HumanBodyBones::LeftFoot), leg.foot);
    EXPECT_EQ(leg.animator->GetBoneTransform(HumanBodyBones::RightFoot), nullptr);
    {
        LogCapture log;
        EXPECT_FALSE(leg.animator->SetBoneTransform(HumanBodyBones::RightFoot, "foot.R"));
        EXPECT_TRUE(log.Contains("no object named 'foot.R'"));
    }
    // The copied animator must point at the foot inside the copy. If it kept the original's foot,
    // animating the copy would move the first body.
    GameObject* copy = Instantiate(leg.body);
    Transform* copiedFoot = copy->transform()->Find("thigh.L/shin.L/foot.L");
    // Stops here on null, because a missing foot and an unbound bone would otherwise compare equal
    // below.
    ASSERT_NE(copiedFoot, nullptr);
    EXPECT_EQ(copy->GetComponent<Animator>()->GetBoneTransform(HumanBodyBones::LeftFoot), copiedFoot);
}

TEST(AnimatorTest, FootReachesAReachableGoalAndTheNextPassStartsFromTheAnimatedPose) {
    g_calls.clear();
    Engine engine;
    Leg leg = MakeLeg();
    const Vector3 hip = leg.thigh->position();
    // The goal is about 0.74 from the hip, sqrt(0.7² + 0.25²), less than the reach of 1, so the
    // knee has to bend.
    const Vector3 goal{0.1f, 0.3f, 0.25f};
    leg.handler->goal = goal;
    engine.Frame();
    ExpectVectorNear(leg.handler->seenBefore, {0.1f, 0, 0}, 1e-5f,
                     "GetIKPosition starts at the animated foot");
    ExpectVectorNear(leg.foot->position(), goal, 1e-3f, "foot on the goal");
    ExpectVectorNear(leg.thigh->position(), hip, 1e-6f, "the hip stays");
    EXPECT_NEAR(Vector3::Distance(leg.thigh->position(), leg.knee->position()), 0.5f, 1e-4f);
    EXPECT_NEAR(Vector3::Distance(leg.knee->position(), leg.foot->position()), 0.5f, 1e-4f);
    // The middle of the hip-goal line is at z 0.125 and the knee stands about 0.315 off it in z.
    // It ends near 0.44 when bent forward and near -0.19 when bent back, so 0.15 separates the
    // two.
    EXPECT_GT(leg.knee->position().z, 0.15f) << "with no hint a knee bends forward";

    leg.handler->hint = {0.1f, 0.5f, -1};
    leg.handler->hintWeight = 1;
    leg.handler->rotation = Quaternion::Euler(20, 0, 0);
    leg.handler->rotationWeight = 1;
    engine.Frame();
    ExpectVectorNear(leg.foot->position(), goal, 1e-3f, "still on the goal");
    // Were the earlier solve not undone, the handler would read the old goal here and each frame
    // would build on the last.
    ExpectVectorNear(leg.handler->seenBefore, {0.1f, 0, 0}, 1e-5f, "last frame's solve was undone first");
    EXPECT_LT(leg.knee->position().z, 0.0f) << "the hint swings the knee backwards";
    EXPECT_TRUE(leg.foot->rotation() == Quaternion::Euler(20, 0, 0)) << "the foot takes the goal's rotation";

    // The hint keeps its weight of 1, yet the leg must still return to its pose: a hint does
    // nothing without a goal weight.
    leg.handler->weight = 0;
    leg.handler->rotationWeight = 0;
    engine.Frame();
    ExpectVectorNear(leg.foot->position(), {0.1f, 0, 0}, 1e-5f, "weight 0: back to the animated pose");
    EXPECT_TRUE(leg.foot->rotation() == Quaternion::identity());
}

TEST(AnimatorTest, AnUnreachableGoalStretchesTheLegTowardsIt) {
    Engine engine;
    Leg leg = MakeLeg();
    const Vector3 hip = leg.thigh->position();
    const Vector3 goal = hip + Vector3(1, -2, 2);  // 3 m away, the leg is 1 m long
    leg.handler->goal = goal;
    engine.Frame();
    // The direction is (1, -2, 2) / 3, which puts the foot at about (0.43, 0.33, 0.67) and the
    // knee halfway there.
    const Vector3 towards = (goal - hip).normalized();
    ExpectVectorNear(leg.foot->position(), hip + towards * 1.0f, 1e-3f,
                     "at full reach on the line to the goal");
    ExpectVectorNear(leg.knee->position(), hip + towards * 0.5f, 1e-3f, "straight");

    leg.handler->goal = hip + Vector3(0, -0.5f, 0.5f);  // reachable at half weight
    leg.handler->weight = 0.5f;
    // The goal is (0.1, 0.5, 0.5), so half weight gives (0.1, 0.25, 0.25). That is about 0.79 from
    // the hip and within reach. The blend starts from the animated foot, not from last frame's
    // stretched leg.
    engine.Frame();
    ExpectVectorNear(leg.foot->position(), Vector3::Lerp({0.1f, 0, 0}, leg.handler->goal, 0.5f), 1e-3f,
                     "half weight: halfway between the pose and the goal");
}

TEST(AnimatorTest, LookAtTurnsTheHead) {
    Engine engine;
    Leg leg = MakeLeg();
    leg.handler->weight = 0;
    // The target is level with the head, so this is a pure turn of 45 degrees with no tilt. The
    // foot's weight is 0 to keep the leg out of it.
    leg.handler->lookAt = leg.head->position() + Vector3(3, 0, 3);
    leg.handler->lookAtWeight = 1;
    engine.Frame();
    ExpectVectorNear(leg.head->forward(), Vector3(1, 0, 1).normalized(), 1e-4f, "facing the target");
    leg.handler->lookAtWeight = 0;
    engine.Frame();
    ExpectVectorNear(leg.head->forward(), Vector3::forward(), 1e-5f, "released");
}

TEST(TwoBoneIKTest, SolveKeepsBoneLengthsAndTheRoot) {
    const TwoBoneIK::Chain chain{{0, 1, 0}, {0, 0.4f, 0.05f}, {0, -0.1f, 0}};  // bones 0.60 and 0.50 m
    // Measured from the chain rather than typed in: about 0.602 and 0.502. The end can thus be
    // between 0.1 and 1.104 from the root.
    const float upper = Vector3::Distance(chain.root, chain.mid),
                lower = Vector3::Distance(chain.mid, chain.end);
    struct Case {
        const char* what;
        Vector3 target;
        Vector3 expectedEnd;
    };
    // About 5.66 from the root, far past full reach, so the end should stop on the line towards
    // it.
    const Vector3 far = Vector3(0, -3, 4);
    const std::vector<Case> cases = {
        {"reachable", {0.3f, 0.2f, 0.4f}, {0.3f, 0.2f, 0.4f}},
        {"at the root's feet", {0, 0.5f, 0}, {0, 0.5f, 0}},
        {"out of reach", far, chain.root + (far - chain.root).normalized() * (upper + lower)},
        {"closer than the fold allows",
         {0, 0.999f, 0},
         chain.root + Vector3::down() * std::fabs(upper - lower)},
    };
    // Wherever the target lies, the root must stay and both bones must keep their length; only the
    // end position differs by row. The last row's target is 0.001 from the root, so the end stops
    // 0.1 below it.
    for (const Case& c : cases) {
        const TwoBoneIK::Chain out = TwoBoneIK::Solve(chain, {.target = c.target});
        ExpectVectorNear(out.root, chain.root, 1e-6f, std::string(c.what) + ": root");
        ExpectVectorNear(out.end, c.expectedEnd, 1e-3f, std::string(c.what) + ": end");
        EXPECT_NEAR(Vector3::Distance(out.root, out.mid), upper, 1e-4f) << c.what;
        EXPECT_NEAR(Vector3::Distance(out.mid, out.end), lower, 1e-4f) << c.what;
    }
    // Uses the unreachable target, so that any leftover influence would show as a large move.
    const TwoBoneIK::Chain same = TwoBoneIK::Solve(chain, {.target = far, .weight = 0});
    ExpectVectorNear(same.end, chain.end, 1e-6f, "weight 0 leaves the chain");
}

}  // namespace
