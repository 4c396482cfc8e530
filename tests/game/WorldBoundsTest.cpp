// The land round the road as a player meets it: ground under every place the car or the player
// can reach, a band they can't leave, the road behind the car, and nothing left falling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/WorldOrigin.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "game/profile/GameData.h"
#include "game/player/Controller.h"
#include "engine/physics/CharacterController.h"
#include "game/scenes/PlayerBuilder.h"
#include "game/scenes/Terrain.h"
#include "game/scenes/TripScene.h"
#include "game/supplies/PickableHandler.h"
#include "game/trip/CarController.h"
#include "game/trip/CheckWrongDirection.h"
#include "game/trip/FallRecovery.h"
#include "game/trip/GameManager.h"
#include "tests/game/TripTestSupport.h"

using namespace torvan;

namespace {

class WorldBoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameData::Instance()->SetTutorialNumber(5);  // no tutorial pages in the way
        engine.CreateScene("Trip", [](Scene& s) { BuildTripScene(s, GameOptions{.noConsumption = true}); });
        input = &InputSystem::Get().CreateSource<ScriptedInputSource>();
        gm = GameManager::Instance.Get();
        ASSERT_NE(gm, nullptr);
        car = gm->PlayerCar.Get();
        controller = GameManager::Dravo_CarController.Get();
        ASSERT_TRUE(car && controller);
    }
    void Drive() {
        torvan::testing::TakeTheWheel(engine, *input);
        ASSERT_TRUE(controller->canControl);
    }
    // Today's z of a point `z` metres along the road from the trip's start, wherever the
    // world's origin has been moved to.
    static float Here(double z) { return static_cast<float>(z - WorldOrigin::Current().offset().z); }
    // Puts the car down at (x, z along the road), turned `yaw` degrees from along the road,
    // rolling forward at `speed` m/s.
    void PlaceCar(float x, double z, float yaw, float speed) {
        car->transform()->SetPosition(Vector3(x, 0.3f, Here(z)));
        car->transform()->SetRotation(Quaternion::Euler(0, yaw, 0));
        car->GetComponent<Rigidbody>()->SetVelocity(Quaternion::Euler(0, yaw, 0) * Vector3(0, 0, speed));
        car->GetComponent<Rigidbody>()->SetAngularVelocity(Vector3::zero());
    }
    // The ground's height under (x, z along the road), or NaN with nothing there.
    static float GroundAt(float x, double z) {
        RaycastHit hit;
        if (!Physics::Raycast(Vector3(x, 60, Here(z)), Vector3::down(), hit, 200, Physics::AllLayers,
                              QueryTriggerInteraction::Ignore))
            return std::nanf("");
        return hit.point.y;
    }
    // Sends the patch the car starts on ahead, the way crossing into the second one does.
    void CrossIntoTheSecondPatch() {
        PlaceCar(2, 3012, 0, 20);
        engine.Simulate(0.5);
        ASSERT_EQ(gm->patchesRecycled, 1);
    }

    Engine engine;
    ScriptedInputSource* input = nullptr;
    GameManager* gm = nullptr;
    GameObject* car = nullptr;
    CarController* controller = nullptr;
};

TEST_F(WorldBoundsTest, ThereIsGroundEverywhereTheCarOrThePlayerCanReachAndOutToTheFog) {
    // Behind the road's beginning, off the road to each side, in the rough, at the fence and
    // beyond it, along both patches.
    const float points[][2] = {{0, -20},   {0, -39},     {-100, -30},  {0, -1200}, {300, 100},  {-300, 1500},
                               {399, 2000}, {-399, 200}, {1000, 2999}, {-1300, 10}, {200, 5990}, {-390, 3001}};
    engine.Simulate(0.5);
    for (const auto& p : points) {
        const float y = GroundAt(p[0], p[1]);
        EXPECT_FALSE(std::isnan(y)) << "no ground at (" << p[0] << ", " << p[1] << ")";
        if (!std::isnan(y) && std::abs(p[0]) < terrain::kFenceAt) {
            EXPECT_NEAR(y, 0, 0.03f) << p[0] << ", " << p[1];
        }
    }

    // Once the first patch has gone ahead, the road the car came along is still there behind it,
    // and it goes back with a car that drives back along it, as far as the road's beginning.
    Drive();
    CrossIntoTheSecondPatch();
    for (float back : {-20.0f, -500.0f, -2990.0f})
        EXPECT_NEAR(GroundAt(2, 3000 + back), 0.01f, 0.03f) << "no road " << -back << " m behind the rear patch";
    EXPECT_FALSE(std::isnan(GroundAt(-300, 2500))) << "no land beside the road behind";
    PlaceCar(2, 1000, 180, 0);
    engine.Simulate(0.2);
    EXPECT_NEAR(GroundAt(2, 5), 0.01f, 0.03f) << "the road back to its beginning";
    EXPECT_NEAR(GroundAt(2, -20), 0, 0.03f) << "and the land behind it";
}

TEST_F(WorldBoundsTest, TheCarCanNotLeaveTheBand) {
    // Hard turns at speed off the road and across the sand, and a run straight at the fence from
    // the rough ground, with the throttle down all the way.
    struct Case {
        const char* what;
        float x, yaw, speed, steer, steerFor;
    } cases[] = {{"a hard right at 130 km/h", 2, 0, 36, 1, 1.5f},
                 {"a hard left at 130 km/h", 2, 0, 36, -1, 1.5f},
                 {"straight at the fence at 180 km/h", 240, 90, 50, 0, 0},
                 {"straight at the far fence at 180 km/h", -240, -90, 50, 0, 0}};
    Drive();
    for (const Case& c : cases) {
        PlaceCar(c.x, 400, c.yaw, c.speed);
        float widest = 0, lowest = 10;
        for (float t = 0; t < 40; t += 0.02f) {
            input->SetDriving(1, 0, t < c.steerFor ? c.steer : 0, false);
            engine.Frame();
            const Vector3 at = car->transform()->position();
            widest = std::max(widest, std::abs(at.x));
            lowest = std::min(lowest, at.y);
        }
        input->SetDriving(0, 0, 0, false);
        EXPECT_LT(widest, terrain::kFenceAt) << c.what << ": the car got past the fence";
        EXPECT_GT(lowest, -0.5f) << c.what << ": the car went through the ground";
    }
    EXPECT_EQ(FindObjectOfType<FallRecovery>()->recoveries, 0) << "held by the land, not picked up after a fall";
}

TEST_F(WorldBoundsTest, ThePlayerOnFootCanNotLeaveTheBand) {
    GameObject* player = gm->Player.Get();
    ASSERT_NE(player, nullptr);
    engine.Frame();
    for (float yaw : {90.0f, -90.0f, 180.0f}) {
        player->transform()->SetPosition(Vector3(yaw == 180 ? 0 : (yaw > 0 ? 380 : -380), PLAYER_HEIGHT * 0.5f + 0.02f,
                                                 yaw == 180 ? -20 : 300));
        player->transform()->SetRotation(Quaternion::Euler(0, yaw, 0));
        input->SetAxis("Vertical", 1);
        float worst = 0;
        for (int frame = 0; frame < 300; ++frame) {
            if (frame % 25 == 0) input->TapKey(KeyCode::Space);  // jumping at it doesn't help
            engine.Frame();
            const Vector3 at = player->transform()->position();
            worst = std::max(worst, yaw == 180 ? -at.z : std::abs(at.x));
        }
        input->SetAxis("Vertical", 0);
        const float limit = yaw == 180 ? terrain::kStartFenceBehind : terrain::kFenceAt;
        EXPECT_LT(worst, limit) << "walking at " << yaw << " degrees got past the fence";
    }
}

TEST_F(WorldBoundsTest, WhateverFallsBelowTheGroundIsPutBackOnTheRoadWithANotice) {
    auto* fall = FindObjectOfType<FallRecovery>();
    ASSERT_NE(fall, nullptr);
    ASSERT_TRUE(fall->notice);
    auto* recorder = car->GetComponent<CheckWrongDirection>();

    // The car, driven, well under the ground and falling fast.
    Drive();
    PlaceCar(350, 1200, 0, 0);
    car->transform()->SetPosition(Vector3(350, -30, 1200));
    car->GetComponent<Rigidbody>()->SetVelocity(Vector3(0, -150, 0));
    engine.Frame();  // the test's own jump there is counted as the wheels last saw the road
    const double driven = recorder->totalDistance;
    const float profile = GameData::Instance()->DistanceTravelled();
    for (int frame = 0; frame < 50 && fall->recoveries == 0; ++frame) engine.Frame();
    EXPECT_TRUE(fall->notice->activeSelf()) << "the player is told";
    engine.Simulate(3);
    const Vector3 c = car->transform()->position();
    EXPECT_NEAR(c.x, 2, 0.5f) << "in its lane";
    EXPECT_NEAR(c.z, 1200, 2) << "where it fell";
    EXPECT_GT(c.y, -0.5f);
    EXPECT_LT(car->GetComponent<Rigidbody>()->velocity().magnitude(), 1) << "standing, not still falling";
    EXPECT_EQ(fall->recoveries, 1);
    EXPECT_LT(recorder->totalDistance - driven, 1) << "the way back up is no distance";
    EXPECT_LT(GameData::Instance()->DistanceTravelled() - profile, 1);

    // Never put back behind where the road begins.
    car->transform()->SetPosition(Vector3(0, -30, -600));
    engine.Simulate(1);
    EXPECT_GT(car->transform()->position().z, 0) << "on the road, not behind its beginning";
    EXPECT_EQ(fall->recoveries, 2);

    // On foot, the player and a can lying loose, dropped where there is nothing under them.
    input->SetDriving(0, 1, 0, false);
    engine.Simulate(2);
    input->PressUiButton("ExitCar");
    engine.Simulate(0.5);
    GameObject* player = gm->Player.Get();
    ASSERT_TRUE(player && player->activeInHierarchy());
    PickableHandler* loose = nullptr;
    for (PickableHandler* item : FindObjectsOfType<PickableHandler>())
        if (item->IsKind(EPickableType::Gasoline) && item->IsStored()) loose = item;
    ASSERT_NE(loose, nullptr);
    loose->SetIsStored(false);
    loose->transform()->SetParent(nullptr);
    loose->transform()->SetPosition(Vector3(0, -50, 800));
    player->transform()->SetPosition(Vector3(150, -40, 700));
    engine.Simulate(1);
    const Vector3 p = player->transform()->position();
    EXPECT_NEAR(p.z, 700, 1) << "put back where it fell";
    EXPECT_LT(std::abs(p.x), 10.0f) << "beside the road";
    EXPECT_NEAR(p.y - PLAYER_HEIGHT * 0.5f, 0, 0.1f) << "standing on it";
    const Vector3 can = loose->transform()->position();
    EXPECT_GT(can.y, -0.5f) << "the can is back up";
    EXPECT_NEAR(can.z, 800, 1);
    EXPECT_EQ(fall->recoveries, 4);
}

TEST_F(WorldBoundsTest, TheOdometerCountsOnlyDrivingAlongTheGround) {
    // A ledge beside the road, 20 m up: the car rolls off it and comes down on the sand.
    GameObject* ledge = engine.activeScene().CreateGameObject("Ledge");
    ledge->transform()->SetPosition(Vector3(2, 10, 1050));
    ledge->AddComponent<BoxCollider>()->size = Vector3(8, 20, 100);
    Drive();
    auto* recorder = car->GetComponent<CheckWrongDirection>();
    struct Case {
        const char* what;
        float y, z;
    } cases[] = {{"on the flat", 0.3f, 1200}, {"off the ledge", 20.3f, 1070}};
    for (const Case& c : cases) {
        PlaceCar(2, c.z, 0, 12);
        car->transform()->SetPosition(Vector3(2, c.y, c.z));
        engine.Simulate(0.3);
        const double trip0 = recorder->totalDistance;
        const float profile0 = GameData::Instance()->DistanceTravelled();
        const Vector3 from = car->transform()->position();
        bool flew = false;
        input->SetDriving(0.3f, 0, 0, false);
        for (float t = 0; t < 5; t += 0.02f) {
            engine.Frame();
            flew = flew || controller->groundedWheels() == 0;
        }
        input->SetDriving(0, 1, 0, false);
        engine.Simulate(2);
        Vector3 moved = car->transform()->position() - from;
        const float vertical = moved.y;
        moved.y = 0;
        const double counted = recorder->totalDistance - trip0;
        EXPECT_NEAR(GameData::Instance()->DistanceTravelled() - profile0, counted, 0.05) << c.what;
        if (c.y < 1) {
            EXPECT_FALSE(flew) << c.what;
            EXPECT_NEAR(counted, moved.magnitude(), 0.02 * moved.magnitude()) << c.what;
        } else {
            ASSERT_TRUE(flew) << "the car never left the ledge";
            EXPECT_LT(vertical, -15) << "the car came down";
            // What it covered in the air, two seconds' fall, counts for nothing.
            EXPECT_LT(counted, moved.magnitude() - 5) << c.what;
            EXPECT_GT(counted, 0.3 * moved.magnitude()) << c.what << ": the driving either side still counts";
        }
    }
}

}  // namespace
