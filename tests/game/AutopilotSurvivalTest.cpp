#include <gtest/gtest.h>
// Adding physics components needs Bullet's types complete.
#include <btBulletDynamicsCommon.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/platform/AdNetwork.h"
#include "game/ads/AdmobManager.h"
#include "game/frontend/QuestManager.h"
#include "game/profile/GameData.h"
#include "game/scenes/Autopilot.h"
#include "game/scenes/SuppliesBuilder.h"
#include "game/scenes/TripScene.h"
#include "game/supplies/Pickable.h"
#include "game/supplies/PickableHandler.h"
#include "game/trip/CarController.h"
#include "game/trip/GameManager.h"

using namespace torvan;
using Fluid = Autopilot::Fluid;
using Step = Autopilot::Step;

namespace {

TEST(AutopilotAdviceTest, ReadsWhichFluidsRunOutFromTheAdviceLine) {
    const Fluid G = Fluid::Gasoline, O = Fluid::EngineOil, C = Fluid::Coolant;
    struct Case {
        const char* advice;
        std::vector<Fluid> low;
    } cases[] = {
        {"Gasoline, Engine Oil and Coolant Running Out!", {G, O, C}},
        {"Gasoline and Engine Oil Running Out!", {G, O}},
        {"Gasoline and Coolant Running Out!", {G, C}},
        {"Gasoline Running Out!", {G}},
        {"Engine Oil and Coolant Running Out!", {O, C}},
        {"Engine Oil Running Out!", {O}},
        {"Coolant Running Out!", {C}},
        {"Reach the Border of Torvan!", {}},
        {"WRONG DIRECTION!", {}},
        {"Gasoline", {}},  // a name alone is no warning
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Autopilot::FluidsRunningOut(c.advice), c.low) << '"' << c.advice << '"';
}

// Walking by the planner's waypoints from `from` reaches `to` in a few straight stretches, none
// of which cuts through the box.
TEST(AutopilotWaypointTest, WalksRoundTheCarByItsCornersAndStraightWhenClear) {
    const Vector3 half(1.3f, 0, 2.55f);
    struct Case {
        Vector3 from, to;
        int stretches;
    } cases[] = {
        {{-2.2f, 0, 0.3f}, {-2.2f, 0, -1.3f}, 1},   // along the side
        {{-2.2f, 0, 0.3f}, {-0.75f, 0, -3.0f}, 2},  // from the door to behind the trunk
        {{0, 0, -3.5f}, {0, 0, 3.5f}, 3},           // from behind to in front
        {{2.5f, 0, -1.0f}, {-2.6f, 0, 1.9f}, 3},    // right side to the left front
        {{-3.0f, 0, -1.3f}, {-0.75f, 0, -3.85f}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "from (" << c.from.x << ", " << c.from.z << ") to (" << c.to.x
                                          << ", " << c.to.z << ")");
        Vector3 at = c.from;
        int stretches = 0;
        while ((at - c.to).magnitude() > 1e-4f && stretches < 6) {
            const Vector3 next = Autopilot::Waypoint(at, c.to, half);
            for (int i = 1; i < 100; ++i) {
                const Vector3 p = Vector3::Lerp(at, next, static_cast<float>(i) / 100);
                ASSERT_FALSE(std::abs(p.x) < half.x - 1e-3f && std::abs(p.z) < half.z - 1e-3f)
                    << "cuts through at (" << p.x << ", " << p.z << ")";
            }
            at = next;
            ++stretches;
        }
        EXPECT_EQ(stretches, c.stretches);
    }
    const Vector3 inside(0.5f, 0, 1.0f), goal(-3, 0, 0);
    EXPECT_EQ(Autopilot::Waypoint(inside, goal, half), goal)
        << "from inside there is no way round: straight out";
}

// The real trip with the bot at the wheel and the car burning its fluids; each case sets the
// fluids (litres) once the car has started, then lets the bot play. The profile owns a knife and
// has taken its camp, so the cash the bot keeps back is a round of fluids alone.
class AutopilotSurvivalTest : public ::testing::Test {
protected:
    struct Start {
        float fuel = 10, engineOil = 4, coolant = 2;
        float gasolineCan = -1;  // litres in the trunk's gasoline can; -1 leaves it full
        int cash = 500;
        bool adsOffline = false;
    };
    void Build(const Start& start, const std::function<void()>& breakSomething = {}) {
        engine.reset();
        engine = std::make_unique<Engine>();
        GameData::Instance()->SetCash(start.cash);  // before the HUD shows it
        GameData::Instance()->SetIsKnifeUnlocked(true);
        GameData::Instance()->SetBlueCampPrice(0);
        if (start.adsOffline) engine->System<AdNetworkHost>().SetMode(AdMode::Offline);
        engine->CreateScene("Trip", [](Scene& s) { BuildTripScene(s, GameOptions{.autopilot = true}); });
        engine->Frame();
        bot = FindObjectOfType<Autopilot>();
        car = GameManager::Dravo_CarController.Get();
        ASSERT_TRUE(bot && car);
        car->fuel = start.fuel;
        car->engineOil = start.engineOil;
        car->coolant = start.coolant;
        if (start.gasolineCan >= 0)
            LoadPickable(EPickableType::Gasoline)->RemainingCapacity = start.gasolineCan;
        if (breakSomething) breakSomething();
    }
    bool RunUntil(const std::function<bool()>& done, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds / 0.02); ++i) {
            if (done()) return true;
            engine->Frame();
        }
        return done();
    }
    // Back at the wheel after a stop.
    bool DrivingAgain() const { return bot->exits >= 1 && bot->step() == Step::Driving; }
    const char* SlotOf(const char* can) const {
        const Transform* t = nullptr;
        for (const char* slot : {"GasolineSlot", "EngineOilSlot", "CoolantSlot"})
            if (Transform* s = car->transform()->Find(std::string("Body/Trunk/") + slot); s && s->Find(can))
                t = s;
        return t ? t->gameObject()->name.c_str() : "";
    }

    std::unique_ptr<Engine> engine;
    Autopilot* bot = nullptr;
    CarController* car = nullptr;
};

TEST_F(AutopilotSurvivalTest, RefillsWhatRunsLowFromTheTrunkPutsTheCansBackAndDrivesOn) {
    struct Case {
        const char* name;
        Start start;
        int refuels, engineOil, coolant;
    } cases[] = {
        {"gasoline", {.fuel = 1.6f}, 1, 0, 0},
        {"engine oil and coolant", {.engineOil = 0.62f, .coolant = 0.31f}, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(c.start);
        ASSERT_TRUE(RunUntil([&] { return DrivingAgain(); }, 120))
            << "stuck " << Autopilot::StepName(bot->step());
        EXPECT_EQ(bot->refuels, c.refuels);
        EXPECT_EQ(bot->engineOilRefills, c.engineOil);
        EXPECT_EQ(bot->coolantRefills, c.coolant);
        EXPECT_EQ(bot->exits, 1);
        EXPECT_EQ(bot->entries, 2) << "the trip's first entry and the one after the stop";
        EXPECT_EQ(bot->stepsGivenUp, 0);
        if (c.refuels) {
            EXPECT_GT(car->fuel, 9.5f) << "a full can fills the missing 8.5 litres";
        }
        if (c.engineOil) {
            EXPECT_GT(car->engineOil, 3.8f);
        }
        if (c.coolant) {
            EXPECT_GT(car->coolant, 1.9f);
        }
        for (const char* can : {"GasolineCan", "EngineOilCan", "CoolantCan"})
            EXPECT_EQ(std::string(SlotOf(can)),
                      std::string(can).replace(std::string(can).find("Can"), 3, "Slot"))
                << can << " is back in the trunk";
        EXPECT_GE(GameData::Instance()->XP(), 10) << "the lesson or the experience for the fill has landed";

        const double odometer = bot->odometer;
        engine->Simulate(20);
        EXPECT_EQ(bot->step(), Step::Driving);
        EXPECT_EQ(bot->exits, 1) << "nothing more to stop for";
        EXPECT_GT(bot->odometer - odometer, 300.0f) << "the car got going again";
    }
}

// With the trunk's gasoline can empty or nearly so, the next pump fills the tank: stopped for when
// the tank is nearly dry, and on the way past it when the last of the can left it a third full.
TEST_F(AutopilotSurvivalTest, WithTheCanEmptyOrLowFillsUpAtTheNextPumpAndPaysForIt) {
    struct Case {
        const char* name;
        Start start;
        int refuels;                   // the can's pour, if it had anything, and the pump's
        int fewestLitres, mostLitres;  // whole litres the pump charges for
    } cases[] = {
        {"can empty, tank nearly dry", {.fuel = 1.6f, .gasolineCan = 0}, 1, 9, 10},
        {"can nearly empty, tank a third full after it", {.fuel = 1.6f, .gasolineCan = 3}, 2, 6, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(c.start);
        Transform* pump = GameObject::Find("Patch1")->transform()->Find("Pump");
        Transform* nozzle = pump->Find("Nozzle1");
        ASSERT_TRUE(RunUntil([&] { return bot->pumpRefuels == 1; }, 120))
            << "stuck " << Autopilot::StepName(bot->step());
        EXPECT_EQ(bot->refuels, c.refuels);
        EXPECT_GT(car->fuel, 9.5f);
        const Vector3 parked = car->transform()->InverseTransformPoint(pump->position());
        EXPECT_LT(std::abs(parked.z), 12.0f) << "stopped beside the pump";
        ASSERT_TRUE(RunUntil([&] { return bot->step() == Step::Driving; }, 60));
        EXPECT_EQ(nozzle->parent(), pump) << "the nozzle went back to its hook";
        EXPECT_EQ(bot->stepsGivenUp, 0);
        engine->Simulate(3);  // the amounts land
        // Whole litres at 25 each, and the refuelling lesson the bot started paid its 100; a stop
        // with cash to spare spent some on upgrades at 50. The pump left less than the 370 kept
        // for a round of fluids, so the bot watched "Free Cash" ads at 100 each.
        ASSERT_EQ(bot->questsStarted, 1);
        const int ads = AdmobManager::instance->grants("FreeCash");
        EXPECT_GE(ads, 1);
        EXPECT_EQ(bot->adsWatched, ads) << "each ad it sat through paid";
        EXPECT_GE(GameData::Instance()->Cash(), 370) << "ads until the reserve was back";
        int upgrades = 0;
        for (const char* u : {"speed_upgrade", "brake_upgrade", "steering_upgrade"}) upgrades += bot->purchases[u];
        const int price = 500 + 100 + 100 * ads - 50 * upgrades - GameData::Instance()->Cash();
        EXPECT_EQ(price % 25, 0) << price;
        EXPECT_GE(price / 25, c.fewestLitres) << price;
        EXPECT_LE(price / 25, c.mostLitres) << price;
    }
}

// No cash, and no ad to earn any with: nothing to pour.
TEST_F(AutopilotSurvivalTest, WithTheCanEmptyAndNoCashParksWhenTheCarRunsDry) {
    LogCapture log;
    Build({.fuel = 1.6f, .gasolineCan = 0, .cash = 0, .adsOffline = true});
    ASSERT_TRUE(RunUntil([&] { return DrivingAgain(); }, 60));
    EXPECT_TRUE(log.Contains("Autopilot: the Gasoline can is empty; leaving it"));
    EXPECT_EQ(bot->refuels, 0);
    EXPECT_EQ(std::string(SlotOf("GasolineCan")), "GasolineSlot") << "an empty can stays where it is";
    // It does not stop again for gasoline; when the tank is dry there is nothing left to try.
    ASSERT_TRUE(RunUntil([&] { return bot->step() == Step::Stranded; }, 120));
    EXPECT_EQ(bot->exits, 1);
    EXPECT_LE(car->fuel, 0.0f);
    EXPECT_TRUE(log.Contains("Autopilot: out of Gasoline and there is nothing left to pour; parked"));
    EXPECT_EQ(bot->stoppedBy, "out of cash") << "the shop sells gasoline, had there been the cash";
}

// A fluid whose trunk can is empty comes from the shop, bought through the HUD's buttons: a can of
// engine oil or coolant, or gasoline a litre a press when no pump is in reach. The can is poured
// and let go, and what the cash allows above a round of fluids goes on upgrades.
TEST_F(AutopilotSurvivalTest, WithATrunkCanEmptyBuysFromTheShopPoursAndUpgradesWithWhatIsSpare) {
    struct Case {
        const char* name;
        Start start;
        EPickableType emptyCan;
        bool pumpsGone;
        const char* item;
        int count, cost;
        int earned;                  // the refuelling lesson pays 100 once the bot has started it
        int speedLevel, brakeLevel;  // from what is left above 370 (a tank, an oil can, a coolant can)
        int ads;  // "Free Cash" ads at 100, watched when the stop left less than 370; they buy no upgrade
    } cases[] = {
        {"coolant", {.coolant = 0.31f}, EPickableType::Coolant, false, "coolant_can", 1, 20, 0, 1, 1, 0},
        {"engine oil", {.engineOil = 0.62f}, EPickableType::EngineOil, false, "engine_oil_can", 1, 100, 0, 0, 0, 0},
        {"gasoline, no pump", {.fuel = 1.6f}, EPickableType::Gasoline, true, "gasoline_litre", 9, 225, 100, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(c.start, [&] {
            LoadPickable(c.emptyCan)->RemainingCapacity = 0;
            if (c.pumpsGone)
                for (const char* patch : {"Patch1", "Patch2"})
                    GameObject::Find(patch)->transform()->Find("Pump")->gameObject()->SetActive(false);
        });
        ASSERT_TRUE(RunUntil([&] { return DrivingAgain(); }, 120)) << "stuck " << Autopilot::StepName(bot->step());
        EXPECT_EQ(bot->purchases[c.item], c.count);
        EXPECT_EQ(bot->shopRefills, 1);
        EXPECT_EQ(bot->stepsGivenUp, 0);
        EXPECT_EQ(bot->exits, 1);
        if (c.emptyCan == EPickableType::Coolant) {
            EXPECT_GT(car->coolant, 1.9f);
        }
        if (c.emptyCan == EPickableType::EngineOil) {
            EXPECT_GT(car->engineOil, 3.8f);
        }
        if (c.emptyCan == EPickableType::Gasoline) {
            EXPECT_GT(car->fuel, 9.5f);
        }
        const GameObject* shop = GameObject::Find("ShopPanel");
        EXPECT_FALSE(shop && shop->activeInHierarchy()) << "closed behind it";
        EXPECT_EQ(GameManager::PickableHandler.Get(), nullptr) << "nothing left in hand";
        engine->Simulate(3);  // the amounts land
        GameData& profile = *GameData::Instance();
        EXPECT_EQ(profile.CarMaxSpeedLevel(), c.speedLevel);
        EXPECT_EQ(profile.CarBrakeSensitivityLevel(), c.brakeLevel);
        EXPECT_EQ(profile.CarSteeringSensitivityLevel(), 0);
        EXPECT_EQ(bot->purchases["speed_upgrade"], c.speedLevel);
        EXPECT_EQ(AdmobManager::instance->grants("FreeCash"), c.ads);
        EXPECT_EQ(bot->adsWatched, c.ads);
        EXPECT_EQ(profile.Cash(), 500 + c.earned + 100 * c.ads - c.cost - 50 * (c.speedLevel + c.brakeLevel));
        EXPECT_EQ(car->maxSpeed, c.speedLevel ? 110 : 100) << "the car took it";
    }
}

TEST_F(AutopilotSurvivalTest, GivesUpAStepItCannotFinishPutsTheCanBackAndDrivesOn) {
    LogCapture log;
    // A fuel cap the hand cannot find: the use button never shows there.
    Build({.fuel = 1.6f}, [this] {
        car->transform()->Find("Body/FuelCap")->gameObject()->GetComponent<BoxCollider>()->SetEnabled(false);
    });
    ASSERT_TRUE(RunUntil([&] { return DrivingAgain(); }, 120))
        << "stuck " << Autopilot::StepName(bot->step());
    EXPECT_EQ(bot->stepsGivenUp, 1);
    EXPECT_TRUE(log.Contains("Autopilot: gave up carrying the can after")) << "one line says why";
    EXPECT_EQ(bot->refuels, 0);
    EXPECT_EQ(std::string(SlotOf("GasolineCan")), "GasolineSlot") << "not left on the road";
    EXPECT_GT(bot->secondsOnFoot, 0.0f);
}

}  // namespace
