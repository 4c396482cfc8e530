/*
 * Runs whole trips in simulated time and checks the road, the distance count and the bot from the
 * outside. The fixture builds a scene, looks up the car and the two patches, and takes the wheel,
 * so its tests begin with the player already driving. From there a test sets throttle or puts the
 * car down further along, lets the engine simulate, and reads the results back. Positions along
 * the road go through the world origin in both directions, so expectations stay in metres from the
 * trip's start. The remaining tests build their own engine, one for the viewing-angle check and
 * two for the autopilot.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/WorldOrigin.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/physics/Rigidbody.h"
#include "game/profile/GameData.h"
#include "game/scenes/Autopilot.h"
#include "game/scenes/TripScene.h"
#include "game/trip/CarController.h"
#include "game/trip/CheckWrongDirection.h"
#include "game/trip/GameManager.h"
#include "game/trip/Patch.h"
#include "tests/game/TripTestSupport.h"

using namespace torvan;

namespace {

// The real trip scene, headless, with the car's controls in the test's hands.
class TripSceneTest : public ::testing::Test {
protected:
    // A failed assertion here ends the setup and the test body is skipped, so the tests use these
    // pointers without checking them again. The wheel is taken last, since that needs the scene
    // and the input source to exist.
    void SetUp() override {
        engine.CreateScene("Trip", [](Scene& s) { BuildTripScene(s, GameOptions{.noConsumption = true}); });
        input = &InputSystem::Get().CreateSource<ScriptedInputSource>();
        gm = GameManager::Instance.Get();
        ASSERT_NE(gm, nullptr);
        car = gm->PlayerCar.Get();
        ASSERT_NE(car, nullptr);
        controller = GameManager::Dravo_CarController.Get();
        ASSERT_NE(controller, nullptr);
        patch1 = GameObject::Find("Patch1");
        patch2 = GameObject::Find("Patch2");
        ASSERT_TRUE(patch1 && patch2);
        torvan::testing::TakeTheWheel(engine, *input);
        ASSERT_TRUE(controller->canControl);
    }
    // Puts the car down at z along the road from the trip's start, facing along it at 20 m/s.
    void Teleport(double z) {
        // The origin's offset comes off while the value is still a double, and only the small
        // remainder is narrowed to float. With an offset of 3000, for example, z = 3012 becomes a
        // local 12.
        const double local = z - WorldOrigin::Current().offset().z;
        car->transform()->SetPosition(Vector3(2, 0.3f, static_cast<float>(local)));
        car->transform()->SetRotation(Quaternion::identity());
        // The velocity is set along world z to match the identity rotation. At 20 m/s the half
        // second simulated after a teleport carries the car roughly 10 m.
        car->GetComponent<Rigidbody>()->SetVelocity(Vector3(0, 0, 20));
    }
    // Along the road from the trip's start, wherever the world's origin has been moved to.
    double Z(GameObject* o) const { return WorldOrigin::Current().TruePosition(o->transform()->position()).z; }

    // Declared first, so it is destroyed after the other members. The pointers below only refer to
    // objects and own nothing.
    Engine engine;
    ScriptedInputSource* input = nullptr;
    GameManager* gm = nullptr;
    GameObject* car = nullptr;
    CarController* controller = nullptr;
    GameObject* patch1 = nullptr;
    GameObject* patch2 = nullptr;
};

// The drive through the starting patch must come first: it arms the warning and moves no patch,
// which leaves the known layout of 0 and 3000 for the crossings.
TEST_F(TripSceneTest, StartingPatchOnlyArmsTheWarningThenPatchesLeapfrogAhead) {
    EXPECT_EQ(gm->PreviousPatch.Get(), patch1) << "the starting patch is the one the car is on";
    EXPECT_EQ(gm->exitPosition.Get(), car->transform()->GetChild(1));
    input->SetDriving(1, 0, 0, false);
    engine.Simulate(3.0);  // the car drives through the starting patch's trigger
    input->SetDriving(0, 0, 0, false);
    EXPECT_TRUE(GameManager::CanShowWrongMsg);
    EXPECT_EQ(Z(patch1), 0);
    EXPECT_EQ(Z(patch2), 3000);

    // Each crossing sends the patch behind 3000 m ahead of the last, to whole metres.
    struct Crossing {
        double carZ;
        // Points at the fixture's own pointer, so a row can name the patch it expects to move.
        GameObject** moved;
        double movedTo;
    } crossings[] = {{3012, &patch1, 6000}, {6012, &patch2, 9000}, {9012, &patch1, 12000}, {12012, &patch2, 15000}};
    // The rows depend on their order, as each starts from the layout the last one left. At 3012
    // the car is 12 m into patch2, so patch1 goes from 0 to 6000; at 6012 it is on patch1, so
    // patch2 goes from 3000 to 9000.
    for (const Crossing& c : crossings) {
        Teleport(c.carZ);
        engine.Simulate(0.5);
        EXPECT_EQ(Z(*c.moved), c.movedTo) << "car at " << c.carZ;
    }
    EXPECT_EQ(gm->patchesRecycled, 4);
}

TEST_F(TripSceneTest, KnockedOverPropsAreBackWhenTheirPatchComesRound) {
    GameObject* prop = nullptr;
    for (int i = 0; i < patch1->transform()->childCount(); ++i) {
        GameObject* c = patch1->transform()->GetChild(i)->gameObject();
        if (c->name == "Cactus" || c->name == "Rock") {
            prop = c;
            break;
        }
    }
    ASSERT_NE(prop, nullptr);
    // The pose is kept relative to the patch, because the patch itself moves 6000 m and a world
    // position would differ even for a restored prop.
    const Vector3 local = prop->transform()->localPosition();
    const Quaternion turn = prop->transform()->localRotation();
    // The prop is shifted, tipped and hidden, so the three checks at the end each cover a separate
    // part of the reset.
    prop->transform()->SetLocalPosition(local + Vector3(3, 0, 3));
    prop->transform()->SetLocalEulerAngles(Vector3(80, 0, 0));
    prop->SetActive(false);
    input->SetDriving(1, 0, 0, false);
    engine.Simulate(3.0);
    Teleport(3012);
    engine.Simulate(0.5);
    // Fatal, because the prop's state says nothing about recycling unless its patch has really
    // moved.
    ASSERT_EQ(Z(patch1), 6000);
    EXPECT_TRUE(prop->activeInHierarchy());
    EXPECT_EQ(prop->transform()->localPosition(), local);
    EXPECT_EQ(prop->transform()->localRotation(), turn);
}

TEST_F(TripSceneTest, DistanceCountsOnlyWhileDrivingAndReachesTheProfile) {
    auto* recorder = car->GetComponent<CheckWrongDirection>();
    input->SetDriving(1, 0, 0, false);
    engine.Simulate(3.0);
    // Baselines are taken after three seconds of driving, so only the gain from here on is
    // compared.
    const double trip0 = recorder->totalDistance;
    const float profile0 = GameData::Instance()->DistanceTravelled();
    const Vector3 from = car->transform()->position();
    while (Vector3::Distance(car->transform()->position(), from) < 100) engine.Frame();
    // This is the straight line between two points, while the recorder adds up the way travelled,
    // hence the one percent margin: about 1 m over 100 m.
    const float driven = Vector3::Distance(car->transform()->position(), from);
    EXPECT_NEAR(recorder->totalDistance - trip0, driven, 0.01f * driven);
    EXPECT_NEAR(GameData::Instance()->DistanceTravelled() - profile0, recorder->totalDistance - trip0, 0.01f);

    // Out of the car: it may roll on, but nothing more is counted.
    controller->canControl = false;
    input->SetDriving(0, 0, 0, false);
    const double trip1 = recorder->totalDistance;
    const float profile1 = GameData::Instance()->DistanceTravelled();
    engine.Simulate(120);
    // Exact equality is meant: even a tiny amount added during the two minutes would fail.
    EXPECT_EQ(recorder->totalDistance, trip1);
    EXPECT_EQ(GameData::Instance()->DistanceTravelled(), profile1);
}

TEST(LookingAtTest, AcceptsTheRoadAheadAndRejectsSidewaysAndBackwards) {
    Engine engine;
    Transform* looker = GameObject::Create("Car")->transform();
    struct Case {
        float yaw;
        bool looking;
    } cases[] = {{0, true}, {45, true}, {-70, true}, {80, false}, {-80, false}, {180, false}};
    // The target lies 20 m along world z, so the yaw is also the angle to it. A yaw of -70 passes
    // and -80 fails, which puts the cutoff for 135 between them, a little beyond half of 135,
    // 67.5.
    for (const Case& c : cases) {
        looker->SetPosition(Vector3(0, 0, 100));
        looker->SetEulerAngles(Vector3(0, c.yaw, 0));
        const Vector3 target = looker->position() + Vector3(0, 0, 20);
        EXPECT_EQ(CheckWrongDirection::IsLookingAtObject(looker, target, 135), c.looking) << "yaw " << c.yaw;
    }
    EXPECT_TRUE(CheckWrongDirection::IsLookingAtObject(looker, looker->position() - Vector3(0, 0, 20), 400))
        << "a full circle sees everything";
}

// The bot finds its lane again from a bad start, through the driving controls alone.
TEST(AutopilotTest, SteersBackIntoItsLaneAndStaysOnTheRoad) {
    Engine engine;
    engine.CreateScene("Trip", [](Scene& s) {
        BuildTripScene(s, GameOptions{.autopilot = true, .noConsumption = true});
        GameObject* car = GameObject::Find("PlayerCar");
        // Moved inside the scene builder, so the bad start, off to the side and turned 20 degrees,
        // is in place before the first frame runs.
        car->transform()->SetPosition(Vector3(-3, 0, 30));
        car->transform()->SetEulerAngles(Vector3(0, 20, 0));
        // The player waits at the moved car's door.
        GameObject::Find("Player")->transform()->SetPosition(car->transform()->GetChild(1)->position());
    });
    engine.Simulate(40);
    GameObject* car = GameObject::Find("PlayerCar");
    auto* bot = FindObjectOfType<Autopilot>();
    ASSERT_NE(bot, nullptr);
    EXPECT_NEAR(car->transform()->position().x, bot->laneX, 0.5f);
    // A forward z above 0.99 means the heading is within about 8 degrees of the road.
    EXPECT_GT(car->transform()->forward().z, 0.99f);
    EXPECT_FALSE(bot->leftRoad);
    EXPECT_GT(car->transform()->position().z, 500) << "and it kept going";
}

// In a window frames come faster than physics steps and unevenly: the bot's speed reading stays
// the car's, not the move over a frame-rate jitter.
TEST(AutopilotTest, ReadsTheCarsSpeedRightWithFramesShorterThanAStep) {
    Engine engine;
    engine.CreateScene("Trip", [](Scene& s) { BuildTripScene(s, GameOptions{.autopilot = true, .noConsumption = true}); });
    // The five lengths add up to 0.0269 s, so 4000 frames cover about 21.5 simulated seconds.
    const double frames[] = {0.004, 0.0065, 0.005, 0.0071, 0.0043};
    CarController* car = nullptr;
    for (int i = 0; i < 4000; ++i) {
        engine.Frame(frames[i % 5]);
        car = GameManager::Dravo_CarController.Get();
    }
    auto* bot = FindObjectOfType<Autopilot>();
    ASSERT_NE(bot, nullptr);
    ASSERT_NE(car, nullptr);
    // Without this, a car that never got going would pass the speed limit check below.
    EXPECT_GT(car->speed(), 50) << "under way";
    EXPECT_LE(bot->maxSpeedSeen, car->maxSpeed + 1);
}

}  // namespace
