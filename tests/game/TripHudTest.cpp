#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/input/GamepadInputSource.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/input/InputSystem.h"
#include "engine/input/KeyboardMouseInputSource.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "game/frontend/QuestManager.h"
#include "game/hud/GUIManager.h"
#include "game/hud/QuestPanel.h"
#include "game/profile/GameData.h"
#include "game/profile/Strings.h"
#include "game/scenes/TripHud.h"
#include "game/scenes/TripScene.h"
#include "game/trip/CarController.h"
#include "game/trip/GameManager.h"
#include "game/trip/TutorialOverlay.h"
#include "tests/game/TripTestSupport.h"

using namespace torvan;

namespace {

// The real trip scene with its HUD, headless, past the trips that start tutorials on their own,
// so each test starts the tutorial it wants.
class TripHudTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameData::Instance()->SetTutorialNumber(10);
        engine.CreateScene("Trip", [](Scene& s) {
            BuildTripScene(s, GameOptions{.noConsumption = true});  // the trip builds its HUD
        });
        input = &InputSystem::Get().CreateSource<ScriptedInputSource>();
        hud = GUIManager::Instance.Get();
        ASSERT_NE(hud, nullptr);
        ASSERT_NE(hud->GetComponent<Canvas>(), nullptr) << "the HUD controller sits on the HUD canvas";
        car = GameManager::Dravo_CarController.Get();
        ASSERT_NE(car, nullptr);
        overlay = TutorialOverlay::Instance.Get();
        ASSERT_NE(overlay, nullptr);
        engine.Frame();
    }

    static GameObject* Named(const char* name) {
        GameObject* o = GameObject::Find(name);
        EXPECT_NE(o, nullptr) << name;
        return o;
    }
    // Where the player sees an object, in screen pixels.
    static Vector2 ScreenCentre(GameObject* o) {
        const auto* rt = o->GetComponent<RectTransform>();
        return rt->canvas()->CanvasToScreen(rt->WorldRect().center());
    }
    // A mouse click on what the player sees there (a mouse, so the touch controls stay off).
    static void ClickOn(const char* name) {
        const Vector2 at = ScreenCentre(Named(name));
        UISystem::Get().PointerDown(UISystem::kMousePointer, at);
        UISystem::Get().PointerUp(UISystem::kMousePointer, at);
    }
    // A stand-in HUD button, made the way the trip HUD makes its own.
    Button* AddHudButton(const char* name, Vector2 position, int* clicks) {
        GameObject* o = GameObject::Create(name);
        o->transform()->SetParent(hud->transform(), false);
        o->AddComponent<RectTransform>()->Place(Vector2(0, 0), position, Vector2(200, 120));
        o->AddComponent<Image>();
        auto* b = o->AddComponent<Button>();
        b->onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }
    bool ViewShowing() const {
        return Named("TutorialCanvas")->transform()->Find("TutorialView")->gameObject()->activeSelf();
    }

    Engine engine;
    ScriptedInputSource* input = nullptr;
    GUIManager* hud = nullptr;
    CarController* car = nullptr;
    TutorialOverlay* overlay = nullptr;
};

TEST_F(TripHudTest, ShowsTheProfilesMilesAndTheCarsKmh) {
    torvan::testing::TakeTheWheel(engine, *input);
    EXPECT_EQ(Named("DistanceText")->GetComponent<Text>(), hud->distance.Get());
    EXPECT_EQ(Named("SpeedText")->GetComponent<Text>(), hud->speed.Get());

    GameData::Instance()->SetDistanceTravelled(20278);  // 12.6 miles
    engine.Simulate(1.0);
    EXPECT_EQ(hud->distance->text, "Distance: 13 Miles");
    EXPECT_EQ(hud->speed->text, "0\\KMH") << "parked";

    input->SetDriving(1, 0, 0, false);
    engine.Simulate(8.0);
    const std::string shown = hud->speed->text;
    ASSERT_GT(shown.size(), 4u);
    EXPECT_EQ(shown.substr(shown.size() - 4), "\\KMH");
    const int kmh = std::stoi(shown);
    EXPECT_GT(kmh, 20) << "eight seconds of full throttle";
    EXPECT_LE(std::abs(kmh - car->speed()), 0.5f) << "the car's own speed, rounded";

    GameData::Instance()->SetDistanceTravelled(24000);  // 14.9 miles
    engine.Frame();
    EXPECT_EQ(hud->distance->text, "Distance: 15 Miles");
}

TEST_F(TripHudTest, OutOfFluidNoticeShowsTheCarsMessageAndOkPutsItAway) {
    GameObject* notice = hud->notEnoughFuel.Get();
    ASSERT_NE(notice, nullptr);
    EXPECT_FALSE(notice->activeSelf());
    EXPECT_EQ(UISystem::Get().Raycast(ScreenCentre(notice)), nullptr) << "hidden, it takes no taps";

    torvan::testing::TakeTheWheel(engine, *input);
    car->useFuelConsumption = true;
    car->fuel = 0.0001f;
    input->SetDriving(1, 0, 0, false);
    engine.Simulate(1.0);
    ASSERT_TRUE(notice->activeSelf()) << "the car ran dry";
    EXPECT_EQ(hud->fuelTitle->text, Strings::LOW_GASOLINE_TITLE);
    EXPECT_EQ(hud->fuelDescription->text, Strings::LOW_GASOLINE_DESC);
    EXPECT_TRUE(hud->fuelTitle->gameObject()->activeInHierarchy());

    ClickOn("FuelOkButton");
    EXPECT_FALSE(notice->activeSelf());
}

TEST_F(TripHudTest, TutorialViewFollowsTheOverlayAndItsButtonsWorkThroughTheInputLayer) {
    TutorialOverlay::SetSkippable(true);
    TutorialOverlay::Start("Wanderlands");
    engine.Frame();
    ASSERT_TRUE(ViewShowing());
    auto* stepText = Named("TutorialText")->GetComponent<Text>();
    EXPECT_EQ(stepText->text, overlay->CurrentStep()->text);
    EXPECT_TRUE(Named("TutorialCloseButton")->activeSelf());
    EXPECT_EQ(GameObject::Find("TutorialHighlight"), nullptr) << "step 1 names no target";
    EXPECT_EQ(UISystem::Get().Raycast(ScreenCentre(Named("WeaponBar")))->name, "TutorialDim")
        << "the dim shields the HUD";

    ClickOn("TutorialNextButton");
    EXPECT_EQ(overlay->StepIndex(), 0) << "the press reaches the overlay through the next frame's input";
    engine.Frame();
    ASSERT_EQ(overlay->StepIndex(), 1);
    EXPECT_EQ(stepText->text, overlay->CurrentStep()->text);
    // Step 2 frames the distance text, and the popup keeps clear of it.
    GameObject* highlight = Named("TutorialHighlight");
    const Rect frame = highlight->GetComponent<RectTransform>()->WorldRect();
    const Rect distance = Named("DistanceText")->GetComponent<RectTransform>()->WorldRect();
    EXPECT_TRUE(frame.Contains(distance.min()) && frame.Contains(distance.max() - Vector2(0.01f, 0.01f)));
    const Rect popup = Named("TutorialPopup")->GetComponent<RectTransform>()->WorldRect();
    EXPECT_TRUE(popup.xMin() >= frame.xMax() || popup.xMax() <= frame.xMin() || popup.yMin() >= frame.yMax() ||
                popup.yMax() <= frame.yMin());
    EXPECT_EQ(UISystem::Get().Raycast(ScreenCentre(Named("DistanceText"))), highlight);

    ClickOn("TutorialNextButton");
    engine.Frame();
    ASSERT_EQ(overlay->StepIndex(), 2);
    EXPECT_NE(GameObject::Find("TutorialHighlight"), nullptr) << "the fuel gauge is framed";

    // The last step waits for a tap on the get-in button, which stands beside the player.
    ClickOn("TutorialNextButton");
    engine.Frame();
    ASSERT_EQ(overlay->StepIndex(), 3);
    ASSERT_FALSE(overlay->ShowsNextButton());
    ASSERT_TRUE(Named("EnterCarButton")->activeInHierarchy());
    ClickOn("EnterCarButton");
    engine.Frame();
    engine.Frame();
    EXPECT_FALSE(overlay->IsShowing());
    EXPECT_EQ(overlay->finished.back(), "Wanderlands");

    // Fading out it no longer takes taps, and at the end it is gone.
    auto* group = Named("TutorialView")->GetComponent<CanvasGroup>();
    EXPECT_GT(group->alpha, 0);
    EXPECT_LT(group->alpha, 1);
    EXPECT_FLOAT_EQ(group->alpha, overlay->Opacity());
    GameObject* under = UISystem::Get().Raycast(Vector2(960, 540));
    EXPECT_TRUE(!under || under->name != "TutorialDim");
    engine.Simulate(0.5);
    EXPECT_FALSE(ViewShowing());
}

// The interact tutorial starts the moment the hand reaches something, a frame before the
// interact button is shown: the button is framed as soon as it appears.
TEST_F(TripHudTest, AHiddenTargetIsFramedOnceItShows) {
    GameObject* button = hud->interactBtn.Get();
    ASSERT_NE(button, nullptr);
    ASSERT_FALSE(button->activeSelf());
    TutorialOverlay::SetSkippable(true);
    TutorialOverlay::Start("Interact");
    engine.Frame();
    ASSERT_TRUE(overlay->IsShowing());
    EXPECT_EQ(overlay->CurrentTarget(), button);
    EXPECT_EQ(GameObject::Find("TutorialHighlight"), nullptr) << "nothing to frame while it is hidden";

    button->SetActive(true);
    engine.Frame();
    GameObject* highlight = GameObject::Find("TutorialHighlight");
    ASSERT_NE(highlight, nullptr);
    const Rect frame = highlight->GetComponent<RectTransform>()->WorldRect();
    EXPECT_TRUE(frame.Contains(button->GetComponent<RectTransform>()->WorldRect().center()));
}

TEST_F(TripHudTest, TappingTheFramedTargetReachesItOnlyWhenTheStepAllows) {
    struct Case {
        const char* tutorial;
        int nexts;           // Next taps to reach the step
        const char* target;  // built on the HUD for the test
        int clicksAfterTap;
        bool showingAfterTap;
    } cases[] = {
        {"Interact", 0, "InteractButton", 1, true},      // clickable: the button works, Next still needed
        {"Drop", 1, "DropButton", 0, true},              // not clickable: the frame swallows the tap
        {"Wanderlands", 3, "EnterCarButton", 1, false},  // clickable and replacing Next: it also ends
    };
    float x = 700;
    for (const Case& c : cases) {
        int clicks = 0;
        // The test's own button stands in for the HUD's, which would act on the trip.
        if (GameObject* real = GameObject::Find(c.target)) real->name += "OnHud";
        AddHudButton(c.target, Vector2(x, 300), &clicks);
        x += 300;
        TutorialOverlay::SetSkippable(true);
        TutorialOverlay::Start(c.tutorial);
        engine.Frame();
        for (int i = 0; i < c.nexts; ++i) {
            ClickOn("TutorialNextButton");
            engine.Frame();
        }
        ASSERT_EQ(overlay->CurrentTarget(), GameObject::Find(c.target)) << c.tutorial;
        engine.Frame();
        ClickOn(c.target);  // lands on the frame drawn over it
        engine.Frame();
        EXPECT_EQ(clicks, c.clicksAfterTap) << c.tutorial;
        EXPECT_EQ(overlay->IsShowing(), c.showingAfterTap) << c.tutorial;
        if (overlay->IsShowing()) {
            ClickOn("TutorialCloseButton");
            engine.Frame();
            EXPECT_FALSE(overlay->IsShowing()) << c.tutorial << " closes";
        }
        engine.Simulate(0.5);
    }
}

// Pause and the shop are the player's own choices: they come up over a tutorial page and take
// taps there; a popup the trip raises meanwhile waits for the pause to end.
TEST_F(TripHudTest, PauseAndTheShopLieOverATutorialPageAndAPopupWaitsForThePause) {
    TutorialOverlay::SetSkippable(true);
    TutorialOverlay::Start("Wanderlands");
    engine.Simulate(0.5);
    ASSERT_TRUE(ViewShowing());
    auto hits = [](const char* name) {
        GameObject* under = UISystem::Get().Raycast(ScreenCentre(Named(name)));
        return under && under->transform()->IsChildOf(Named(name)->transform());
    };

    input->PressUiButton("Pause");  // Escape, or the pause button before the page came up
    engine.Frame();
    ASSERT_TRUE(hud->pausePanel->activeInHierarchy());
    EXPECT_EQ(Time::timeScale(), 0);
    EXPECT_TRUE(hits("ResumeButton")) << "the pause panel lies over the tutorial's dim";
    hud->notEnoughFuel->SetActive(true);  // the car runs dry as the game pauses
    engine.Frame();
    EXPECT_FALSE(hud->notEnoughFuel->activeInHierarchy()) << "it waits while paused";
    EXPECT_TRUE(hits("RestartButton"));

    ClickOn("ResumeButton");
    engine.Frame();
    EXPECT_EQ(Time::timeScale(), 1);
    EXPECT_FALSE(hud->pausePanel->activeSelf());
    EXPECT_TRUE(hud->notEnoughFuel->activeInHierarchy()) << "told once the pause is over";
    EXPECT_TRUE(overlay->IsShowing()) << "the page is still there to read";
    ClickOn("FuelOkButton");
    engine.Frame();

    hud->OpenShop();
    engine.Frame();
    EXPECT_TRUE(hits("UpgradesButton")) << "the shop's bottom row lies over the tutorial page";
    ClickOn("UpgradesButton");
    EXPECT_TRUE(hud->upgradesAnim->GetBool(GUIManager::UPGRADES_ANIM_BOOL));
}

// The words follow the hands: a key, then a pad button, then a finger, each through its own way
// into the input layer, and the tutorial page and the Use button both say it their way.
TEST_F(TripHudTest, TutorialAndButtonTextsNameTheControlThePlayerLastUsed) {
    auto& keys = InputSystem::Get().CreateSource<KeyboardMouseInputSource>();
    auto& pad = InputSystem::Get().CreateSource<GamepadInputSource>();
    hud->interactBtn->SetActive(true);
    TutorialOverlay::SetSkippable(true);
    TutorialOverlay::Start("Interact");
    engine.Frame();
    auto* page = Named("TutorialText")->GetComponent<Text>();
    auto* use = Named("InteractButtonLabel")->GetComponent<Text>();
    struct Case {
        const char* control;
        std::function<void()> use;
        const char* page;
        const char* button;
    } cases[] = {
        {"keyboard", [&] { keys.HandleEvent(InputEvent{.kind = InputEvent::Kind::KeyDown, .key = KeyCode::W}); },
         "Press E or click Use", "Use (E)"},
        {"pad", [&] { pad.SetButton(0, GamepadButton::A, true); }, "Press B to use", "Use (B)"},
        {"finger", [&] { UISystem::Get().PointerDown(7, Vector2(5, 5), true); }, "Tap Use to use", "Use"},
        {"mouse", [&] { UISystem::Get().PointerDown(UISystem::kMousePointer, Vector2(6, 6)); }, "Press E or click Use",
         "Use (E)"},
    };
    for (const Case& c : cases) {
        c.use();
        engine.Frame();
        EXPECT_NE(page->text.find(c.page), std::string::npos) << c.control << ": " << page->text;
        EXPECT_EQ(use->text, c.button) << c.control;
    }
}

// The quest list folds to a badge and back by a click, a tap and the Q key; an offer opens it
// and taking the quest folds it again; once the chain has been seen, later trips start folded.
TEST_F(TripHudTest, TheQuestListFoldsToABadgeAndStartsFoldedOnceSeen) {
    auto& keys = InputSystem::Get().CreateSource<KeyboardMouseInputSource>();
    auto* panel = Named("Quests")->GetComponent<QuestPanel>();
    GameObject* list = panel->list.Get();
    GameObject* badge = panel->badge.Get();
    ASSERT_TRUE(list->activeInHierarchy()) << "a fresh profile shows the chain";
    auto folded = [&] { return !list->activeInHierarchy() && badge->activeInHierarchy(); };

    ClickOn("QuestListTitle");
    engine.Frame();
    EXPECT_TRUE(folded()) << "a click on the title";
    const Vector2 onBadge = ScreenCentre(badge);
    UISystem::Get().PointerDown(5, onBadge, true);
    UISystem::Get().PointerUp(5, onBadge);
    engine.Frame();
    EXPECT_FALSE(folded()) << "a tap on the badge";
    keys.HandleEvent(InputEvent{.kind = InputEvent::Kind::KeyDown, .key = KeyCode::Q});
    engine.Frame();
    EXPECT_TRUE(folded()) << "the Q key";

    QuestManager::Instance->SetQuestIndex();  // the trip offers the first quest
    engine.Frame();
    ASSERT_FALSE(folded()) << "an offer opens the list";
    ClickOn("Quest0Button");
    engine.Frame();
    engine.Frame();
    EXPECT_TRUE(folded()) << "taken, it folds again as the player had it";

    // The next trip's list reads what this one stored.
    EXPECT_EQ(PlayerPrefs::GetInt(QuestPanel::kSeenKey), 1);
    GameObject* nextTrip = GameObject::Create("NextTripQuests");
    auto* next = nextTrip->AddComponent<QuestPanel>();
    next->list = GameObject::Create("NextList");
    next->badge = GameObject::Create("NextBadge");
    engine.Frame();
    EXPECT_FALSE(next->expanded()) << "the chain has been seen";
    EXPECT_FALSE(next->list->activeSelf());
    EXPECT_TRUE(next->badge->activeSelf());
}

}  // namespace
