#include <gtest/gtest.h>

#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "game/player/FootIKSmooth.h"
#include "game/player/SetIK.h"
#include "game/scenes/PlayerBuilder.h"

using namespace torvan;

namespace {

Transform* Bone(Transform* parent, const std::string& name, const Vector3& local) {
    GameObject* o = GameObject::Create(name);
    o->transform()->SetParent(parent);
    o->transform()->SetLocalPosition(local);
    return o->transform();
}

// A body with two legs of 0.5 + 0.5 m whose feet hang at y = 0 (x = -0.2 left, 0.2 right), an
// arm of 0.3 + 0.3 m reaching forward from the right shoulder, and an animator with one IK layer.
struct Rig {
    GameObject* body = nullptr;
    Animator* animator = nullptr;
    Transform* foot[2]{};  // left, right
    Transform* hand = nullptr;
};

Rig MakeRig() {
    Rig r;
    r.body = GameObject::Create("Walker");
    r.animator = r.body->AddComponent<Animator>();
    r.animator->AddState(0, "idle");
    r.animator->layers[0].ikPass = true;
    const HumanBodyBones legs[2][3] = {
        {HumanBodyBones::LeftUpperLeg, HumanBodyBones::LeftLowerLeg, HumanBodyBones::LeftFoot},
        {HumanBodyBones::RightUpperLeg, HumanBodyBones::RightLowerLeg, HumanBodyBones::RightFoot}};
    for (int side = 0; side < 2; ++side) {
        Transform* hip = Bone(r.body->transform(), side ? "thigh.R" : "thigh.L", {side ? 0.2f : -0.2f, 1, 0});
        Transform* knee = Bone(hip, "shin", {0, -0.5f, 0});
        r.foot[side] = Bone(knee, "foot", {0, -0.5f, 0});
        r.animator->SetBoneTransform(legs[side][0], hip);
        r.animator->SetBoneTransform(legs[side][1], knee);
        r.animator->SetBoneTransform(legs[side][2], r.foot[side]);
    }
    Transform* shoulder = Bone(r.body->transform(), "upperarm.R", {0.3f, 1.5f, 0});
    Transform* elbow = Bone(shoulder, "forearm", {0, 0, 0.3f});
    r.hand = Bone(elbow, "hand", {0, 0, 0.3f});
    r.animator->SetBoneTransform(HumanBodyBones::RightUpperArm, shoulder);
    r.animator->SetBoneTransform(HumanBodyBones::RightLowerArm, elbow);
    r.animator->SetBoneTransform(HumanBodyBones::RightHand, r.hand);
    return r;
}

// Ground whose top is at `top` under the left foot only; the right foot stands over a gap.
GameObject* GroundUnderLeftFoot(float top, float tiltDegrees = 0) {
    GameObject* ground = GameObject::Create("Ground");
    ground->transform()->SetPosition(Vector3(-0.6f, top, 0));
    ground->transform()->SetLocalEulerAngles(Vector3(tiltDegrees, 0, 0));
    auto* box = ground->AddComponent<BoxCollider>();
    box->size = Vector3(1.2f, 1, 2);  // x from -1.2 to 0: the left foot only
    box->center = Vector3(0, -0.5f, 0);
    return ground;
}

// The weights blend at 0.4 a second: in, and out again when the ground under a foot goes away,
// never snapping; the planted foot stands on the ground plus the sole's offset, and the foot over
// the gap is left where the animation put it.
TEST(FootIKSmoothTest, FeetBlendOntoTheGroundAndAFootOverAGapFadesOutOverTwoAndAHalfSeconds) {
    Engine engine;
    Rig rig = MakeRig();
    GameObject* ground = GroundUnderLeftFoot(0.1f);
    auto* feet = rig.body->AddComponent<FootIKSmooth>();
    feet->offsetFoot = Vector3(0, 0.05f, 0);

    engine.Simulate(1.25);
    EXPECT_NEAR(feet->_weightPositionLeft, 0.5f, 0.02f) << "halfway in after 1.25 s";
    EXPECT_FLOAT_EQ(feet->_weightPositionRight, 0) << "no ground under the right foot";
    engine.Simulate(1.3);
    EXPECT_FLOAT_EQ(feet->_weightPositionLeft, 1);
    EXPECT_NEAR(rig.foot[0]->position().y, 0.15f, 1e-3f) << "the left foot on the ground plus its offset";
    EXPECT_NEAR(rig.foot[1]->position().y, 0, 1e-5f) << "the right foot where the animation has it";
    EXPECT_FLOAT_EQ(feet->_weightRotationLeft, 0) << "rotation weights stay at their target 0";

    ground->SetActive(false);  // the left foot is over a gap now
    engine.Simulate(0.5);
    EXPECT_NEAR(feet->_weightPositionLeft, 0.8f, 0.02f) << "easing off, not snapping";
    EXPECT_GT(rig.foot[0]->position().y, 0.02f) << "the foot is still partly held up";
    engine.Simulate(0.75);
    EXPECT_NEAR(feet->_weightPositionLeft, 0.5f, 0.02f);
    engine.Simulate(1.3);
    EXPECT_FLOAT_EQ(feet->_weightPositionLeft, 0) << "gone after 2.5 s";
    EXPECT_NEAR(rig.foot[0]->position().y, 0, 1e-5f);

    // Cleared: every weight fades, ground or not.
    ground->SetActive(true);
    engine.Simulate(2.6);
    ASSERT_FLOAT_EQ(feet->_weightPositionLeft, 1);
    feet->IkActive = false;
    engine.Simulate(1.25);
    EXPECT_NEAR(feet->_weightPositionLeft, 0.5f, 0.02f);
}

// On sloping ground that meets the animated foot where it is, a rotation weight of 0 leaves the
// foot level as the animation has it; a weight of 1 stands the sole on the slope.
TEST(FootIKSmoothTest, OnlyARotationWeightTurnsTheFootToTheSlope) {
    const float tilt = 20;
    const Vector3 slopeUp = Quaternion::Euler(tilt, 0, 0) * Vector3::up();
    for (float rotationWeight : {0.0f, 1.0f}) {
        SCOPED_TRACE(rotationWeight);
        Engine engine;
        Rig rig = MakeRig();
        GroundUnderLeftFoot(0, tilt);
        auto* feet = rig.body->AddComponent<FootIKSmooth>();
        feet->WeightRotationLeft = rotationWeight;
        engine.Simulate(2.6);
        const float toSlope = Vector3::Angle(rig.foot[0]->up(), slopeUp);
        if (rotationWeight > 0)
            EXPECT_LT(toSlope, 1.0f) << "the sole lies on the slope";
        else
            EXPECT_NEAR(toSlope, tilt, 0.5f) << "the sole keeps the animation's turn";
    }
}

TEST(SetIKTest, WeightsAreKeptWithinZeroAndOne) {
    Engine engine;
    auto* ik = GameObject::Create("Arm")->AddComponent<SetIK>();
    const struct {
        float given, stored;
    } cases[] = {{1.5f, 1}, {-0.2f, 0}, {0.6f, 0.6f}, {1, 1}, {0, 0}};
    for (const auto& c : cases) {
        ik->SetPositionWeight(c.given);
        ik->SetRotationWeight(c.given);
        EXPECT_FLOAT_EQ(ik->posWeight, c.stored) << c.given;
        EXPECT_FLOAT_EQ(ik->rotWeight, c.stored) << c.given;
    }
}

// A hand pulled to a grip: with a hint and a goal the position weight takes two steps a pass, so
// it arrives in half the time of the rotation weight; at full weight the hand is on the grip
// and turned like it; cleared, the hold fades out and the arm goes back to its pose.
TEST(SetIKTest, PullsTheHandToItsTargetAndFadesInAndOut) {
    const struct {
        const char* name;
        bool withHint;
        float positionAt1s, rotationAt1s;
    } cases[] = {{"goal only", false, 0.4f, 0.4f}, {"hint and goal", true, 0.8f, 0.4f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        Rig rig = MakeRig();
        const Vector3 posed = rig.hand->position();
        GameObject* grip = GameObject::Create("Grip");
        grip->transform()->SetPosition(Vector3(0.15f, 1.3f, 0.4f));
        grip->transform()->SetRotation(Quaternion::Euler(0, 0, 30));
        GameObject* elbowPoint = GameObject::Create("ElbowPoint");
        elbowPoint->transform()->SetPosition(Vector3(0.6f, 1.2f, 0.2f));
        auto* ik = rig.body->AddComponent<SetIK>();
        ik->SetGoal(AvatarIKGoal::RightHand);
        ik->SetHint(AvatarIKHint::RightElbow);
        ik->SetGoalTarget(grip->transform());
        if (c.withHint) ik->SetHintTarget(elbowPoint->transform());
        ik->SetPositionWeight(1);
        ik->SetRotationWeight(1);

        engine.Simulate(1.0);
        EXPECT_NEAR(ik->_posWeight, c.positionAt1s, 0.02f);
        EXPECT_NEAR(ik->_rotWeight, c.rotationAt1s, 0.02f);
        engine.Simulate(1.6);
        EXPECT_FLOAT_EQ(ik->_posWeight, 1);
        EXPECT_FLOAT_EQ(ik->_rotWeight, 1);
        EXPECT_LT(Vector3::Distance(rig.hand->position(), grip->transform()->position()), 1e-3f);
        EXPECT_LT(Quaternion::Angle(rig.hand->rotation(), grip->transform()->rotation()), 0.5f);

        ik->SetActiveIK(false);
        engine.Simulate(1.25);
        EXPECT_NEAR(ik->_posWeight, 0.5f, 0.02f) << "fading, not dropped";
        engine.Simulate(1.3);
        EXPECT_FLOAT_EQ(ik->_posWeight, 0);
        EXPECT_LT(Vector3::Distance(rig.hand->position(), posed), 1e-4f) << "back in the arm's own pose";
    }
}

// The first-person arms are rigged for it: a grip in front of the view, given to a hand's SetIK,
// has that hand on it (and the other hand where it was) within half a second.
TEST(SetIKTest, ThePlayersHandsTakeAGripWithinHalfASecond) {
    Engine engine;
    GameObject* player = nullptr;
    engine.CreateScene("Trip", [&](Scene& s) {
        player = MakePlayer(s, Vector3());
        auto* floor = s.CreateGameObject("Floor")->AddComponent<BoxCollider>();
        floor->size = Vector3(20, 1, 20);
        floor->center = Vector3(0, -0.5f, 0);
    });
    Transform* hands = player->transform()->Find("PlayerCamera/Hands");
    ASSERT_NE(hands, nullptr);
    Transform* right = hands->Find("RightUpperArm/RightLowerArm/RightHand");
    Transform* left = hands->Find("LeftUpperArm/LeftLowerArm/LeftHand");
    ASSERT_TRUE(right && left);
    engine.Frame();
    const Vector3 leftBefore = left->position();
    GameObject* grip = GameObject::Create("Grip");
    grip->transform()->SetParent(hands->parent());
    grip->transform()->SetLocalPosition(Vector3(0.14f, -0.26f, 0.42f));
    SetIK* rightIK = nullptr;
    for (SetIK* ik : hands->gameObject()->GetComponents<SetIK>())
        if (ik->goal == AvatarIKGoal::RightHand) rightIK = ik;
    ASSERT_NE(rightIK, nullptr);
    rightIK->SetGoalTarget(grip->transform());
    engine.Simulate(0.5);
    EXPECT_LT(Vector3::Distance(right->position(), grip->transform()->position()), 2e-3f);
    EXPECT_LT(Vector3::Distance(left->position(), leftBefore), 1e-4f);
}

}  // namespace
