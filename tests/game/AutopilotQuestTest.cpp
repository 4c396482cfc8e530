#include <gtest/gtest.h>
// Adding physics components needs Bullet's types complete.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/AdNetwork.h"
#include "game/ads/AdmobManager.h"
#include "game/animals/AnimalAI.h"
#include "game/frontend/QuestManager.h"
#include "game/hud/GUIManager.h"
#include "game/player/PlayerHealth.h"
#include "game/profile/GameData.h"
#include "game/scenes/Autopilot.h"
#include "game/scenes/TripScene.h"
#include "game/scenes/Wildlife.h"
#include "game/trip/CarController.h"
#include "game/trip/GameManager.h"

using namespace torvan;
using Step = Autopilot::Step;

namespace {

// The real trip with the bot playing, past the teaching trips and with the car burning nothing
// unless a case says so; the profile owns a knife.
class AutopilotQuestTest : public ::testing::Test {
protected:
    struct Start {
        int cash = 500;
        bool campOwned = false;
        bool consumption = false;
        bool adsOffline = false;
    };
    void Build(const Start& start) {
        engine.reset();  // one engine at a time: the game's statics follow the current one
        engine = std::make_unique<Engine>();
        GameData* profile = GameData::Instance();
        profile->SetTutorialNumber(10);
        profile->SetCash(start.cash);
        profile->SetIsKnifeUnlocked(true);
        profile->SetBlueCampPrice(start.campOwned ? 0 : 250);
        if (start.adsOffline) engine->System<AdNetworkHost>().SetMode(AdMode::Offline);
        engine->CreateScene("Trip", [this, start](Scene& s) {
            scene = &s;
            BuildTripScene(s, GameOptions{.autopilot = true, .noConsumption = !start.consumption});
        });
        bot = engine->FindObjectOfType<Autopilot>();
        gm = GameManager::Instance.Get();
        ASSERT_TRUE(bot && gm);
        player = gm->Player.Get();
        car = gm->PlayerCar.Get();
        ASSERT_TRUE(player && car);
        if (const auto* placed = engine->FindObjectOfType<AnimalAI>()) meat = placed->meatTemplate.Get();
    }

    // The chain as it stands once the coolant lesson is paid: the next offer is the night's.
    void ChainAtTheNight() {
        QuestManager* quests = QuestManager::Instance.Get();
        ASSERT_TRUE(quests);
        QuestManager::CurrentQuestIndex = 3;
        for (const Ref<Quest>& q : quests->Quests)
            if (Quest* quest = q.Get()) {
                quest->isQuestCompleted = quest->QuestID == 3;
                quest->SetStatus();
            }
    }

    AnimalAI* Spawn(AnimalKind kind, const Vector3& at) {
        GameObject* a = MakeAnimal(*scene, kind, AnimalSettings{}, meat);
        a->transform()->SetPosition(at);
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

    bool Paid(int quest) const {
        const auto& paid = QuestManager::Instance->paid;
        return std::find(paid.begin(), paid.end(), quest) != paid.end();
    }

    std::unique_ptr<Engine> engine;
    Scene* scene = nullptr;
    Autopilot* bot = nullptr;
    GameManager* gm = nullptr;
    GameObject* player = nullptr;
    GameObject* car = nullptr;
    GameObject* meat = nullptr;
};

// The night's lesson offered and started: the bot stops off the road, takes a camp from the shop
// (paying for it the first time), pitches it, sleeps in it and wakes outside it, which pays the
// lesson; the camp folds away and the bot drives on. Without the cash for a camp it watches a
// "Free Cash" ad first.
TEST_F(AutopilotQuestTest, AtNightTakesACampPitchesItSleepsAndWakesForTheLesson) {
    const struct {
        const char* name;
        Start start;
        int campsBought, ads;
    } cases[] = {
        {"camp bought", {.cash = 500}, 1, 0},
        {"camp already taken once", {.cash = 500, .campOwned = true}, 0, 0},
        {"cash for it from an ad", {.cash = 200}, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Build(c.start);
        gm->dayNightCircleTime = 8;  // before the trip starts its clock: night falls at 8 s
        ChainAtTheNight();
        ASSERT_TRUE(RunUntil([&] { return bot->step() == Step::Driving; }, 20));
        ASSERT_FALSE(gm->IsNightMode);
        EXPECT_EQ(bot->exits, 0) << "by day the car drives on";

        ASSERT_TRUE(RunUntil([&] { return bot->sleeps > 0; }, 90))
            << "stuck " << Autopilot::StepName(bot->step()) << ", night " << gm->IsNightMode;
        EXPECT_EQ(bot->questsStarted, 1) << "the night's lesson, from the list";
        ASSERT_TRUE(RunUntil([&] { return Paid(4) && bot->step() == Step::Driving; }, 40))
            << "stuck " << Autopilot::StepName(bot->step());
        EXPECT_EQ(bot->purchases["camp"], c.campsBought);
        EXPECT_EQ(GameData::Instance()->BlueCampPrice(), 0) << "taken free from now on";
        EXPECT_EQ(bot->adsWatched, c.ads);
        EXPECT_EQ(AdmobManager::instance->grants("FreeCash"), c.ads);
        EXPECT_EQ(GameObject::Find("CampBlue"), nullptr) << "the camp folded away on waking";
        EXPECT_FALSE(gm->IsNightMode) << "sleeping ended the night";
        EXPECT_EQ(bot->stepsGivenUp, 0);
        EXPECT_EQ(bot->exits, 1);
        EXPECT_FALSE(GUIManager::Instance->failedPanel->activeSelf());
        engine->Simulate(3);  // the amounts land
        EXPECT_EQ(GameData::Instance()->Cash(), c.start.cash - 250 * c.campsBought + 100 * c.ads + 100)
            << "the camp's price, the ads and the lesson's reward";
    }
}

// A boar that charges the car as it moves off no longer holds it in place: the car pulls away or
// runs it over. Whichever way the bot deals with it, one boar dies, the car and the player live
// and the bot drives on.
TEST_F(AutopilotQuestTest, ABoarChargingTheCarAsItMovesOffIsDealtWithAndTheCarLives) {
    Build({});
    // Up the road, away from the barrier at its start; at the wheel, just moving off.
    for (GameObject* o : {car, player}) o->transform()->SetPosition(o->transform()->position() + Vector3(0, 0, 150));
    ASSERT_TRUE(RunUntil([&] { return bot->step() == Step::Driving; }, 20));
    engine->Simulate(0.5);
    Transform* body = car->transform();
    // In the lane ahead, close enough that it turns on the car at once.
    AnimalAI* boar = Spawn(AnimalKind::Boar, body->position() + body->forward() * 7 + Vector3(0, -0.5f, 0));
    auto* health = car->GetComponent<PlayerHealth>();
    ASSERT_TRUE(health);
    const bool dead = RunUntil([&] { return boar->AIState == EAIState::die || !boar->gameObject()->activeSelf(); }, 60);
    EXPECT_TRUE(dead) << "car health " << health->CurrentHealth() << ", step " << Autopilot::StepName(bot->step());
    EXPECT_GT(health->CurrentHealth(), 0.0f);
    ASSERT_TRUE(RunUntil([&] { return bot->step() == Step::Driving; }, 60)) << Autopilot::StepName(bot->step());
    EXPECT_EQ(bot->killsByWeapon + bot->killsByCar, 1);
    EXPECT_GT(health->CurrentHealth(), 0.0f);
    EXPECT_GT(player->GetComponent<PlayerHealth>()->CurrentHealth(), 0.0f);
    EXPECT_FALSE(GUIManager::Instance->failedPanel->activeSelf());
    EXPECT_EQ(bot->stepsGivenUp, 0);
}

}  // namespace
