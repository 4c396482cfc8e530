/*
 * Plays through what surrounds driving on the fully built trip: getting in and out, sleeping in a
 * camp, and the tutorials that picking things up or entering the car sets off. Build makes a trip
 * for a given number of earlier trips and puts the opening tutorial away, and must come first in
 * each test because it fills the pointers the others use. The tests then act through UI buttons or
 * direct calls and let simulated time pass. Delayed effects are checked on both sides of their due
 * time.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "game/hud/GUIManager.h"
#include "game/profile/GameData.h"
#include "game/scenes/TripScene.h"
#include "game/supplies/Interaction.h"
#include "game/supplies/PickableHandler.h"
#include "game/trip/CarController.h"
#include "game/trip/GameManager.h"
#include "game/trip/TutorialOverlay.h"

using namespace torvan;

namespace {

// The trip as built, on a profile that has made `tripsBefore` trips already.
class CarEntryTest : public ::testing::Test {
protected:
    void Build(int tripsBefore) {
        engine_.reset();  // one trip at a time: the old one goes before the next is made
        engine_ = std::make_unique<Engine>();
        // Set before the scene is built, so that the trip finds the right count from its first
        // frame.
        GameData::Instance()->SetTutorialNumber(tripsBefore);
        engine_->CreateScene("Trip", [](Scene& s) { BuildTripScene(s, GameOptions{.noConsumption = true}); });
        input = &InputSystem::Get().CreateSource<ScriptedInputSource>();
        gm = GameManager::Instance.Get();
        car = GameManager::Dravo_CarController.Get();
        overlay = TutorialOverlay::Instance.Get();
        ASSERT_TRUE(gm && car && overlay);
        engine_->Frame();
        if (overlay->IsShowing()) {  // the opening tutorial: read and put away
            // A tutorial can be shown without a close button, as the driving one is on the first
            // trip, so skipping is allowed before closing.
            TutorialOverlay::SetSkippable(true);
            overlay->Close();
        }
    }
    // Runs two frames after the press, so that what the button sets off has happened by the time
    // the caller looks.
    void Press(const char* button) {
        input->PressUiButton(button);
        engine_->Frame();
        engine_->Frame();
    }
    // Looks under the car's Body and gives null when there is no such part or it has no
    // Interaction, so callers check the result first.
    Interaction* Part(const char* name) {
        Transform* t = car->transform()->Find(std::string("Body/") + name);
        return t ? t->gameObject()->GetComponent<Interaction>() : nullptr;
    }

    std::unique_ptr<Engine> engine_;
    ScriptedInputSource* input = nullptr;
    GameManager* gm = nullptr;
    CarController* car = nullptr;
    TutorialOverlay* overlay = nullptr;
};

TEST_F(CarEntryTest, DrivingTutorialFollowsTheFirstEntryBySecondOnTheFirstThreeTrips) {
    // Trip 1 shows the tutorial without a close button, trips 2 and 3 show it with one, and trip 4
    // does not show it. The trip number is one more than the count passed to Build.
    struct Case {
        int trip;
        bool shown;
        bool closable;
    } cases[] = {{1, true, false}, {2, true, true}, {3, true, true}, {4, false, false}};
    for (const Case& c : cases) {
        Build(c.trip - 1);
        Press("EnterCar");
        ASSERT_TRUE(car->canControl) << "trip " << c.trip;
        // 0.8 s and then 0.4 s more put the checks at about 0.8 and 1.2 s, one on each side of the
        // one-second delay.
        engine_->Simulate(0.8);
        EXPECT_NE(overlay->CurrentName(), "Dravo") << "not before a second has passed";
        engine_->Simulate(0.4);
        EXPECT_EQ(overlay->IsShowing() && overlay->CurrentName() == "Dravo", c.shown) << "trip " << c.trip;
        if (c.shown) {
            EXPECT_EQ(overlay->ShowsCloseButton(), c.closable) << "trip " << c.trip;
        }

        // Only the first entry of a trip teaches.
        if (overlay->IsShowing()) {
            TutorialOverlay::SetSkippable(true);
            overlay->Close();
        }
        Press("ExitCar");
        Press("EnterCar");
        // Longer than the delay, so a second showing would have appeared by now.
        engine_->Simulate(1.5);
        EXPECT_FALSE(overlay->IsShowing()) << "trip " << c.trip << ": once per scene";
    }
}

TEST_F(CarEntryTest, GettingInShutsTheCarAndGettingOutStandsThePlayerAtTheDoorEmptyHanded) {
    // Five earlier trips put this one past the three on which the driving tutorial would appear.
    Build(5);
    Interaction* trunk = Part("TrunkLid");
    Interaction* cap = Part("FuelCap");
    ASSERT_TRUE(trunk && cap);
    trunk->Open();
    cap->Open();
    // The lids take time to move, and isAlreadyOpened is read after they have had it, here and
    // again after getting in.
    engine_->Simulate(1.5);
    ASSERT_TRUE(trunk->isAlreadyOpened && cap->isAlreadyOpened);

    Press("EnterCar");
    engine_->Simulate(1.5);
    EXPECT_FALSE(trunk->isAlreadyOpened);
    EXPECT_FALSE(cap->isAlreadyOpened);
    EXPECT_FALSE(gm->Player->activeSelf()) << "the on-foot set is away while driving";
    EXPECT_TRUE(gm->CarControls->activeSelf());

    // Drive a little, turn, stop, get out.
    input->SetDriving(1, 0, 0.3f, false);
    // Driving off with some steering changes the car's place and heading, so the player has to be
    // put at the door where it is now, not where the trip began.
    engine_->Simulate(3);
    input->SetDriving(0, 1, 0, false);
    engine_->Simulate(4);
    Press("ExitCar");
    EXPECT_FALSE(car->canControl);
    EXPECT_FALSE(car->engineRunning());
    GameObject* player = gm->Player.Get();
    EXPECT_TRUE(player->activeSelf());
    EXPECT_LT(Vector3::Distance(player->transform()->position(), gm->exitPosition->position()), 0.3f);
    // A dot product of 0.98 allows about 11 degrees between the two directions.
    EXPECT_GT(Vector3::Dot(player->transform()->forward(), car->transform()->forward()), 0.98f)
        << "facing the way the car faces";
    EXPECT_EQ(GameManager::PickableHandler.Get(), nullptr) << "empty hands";
    EXPECT_FALSE(gm->CarControls->activeSelf());
}

TEST_F(CarEntryTest, SleepingIsForTheNightAndWakingShrinksTheCampAway) {
    Build(5);
    GameObject* camp = GameObject::Create("CampBlue(Clone)");
    GameObject* campCam = GameObject::Create("CameraPoint");
    campCam->transform()->SetParent(camp->transform());
    campCam->transform()->SetLocalPosition(Vector3(0, 1.5f, -2));
    GameObject* campExit = GameObject::Create("ExitPoint");
    campExit->transform()->SetParent(camp->transform());
    campExit->transform()->SetLocalPosition(Vector3(2, 0.9f, 0));
    // Both points are children of the camp and move with it: the camera point ends up at (-20,
    // 1.5, 48) and the exit at (-18, 0.9, 50).
    camp->transform()->SetPosition(Vector3(-20, 0, 50));
    GameManager::CurrentCamp = camp;
    GameManager::campCameraPosition = campCam->transform();
    GameManager::campExitPosition = campExit->transform();
    GUIManager::Instance->interactBtn->SetActive(true);

    // The same call is made by day first, with the camp already set up, so that night mode is the
    // one thing that differs.
    gm->GoToSleep();
    EXPECT_FALSE(gm->sleepCutscene->activeSelf()) << "not by day";
    EXPECT_TRUE(gm->Player->activeSelf());

    gm->IsNightMode = true;
    gm->GoToSleep();
    EXPECT_TRUE(gm->sleepCutscene->activeSelf());
    EXPECT_FALSE(gm->Player->activeSelf());
    EXPECT_LT(Vector3::Distance(gm->sleepCam->transform()->position(), campCam->transform()->position()), 0.01f);

    engine_->Simulate(4.1);  // the cutscene plays out and wakes the player
    EXPECT_FALSE(gm->sleepCutscene->activeSelf());
    EXPECT_FALSE(gm->IsNightMode) << "morning";
    EXPECT_TRUE(gm->Player->activeSelf());
    EXPECT_LT(Vector3::Distance(gm->Player->transform()->position(), campExit->transform()->position()), 0.3f);
    // The camp shrinks over about a second. Half a second in, its scale must lie between the two
    // ends, which rules out a jump; 0.6 s later it is gone.
    engine_->Simulate(0.5);
    const float half = camp->transform()->localScale().x;
    EXPECT_GT(half, 0.2f);
    EXPECT_LT(half, 0.8f);
    engine_->Simulate(0.6);
    EXPECT_FALSE(camp->activeSelf()) << "shrunk away and back in the pool";
    EXPECT_EQ(camp->transform()->localScale(), Vector3::one()) << "ready to be pitched again at full size";
    EXPECT_FALSE(GUIManager::Instance->interactBtn->activeSelf());
}

TEST_F(CarEntryTest, PickingUpACanTeachesDroppingOnceButTheNozzleNever) {
    Build(0);
    PickableHandler* nozzle = nullptr;
    PickableHandler* can = nullptr;
    // Takes the first item found of each kind.
    for (PickableHandler* item : FindObjectsOfType<PickableHandler>()) {
        if (!nozzle && item->IsKind(EPickableType::PumpNozzel)) nozzle = item;
        if (!can && item->IsKind(EPickableType::Gasoline)) can = item;
    }
    ASSERT_TRUE(nozzle && can);
    nozzle->SetIsPicked(true);
    // Well past the one-second delay after which a can brings up the tutorial, so its absence here
    // is not just a matter of waiting.
    engine_->Simulate(1.5);
    EXPECT_FALSE(overlay->IsShowing() && overlay->CurrentName() == "Drop");
    nozzle->SetIsPicked(false);

    can->SetIsPicked(true);
    engine_->Simulate(0.8);
    EXPECT_FALSE(overlay->IsShowing()) << "a second later, not at once";
    engine_->Simulate(0.4);
    ASSERT_TRUE(overlay->IsShowing());
    EXPECT_EQ(overlay->CurrentName(), "Drop");
    EXPECT_TRUE(overlay->ShowsCloseButton());
    overlay->Close();
    // Putting the can down and picking it up again repeats the trigger, which must have no effect
    // the second time.
    can->SetIsPicked(false);
    can->SetIsPicked(true);
    engine_->Simulate(1.5);
    EXPECT_FALSE(overlay->IsShowing()) << "once per scene";
}

}  // namespace
