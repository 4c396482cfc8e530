/*
 * Checks how a car takes its upgrades from the profile, drains its fluids and stops itself when
 * one is empty. The fixture builds a small scene and runs one frame, so a test starts with a car
 * whose Start has already run. Some tests then call a single step of the car with chosen numbers,
 * while others run the engine and let the frames do the calling. The two halves of the behaviour
 * meet in throttlePermission: consumption sets it to 0 when a fluid that is being used runs out,
 * and the starved check then stops the engine and fills in the HUD's notice.
 */
#include <gtest/gtest.h>
// Adding physics components needs Bullet's types complete.
#include <btBulletDynamicsCommon.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Text.h"
#include "engine/vehicle/VehicleSetup.h"
#include "game/hud/GUIManager.h"
#include "game/profile/GameData.h"
#include "game/trip/CarController.h"

using namespace torvan;

namespace {

/// A road, the player's car on it (started, driver in) and the HUD's out-of-fluid notice.
class CarControllerTest : public ::testing::Test {
protected:
    Engine engine;
    // These pointers are filled in SetUp and not freed here; they refer to objects made through
    // the input system and the scene.
    ScriptedInputSource* input = nullptr;
    CarController* car = nullptr;
    GUIManager* hud = nullptr;
    GameObject* notice = nullptr;

    void SetUp() override {
        input = &InputSystem::Get().CreateSource<ScriptedInputSource>();
        engine.CreateScene("Trip", [&](Scene& scene) {
            // The box is 2 high and centred at y = -1, so its top lies at y = 0. Its length of
            // 4000 leaves room for the tests that drive off at full throttle.
            auto* ground = scene.CreateGameObject("Ground")->AddComponent<BoxCollider>();
            ground->size = Vector3(400, 2, 4000);
            ground->center = Vector3(0, -1, 0);
            GameObject* object = scene.CreateGameObject("Dravo");
            car = VehicleSetup{}.Apply<CarController>(*object);
            // Both flags are set before the first frame, so Start already finds them.
            car->engineRunningAtStart = true;
            car->canControl = true;

            GameObject* canvas = scene.CreateGameObject("HUD");
            hud = canvas->AddComponent<GUIManager>();
            hud->fuelTitle = scene.CreateGameObject("FuelTitle")->AddComponent<Text>();
            hud->fuelDescription = scene.CreateGameObject("FuelDescription")->AddComponent<Text>();
            notice = scene.CreateGameObject("NotEnoughFuel");
            // Hidden from the beginning, so that finding it active later means the car has shown
            // it.
            notice->SetActive(false);
            hud->notEnoughFuel = notice;
        });
        engine.Frame();  // Start: upgrades and the starting fluids
    }

    void ExpectNotice(const std::string& title, const std::string& description) {
        EXPECT_TRUE(notice->activeSelf());
        EXPECT_EQ(hud->fuelTitle->text, title);
        EXPECT_EQ(hud->fuelDescription->text, description);
    }
    // The texts must be empty as well, so a test that has already seen a notice has to clear both
    // of them before calling this.
    void ExpectNoNotice() {
        EXPECT_FALSE(notice->activeSelf());
        EXPECT_EQ(hud->fuelTitle->text, "");
        EXPECT_EQ(hud->fuelDescription->text, "");
    }
};

// ---------------------------------------------------------------------------------------------
// Upgrades and start values

TEST_F(CarControllerTest, SetUpgradesRoundsTheProfileValuesHalvesToEven) {
    GameData& data = *GameData::Instance();
    EXPECT_EQ(car->maxSpeed, 100) << "a fresh profile";
    EXPECT_EQ(car->brakeTorque, 2000);
    EXPECT_EQ(car->steeringSensitivity, 15);
    // The first two rows pin the rounding down: 120.5 goes to 120 but 121.5 goes to 122. Rounding
    // halves up would turn 120.5 into 121, and cutting off the fraction would turn 121.5 into 121.
    // The steering value 15 × 1.1 is 16.5, another half, and so ends at 16.
    struct Case {
        float speed, brake, steering;
        float wantSpeed, wantBrake, wantSteering;
    } cases[] = {
        {120.5f, 2000.5f, 16.5f, 120, 2000, 16},
        {121.5f, 2001.5f, 17.5f, 122, 2002, 18},
        // One and two bought levels: value × 1.1 as the shop stores it.
        {100 * 1.1f, 2000 * 1.1f, 15 * 1.1f, 110, 2200, 16},
        {100 * 1.1f * 1.1f, 2000 * 1.1f * 1.1f, 15 * 1.1f * 1.1f, 121, 2420, 18},
        {133.1f, 2662.49f, 19.965f, 133, 2662, 20},
    };
    // SetUpgrades reads the profile afresh on each call, so one car can go through all the rows.
    // The results are whole numbers, which makes the exact comparisons sound.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        data.SetCarMaxSpeed(c.speed);
        data.SetCarBrakeSensitivity(c.brake);
        data.SetCarSteeringSensitivity(c.steering);
        car->SetUpgrades();
        EXPECT_EQ(car->maxSpeed, c.wantSpeed);
        EXPECT_EQ(car->brakeTorque, c.wantBrake);
        EXPECT_EQ(car->steeringSensitivity, c.wantSteering);
    }
}

TEST_F(CarControllerTest, StartTakesTheStoredUpgradesAndFillsTheStartingFluids) {
    GameData& data = *GameData::Instance();
    data.SetCarMaxSpeed(144.5f);
    data.SetCarBrakeSensitivity(2420.5f);
    data.SetCarSteeringSensitivity(18.15f);
    // A second car is needed because the fixture's car has already been through Start. This one is
    // created after the profile was changed, and the next frame runs its Start.
    GameObject* other = GameObject::Create("Second car");
    auto* fresh = VehicleSetup{.makeWheelObjects = false}.Apply<CarController>(*other);
    fresh->fuel = 99;  // whatever the scene held, Start sets the trip's starting values
    engine.Frame();
    // The halves again go to the even side: 144.5 gives 144 and 2420.5 gives 2420.
    EXPECT_EQ(fresh->maxSpeed, 144);
    EXPECT_EQ(fresh->brakeTorque, 2420);
    EXPECT_EQ(fresh->steeringSensitivity, 18);

    EXPECT_EQ(fresh->fuelCapacity, 10);
    EXPECT_EQ(fresh->fuel, 4);
    EXPECT_EQ(fresh->engineOilCapacity, 4);
    EXPECT_EQ(fresh->engineOil, 3.6363635f);
    EXPECT_EQ(fresh->coolantCapacity, 2);
    EXPECT_EQ(fresh->coolant, 1.8181818f);
    EXPECT_FALSE(fresh->useFuelConsumption || fresh->useEngineOilConsumption || fresh->useCoolantConsumption)
        << "consumption is off unless the scene's car switches it on";
    EXPECT_EQ(fresh->fuelConsumptionRate, 0.1f);
    EXPECT_EQ(fresh->engineOilConsumptionRate, 0.05f);
    EXPECT_EQ(fresh->coolantConsumptionRate, 0.025f);
}

// ---------------------------------------------------------------------------------------------
// Consumption

TEST_F(CarControllerTest, EachSwitchedOnFluidDrainsByRpmAndRate) {
    // The expected drops follow rpm × seconds × rate / 10000. With the gasoline rate of 0.1,
    // idling at 1000 rpm for one second takes 0.01, and a step of 0.02 s at 5000 rpm takes 0.001.
    struct Case {
        const char* what;
        bool fuelOn, oilOn, coolantOn;
        float rpm, seconds;
        float fuelDrop, oilDrop, coolantDrop;
    } cases[] = {
        {"idle for a second", true, true, true, 1000, 1, 0.01f, 0.005f, 0.0025f},
        {"one physics step at 5000 rpm", true, true, true, 5000, 0.02f, 0.001f, 0.0005f, 0.00025f},
        {"gasoline only", true, false, false, 3000, 1, 0.03f, 0, 0},
        {"coolant only", false, false, true, 3000, 1, 0, 0, 0.0075f},
        {"engine off", true, true, true, 0, 1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Levels and permission are set anew for each row, so that drops do not add up from one
        // row to the next.
        car->fuel = 4;
        car->engineOil = 3;
        car->coolant = 1.5f;
        car->throttlePermission = 1;
        car->useFuelConsumption = c.fuelOn;
        car->useEngineOilConsumption = c.oilOn;
        car->useCoolantConsumption = c.coolantOn;
        car->ConsumeFluids(c.rpm, c.seconds);
        // Subtracting from 4 costs some float precision, hence the tolerance. It is still far
        // below the smallest drop in the table, 0.00025.
        EXPECT_NEAR(4 - car->fuel, c.fuelDrop, 1e-6f);
        EXPECT_NEAR(3 - car->engineOil, c.oilDrop, 1e-6f);
        EXPECT_NEAR(1.5f - car->coolant, c.coolantDrop, 1e-6f);
        EXPECT_EQ(car->throttlePermission, 1) << "nothing ran dry";
    }
}

TEST_F(CarControllerTest, LevelsStayWithinTankAndAnEmptyOneTakesThePermission) {
    car->useFuelConsumption = car->useEngineOilConsumption = car->useCoolantConsumption = true;
    car->fuel = 12;  // overfilled from a can: the next step clamps it
    // At 0 rpm nothing drains, so the fall from 12 to the capacity of 10 comes from the clamp
    // alone.
    car->ConsumeFluids(0, 0.02f);
    EXPECT_EQ(car->fuel, car->fuelCapacity);
    EXPECT_EQ(car->throttlePermission, 1);

    car->engineOil = 0.0001f;
    // One second at 6000 rpm would take 0.03 of oil, far more than the 0.0001 left, so without the
    // lower limit the level would end below zero.
    car->ConsumeFluids(6000, 1);
    EXPECT_EQ(car->engineOil, 0) << "never below empty";
    EXPECT_EQ(car->throttlePermission, 0);

    // An empty fluid whose consumption is off does not stop the engine.
    car->engineOil = 1;
    car->coolant = 0;
    car->useCoolantConsumption = false;
    // Given back by hand after the oil ran dry, so the last check shows whether this call alone
    // takes it away.
    car->throttlePermission = 1;
    car->ConsumeFluids(1000, 0.02f);
    EXPECT_EQ(car->throttlePermission, 1);
}

TEST_F(CarControllerTest, IdlingForTenSecondsBurnsATenthOfALitre) {
    car->useFuelConsumption = true;
    car->canControl = false;  // parked with the engine running: it idles
    engine.Simulate(10);
    EXPECT_EQ(car->engineRPM(), 1000);
    // 1000 rpm × 10 s × 0.1 / 10000 is 0.1, which leaves 3.9 of the starting 4. The tolerance is
    // wider than in the table above because the drain is summed over many small steps.
    EXPECT_NEAR(car->fuel, 3.9f, 1e-4f);
    EXPECT_EQ(car->engineOil, 3.6363635f) << "its consumption is off";
}

// ---------------------------------------------------------------------------------------------
// Out of fluid

TEST_F(CarControllerTest, GasolineRunningDryWhileDrivingStopsTheEngineAndSaysSo) {
    car->useFuelConsumption = true;
    // Even at idle, 0.01 a second, this is gone after 0.2 s, so one simulated second is ample for
    // the engine to starve.
    car->fuel = 0.002f;
    car->coolant = 0;  // dry too, but the gasoline notice wins
    input->SetDriving(1, 0, 0, false);
    engine.Simulate(1);
    EXPECT_FALSE(car->engineRunning());
    EXPECT_EQ(car->fuel, 0);
    EXPECT_EQ(car->throttleInput, 0) << "the pedal is ignored";
    ExpectNotice("Low Gasoline", "You Don't Have Enough Gasoline");
    // Taken after the engine has died. The pedal is still held down in the input source, so a
    // falling speed shows that it no longer drives the car.
    const float coasting = car->speed();
    engine.Simulate(1);
    EXPECT_LT(car->speed(), coasting) << "no more pull";
}

// Each row fills one more fluid than the row before, which moves the first empty one along the
// order.
TEST_F(CarControllerTest, NoticeNamesTheFirstEmptyFluidInGasolineCoolantOilOrder) {
    struct Case {
        float fuel, coolant, oil;
        const char* title;
        const char* description;
    } cases[] = {
        {0, 0, 0, "Low Gasoline", "You Don't Have Enough Gasoline"},
        {1, 0, 0, "Low Coolant", "You Don't Have Enough Coolant"},
        {1, 1, 0, "Low Engine Oil", "You Don't Have Enough Engine Oil"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        // The row before stopped the engine, so it has to be started again. The 1.1 s cover the
        // cranking, and the fluids that are still empty do not prevent the start because their
        // consumption is off in this fixture.
        if (!car->engineRunning()) car->ToggleEngine();
        engine.Simulate(1.1f);
        ASSERT_TRUE(car->engineRunning());
        notice->SetActive(false);
        car->fuel = c.fuel;
        car->coolant = c.coolant;
        car->engineOil = c.oil;
        // The permission is taken by hand and the check called directly, with no frame between
        // them, so the outcome depends on just the levels set above.
        car->throttlePermission = 0;
        car->StopEngineWhenStarved();
        EXPECT_FALSE(car->engineRunning());
        ExpectNotice(c.title, c.description);
    }
}

TEST_F(CarControllerTest, AnEngineAlreadyStoppedGetsNoNotice) {
    // Switching a running engine off takes effect at once, whereas starting one takes time for
    // cranking.
    car->ToggleEngine();
    ASSERT_FALSE(car->engineRunning());
    car->fuel = 0;
    engine.Simulate(0.5f);
    EXPECT_FALSE(car->engineRunning());
    ExpectNoNotice();
}

TEST_F(CarControllerTest, LostPermissionWithEveryFluidPresentStopsQuietly) {
    ASSERT_TRUE(car->engineRunning());
    // With all fluids present there is none to name, so the engine stops while the notice and its
    // texts stay untouched.
    car->throttlePermission = 0;
    engine.Frame();
    EXPECT_FALSE(car->engineRunning());
    ExpectNoNotice();
}

TEST_F(CarControllerTest, OnlyTheDriversCarStopsItself) {
    // The state set here would stop a car with a driver in it; the missing control is what keeps
    // this engine running.
    car->canControl = false;
    car->fuel = 0;
    car->throttlePermission = 0;
    engine.Simulate(0.5f);
    EXPECT_TRUE(car->engineRunning()) << "the check runs only while the player drives";
    ExpectNoNotice();
}

TEST_F(CarControllerTest, RestartingWithAFluidStillEmptyStopsAgainWithTheNotice) {
    car->useCoolantConsumption = true;
    car->coolant = 0;
    // Two frames leave room for both steps: consumption finds the coolant empty and takes the
    // permission, then the check stops the engine.
    engine.Frame();
    engine.Frame();
    ASSERT_FALSE(car->engineRunning());
    ExpectNotice("Low Coolant", "You Don't Have Enough Coolant");
    notice->SetActive(false);
    hud->fuelTitle->text.clear();
    hud->fuelDescription->text.clear();

    car->ToggleEngine();  // the player gets back in
    engine.RunFrames(49);
    EXPECT_FALSE(car->engineRunning()) << "still cranking";
    ExpectNoNotice();
    // The notice below is what proves that the engine caught, since an engine that is not running
    // gets none.
    engine.RunFrames(3);
    EXPECT_FALSE(car->engineRunning()) << "caught, then died on the next step";
    ExpectNotice("Low Coolant", "You Don't Have Enough Coolant");

    // Topped up, the next start holds.
    notice->SetActive(false);
    // Coolant consumption stays on, so this start holds because of the refill and not because the
    // check has been avoided.
    car->coolant = 1;
    car->ToggleEngine();
    engine.Simulate(1.5f);
    EXPECT_TRUE(car->engineRunning());
    EXPECT_EQ(car->throttlePermission, 1);
    input->SetDriving(1, 0, 0, false);
    engine.Simulate(1);
    EXPECT_GT(car->speed(), 10.0f);
    EXPECT_FALSE(notice->activeSelf());
}

TEST_F(CarControllerTest, WithoutAHudTheEngineStillDies) {
    GameObject* canvas = hud->gameObject();
    // The frame after this lets the removal take effect. From here on the hud pointer must not be
    // used, which is why the test looks at the engine alone.
    Destroy(canvas);
    engine.Frame();
    ASSERT_FALSE(GUIManager::Instance);
    car->fuel = 0;
    car->useFuelConsumption = true;
    engine.Frame();
    engine.Frame();
    EXPECT_FALSE(car->engineRunning());
}

}  // namespace
