#include <gtest/gtest.h>
// Adding physics components needs Bullet's types complete.
#include <btBulletDynamicsCommon.h>

#include <functional>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/animals/AnimalAI.h"
#include "game/hud/GUIManager.h"
#include "game/player/PlayerHealth.h"
#include "game/profile/GameData.h"
#include "game/scenes/Autopilot.h"
#include "game/scenes/TripScene.h"
#include "game/scenes/Wildlife.h"
#include "game/trip/GameManager.h"

using namespace torvan;
using Step = Autopilot::Step;

namespace {

// The real trip with the bot playing, past the teaching trips and with the car burning nothing,
// so the only reason it has to stop is the animal each case stands beside it.
class AutopilotHuntTest : public ::testing::Test {
protected:
    // Builds the trip; nothing has run yet, so the bot still stands beside the car.
    void Build(bool knifeOwned, int cash = 500) {
        engine.reset();  // one engine at a time: the game's statics follow the current one
        engine = std::make_unique<Engine>();
        GameData::Instance()->SetTutorialNumber(10);
        GameData::Instance()->SetCash(cash);
        GameData::Instance()->SetIsKnifeUnlocked(knifeOwned);
        engine->CreateScene("Trip", [this](Scene& s) {
            scene = &s;
            BuildTripScene(s, GameOptions{.autopilot = true, .noConsumption = true});
        });
        bot = engine->FindObjectOfType<Autopilot>();
        gm = GameManager::Instance.Get();
        ASSERT_TRUE(bot && gm);
        player = gm->Player.Get();
        car = gm->PlayerCar.Get();
        ASSERT_TRUE(player && car);
        if (const auto* placed = engine->FindObjectOfType<AnimalAI>()) meat = placed->meatTemplate.Get();
    }

    AnimalAI* Spawn(AnimalKind kind, const Vector3& at) {
        GameObject* a = MakeAnimal(*scene, kind, AnimalSettings{}, meat);
        a->transform()->SetPosition(at);
        // Made during play its parts woke as they were added; enabled again it starts like a
        // placed animal, its route built where it now stands.
        a->SetActive(false);
        a->SetActive(true);
        return a->GetComponent<AnimalAI>();
    }

    bool RunUntil(const std::function<bool()>& done, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds / 0.02); ++i) {
            if (done()) return true;
            engine->Frame();
        }
        return done();
    }

    bool Dead(const AnimalAI* animal) const {
        return animal->AIState == EAIState::die || !animal->gameObject()->activeSelf();
    }

    float PlayerHealthLeft() const { return player->GetComponent<PlayerHealth>()->CurrentHealth(); }

    std::unique_ptr<Engine> engine;
    Scene* scene = nullptr;
    Autopilot* bot = nullptr;
    GameManager* gm = nullptr;
    GameObject* player = nullptr;
    GameObject* car = nullptr;
    GameObject* meat = nullptr;
};

// Hungry, with no weapon and the cash for a knife, a deer beside the road ahead: the bot stops,
// buys the knife in the shop, runs the deer down, eats its meat and drives on.
TEST_F(AutopilotHuntTest, HungryBesideADeerBuysAKnifeKillsItEatsAndDrivesOn) {
    Build(false);
    engine->Frame();  // the trip starts with a full belly
    gm->FoodLevel = 60;
    AnimalAI* deer = Spawn(AnimalKind::Deer, car->transform()->position() + Vector3(14, -0.5f, 25));
    ASSERT_TRUE(RunUntil([&] { return bot->meatEaten > 0; }, 150))
        << "stuck " << Autopilot::StepName(bot->step()) << ", kills " << bot->killsByWeapon;
    EXPECT_TRUE(Dead(deer)) << "the deer it saw is the one it killed";
    EXPECT_EQ(bot->purchases["knife"], 1);
    EXPECT_EQ(GameData::Instance()->Cash(), 300) << "the knife's price";
    EXPECT_TRUE(GameData::Instance()->IsKnifeUnlocked());
    EXPECT_EQ(bot->killsByWeapon, 1);
    EXPECT_EQ(bot->killsByCar, 0);
    EXPECT_GE(gm->FoodLevel, 99.0f) << "the meat filled it up";
    EXPECT_EQ(bot->stepsGivenUp, 0);
    ASSERT_TRUE(RunUntil([&] { return bot->step() == Step::Driving; }, 40)) << Autopilot::StepName(bot->step());
    EXPECT_FALSE(GUIManager::Instance->failedPanel->activeSelf());

    // Fed, it passes the next animal by.
    const int exits = bot->exits;
    Spawn(AnimalKind::Deer, car->transform()->position() + Vector3(14, -0.5f, 40));
    engine->Simulate(10);
    EXPECT_EQ(bot->exits, exits);
    EXPECT_EQ(bot->killsByWeapon, 1);
}

// Full, not hunting, on foot: a boar that charges is fought off with the knife it owns, or one
// bought there and then; the bites it lands are counted against the health bar, and the bot
// lives. With nothing to fight with and no cash it gets into the car instead, giving nothing up.
TEST_F(AutopilotHuntTest, ChargedByABoarOnFootFightsItOffWithWhatItHasOrCanBuy) {
    const struct {
        const char* name;
        bool knifeOwned;
        int cash;
        int kills, bought;
    } cases[] = {
        {"knife owned", true, 500, 1, 0},
        {"knife bought", false, 500, 1, 1},
        {"nothing and no cash", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Build(c.knifeOwned, c.cash);
        const Vector3 at = player->transform()->position();
        AnimalAI* boar = Spawn(AnimalKind::Boar, Vector3(at.x - 4, 0, at.z));
        const bool over = RunUntil([&] { return c.kills ? Dead(boar) : bot->step() == Step::Driving; }, 40);
        ASSERT_TRUE(over) << "stuck " << Autopilot::StepName(bot->step()) << ", health " << PlayerHealthLeft();
        EXPECT_EQ(bot->killsByWeapon, c.kills);
        EXPECT_EQ(bot->purchases["knife"], c.bought);
        EXPECT_EQ(bot->stepsGivenUp, 0);
        EXPECT_GT(PlayerHealthLeft(), 0.0f);
        EXPECT_FALSE(GUIManager::Instance->failedPanel->activeSelf());
        EXPECT_FLOAT_EQ(bot->healthMin, PlayerHealthLeft()) << "the lowest the bar showed is what is left";
        EXPECT_EQ(bot->bitesTaken > 0, PlayerHealthLeft() < 100) << "a bite is a drop of the bar";
    }
}

}  // namespace
