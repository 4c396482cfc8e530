#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "game/player/Controller.h"
#include "game/player/InputManager.h"
#include "game/player/TriggerEnterEvent.h"
#include "game/player/TriggerEvents.h"
#include "game/scenes/PlayerBuilder.h"
#include "game/scenes/TripScene.h"
#include "game/hud/GUIManager.h"
#include "game/profile/GameData.h"
#include "engine/input/KeyboardMouseInputSource.h"
#include "engine/math/Mathf.h"
#include "game/trip/CarController.h"
#include "game/trip/GameManager.h"
#include "game/trip/ObjectPool.h"

using namespace torvan;

namespace {

constexpr float kStep = 0.02f;       // the fixed physics step
constexpr float kHalfHeight = 1.0f;  // a default 2 m capsule's centre above its feet

GameObject* MakeBox(const std::string& name, const Vector3& position, const Vector3& size,
                    bool trigger = false) {
    GameObject* go = GameObject::Create(name);
    go->transform()->SetPosition(position);
    auto* box = go->AddComponent<BoxCollider>();
    box->size = size;
    box->isTrigger = trigger;
    return go;
}

// Static ground whose top is at y = 0.
GameObject* MakeGround() { return MakeBox("Ground", Vector3(0, -0.5f, 0), Vector3(400, 1, 400)); }

// The on-foot body as the scene wires it, with the components' own defaults: capsule, input,
// controller, a camera and a spine to pitch.
struct Body {
    GameObject* object = nullptr;
    Controller* controller = nullptr;
    InputManager* input = nullptr;
    CharacterController* capsule = nullptr;
    Transform* camera = nullptr;
    Transform* spine = nullptr;

    Vector3 Feet() const { return object->transform()->position() - Vector3(0, kHalfHeight, 0); }
};

Body MakeBody(const Vector3& feet, int layer = 0) {
    Body b;
    b.object = GameObject::Create("Player");
    b.object->tag = "Player";
    b.object->layer = layer;
    b.object->transform()->SetPosition(feet + Vector3(0, kHalfHeight, 0));
    b.capsule = b.object->AddComponent<CharacterController>();
    b.input = b.object->AddComponent<InputManager>();
    b.controller = b.object->AddComponent<Controller>();
    GameObject* cam = GameObject::Create("Camera");
    cam->transform()->SetParent(b.object->transform(), false);
    cam->transform()->SetLocalPosition(Vector3(0, 0.7f, 0));
    GameObject* spine = GameObject::Create("Spine");
    spine->transform()->SetParent(b.object->transform(), false);
    b.controller->camerObject = cam;
    b.controller->spine = spine;
    b.camera = cam->transform();
    b.spine = spine->transform();
    return b;
}

// Degrees of turn between a rotation and none.
float TurnDegrees(const Quaternion& q) { return Quaternion::Angle(Quaternion::identity(), q); }

class OnFootTest : public ::testing::Test {
protected:
    void SetUp() override {
        in = &InputSystem::Get().CreateSource<ScriptedInputSource>();
        MakeGround();
    }
    // Lets a body standing on the ground start and come to rest.
    void Settle() { engine.RunFrames(10); }
    // Input set before a frame is read in that frame's Update and walked with from the next
    // frame's physics step on.
    void Apply() { engine.Frame(); }

    Engine engine;
    ScriptedInputSource* in = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Walking.

struct WalkCase {
    const char* name;
    float vertical, horizontal, yaw;
    Vector3 perStep;  // world metres per physics step at 12 m/s
};

void PrintTo(const WalkCase& c, std::ostream* os) { *os << c.name; }

class WalkTest : public OnFootTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(WalkTest, MovesAlongTheBodysAxesAtItsSpeed) {
    const WalkCase& c = GetParam();
    Body b = MakeBody(Vector3(0, 0, 0));
    b.object->transform()->SetRotation(Quaternion::Euler(0, c.yaw, 0));
    Settle();
    in->SetAxis("Vertical", c.vertical);
    in->SetAxis("Horizontal", c.horizontal);
    Apply();
    const Vector3 start = b.Feet();
    constexpr int kSteps = 25;
    engine.RunFrames(kSteps);
    const Vector3 moved = b.Feet() - start;
    EXPECT_NEAR(moved.x, c.perStep.x * kSteps, 2e-3f);
    EXPECT_NEAR(moved.z, c.perStep.z * kSteps, 2e-3f);
    EXPECT_NEAR(moved.y, 0, 2e-3f) << "flat ground: no climbing, no sinking";
    EXPECT_TRUE(b.capsule->isGrounded());
    EXPECT_TRUE(b.controller->IsGrounded());
}

const float kPer = 12 * kStep;
const float kDiag = kPer * std::sqrt(0.5f);
INSTANTIATE_TEST_SUITE_P(
    OnFoot, WalkTest,
    ::testing::Values(WalkCase{"Forward", 1, 0, 0, Vector3(0, 0, kPer)},
                      WalkCase{"Back", -1, 0, 0, Vector3(0, 0, -kPer)},
                      WalkCase{"StrafeRight", 0, 1, 0, Vector3(kPer, 0, 0)},
                      WalkCase{"StrafeLeftHalfStick", 0, -0.5f, 0, Vector3(-kPer * 0.5f, 0, 0)},
                      WalkCase{"ForwardTurned90", 1, 0, 90, Vector3(kPer, 0, 0)},
                      WalkCase{"StrafeTurned45", 0, 1, 45, Vector3(kDiag, 0, -kDiag)},
                      // Stick directions are not normalised: a full diagonal is √2 times as fast.
                      WalkCase{"FullDiagonal", 1, 1, 0, Vector3(kPer, 0, kPer)}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Gravity and the ground.

TEST_F(OnFootTest, GravityPullsItDownAndTheGroundHoldsIt) {
    Body b = MakeBody(Vector3(0, 6, 0));
    engine.Frame();  // starts; the first step already falls
    const float fallStart = b.controller->VerticalSpeed();
    EXPECT_NEAR(fallStart, -9.81f * kStep, 1e-5f);
    engine.RunFrames(10);
    EXPECT_NEAR(b.controller->VerticalSpeed(), -9.81f * kStep * 11, 1e-4f) << "free fall gains g × dt a step";
    EXPECT_FALSE(b.controller->IsGrounded());

    engine.Simulate(2.0);
    EXPECT_NEAR(b.Feet().y, 0, 0.02f) << "landed on the ground, not through it";
    EXPECT_TRUE(b.controller->IsGrounded());
    // Resting: each step snaps the speed to -2 and adds one step of gravity.
    const float rest = Controller::GROUND_SNAP_SPEED - 9.81f * kStep;
    for (int i = 0; i < 20; ++i) {
        engine.Frame();
        ASSERT_NEAR(b.controller->VerticalSpeed(), rest, 1e-5f) << "step " << i;
        ASSERT_NEAR(b.Feet().y, 0, 0.02f);
    }
}

struct GroundCase {
    const char* name;
    float slopeDegrees;  // rising along +z; 0 with a step instead
    float stepHeight;
    float vertical;  // stick: 0 stands, 1 walks up, -1 walks down
};

void PrintTo(const GroundCase& c, std::ostream* os) { *os << c.name; }

class GroundTest : public OnFootTest, public ::testing::WithParamInterface<GroundCase> {};

TEST_P(GroundTest, StaysOnTheGroundItWalksOn) {
    const GroundCase& c = GetParam();
    // The surface passes through (0, 2, 0): a tilted slab, or a flat block with a step up at z = 0.
    const float tanSlope = std::tan(c.slopeDegrees * Mathf::Deg2Rad);
    if (c.stepHeight > 0) {
        MakeBox("Low", Vector3(0, 1, -20), Vector3(10, 2, 40));
        MakeBox("High", Vector3(0, 1 + c.stepHeight * 0.5f, 20), Vector3(10, 2 + c.stepHeight, 40));
    } else {
        GameObject* ramp = MakeBox("Ramp", Vector3(0, 2, 0), Vector3(10, 0.01f, 80));
        ramp->transform()->SetRotation(Quaternion::Euler(-c.slopeDegrees, 0, 0));
    }
    auto surface = [&](float z) {
        return c.stepHeight > 0 ? (z > 0 ? 2 + c.stepHeight : 2.0f) : 2 + z * tanSlope;
    };
    const float startZ = c.vertical < 0 ? 6.0f : -6.0f;
    Body b = MakeBody(Vector3(0, surface(startZ) + 0.05f, startZ));
    Settle();
    ASSERT_TRUE(b.controller->IsGrounded());
    in->SetAxis("Vertical", c.vertical);
    Apply();
    const Vector3 start = b.Feet();
    int airborne = 0;
    for (int i = 0; i < 50; ++i) {  // 1 s: 12 m of walking
        engine.Frame();
        if (!b.capsule->isGrounded()) ++airborne;
    }
    const Vector3 end = b.Feet();
    if (c.vertical == 0) {
        EXPECT_NEAR(end.y, start.y, 1e-3f) << "standing still does not slide";
        EXPECT_NEAR(end.z, start.z, 1e-3f);
        EXPECT_EQ(airborne, 0);
    } else {
        EXPECT_NEAR(end.z - start.z, 12 * c.vertical, 0.6f);
        EXPECT_NEAR(end.y, surface(end.z), 0.05f) << "on the surface where it stopped";
        // Climbing a step lifts the capsule for a moment; a slope never leaves the ground.
        EXPECT_LE(airborne, c.stepHeight > 0 ? 2 : 0);
    }
    engine.RunFrames(2);
    EXPECT_TRUE(b.controller->IsGrounded());
}

INSTANTIATE_TEST_SUITE_P(OnFoot, GroundTest,
                         ::testing::Values(GroundCase{"StandsOnASteepSlope", 30, 0, 0},
                                           GroundCase{"WalksUpASlope", 20, 0, 1},
                                           GroundCase{"WalksDownAGentleSlope", 10, 0, -1},
                                           GroundCase{"ClimbsAStep", 0, 0.2f, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Jumping.

TEST_F(OnFootTest, JumpsOnSpaceOnlyFromTheGround) {
    struct Case {
        float jumpForce;
        float takeOff;  // m/s
    };
    const Case cases[] = {{200, std::sqrt(3924.0f)}, {1.2f, std::sqrt(1.2f * 2 * 9.81f)}};
    Body low;
    float x = 0;
    for (const Case& c : cases) {
        // A body of its own each, well apart: the first one is still flying when the second jumps.
        Body b = MakeBody(Vector3(x, 0, 0));
        x += 10;
        b.controller->jumpForce = c.jumpForce;
        Settle();
        ASSERT_TRUE(b.controller->IsGrounded());
        in->TapKey(KeyCode::Space);
        engine.Frame();
        EXPECT_NEAR(b.controller->VerticalSpeed(), c.takeOff, 1e-3f) << c.jumpForce;
        engine.RunFrames(5);
        ASSERT_FALSE(b.controller->IsGrounded());
        // In the air neither the key nor a direct call does anything: gravity just goes on.
        const float before = b.controller->VerticalSpeed();
        in->TapKey(KeyCode::Space);
        engine.Frame();
        b.controller->jump();
        EXPECT_NEAR(b.controller->VerticalSpeed(), before - 9.81f * kStep, 1e-4f) << c.jumpForce;
        low = b;
    }
    // The low jump rises about its jumpForce in metres and comes down again.
    engine.Simulate(2.0);
    ASSERT_TRUE(low.controller->IsGrounded());
    low.controller->jump();
    float apex = 0;
    for (int i = 0; i < 100; ++i) {
        engine.Frame();
        apex = std::max(apex, low.Feet().y);
    }
    EXPECT_NEAR(apex, 1.2f, 0.1f);
    EXPECT_NEAR(low.Feet().y, 0, 0.02f);
    EXPECT_TRUE(low.controller->IsGrounded());
}

// ---------------------------------------------------------------------------------------------
// Looking.

TEST_F(OnFootTest, MouseXYawsTheBody) {
    Body b = MakeBody(Vector3(0, 0, 0));
    Settle();
    in->SetAxis("Mouse X", 5);
    constexpr int kFrames = 20;
    engine.RunFrames(kFrames);
    // 5 units × 0.34 degrees per frame, to the right.
    EXPECT_NEAR(b.object->transform()->eulerAngles().y, 5 * 0.34f * kFrames, 1e-2f);
    EXPECT_NEAR(TurnDegrees(b.camera->localRotation()), 0, 1e-3f) << "yaw leaves the camera level";
    EXPECT_NEAR(TurnDegrees(b.spine->localRotation()), 0, 1e-3f);
}

// The same mouse movement turns the body as far at any frame rate: here 100 units of motion
// over 0.4 s, in 20 frames of 0.02 s and in 40 frames of 0.01 s (two frames to a physics step).
TEST_F(OnFootTest, TheSameMouseMovementTurnsAsFarAtAnyFrameRate) {
    for (const auto& [frames, seconds] : {std::pair{20, 0.02}, {40, 0.01}}) {
        Body b = MakeBody(Vector3(frames, 0, 0));
        Settle();
        const float before = b.object->transform()->eulerAngles().y;
        in->SetAxis("Mouse X", 100.0f / static_cast<float>(frames));
        for (int i = 0; i < frames; ++i) engine.Frame(seconds);
        in->SetAxis("Mouse X", 0);
        engine.Frame();
        EXPECT_NEAR(b.object->transform()->eulerAngles().y - before, 100 * 0.34f, 1e-2f) << frames << " frames";
        b.object->SetActive(false);
    }
}

TEST_F(OnFootTest, MouseYPitchesTheCameraUpToTheLimitAndTheSpineHalfAsFar) {
    struct Case {
        const char* name;
        float mouseY;
        float limitSign;  // sign of the camera quaternion's x at the limit
        float forwardY;   // sign of the camera forward's y: looking up or down
    };
    Body b = MakeBody(Vector3(0, 0, 0));
    Settle();
    const float perStep = 10 * 0.34f;
    // A look turn changes the quaternion's x by at most sin(half a turn).
    const float xStep = std::sin(perStep * 0.5f * Mathf::Deg2Rad);
    for (const Case c : {Case{"up", 10, -1, 1}, Case{"down", -10, 1, -1}}) {
        SCOPED_TRACE(c.name);
        in->SetAxis("Mouse Y", c.mouseY);
        Apply();
        engine.RunFrames(100);  // far more turning than the limit allows
        const Quaternion cam = b.camera->localRotation();
        EXPECT_GE(cam.x * c.limitSign, Controller::PITCH_LIMIT);
        EXPECT_LT(cam.x * c.limitSign, Controller::PITCH_LIMIT + xStep);
        EXPECT_GT(b.camera->forward().y * c.forwardY, 0.99f);
        const float camDegrees = TurnDegrees(cam);
        EXPECT_GT(camDegrees, 88.0f);
        EXPECT_LT(camDegrees, 89.0f + perStep);
        EXPECT_NEAR(TurnDegrees(b.spine->localRotation()), camDegrees * 0.5f, 1e-2f);
        // Held against the limit, nothing turns any further.
        engine.RunFrames(10);
        EXPECT_EQ(b.camera->localRotation().x, cam.x);
        // Back to level for the other direction.
        in->SetAxis("Mouse Y", 0);
        Apply();
        b.camera->SetLocalRotation(Quaternion::identity());
        b.spine->SetLocalRotation(Quaternion::identity());
    }
}

// ---------------------------------------------------------------------------------------------
// Input types.

TEST_F(OnFootTest, EachInputTypeReadsOnlyWhatItDrives) {
    struct Case {
        InputManager::outputType type;
        bool readsAxes;
    };
    const Case cases[] = {{InputManager::outputType::playerController, true},
                          {InputManager::outputType::weaponController, true},
                          {InputManager::outputType::AiWeaponController, false}};
    std::vector<InputManager*> managers;
    for (const Case& c : cases) {
        auto* m = GameObject::Create("Weapon")->AddComponent<InputManager>();
        m->controllerType = c.type;
        managers.push_back(m);
    }
    in->SetAxis("Vertical", 0.5f);
    in->SetAxis("Horizontal", -0.25f);
    in->SetAxis("Mouse Y", 3);
    in->SetAxis("Mouse X", -2);
    engine.RunFrames(2);
    for (std::size_t i = 0; i < managers.size(); ++i) {
        const float k = cases[i].readsAxes ? 1.0f : 0.0f;
        EXPECT_FLOAT_EQ(managers[i]->vertical, 0.5f * k) << i;
        EXPECT_FLOAT_EQ(managers[i]->horizontal, -0.25f * k) << i;
        EXPECT_FLOAT_EQ(managers[i]->xValue, 3 * k) << i << ": look up and down";
        EXPECT_FLOAT_EQ(managers[i]->yValue, -2 * k) << i << ": look left and right";
    }
}

// ---------------------------------------------------------------------------------------------
// What switches it off.

TEST_F(OnFootTest, ADisabledInputManagerKeepsItsSticksButNotItsLastTurn) {
    Body b = MakeBody(Vector3(0, 0, 0));
    Settle();
    in->SetAxis("Vertical", 1);
    in->SetAxis("Mouse X", 5);
    Apply();
    b.input->SetEnabled(false);
    in->ReleaseAll();
    in->TapKey(KeyCode::Space);
    const Vector3 start = b.Feet();
    const float yaw = b.object->transform()->eulerAngles().y;
    constexpr int kSteps = 10;
    engine.RunFrames(kSteps);
    EXPECT_FLOAT_EQ(b.input->vertical, 1) << "nothing new is read";
    EXPECT_FLOAT_EQ(b.input->yValue, 0);
    EXPECT_NEAR(Mathf::DeltaAngle(yaw, b.object->transform()->eulerAngles().y), 0, 1e-3f)
        << "the last frame's turn is not repeated";
    EXPECT_NEAR((b.Feet() - start).magnitude(), 12 * kStep * kSteps, 0.05f)
        << "still walking on the old stick";
    EXPECT_NEAR(b.controller->VerticalSpeed(), Controller::GROUND_SNAP_SPEED - 9.81f * kStep, 1e-5f)
        << "Space went unread: no jump";

    b.input->SetEnabled(true);
    Apply();
    const Vector3 stopped = b.Feet();
    engine.RunFrames(kSteps);
    EXPECT_NEAR((b.Feet() - stopped).magnitude(), 0, 1e-3f) << "the released stick is read again";
}

TEST_F(OnFootTest, ABodyOnLayer17NeitherWalksNorFallsNorTurns) {
    Body b = MakeBody(Vector3(0, 3, 0), 17);
    in->SetAxis("Vertical", 1);
    in->SetAxis("Mouse X", 5);
    in->SetAxis("Mouse Y", 5);
    const Vector3 start = b.object->transform()->position();
    engine.RunFrames(30);
    EXPECT_FALSE(b.controller->enabled());
    EXPECT_EQ(b.object->transform()->position(), start);
    EXPECT_EQ(b.object->transform()->rotation(), Quaternion::identity());
    EXPECT_EQ(b.camera->localRotation(), Quaternion::identity());
}

// ---------------------------------------------------------------------------------------------
// Weapons.

TEST_F(OnFootTest, SwitchWeaponsShowsOnlyTheChosenEntry) {
    Body b = MakeBody(Vector3(0, 0, 0));
    std::vector<GameObject*> entries;
    for (const char* name : {"Knife", "Blowgun", "Crossbow", "Shotgun", "Rifle"})
        entries.push_back(GameObject::Create(name));
    // Slot 1 has no weapon in this scene; the scene left everything showing.
    b.controller->weapons = {entries[0], nullptr, entries[2], entries[3], entries[4]};
    engine.Frame();
    struct Step {
        int index;
        int shown;      // entry showing afterwards, -1 none
        int indicator;  // weaponIdicator afterwards
    };
    const Step steps[] = {{2, 2, 2}, {0, 0, 0},
                          {4, 4, 4}, {1, -1, 1},   // the empty slot: nothing shows, the choice is kept
                          {3, 3, 3}, {-1, -1, 3},  // none: hidden, the last choice unchanged
                          {7, -1, 3}};             // past the list: hidden, unchanged
    for (const Step& s : steps) {
        b.controller->switchWeapons(s.index);
        for (int i = 0; i < 5; ++i) {
            if (i == 1) continue;
            EXPECT_EQ(entries[i]->activeSelf(), i == s.shown) << "switch " << s.index << ", entry " << i;
        }
        EXPECT_EQ(b.controller->weaponIdicator, s.indicator) << "switch " << s.index;
    }
    EXPECT_EQ(GameObject::Create("Fresh")->AddComponent<Controller>()->weapons.size(), 4u)
        << "a fresh controller has four empty slots";
}

TEST_F(OnFootTest, SetHealthDestroysTheBodyWhenItRunsOut) {
    Body b = MakeBody(Vector3(0, 0, 0));
    engine.Frame();
    const Ref<GameObject> body = b.object;
    b.controller->SetHealth(30);
    EXPECT_FLOAT_EQ(b.controller->health, 70);
    engine.Frame();
    ASSERT_TRUE(body);
    b.controller->SetHealth(80);
    b.controller->SetHealth(5);  // already dead: ignored
    EXPECT_FLOAT_EQ(b.controller->health, -10);
    engine.Frame();
    EXPECT_FALSE(body) << "destroyed at the end of the frame";
}

// ---------------------------------------------------------------------------------------------
// Trigger events.

// Something tagged that can be put into and taken out of a trigger: a kinematic box.
GameObject* MakeVisitor(const std::string& tag, const Vector3& at) {
    GameObject* v = MakeBox("Visitor", at, Vector3(0.5f, 0.5f, 0.5f));
    v->tag = tag;
    v->AddComponent<Rigidbody>()->isKinematic = true;
    return v;
}

const Vector3 kInside(0, 1, 10);
const Vector3 kOutside(0, 1, 20);

TEST_F(OnFootTest, TriggerEnterEventAnswersOnlyItsTag) {
    struct Case {
        const char* visitorTag;
        int raised;
    };
    auto* trigger = MakeBox("Zone", kInside, Vector3(2, 2, 2), true)->AddComponent<TriggerEnterEvent>();
    trigger->_tag = "Player";
    int raised = 0;
    trigger->onTriggerEnter.AddListener([&raised] { ++raised; });
    for (const Case c : {Case{"Player", 2}, Case{"Animal", 0}, Case{"player", 0}, Case{"Untagged", 0}}) {
        raised = 0;
        GameObject* v = MakeVisitor(c.visitorTag, kOutside);
        engine.RunFrames(2);
        for (int visit = 0; visit < 2; ++visit) {  // in, stay a while, out; twice
            v->transform()->SetPosition(kInside);
            engine.RunFrames(10);
            v->transform()->SetPosition(kOutside);
            engine.RunFrames(3);
        }
        EXPECT_EQ(raised, c.raised) << c.visitorTag;
        Destroy(v);
        engine.Frame();
    }
}

class TriggerEventsTest : public OnFootTest {
protected:
    void SetUp() override {
        OnFootTest::SetUp();
        zone = MakeBox("Zone", kInside, Vector3(2, 2, 2), true)->AddComponent<TriggerEvents>();
        zone->m_tag = "Player";
        zone->canUseTriggerStay = true;
        zone->onTriggerEnter.AddListener([this] { log.push_back({"enter", Time::time()}); });
        zone->onTriggerExit.AddListener([this] { log.push_back({"exit", Time::time()}); });
        visitor = MakeVisitor("Player", kOutside);
        engine.RunFrames(2);
    }
    void ListenToStay() {
        zone->onTriggerStay.AddListener([this] { log.push_back({"stay", Time::time()}); });
    }
    // Seconds between the stay events and the event before each.
    std::vector<double> StayGaps() const {
        std::vector<double> gaps;
        for (std::size_t i = 1; i < log.size(); ++i)
            if (log[i].what == "stay") gaps.push_back(log[i].at - log[i - 1].at);
        return gaps;
    }
    int Count(const std::string& what) const {
        return static_cast<int>(
            std::count_if(log.begin(), log.end(), [&](const Entry& e) { return e.what == what; }));
    }
    struct Entry {
        std::string what;
        double at;
    };
    std::vector<Entry> log;
    TriggerEvents* zone = nullptr;
    GameObject* visitor = nullptr;
};

TEST_F(TriggerEventsTest, StayRepeatsEveryQuarterSecondBetweenEnterAndExit) {
    ListenToStay();
    visitor->transform()->SetPosition(kInside);
    engine.Simulate(1.3);
    visitor->transform()->SetPosition(kOutside);
    engine.RunFrames(3);
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log.front().what, "enter");
    EXPECT_EQ(log.back().what, "exit");
    EXPECT_EQ(Count("enter"), 1);
    EXPECT_EQ(Count("exit"), 1);
    EXPECT_GE(Count("stay"), 4);
    // The timer rises by dt / 0.5 towards 0.5: 0.25 s of contact, rounded up to whole steps.
    for (double gap : StayGaps()) EXPECT_NEAR(gap, 0.25, kStep + 1e-6);
}

TEST_F(TriggerEventsTest, StayDoesNotCountWithoutAListenerOrWhenSwitchedOff) {
    // Nobody listens at first: the contact's first 0.4 s are not counted.
    visitor->transform()->SetPosition(kInside);
    engine.Simulate(0.4);
    ListenToStay();
    const double wired = Time::time();
    engine.Simulate(0.5);
    ASSERT_GE(Count("stay"), 1);
    const auto firstStay =
        std::find_if(log.begin(), log.end(), [](const Entry& e) { return e.what == "stay"; });
    EXPECT_NEAR(firstStay->at - wired, 0.25, kStep + 1e-6) << "a full period after the listener arrived";

    // Switched off, the stay event is never raised; enter and exit still are.
    zone->canUseTriggerStay = false;
    log.clear();
    visitor->transform()->SetPosition(kOutside);
    engine.RunFrames(3);
    visitor->transform()->SetPosition(kInside);
    engine.Simulate(1.0);
    EXPECT_EQ(Count("stay"), 0);
    EXPECT_EQ(Count("exit"), 1);
    EXPECT_EQ(Count("enter"), 1);
}

TEST_F(TriggerEventsTest, LeavingResetsTheStayTimerAndOtherTagsAreIgnored) {
    ListenToStay();
    // In for 0.2 s (most of a period), out, and in again: the count starts over.
    visitor->transform()->SetPosition(kInside);
    engine.Simulate(0.2);
    visitor->transform()->SetPosition(kOutside);
    engine.RunFrames(3);
    EXPECT_EQ(Count("stay"), 0);
    visitor->transform()->SetPosition(kInside);
    const double back = Time::time();
    engine.Simulate(0.5);
    const auto firstStay =
        std::find_if(log.begin(), log.end(), [](const Entry& e) { return e.what == "stay"; });
    ASSERT_NE(firstStay, log.end());
    EXPECT_NEAR(firstStay->at - back, 0.25, 2 * kStep + 1e-6);

    visitor->transform()->SetPosition(kOutside);
    engine.RunFrames(3);
    log.clear();
    visitor->tag = "Animal";
    visitor->transform()->SetPosition(kInside);
    engine.Simulate(1.0);
    visitor->transform()->SetPosition(kOutside);
    engine.RunFrames(3);
    EXPECT_TRUE(log.empty()) << "an animal raises nothing";
}

// ---------------------------------------------------------------------------------------------
// The built player in a trip-like scene.

TEST(PlayerBuilderTest, MakesAWiredPlayerTheTripControllerFinds) {
    Engine engine;
    GameObject* player = nullptr;
    engine.CreateScene("Trip", [&player](Scene& s) {
        MakeGround();
        player = MakePlayer(s, Vector3(3, 0, 5));
        GameObject* manager = s.CreateGameObject("GameManager");
        manager->AddComponent<ObjectPool>();
        manager->AddComponent<GameManager>();
    });
    auto& in = InputSystem::Get().CreateSource<ScriptedInputSource>();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->name, "Player");
    EXPECT_EQ(player->tag, "Player");
    auto* controller = player->GetComponent<Controller>();
    auto* input = player->GetComponent<InputManager>();
    ASSERT_TRUE(controller && input && player->GetComponent<CharacterController>());
    EXPECT_EQ(input->controllerType, InputManager::outputType::playerController);
    EXPECT_EQ(GameManager::Instance->Player.Get(), player);
    EXPECT_EQ(GameManager::InputManager.Get(), input);

    Transform* eyes = player->transform()->Find("PlayerCamera");
    ASSERT_NE(eyes, nullptr);
    EXPECT_EQ(controller->camerObject.Get(), eyes->gameObject());
    EXPECT_NE(eyes->GetComponent<Camera>(), nullptr);
    EXPECT_NE(eyes->gameObject()->tag, "MainCamera") << "the chase camera keeps that tag";
    ASSERT_NE(controller->spine.Get(), nullptr);
    EXPECT_EQ(controller->spine->name, "Spine");
    EXPECT_NE(eyes->Find("pickablesParent"), nullptr);
    EXPECT_FALSE(eyes->gameObject()->GetComponentsInChildren<MeshRenderer>().empty()) << "hands to see";
    ASSERT_EQ(controller->weapons.size(), 5u);
    const char* names[] = {"Knife", "Blowgun", "Crossbow", "Shotgun", "Rifle"};
    for (int i = 0; i < 5; ++i) {
        GameObject* slot = controller->weapons[static_cast<std::size_t>(i)].Get();
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->name, names[i]);
        EXPECT_FALSE(slot->activeSelf()) << "no weapon in hand at the start";
    }

    // Standing where it was put, walking on the engine's input, and a jump that comes back down.
    engine.RunFrames(10);
    EXPECT_NEAR(player->transform()->position().y - PLAYER_HEIGHT * 0.5f, 0, 0.02f);
    EXPECT_TRUE(controller->IsGrounded());
    in.SetAxis("Vertical", 1);
    engine.Simulate(0.5);
    in.SetAxis("Vertical", 0);
    EXPECT_GT(player->transform()->position().z, 8.0f);
    in.TapKey(KeyCode::Space);
    engine.Frame();
    EXPECT_GT(controller->VerticalSpeed(), 0);
    engine.Simulate(1.5);
    EXPECT_TRUE(controller->IsGrounded()) << "a human-sized jump is over within a second and a half";
}

}  // namespace

namespace {

// ---------------------------------------------------------------------------------------------
// The player in the trip as built: the car, the look

/// The trip as a player meets it, with the desktop's keyboard and mouse fed engine events the
/// way the window feeds them.
class TripOnFootTest : public ::testing::Test {
protected:
    Engine engine;
    KeyboardMouseInputSource* keys = nullptr;
    ScriptedInputSource* input = nullptr;
    GameObject* player = nullptr;
    Transform* car = nullptr;

    void SetUp() override {
        input = &InputSystem::Get().CreateSource<ScriptedInputSource>();
        GameData::Instance()->SetTutorialNumber(5);  // past the teaching trips: no tutorial pages
        engine.CreateScene("Trip", [](Scene& s) { BuildTripScene(s, GameOptions{.noConsumption = true}); });
        // The window's keyboard and mouse arrive after the scene is built, as in a windowed run.
        keys = &InputSystem::Get().CreateSource<KeyboardMouseInputSource>();
        engine.Frame();
        player = GameManager::Instance->Player.Get();
        car = GameManager::Dravo_CarController->transform();
        ASSERT_TRUE(player && car);
        engine.Simulate(1);  // the car down on its springs
    }
    void Click() {
        keys->HandleEvent({InputEvent::Kind::KeyDown, KeyCode::Mouse0});
        keys->HandleEvent({InputEvent::Kind::KeyUp, KeyCode::Mouse0});
        engine.Frame();
    }
    float Yaw() const { return player->transform()->eulerAngles().y; }
    float Feet() const { return player->transform()->position().y - PLAYER_HEIGHT * 0.5f; }
};

TEST_F(TripOnFootTest, TheFirstClickOfTheTripCapturesThePointerAndTheMouseLooksAround) {
    EXPECT_FALSE(keys->PointerCaptured()) << "nothing grabs the mouse before the player clicks";
    Click();
    ASSERT_TRUE(keys->PointerCaptured()) << "on foot from the start, before any ride in the car";
    const float before = Yaw();
    keys->HandleEvent({InputEvent::Kind::PointerMotion, KeyCode::None, false, 60, 0});
    engine.Frame();
    EXPECT_GT(Mathf::DeltaAngle(before, Yaw()), 1.0f) << "the mouse turned the body";

    input->PressUiButton("EnterCar");
    engine.Frame();
    EXPECT_FALSE(keys->PointerCaptured()) << "driving frees it";
    Click();
    EXPECT_FALSE(keys->PointerCaptured()) << "and a click in the car leaves it free";
}

TEST_F(TripOnFootTest, ATinyLookJitterAtTheEdgeOfReachLeavesUseAsItIs) {
    GameObject* use = GUIManager::Instance->interactBtn.Get();
    ASSERT_TRUE(use);
    Click();
    ASSERT_TRUE(keys->PointerCaptured());
    auto look = [&](float dx) {
        keys->HandleEvent({InputEvent::Kind::PointerMotion, KeyCode::None, false, dx, 0});
        engine.Frame();
    };
    // From the start beside the driver's door, turn in tenths of a degree until the hand meets
    // the edge of something to use.
    const bool before = use->activeSelf();
    for (int i = 0; i < 1800 && use->activeSelf() == before; ++i) look(before ? -3 : 3);
    ASSERT_NE(use->activeSelf(), before) << "the turn found the edge of a reach zone";
    const bool atEdge = use->activeSelf();

    int changes = 0;
    bool shown = atEdge;
    for (int i = 0; i < 40; ++i) {
        look(i % 2 == 0 ? -6.0f : 6.0f);  // a fifth of a degree either way
        if (use->activeSelf() != shown) ++changes;
        shown = use->activeSelf();
    }
    EXPECT_LE(changes, 1) << "\"Use\" stays as it is while the view trembles";

    if (atEdge) {
        // Found by turning towards it: turning well away still lets go.
        for (int i = 0; i < 30; ++i) look(-90);
        EXPECT_FALSE(use->activeSelf()) << "turned away, \"Use\" goes";
    }
}

TEST_F(TripOnFootTest, ThePlayerCanNotClimbOntoTheCar) {
    // Behind the car, walking into the trunk and its can rack at the gasoline can, the middle and
    // the coolant can, with and without jumping all the way.
    struct Case {
        float across;
        bool jumping;
    } cases[] = {{-0.45f, false}, {0, false}, {0.45f, false}, {-0.6f, true}, {0, true}, {0.45f, true}};
    const Vector3 start = player->transform()->position();
    for (const Case& c : cases) {
        player->transform()->SetPosition(car->position() + Vector3(c.across, PLAYER_HEIGHT * 0.5f + 0.02f, -3.5f));
        player->transform()->SetRotation(car->rotation());
        engine.Frame();
        input->SetAxis("Vertical", 1);
        float highest = 0;
        float aboveGround = 0;  // the longest stretch off the ground, seconds (a jump is 1 s)
        float stretch = 0;
        bool inside = false;  // the capsule's centre ever within the body's footprint
        for (int frame = 0; frame < 200; ++frame) {
            if (c.jumping && frame % 25 == 0) input->TapKey(KeyCode::Space);
            engine.Frame();
            highest = std::max(highest, Feet());
            const Vector3 local = car->InverseTransformPoint(player->transform()->position());
            inside = inside || (std::abs(local.x) < 0.9f && std::abs(local.z) < 2.15f);
            stretch = Feet() > 0.1f ? stretch + kStep : 0.0f;
            aboveGround = std::max(aboveGround, stretch);
        }
        input->SetAxis("Vertical", 0);
        engine.Simulate(1);
        const char* how = c.jumping ? "jumping" : "walking";
        EXPECT_LT(highest, 1.45f) << how << " at " << c.across << ": the top of the car body is no step";
        EXPECT_LT(aboveGround, 1.3f) << how << " at " << c.across << ": never standing on it";
        EXPECT_NEAR(Feet(), 0.01f, 0.05f) << how << " at " << c.across << ": back on the road";
        // Jumping into the rack at a can must not carry the player through the rear panel into the
        // body either; sliding off a corner and walking on along the side is fine.
        EXPECT_FALSE(inside) << how << " at " << c.across << ": inside the car's body";
        if (!c.jumping) {
            EXPECT_LT(car->InverseTransformPoint(player->transform()->position()).z, -2.15f)
                << "walking at " << c.across << ": held behind the car";
        }
    }
    player->transform()->SetPosition(start);
}

}  // namespace
