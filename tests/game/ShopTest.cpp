/*
 * Drives the trip's shop, rewards and car upgrades through the real scene, and checks cash,
 * weapons, cans and panels after each purchase. A purchase is tested against the cash held at the
 * press, and its cost then flies as a Cash object and is taken off on landing, so tests run Land
 * before they read the final sum. The profile is a singleton that outlives a scene, which lets
 * tests rebuild the trip and see what was kept. The last tests buy an upgrade and drive the car to
 * measure its effect.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <functional>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "game/hud/Cash.h"
#include "game/hud/GUIManager.h"
#include "game/player/PlayerHealth.h"
#include "game/profile/GameData.h"
#include "game/profile/Numbers.h"
#include "game/scenes/TripScene.h"
#include "game/supplies/Pickable.h"
#include "game/supplies/PickableHandler.h"
#include "game/trip/CarController.h"
#include "game/trip/GameManager.h"
#include "tests/game/TripTestSupport.h"

using namespace torvan;

namespace {

// The real trip scene with its HUD and shop, headless, past the trips that teach on their own.
class ShopTest : public ::testing::Test {
protected:
    // The tutorial number goes into the profile before the scene exists, so the trip is built and
    // started with it.
    void SetUp() override {
        GameData::Instance()->SetTutorialNumber(10);
        BuildTrip();
    }

    // Separate from SetUp so that a test can build a second trip on the same profile. The caller
    // destroys the old scene's root objects first; the pointers of the fixture are then all
    // fetched again, because the old ones refer to destroyed objects.
    void BuildTrip() {
        engine.CreateScene("Trip", [](Scene& s) { BuildTripScene(s, GameOptions{.noConsumption = true}); });
        input = &InputSystem::Get().CreateSource<ScriptedInputSource>();
        hud = GUIManager::Instance.Get();
        ASSERT_NE(hud, nullptr);
        gm = GameManager::Instance.Get();
        ASSERT_NE(gm, nullptr);
        car = GameManager::Dravo_CarController.Get();
        ASSERT_NE(car, nullptr);
        engine.Frame();
    }

    static GameObject* Named(const char* name) {
        GameObject* o = GameObject::Find(name);
        EXPECT_NE(o, nullptr) << name;
        return o;
    }
    // Presses and releases at the centre of the object's rectangle, converted from canvas to
    // screen coordinates. The click goes through UISystem instead of calling the handler, so the
    // button has to be where a player could hit it, which is why tests wait for panels to slide in
    // first.
    static void ClickOn(const char* name) {
        const auto* rt = Named(name)->GetComponent<RectTransform>();
        const Vector2 at = rt->canvas()->CanvasToScreen(rt->WorldRect().center());
        UISystem::Get().PointerDown(UISystem::kMousePointer, at);
        UISystem::Get().PointerUp(UISystem::kMousePointer, at);
    }
    static int CashHeld() { return GameData::Instance()->Cash(); }
    // Counts only costs that still exist and are enabled, as the list can also hold empty
    // references and disabled entries.
    static int InFlight() {
        int n = 0;
        for (const Ref<Cash>& c : Cash::Flying())
            if (c && c->isActiveAndEnabled()) ++n;
        return n;
    }
    // Returns the last live cost, or null if there is none. It doesn't check that there is just
    // one; tests that care use InFlight.
    static const Cash* OnlyFlying() {
        const Cash* found = nullptr;
        for (const Ref<Cash>& c : Cash::Flying())
            if (c && c->isActiveAndEnabled()) found = c.Get();
        return found;
    }
    // Makes an item from the template and marks it as picked, which puts the player in the state
    // of carrying it without walking up to one.
    PickableHandler* Carry(GameObject* canTemplate) {
        PickableHandler* item = hud->InstantiatePickable(canTemplate);
        EXPECT_NE(item, nullptr);
        if (item) item->SetIsPicked(true);
        return item;
    }
    // Long enough for a flying cost to arrive; before that CashHeld still shows the old sum.
    void Land() { engine.Simulate(1.5); }

    Engine engine;
    ScriptedInputSource* input = nullptr;
    GUIManager* hud = nullptr;
    GameManager* gm = nullptr;
    CarController* car = nullptr;
};

TEST_F(ShopTest, TheShopButtonOpensTheStoreAndItsCloseButtonPutsItAway) {
    ASSERT_FALSE(hud->shopPanel->activeSelf());
    ClickOn("ShopButton");
    ASSERT_TRUE(hud->shopPanel->activeSelf());
    EXPECT_EQ(hud->blueCampPriceTxt->text, "250") << "prices show from the start";
    EXPECT_EQ(hud->orangeCampPriceTxt->text, "400");

    // The upgrades panel slides in over the store and its own button takes it out again.
    ClickOn("UpgradesButton");
    // The animator's flag and the button's own active flag change with the click, but the slide
    // takes time. Half a second later activeInHierarchy shows whether the parents are active too.
    EXPECT_TRUE(hud->upgradesAnim->GetBool(GUIManager::UPGRADES_ANIM_BOOL));
    EXPECT_TRUE(hud->closeUpgradesBtn2->activeSelf());
    engine.Simulate(0.5);
    EXPECT_TRUE(hud->closeUpgradesBtn2->activeInHierarchy());
    EXPECT_EQ(hud->speedLevel->text, "Level: " + std::to_string(GameData::Instance()->CarMaxSpeedLevel()));
    ClickOn("CloseUpgradesButton");
    EXPECT_FALSE(hud->upgradesAnim->GetBool(GUIManager::UPGRADES_ANIM_BOOL));
    EXPECT_FALSE(hud->closeUpgradesBtn2->activeSelf());
    engine.Simulate(0.5);
    EXPECT_FALSE(hud->closeUpgradesBtn2->activeInHierarchy()) << "slid away, content and all";
    // Find gives null for the content once it is hidden, so this shows that the whole panel went,
    // not just its button.
    EXPECT_EQ(GameObject::Find("UpgradesContent"), nullptr);

    ClickOn("ShopCloseButton");
    EXPECT_FALSE(hud->shopPanel->activeSelf());
}

// The price is tested against the cash held at the press; the cost flies and lands later.
TEST_F(ShopTest, TheKnifeNeedsItsFullPriceAndIsBoughtOnceForGood) {
    struct Case {
        int cash;
        bool bought;
    };
    // 199 is one short of the price and 200 meets it exactly. The refusal comes first because both
    // cases share one scene, and the checks after the loop need the state that the purchase
    // leaves.
    for (const Case c : {Case{199, false}, Case{200, true}}) {
        SCOPED_TRACE(c.cash);
        GameData::Instance()->SetCash(c.cash);
        // Hidden again for each case, so that a visible notice can only come from the click below.
        hud->notEnoughCash->SetActive(false);
        hud->shopPanel->SetActive(true);
        ClickOn("ShopKnifeBuyButton");
        EXPECT_EQ(hud->notEnoughCash->activeSelf(), !c.bought);
        EXPECT_EQ(GameData::Instance()->IsKnifeUnlocked(), c.bought);
        if (!c.bought) {
            EXPECT_EQ(InFlight(), 0) << "nothing charged";
            EXPECT_EQ(GameManager::WeaponIndex, -1);
            continue;
        }
        engine.Frame();
        const Cash* cost = OnlyFlying();
        ASSERT_NE(cost, nullptr);
        EXPECT_EQ(cost->amountText->text, "-200");
        EXPECT_EQ(cost->amountText->color, Color(1, 0, 0, 1));
        // The weapon is handed over at once, while the cash goes from 200 to 0 only after Land.
        EXPECT_EQ(CashHeld(), 200) << "still in flight";
        EXPECT_EQ(GameManager::WeaponIndex, 0) << "the bought weapon is taken in hand";
        Land();
        EXPECT_EQ(CashHeld(), 0);
        EXPECT_EQ(hud->cash->text, "0");
    }
    EXPECT_FALSE(hud->knifeBuyBtn->activeSelf());
    EXPECT_TRUE(hud->knifeInventoryBtn->activeSelf());
    EXPECT_FALSE(hud->weaponSlotPrice[0]->activeSelf()) << "the bar no longer shows a price";
    EXPECT_TRUE(hud->blowgunBuyBtn->activeSelf()) << "only the knife";

    // A stray second purchase charges nothing, and the next trip's shop has no buy button.
    GameData::Instance()->SetCash(500);
    hud->BuyShopKnife();
    EXPECT_EQ(InFlight(), 0);
    // Ends the trip but keeps the profile, so the next HUD has to work out from the profile that
    // the knife is owned.
    for (GameObject* root : engine.activeScene().GetRootGameObjects()) engine.DestroyImmediate(root);
    BuildTrip();
    EXPECT_FALSE(hud->knifeBuyBtn->activeSelf());
    EXPECT_TRUE(hud->knifeInventoryBtn->activeSelf());
    // Slot 1 was never bought and keeps its price in the new trip, so ownership is applied slot by
    // slot.
    EXPECT_TRUE(hud->weaponSlotPrice[1]->activeSelf());
}

TEST_F(ShopTest, WeaponSlotsTakeOnlyBoughtWeaponsAndPutThemAwayAgain) {
    // A scripted press is picked up by the next frame, so each press here is followed by one.
    input->PressUiButton("Weapon2");
    engine.Frame();
    EXPECT_EQ(GameManager::WeaponIndex, -1) << "not bought";
    EXPECT_TRUE(hud->shopPanel->activeSelf()) << "a locked slot opens the shop";
    EXPECT_TRUE(hud->weaponSlotPrice[2]->activeSelf());
    // Closed by hand after the locked press, so that the last check can show that the later
    // presses on an owned slot didn't open it again.
    hud->shopPanel->SetActive(false);

    GameData::Instance()->SetCash(600);
    hud->BuyShopCrossbow();
    EXPECT_EQ(GameManager::WeaponIndex, 2);
    // The same slot works as a toggle: buying puts weapon 2 in hand, this press puts it away (-1)
    // and the next one takes it out again.
    input->PressUiButton("Weapon2");
    engine.Frame();
    EXPECT_EQ(GameManager::WeaponIndex, -1) << "the weapon in hand's own slot puts it away";
    input->PressUiButton("Weapon2");
    engine.Frame();
    EXPECT_EQ(GameManager::WeaponIndex, 2);
    ClickOn("NoWeaponButton");
    EXPECT_EQ(GameManager::WeaponIndex, -1);
    EXPECT_FALSE(hud->shopPanel->activeSelf());
}

// Cans: the carried item is dropped, the driver gets out, the new can is in hand, the shop closes.
TEST_F(ShopTest, ACanIsHandedOverOnFootOrRefusedWithNothingChanged) {
    struct Case {
        const char* name;
        int price;
        EPickableType kind;
    };
    const Case cases[] = {{"coolant", 20, EPickableType::Coolant}, {"engine oil", 100, EPickableType::EngineOil}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Picks the handler by kind, so both cans go through the same steps. It captures c by
        // reference and must not outlive this round of the loop.
        const auto buy = [this, &c] {
            if (c.kind == EPickableType::Coolant)
                hud->BuyShopCoolant();
            else
                hud->BuyShopEngineOil();
        };
        // The purchase in the first round leaves the driver on foot, so he has to be put back at
        // the wheel before the second.
        if (!car->canControl) torvan::testing::TakeTheWheel(engine, *input);
        ASSERT_TRUE(car->canControl);
        hud->shopPanel->SetActive(true);

        // One below the price. The refusal must change nothing but the notice: the driver, the
        // shop and the costs in flight stay as they were.
        GameData::Instance()->SetCash(c.price - 1);
        buy();
        EXPECT_TRUE(hud->notEnoughCash->activeSelf());
        EXPECT_TRUE(car->canControl) << "a refusal leaves the driver at the wheel";
        EXPECT_TRUE(hud->shopPanel->activeSelf());
        EXPECT_EQ(InFlight(), 0);

        // Exactly the price, so the cash must end at 0 once the cost lands.
        GameData::Instance()->SetCash(c.price);
        buy();
        EXPECT_FALSE(car->canControl) << "out of the car to take the can";
        EXPECT_FALSE(hud->shopPanel->activeSelf());
        PickableHandler* item = GameManager::PickableHandler.Get();
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->IsKind(c.kind));
        EXPECT_TRUE(item->IsPicked());
        Land();
        EXPECT_EQ(CashHeld(), 0);
    }
}

TEST_F(ShopTest, GasolineWhileCarryingAnOilCanDropsItAndFillsANewCanOneLitre) {
    GameData::Instance()->SetCash(100);
    PickableHandler* oil = Carry(gm->EngineOilTemplate.Get());
    ASSERT_NE(oil, nullptr);
    hud->shopPanel->SetActive(true);
    hud->BuyShopGasoline();
    EXPECT_FALSE(oil->IsPicked()) << "the oil can is dropped";
    PickableHandler* can = GameManager::PickableHandler.Get();
    ASSERT_NE(can, nullptr);
    // A different object from the oil can, so the litre went into a fresh can and not into the one
    // being carried.
    ASSERT_NE(can, oil);
    ASSERT_TRUE(can->IsKind(EPickableType::Gasoline));
    EXPECT_TRUE(can->IsPicked());
    EXPECT_FLOAT_EQ(can->GetPickable()->RemainingCapacity, 1) << "a shop can starts empty";
    EXPECT_TRUE(hud->shopPanel->activeSelf()) << "open for the next litre";
    Land();
    // A litre costs 25: 100 becomes 75 here, and the two litres below bring it to 25.
    EXPECT_EQ(CashHeld(), 75);
    const float total = can->GetPickable()->TotalCapacity;
    EXPECT_FLOAT_EQ(hud->gasolineCanBar->fillAmount(), 1 / total);

    // Two purchases with no landing in between both count, so the can goes from 1 to 3 litres and
    // both costs land together. The upgrade buttons behave differently and ignore a second press
    // until the first cost has landed.
    hud->BuyShopGasoline();
    hud->BuyShopGasoline();
    EXPECT_EQ(GameManager::PickableHandler.Get(), can) << "the same can, litre after litre";
    EXPECT_FLOAT_EQ(can->GetPickable()->RemainingCapacity, 3);
    Land();
    EXPECT_EQ(CashHeld(), 25);
}

TEST_F(ShopTest, AFullCanShowsItsNoticeAndChargesNothing) {
    GameData::Instance()->SetCash(500);
    PickableHandler* can = Carry(gm->GasolineTemplate.Get());
    ASSERT_NE(can, nullptr);
    // Filled to the brim directly, with plenty of cash, so the full can is the only reason left to
    // refuse.
    can->GetPickable()->RemainingCapacity = can->GetPickable()->TotalCapacity;
    hud->BuyShopGasoline();
    EXPECT_TRUE(hud->fullCan->activeSelf());
    EXPECT_EQ(InFlight(), 0);
    EXPECT_FLOAT_EQ(can->GetPickable()->RemainingCapacity, can->GetPickable()->TotalCapacity);
    // Waiting out the flight time shows that no charge turns up late either.
    Land();
    EXPECT_EQ(CashHeld(), 500);

    // Empty hands and too little cash: refused, no can handed over.
    hud->OnDrop();
    GameManager::SetPickableHandler(nullptr);
    GameData::Instance()->SetCash(24);
    hud->BuyShopGasoline();
    EXPECT_TRUE(hud->notEnoughCash->activeSelf());
    EXPECT_EQ(GameManager::PickableHandler.Get(), nullptr);
}

TEST_F(ShopTest, TheBlueCampCostsItsPriceOnceAndIsFreeAfter) {
    GameData::Instance()->SetCash(300);
    hud->shopPanel->SetActive(true);
    // The price is 250, so 300 leaves 50 after landing. The profile's price drops to 0 at the
    // purchase itself, before the cost has landed, and only the blue camp's label changes.
    hud->BuyCampBlue();
    EXPECT_FALSE(hud->shopPanel->activeSelf());
    PickableHandler* tent = GameManager::PickableHandler.Get();
    ASSERT_NE(tent, nullptr);
    EXPECT_TRUE(tent->IsPicked());
    EXPECT_EQ(GameData::Instance()->BlueCampPrice(), 0);
    EXPECT_EQ(hud->blueCampPriceTxt->text, "0");
    EXPECT_EQ(hud->orangeCampPriceTxt->text, "400");
    Land();
    EXPECT_EQ(CashHeld(), 50);

    // The hands are emptied first, so the tent found after the second purchase must be one handed
    // over by it.
    hud->OnDrop();
    GameManager::SetPickableHandler(nullptr);
    hud->shopPanel->SetActive(true);
    hud->BuyCampBlue();
    EXPECT_EQ(InFlight(), 0) << "free from now on";
    ASSERT_NE(GameManager::PickableHandler.Get(), nullptr);
    Land();
    EXPECT_EQ(CashHeld(), 50);

    // The 50 left is below 400, so this is refused, and the refusal must not mark the orange camp
    // as paid.
    hud->BuyCampOrange();
    EXPECT_TRUE(hud->notEnoughCash->activeSelf()) << "the orange camp still has its price";
    EXPECT_EQ(GameData::Instance()->OrangeCampPrice(), 400);
}

TEST_F(ShopTest, RewardsGiveCashAtOnceAndContinueAFailedTrip) {
    GameData::Instance()->SetCash(10);
    hud->WatchRewardedAd("FreeCash");  // no ad has loaded yet: nothing is granted
    EXPECT_EQ(CashHeld(), 10);
    // Grants 100, added straight to the 10 held, and the HUD text follows without a Land.
    hud->FreeCashReward();
    EXPECT_EQ(CashHeld(), 110) << "at once, without a flying amount";
    EXPECT_EQ(hud->cash->text, "110");

    // Hunger fails the trip with no animal ever recorded as attacking.
    ASSERT_FALSE(GameManager::CurrentAttackingAnimal);
    // The trip is built with noConsumption, so the test sets the hunger rate itself. With only 0.1
    // food left, it runs out within the half second simulated.
    gm->HungerConsumption = 1;
    gm->FoodLevel = 0.1f;
    engine.Simulate(0.5);
    ASSERT_TRUE(hud->failedPanel->activeSelf());
    hud->ContinueGameReward();
    EXPECT_FALSE(hud->failedPanel->activeSelf());
    EXPECT_FLOAT_EQ(gm->FoodLevel, 100);

    // A recorded attacker is sent away, and a hurt player is whole again.
    GameObject* wolf = GameObject::Create("Wolf");
    GameManager::CurrentAttackingAnimal = wolf;
    auto* health = gm->Player->GetComponent<PlayerHealth>();
    // Adds a PlayerHealth only if the player has none, so the health check below has something to
    // read.
    if (!health) health = gm->Player->AddComponent<PlayerHealth>();
    health->currentHealth = 5;
    // The panel is shown by hand, as this part tests only what continuing does and needs no real
    // failure.
    hud->failedPanel->SetActive(true);
    hud->ContinueGameReward();
    EXPECT_FALSE(wolf->activeSelf());
    EXPECT_FLOAT_EQ(health->CurrentHealth(), health->Health);
    EXPECT_FALSE(hud->failedPanel->activeSelf());
}

// A refusal's notice goes a moment after its last showing: refused again while it is up, it
// stays for the full time from then.
TEST_F(ShopTest, ARefusalsNoticeGoesAMomentAfterItsLastShowing) {
    // Pairs a notice with an action that triggers it, so both notices go through the same timing
    // check.
    struct Case {
        const char* name;
        GameObject* notice;
        std::function<void()> refuse;
    };
    const Case cases[] = {
        {"not enough cash", hud->notEnoughCash.Get(),
         [this] {
             GameData::Instance()->SetCash(0);
             hud->BuyShopCoolant();
         }},
        {"full can", hud->fullCan.Get(),
         [this] {
             // The first refusal may have to create the can; the next can reuse the one in hand.
             // It is filled each time, so the purchase is refused for that reason.
             PickableHandler* can = GameManager::PickableHandler.Get();
             if (!can) can = Carry(gm->GasolineTemplate.Get());
             can->GetPickable()->RemainingCapacity = can->GetPickable()->TotalCapacity;
             hud->BuyShopGasoline();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.notice, nullptr);
        ASSERT_FALSE(c.notice->activeSelf());
        // Refusals come at 0 s and 2 s. The notice is still up at 4 s and gone at 4.6 s, so it
        // lasts between 2 and 2.6 s from the last one. A timer still running from the first
        // refusal would have hidden it before 4 s.
        c.refuse();
        EXPECT_TRUE(c.notice->activeSelf());
        engine.Simulate(2);
        c.refuse();
        engine.Simulate(2);
        EXPECT_TRUE(c.notice->activeSelf()) << "2 s after the second refusal";
        engine.Simulate(0.6);
        EXPECT_FALSE(c.notice->activeSelf());
        engine.Simulate(3);
        EXPECT_FALSE(c.notice->activeSelf()) << "and it stays away";
    }
}

// ---------------------------------------------------------------------------------------------
// Car upgrades

struct UpgradeCase {
    const char* name;
    const char* button;
    float start;
    float (GameData::*value)() const;
    int (GameData::*level)() const;
    Ref<Text> GUIManager::*label;
    float CarController::*carValue;
};

// The start values must match an unupgraded profile, since the test compounds its expected values
// from them.
const UpgradeCase kUpgrades[] = {
    {"speed", "UpgradeSpeedButton", 100, &GameData::CarMaxSpeed, &GameData::CarMaxSpeedLevel,
     &GUIManager::speedLevel, &CarController::maxSpeed},
    {"brake", "UpgradeBrakeButton", 2000, &GameData::CarBrakeSensitivity, &GameData::CarBrakeSensitivityLevel,
     &GUIManager::brakeLevel, &CarController::brakeTorque},
    {"steering", "UpgradeSteeringButton", 15, &GameData::CarSteeringSensitivity,
     &GameData::CarSteeringSensitivityLevel, &GUIManager::steeringLevel, &CarController::steeringSensitivity},
};

// Each level: 50 paid, the value times 1.1 in single precision, the label and the car at once.
// A second press before the cost lands buys nothing.
TEST_F(ShopTest, UpgradesBuyOneLevelPerLandedCostCompoundingByATenth) {
    GameData& profile = *GameData::Instance();
    ClickOn("ShopButton");
    ClickOn("UpgradesButton");
    // The upgrade buttons are clicked by screen position, so the slide has to finish first.
    engine.Simulate(0.5);  // slid in
    for (const UpgradeCase& c : kUpgrades) {
        SCOPED_TRACE(c.name);
        // One short of the 50 that a level costs.
        profile.SetCash(49);
        hud->notEnoughCash->SetActive(false);
        ClickOn(c.button);
        EXPECT_TRUE(hud->notEnoughCash->activeSelf());
        EXPECT_EQ((profile.*c.level)(), 0);
        EXPECT_EQ(InFlight(), 0);

        profile.SetCash(500);
        // volatile forces each product to be stored as a float. Without it, extra precision could
        // be carried from one level to the next, and the exact comparison below might fail.
        volatile float expected = c.start;  // kept in single precision at each step
        for (int level = 1; level <= 3; ++level) {
            SCOPED_TRACE(level);
            ClickOn(c.button);
            ClickOn(c.button);  // a quick second tap, while the first cost is still in flight
            EXPECT_EQ(InFlight(), 1) << "one level, one cost";
            expected = expected * Numbers::UPGRADATION_INCREASE_PERCENTAGE;
            EXPECT_EQ((profile.*c.level)(), level);
            EXPECT_EQ((profile.*c.value)(), expected);
            // Only the speed row starts at 100, so these worked values are checked for it alone:
            // 110, 121 and about 133.1.
            const float speeds[] = {110, 121, 121 * 1.1f};
            if (c.start == 100) {
                EXPECT_EQ((profile.*c.value)(), speeds[level - 1]);
            }
            EXPECT_EQ((hud->*c.label)->text, "Level: " + std::to_string(level));
            // The car gets the value rounded to a whole number while the profile keeps the
            // fraction. Steering goes 15, 16.5, 18.15, 19.965 in the profile, and the car gets 16,
            // 18 and 20; nearbyint by default takes a tie such as 16.5 to the even number.
            // Compounding goes on from the unrounded value.
            EXPECT_EQ(car->*c.carValue, std::nearbyint(static_cast<float>(expected)))
                << "the car takes the upgrade at once";
            // The cost has to land before the next level can be bought, and the cash goes 450,
            // 400, 350.
            Land();
            EXPECT_EQ(CashHeld(), 500 - 50 * level);
        }
    }
}

// How the trip's car drives: its top speed after 40 s of full throttle, the metres it takes to
// stop from 80 km/h, and the degrees it turns in a second of full lock at 60 km/h.
struct Handling {
    float topSpeed = 0, stoppingDistance = 0, turn = 0;
};

class UpgradeFeelTest : public ShopTest {
protected:
    // Heading in degrees: 0 along +z and positive towards +x, which is to the right. 57.29578 is
    // the number of degrees in a radian.
    float Heading() const {
        const Vector3 f = car->transform()->forward();
        return std::atan2(f.x, f.z) * 57.29578f;
    }
    WorldPoint Where() const { return gm->TripPosition(car->transform()->position()); }
    // One frame with the pedals given and the hands holding the lane, or `steer` when set.
    void Step(float throttle, float brake, std::optional<float> steer = std::nullopt) {
        // Steers back to x = 2 and heading 0 by correcting both errors at once; the heading part
        // straightens the car before it crosses the line. At heading 10 and x = 3 it gives -(0.5 +
        // 0.3) = -0.8, to the left. The clamp keeps the result within the range of the steering
        // input.
        const float hold = std::clamp(-(0.05f * Heading() + 0.3f * (static_cast<float>(Where().x) - 2)), -1.0f, 1.0f);
        input->SetDriving(throttle, brake, steer.value_or(hold), false);
        engine.Frame();
    }
    // The phases follow one another on the same road: top speed, stopping, then turning. The first
    // runs 2000 frames for 40 s, so a frame is 0.02 s. The later loops stop after 1000 frames at
    // the latest, so a car that never reaches the speed makes a check fail instead of hanging the
    // test.
    Handling Drive() {
        Handling h;
        for (int frame = 0; frame < 2000; ++frame) {
            Step(1, 0);
            h.topSpeed = std::max(h.topSpeed, car->forwardSpeed());
        }
        // Brakes gently down to 80 first, so that a car with a higher top speed starts the
        // measured stop from about the same speed.
        for (int frame = 0; frame < 1000 && car->forwardSpeed() > 80; ++frame) Step(0, 0.3f);
        const double from = Where().z;
        // Measured down to 0.5 rather than to 0, so a slow creep at the end doesn't stretch the
        // distance.
        for (int frame = 0; frame < 1000 && car->forwardSpeed() > 0.5f; ++frame) Step(0, 1);
        h.stoppingDistance = static_cast<float>(Where().z - from);
        for (int frame = 0; frame < 1000 && car->forwardSpeed() < 60; ++frame) Step(1, 0);
        const float start = Heading();
        // 50 frames make one second of full lock. The throttle is on only below 60, which holds
        // the speed so that the turn depends on the steering alone.
        for (int frame = 0; frame < 50; ++frame) Step(car->forwardSpeed() < 60 ? 1.0f : 0.0f, 0, 1);
        h.turn = Heading() - start;
        return h;
    }
    // A fresh trip, the wheel taken, `upgrade` bought from the shop's upgrades panel while
    // sitting in the car, and the drive.
    Handling DriveAfter(const char* upgrade) {
        // Releases the pedals and the wheel left over from the previous drive, before its scene is
        // destroyed.
        input->SetDriving(0, 0, 0, false);
        for (GameObject* root : engine.activeScene().GetRootGameObjects()) engine.DestroyImmediate(root);
        GameData& profile = *GameData::Instance();
        // The profile outlives the scene, so the values are put back before BuildTrip. Otherwise
        // an upgrade from an earlier drive would carry into this one and the drives couldn't be
        // compared.
        profile.SetCarMaxSpeed(100);
        profile.SetCarBrakeSensitivity(2000);
        profile.SetCarSteeringSensitivity(15);
        profile.SetCash(500);
        BuildTrip();
        torvan::testing::TakeTheWheel(engine, *input);
        // A null upgrade skips the shop and gives the plain car's figures to compare with.
        if (upgrade) {
            ClickOn("ShopButton");
            ClickOn("UpgradesButton");
            engine.Simulate(0.5);
            ClickOn(upgrade);
            ClickOn("ShopCloseButton");
            EXPECT_TRUE(car->canControl) << "an upgrade leaves the driver at the wheel";
        }
        return Drive();
    }
};

TEST_F(UpgradeFeelTest, EachUpgradeIsFeltOnTheRoad) {
    // The plain car comes first. Its own checks make sure the stop and the turn really happened;
    // with distances or turns near zero, the comparisons below would mean little.
    const Handling base = DriveAfter(nullptr);
    EXPECT_NEAR(base.topSpeed, 100, 1.5f);
    EXPECT_GT(base.stoppingDistance, 5.0f);
    EXPECT_GT(base.turn, 2.0f) << "full lock to the right turns it right";

    const Handling faster = DriveAfter("UpgradeSpeedButton");
    EXPECT_GT(faster.topSpeed, base.topSpeed + 8) << "110 km/h after one level";
    EXPECT_NEAR(faster.topSpeed, 110, 1.5f);

    const Handling brakes = DriveAfter("UpgradeBrakeButton");
    // A tenth more torque should ideally cut the distance to 1/1.1, about 0.91 of the plain car's.
    // The limit of 0.95 leaves room for the tyres and the simulation.
    EXPECT_LT(brakes.stoppingDistance, base.stoppingDistance * 0.95f) << "a tenth more brake torque";
    EXPECT_NEAR(brakes.topSpeed, base.topSpeed, 0.5f) << "and nothing else";
    EXPECT_NEAR(brakes.turn, base.turn, base.turn * 0.02f);

    // One level takes the car's steering from 15 to 16, about 6.7 percent more. Asking for at
    // least 3 percent more turn allows for the car not following the lock exactly.
    const Handling steering = DriveAfter("UpgradeSteeringButton");
    EXPECT_GT(steering.turn, base.turn * 1.03f) << "a degree more lock at speed";
    EXPECT_NEAR(steering.stoppingDistance, base.stoppingDistance, base.stoppingDistance * 0.02f);
}

}  // namespace
