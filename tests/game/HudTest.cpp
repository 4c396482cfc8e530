/*
 * Checks the trip scene's HUD by setting game state, running engine frames and reading the widgets
 * back. Most tests share a fixture that hangs bare UI objects on the HUD before the first frame;
 * each then writes to the car, the game manager or the profile, or presses a scripted button, and
 * expects the HUD to follow after a frame or more. The pause and tutorial tests run their own
 * engine, because they reload or rebuild the trip. Everything is reached through static instances,
 * so a scene has to be built before they are read.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/physics/Rigidbody.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/hud/Cash.h"
#include "game/hud/GUIManager.h"
#include "game/profile/GameData.h"
#include "game/scenes/TripScene.h"
#include "game/trip/CarController.h"
#include "game/trip/GameManager.h"
#include "game/trip/TutorialOverlay.h"

using namespace torvan;

namespace {

// Each call makes a new object, so no two widgets wired through it share a GameObject. The
// component is returned because the HUD's fields take components, not objects.
template <class T>
T* Ui(const char* name) {
    return GameObject::Create(name)->AddComponent<T>();
}

// The trip scene with the HUD's texts, gauges and panels wired to plain UI objects.
class HudTest : public ::testing::Test {
protected:
    // The order matters: the scene has to be built before the instances are read, and the widgets
    // are wired before the closing frame, so that the HUD's first update already finds them.
    void SetUp() override {
        engine.CreateScene("Trip", [](Scene& s) { BuildTripScene(s, GameOptions{.noConsumption = true}); });
        hud = GUIManager::Instance.Get();
        // A fatal failure in SetUp makes gtest skip the test body, so no test goes on with a null
        // HUD.
        ASSERT_NE(hud, nullptr);
        hud->distance = Ui<Text>("Distance");
        hud->speed = Ui<Text>("Speed");
        hud->infoDesc = Ui<Text>("InfoDesc");
        hud->hungerText = Ui<Text>("Hunger");
        hud->fuelBar = Ui<Image>("FuelBar");
        hud->coolantBar = Ui<Image>("CoolantBar");
        hud->engineOilBar = Ui<Image>("OilBar");
        hud->infoPopup = GameObject::Create("InfoPopup");
        hud->failedPanel = GameObject::Create("FailedPanel");
        // Hidden at the start, so that finding it active in the hunger test proves the failure
        // opened it.
        hud->failedPanel->SetActive(false);
        car = GameManager::Dravo_CarController.Get();
        gm = GameManager::Instance.Get();
        input = &InputSystem::Get().CreateSource<ScriptedInputSource>();
        engine.Frame();
    }
    // Runs the scene that the raw pointers below lead into; the fixture deletes none of them.
    Engine engine;
    GUIManager* hud = nullptr;
    CarController* car = nullptr;
    GameManager* gm = nullptr;
    ScriptedInputSource* input = nullptr;
};

// The rows cover no fluid low and all seven combinations of low ones. The line names the low
// fluids in a fixed order of gasoline, engine oil, coolant, and is red whenever it names one. The
// 0.15 and 0.16 rows pin the limit from both sides: 0.15 warns, 0.16 doesn't.
TEST_F(HudTest, AdviceLinePicksTheWorstNewsAboutTheFluids) {
    struct Case {
        float fuel, oil, coolant;  // fractions of capacity
        const char* text;
        bool red;
    } cases[] = {
        {0.5f, 0.5f, 0.5f, "Reach the Border of Torvan!", false},
        {0.15f, 0.5f, 0.5f, "Gasoline Running Out!", true},  // exactly at the warning level
        {0.16f, 0.5f, 0.5f, "Reach the Border of Torvan!", false},
        {0.1f, 0.5f, 0.1f, "Gasoline and Coolant Running Out!", true},
        {0.1f, 0.1f, 0.5f, "Gasoline and Engine Oil Running Out!", true},
        {0.1f, 0.1f, 0.1f, "Gasoline, Engine Oil and Coolant Running Out!", true},
        {0.5f, 0.1f, 0.1f, "Engine Oil and Coolant Running Out!", true},
        {0.5f, 0.1f, 0.5f, "Engine Oil Running Out!", true},
        {0.5f, 0.5f, 0.0f, "Coolant Running Out!", true},
    };
    for (const Case& c : cases) {
        // Fractions are scaled by each capacity, so the rows hold whatever size the car's tanks
        // are. All three levels are written each time, leaving nothing over from the row before.
        car->fuel = c.fuel * car->fuelCapacity;
        car->engineOil = c.oil * car->engineOilCapacity;
        car->coolant = c.coolant * car->coolantCapacity;
        engine.Frame();
        EXPECT_EQ(hud->infoDesc->text, c.text) << c.fuel << " " << c.oil << " " << c.coolant;
        EXPECT_EQ(hud->infoDesc->color, c.red ? Color(1, 0, 0, 1) : Color(1, 1, 1, 1)) << c.text;
    }
}

TEST_F(HudTest, WrongDirectionOutranksTheFluidsOnlyAboveTenKmh) {
    GameManager::CanShowWrongMsg = true;
    car->fuel = 0.1f * car->fuelCapacity;  // low fuel, so the fallback is the fluid warning
    auto* body = car->GetComponent<Rigidbody>();
    // Turned half round, the car faces -z, and the velocities below also point to -z: it drives
    // forwards, but against the road.
    car->transform()->SetRotation(Quaternion::Euler(0, 180, 0));
    struct Case {
        float kmh;
        const char* text;
    } cases[] = {{9, "Gasoline Running Out!"}, {20, "WRONG DIRECTION!"}};
    for (const Case& c : cases) {
        // Velocity is in metres per second, so 9 km/h becomes 2.5 and 20 km/h about 5.6, one on
        // each side of the 10 km/h limit.
        body->SetVelocity(Vector3(0, 0, -c.kmh / 3.6f));
        engine.Frame();
        EXPECT_EQ(hud->infoDesc->text, c.text) << c.kmh << " km/h";
    }
    GameManager::CanShowWrongMsg = false;
    // The frame before has already moved the body on, so the speed is set afresh. That leaves the
    // flag as the only difference from the 20 km/h row.
    body->SetVelocity(Vector3(0, 0, -20 / 3.6f));
    engine.Frame();
    EXPECT_EQ(hud->infoDesc->text, "Gasoline Running Out!") << "not before the starting patch was crossed";
}

TEST_F(HudTest, GaugesSwingAtMostTheirRangeInASecondAndTextsShowMilesAndSpeed) {
    // An empty bar and a full tank give the longest possible swing, from 0 to 1. At one full range
    // a second it stands near 0.5 after half a second; the tolerance leaves room for a frame more
    // or less.
    hud->fuelBar->SetFillAmount(0);
    car->fuel = car->fuelCapacity;
    engine.Simulate(0.5);
    EXPECT_NEAR(hud->fuelBar->fillAmount(), 0.5f, 0.03f) << "half a swing in half a second";
    // 1.1 seconds in all, a little more than the full swing needs, so the bar must have stopped at
    // exactly 1 and not run past it.
    engine.Simulate(0.6);
    EXPECT_FLOAT_EQ(hud->fuelBar->fillAmount(), 1.0f);

    // The profile counts metres and the HUD shows miles: 12 times 1609.34 m reads as 12.
    GameData::Instance()->SetDistanceTravelled(1609.34f * 12);
    engine.Frame();
    EXPECT_EQ(hud->distance->text, "Distance: 12 Miles");
    // Only the unit is compared, the last four characters with the backslash counted as one, so
    // the test doesn't depend on the speed itself.
    EXPECT_EQ(hud->speed->text.substr(hud->speed->text.size() - 4), "\\KMH");
}

TEST_F(HudTest, InfoPopupShowsOnlyWhileDrivingAndTheCarButtonsSwap) {
    EXPECT_FALSE(hud->infoPopup->activeSelf()) << "the trip begins on foot";
    hud->enterCarBtn = GameObject::Create("EnterCarButton");
    hud->exitCarBtn = GameObject::Create("ExitCarButton");
    engine.Frame();
    EXPECT_TRUE(hud->enterCarBtn->activeSelf()) << "beside the driver's door";
    EXPECT_FALSE(hud->exitCarBtn->activeSelf());
    input->PressUiButton("EnterCar");
    // Two frames: the first takes the press and moves the player into the car, the second lets the
    // HUD react to it.
    engine.Frame();
    engine.Frame();
    EXPECT_TRUE(car->canControl);
    EXPECT_TRUE(hud->infoPopup->activeSelf()) << "the next frame after getting in";
    EXPECT_TRUE(hud->exitCarBtn->activeSelf());
    EXPECT_FALSE(hud->enterCarBtn->activeSelf());
    EXPECT_FALSE(gm->Player->activeSelf()) << "the on-foot set is put away";

    input->PressUiButton("ExitCar");
    engine.Frame();
    engine.Frame();
    EXPECT_FALSE(car->canControl);
    EXPECT_FALSE(hud->infoPopup->activeSelf());
    EXPECT_TRUE(gm->Player->activeSelf());
    EXPECT_LT(Vector3::Distance(gm->Player->transform()->position(), gm->exitPosition->position()), 0.3f)
        << "out at the car's exit point";

    // Walked off: no get-in button.
    gm->Player->transform()->SetPosition(gm->exitPosition->position() + Vector3(-10, 0, 0));
    // Ten metres from the exit point is out of reach of the door. The press that follows is
    // scripted by name, so it arrives even with the button hidden, and the refusal has to come
    // from the trip's own check.
    engine.Simulate(0.2);
    EXPECT_FALSE(hud->enterCarBtn->activeSelf());
    input->PressUiButton("EnterCar");
    engine.Frame();
    engine.Frame();
    EXPECT_FALSE(car->canControl) << "a press away from the car does nothing";
}

// Both levels are exact in binary, so they are true halves: 42.5 goes down to 42 and 43.5 up to
// 44. Rounding halves up would show 43 for the first.
TEST_F(HudTest, HungerCountsDownRoundingHalvesToEvenAndFailsAtZero) {
    struct Case {
        float food;
        const char* shown;
    } cases[] = {{42.5f, "42 / 100"}, {43.5f, "44 / 100"}};
    gm->HungerConsumption = 0;  // hold the level still to read it
    for (const Case& c : cases) {
        gm->FoodLevel = c.food;
        engine.Frame();
        EXPECT_EQ(hud->hungerText->text, c.shown);
    }
    // Has to exist before the level reaches zero, or the failure message would go by uncaught.
    LogCapture log;
    gm->HungerConsumption = 10;
    gm->FoodLevel = 1;
    engine.Simulate(0.5);
    EXPECT_LE(gm->FoodLevel, 0);
    EXPECT_TRUE(log.Contains("Failed! Hunger"));
    EXPECT_TRUE(hud->failedPanel->activeSelf());

    gm->FoodLevel = 100;  // a continue refills it, but the countdown stays ended
    engine.Simulate(1.0);
    EXPECT_FLOAT_EQ(gm->FoodLevel, 100);
    hud->StartHungerProcess();  // eating restarts it
    engine.Simulate(1.0);
    EXPECT_LT(gm->FoodLevel, 100);
}

// The trip is registered under build index 2 instead of being created directly, so that a restart
// has a scene to load again.
TEST(HudPauseTest, PauseStopsTheClockAndRestartReloadsTheTripRunning) {
    Engine engine;
    engine.AddSceneToBuild(2, "Trip", [](Scene& s) { BuildTripScene(s, GameOptions{.noConsumption = true}); });
    engine.LoadScene(2);
    engine.Frame();
    engine.Frame();
    GUIManager* hud = GUIManager::Instance.Get();
    GameManager* gm = GameManager::Instance.Get();
    ASSERT_TRUE(hud && gm);
    // The handle is kept for the comparison after the restart, because a new manager could be
    // given the old one's address and a raw pointer would then look unchanged.
    const ObjectHandle before = GameManager::Instance.Handle();
    hud->OnPause(0);
    EXPECT_FLOAT_EQ(Time::timeScale(), 0);
    const float food = gm->FoodLevel;
    engine.Simulate(1.0);
    EXPECT_FLOAT_EQ(gm->FoodLevel, food) << "nothing eats while paused";

    hud->OnRestart();
    engine.Frame();
    engine.Frame();
    EXPECT_FLOAT_EQ(Time::timeScale(), 1) << "a paused game is not carried into the next scene";
    // The pointers taken before the restart belong to the trip that was replaced, so the manager
    // is looked up again from here on.
    ASSERT_NE(GameManager::Instance.Get(), nullptr);
    EXPECT_FALSE(GameManager::Instance.Handle() == before) << "a fresh trip";
    EXPECT_EQ(engine.activeScene().buildIndex(), 2);
}

TEST_F(HudTest, SelectingAWeaponShowsFireAndTeachesItOnceNoneLeavesFireShowing) {
    hud->fireBtn = GameObject::Create("FireButton");
    hud->fireBtn->SetActive(false);
    hud->shopPanel = GameObject::Create("ShopPanel");
    TutorialOverlay* overlay = TutorialOverlay::Instance.Get();
    ASSERT_NE(overlay, nullptr);
    // Guards the precondition: the tutorial number must still be in the range of the teaching
    // trips, or the overlay checks below would fail for a reason unrelated to weapons.
    ASSERT_LE(GameData::Instance()->TutorialNumber(), 3);
    hud->SelectWeapon(2);
    EXPECT_EQ(GameManager::WeaponIndex, 2);
    EXPECT_TRUE(hud->fireBtn->activeSelf());
    EXPECT_FALSE(hud->shopPanel->activeSelf()) << "an open shop is closed for the tutorial";
    EXPECT_EQ(overlay->CurrentName(), "Fire");
    // Closed by hand, so that an overlay showing after the next selection could only have been
    // opened by it. That selection takes another weapon, which shows the lesson is given once for
    // all weapons and not once for each.
    overlay->Close();
    hud->SelectWeapon(0);
    EXPECT_FALSE(overlay->IsShowing()) << "taught once";
    hud->SelectWeapon(-1);  // death puts the weapons away
    EXPECT_EQ(GameManager::WeaponIndex, -1);
    EXPECT_TRUE(hud->fireBtn->activeSelf()) << "the fire button stays";
}

// A fresh profile's first three trips teach; only the first can't be closed.
TEST(HudTutorialTest, WanderlandsOnTheFirstThreeTripsClosableFromTheSecond) {
    Engine engine;
    // The fourth trip is the counter-check: its number still goes up, but no overlay may show.
    for (int trip = 1; trip <= 4; ++trip) {
        engine.CreateScene("Trip", [](Scene& s) { BuildTripScene(s, GameOptions{.noConsumption = true}); });
        engine.Frame();
        TutorialOverlay* overlay = TutorialOverlay::Instance.Get();
        ASSERT_NE(overlay, nullptr);
        EXPECT_EQ(GameData::Instance()->TutorialNumber(), trip);
        EXPECT_EQ(overlay->IsShowing(), trip <= 3) << "trip " << trip;
        if (trip <= 3) {
            EXPECT_EQ(overlay->CurrentName(), "Wanderlands");
            EXPECT_EQ(overlay->ShowsCloseButton(), trip > 1) << "trip " << trip;
        }
        // Clears the old trip at once, since no frame runs between here and the next scene being
        // built.
        for (GameObject* root : engine.activeScene().GetRootGameObjects()) engine.DestroyImmediate(root);
    }
}

TEST_F(HudTest, FlyingAmountsChangeTheProfileOnlyWhenTheyLand) {
    // The cash display with its landing zone, and an amount template, laid out on a canvas.
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<RectTransform>()->Stretch();
    GameObject* zone = GameObject::Create("CashUpdater");
    zone->transform()->SetParent(canvas->transform(), false);
    // The zone hangs at the canvas's (1, 1) corner and the start point below at its centre, so an
    // amount has a real distance to fly and can't have landed one frame after it was sent.
    zone->AddComponent<RectTransform>()->Place(Vector2(1, 1), Vector2(-100, -50), Vector2(160, 60));
    zone->AddComponent<torvan::CashUpdater>();
    GameObject* start = GameObject::Create("CashItemParent");
    start->transform()->SetParent(canvas->transform(), false);
    start->AddComponent<RectTransform>()->Place(Vector2(0.5f, 0.5f), Vector2(0, 0), Vector2(10, 10));
    GameObject* tmpl = engine.activeScene().CreatePrefab("CashItem");
    tmpl->AddComponent<RectTransform>()->sizeDelta = Vector2(80, 40);
    auto* label = tmpl->AddComponent<Text>();
    tmpl->AddComponent<Cash>()->amountText = label;
    hud->cashItem = tmpl;
    hud->cashItemParent = start->transform();
    engine.Frame();

    // Later checks are relative to this, so the test works with any starting balance.
    const int before = GameData::Instance()->Cash();
    hud->AddOrDeductCash(-60);
    engine.Frame();
    auto items = FindObjectsOfType<Cash>();
    // The template carries a Cash as well, but being a prefab it isn't found, so the single hit is
    // the flying copy.
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->amountText->text, "-60");
    EXPECT_EQ(items[0]->amountText->color, Color(1, 0, 0, 1));
    EXPECT_EQ(GameData::Instance()->Cash(), before) << "still flying";
    engine.Simulate(1.5);
    EXPECT_EQ(GameData::Instance()->Cash(), before - 60);
    EXPECT_FALSE(items[0]->gameObject()->activeSelf()) << "back in the pool";

    // The item found earlier can still be read because landing only deactivated it. The balance
    // ends at -60 + 25 = -35 from the start.
    hud->AddOrDeductCash(25);
    engine.Frame();
    EXPECT_EQ(items[0]->amountText->text, "+25") << "the pooled item is reused";
    EXPECT_EQ(items[0]->amountText->color, Color(0, 1, 0, 1));
    engine.Simulate(1.5);
    EXPECT_EQ(GameData::Instance()->Cash(), before - 35);
}

}  // namespace
