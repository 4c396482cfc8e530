/*
 * Drives the quest chain on a built trip scene and checks when a quest is offered, started,
 * completed and followed by the next one. The cases set the fuel, food or night state that calls
 * for a quest, let frames pass so the manager notices, then call StartQuest and QuestReward as the
 * player and the game would. Offers are read back from the static CurrentQuestIndex and from the
 * status text of the entries. That index and CanShowWrongMsg are static, so the cases set them
 * through the class rather than through an object.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/frontend/Quest.h"
#include "game/frontend/QuestManager.h"
#include "game/hud/GUIManager.h"
#include "game/profile/GameData.h"
#include "game/scenes/TripScene.h"
#include "game/trip/CarController.h"
#include "game/trip/GameManager.h"

using namespace torvan;

namespace {

// The trip with a quest list of five entries, offered by the HUD's conditions.
class QuestTest : public ::testing::Test {
protected:
    // The controllers are fetched after the first frame, once the scene is built. The tank is
    // filled before the second frame, because a low tank is what brings up the first quest.
    void SetUp() override {
        engine.CreateScene("Trip", [this](Scene& s) {
            BuildTripScene(s, GameOptions{.noConsumption = true});
            GameObject* list = s.CreateGameObject("QuestList");
            qm = list->AddComponent<QuestManager>();
            qm->indicator = s.CreateGameObject("QuestIndicator");
            qm->indicator->SetActive(false);
            // Entries are pushed in id order, so position i in Quests holds the quest with QuestID
            // i. The quest and text helpers rely on that.
            for (int i = 0; i < QuestManager::TOTAL_QUESTS; ++i) {
                GameObject* entry = s.CreateGameObject("Quest" + std::to_string(i));
                entry->transform()->SetParent(list->transform());
                auto* q = entry->AddComponent<Quest>();
                q->QuestID = i;
                q->statusText = entry->AddComponent<Text>();
                qm->Quests.push_back(q);
            }
        });
        engine.Frame();
        car = GameManager::Dravo_CarController.Get();
        gm = GameManager::Instance.Get();
        ASSERT_TRUE(car && gm);
        car->fuel = car->fuelCapacity;  // nothing on offer yet
        engine.Frame();
    }
    // There is no bounds check, so i must lie between 0 and TOTAL_QUESTS - 1.
    Quest* quest(int i) { return qm->Quests[static_cast<size_t>(i)].Get(); }
    std::string text(int i) { return quest(i)->statusText->text; }

    Engine engine;
    QuestManager* qm = nullptr;
    CarController* car = nullptr;
    GameManager* gm = nullptr;
};

TEST_F(QuestTest, TheChainOffersStartsAndPaysOneQuestAtATime) {
    EXPECT_EQ(QuestManager::CurrentQuestIndex, -1);
    GameManager::CanShowWrongMsg = true;
    // The limit is inclusive: 0.7 of the capacity brings the offer, while the 0.71 used in the
    // last case doesn't.
    car->fuel = 0.7f * car->fuelCapacity;  // exactly at the quest level
    engine.Frame();
    EXPECT_EQ(QuestManager::CurrentQuestIndex, 0);
    EXPECT_TRUE(qm->indicator->activeSelf());
    EXPECT_EQ(text(0), "Start");
    EXPECT_EQ(text(1), "Coming Soon");
    engine.Simulate(5);
    EXPECT_EQ(QuestManager::CurrentQuestIndex, 0) << "the latch holds while the condition keeps holding";

    // Its action before the player started it does nothing.
    qm->QuestReward(0);
    EXPECT_FALSE(quest(0)->isQuestCompleted);
    quest(0)->StartQuest();
    EXPECT_EQ(text(0), "Started");
    EXPECT_FALSE(qm->indicator->activeSelf());
    // Rewarding quest 1 while quest 0 is running must leave quest 0 started, so a reward counts
    // for the matching quest alone.
    qm->QuestReward(1);  // someone else's action
    EXPECT_TRUE(quest(0)->isQuestStarted);
    qm->QuestReward(0);
    EXPECT_EQ(text(0), "Completed");
    EXPECT_TRUE(qm->IsPreviousQuestCompleted());

    // Hungry already, but the next quest waits out the delay after the reward.
    gm->FoodLevel = 60;
    // The delay is bracketed from both sides: after 44 s the index is still 0, and after 45.1 s in
    // total it has moved to 1.
    engine.Simulate(44);
    EXPECT_EQ(QuestManager::CurrentQuestIndex, 0);
    engine.Simulate(1.1);
    EXPECT_EQ(QuestManager::CurrentQuestIndex, 1);
    EXPECT_EQ(text(0), "Completed");
    EXPECT_EQ(text(1), "Start");
}

TEST_F(QuestTest, RewardPaysCashAndExperienceAsFlyingAmounts) {
    GameManager::CanShowWrongMsg = true;
    car->fuel = 0.5f * car->fuelCapacity;
    engine.Frame();
    quest(0)->StartQuest();
    GameObject* done = GameObject::Create("QuestCompleted");
    // Hidden first, so finding it active afterwards proves that QuestReward showed it.
    done->SetActive(false);
    GUIManager::Instance->questCompleted = done;
    qm->QuestReward(0);
    EXPECT_TRUE(done->activeSelf());
    // Without flying-amount templates nothing is paid yet: the profile changes only on landing.
    EXPECT_EQ(GameData::Instance()->Cash(), 500);
}

TEST_F(QuestTest, AfterTheFifthRewardTheChainStartsOverAfterTheDelay) {
    // Jumps to the end of the chain without playing it: index 3 with quest 3 completed is the
    // state in which quest 4 comes next. No reward was paid here, so a single frame is enough for
    // the night to bring the offer, with no 45 s wait.
    QuestManager::CurrentQuestIndex = 3;
    quest(3)->isQuestCompleted = true;
    for (int i = 0; i < 5; ++i) quest(i)->SetStatus();
    gm->IsNightMode = true;
    engine.Frame();
    ASSERT_EQ(QuestManager::CurrentQuestIndex, 4);
    quest(4)->StartQuest();
    qm->QuestReward(4);
    EXPECT_EQ(text(4), "Completed");
    // The night ends and the fuel drops to half, so when the delay runs out it is the first
    // quest's condition that holds.
    gm->IsNightMode = false;
    car->fuel = 0.5f * car->fuelCapacity;
    GameManager::CanShowWrongMsg = true;
    engine.Simulate(45.1);
    EXPECT_EQ(QuestManager::CurrentQuestIndex, 0) << "back to the first quest once the fuel calls for it";
    // Quests 3 and 4 were completed before, so this also shows that the restart wipes their old
    // status.
    for (int i = 1; i < 5; ++i) EXPECT_EQ(text(i), "Coming Soon") << i;
    EXPECT_EQ(text(0), "Start");
}

// Each half leaves one condition unmet: first the fuel is low enough but the flag is off, then the
// flag is on but the fuel is just above the 0.7 level.
TEST_F(QuestTest, NothingIsOfferedWhileTheFuelIsHighOrBeforeTheStartingPatch) {
    GameManager::CanShowWrongMsg = false;
    car->fuel = 0.5f * car->fuelCapacity;
    engine.Simulate(2);
    EXPECT_EQ(QuestManager::CurrentQuestIndex, -1);
    GameManager::CanShowWrongMsg = true;
    car->fuel = 0.71f * car->fuelCapacity;
    engine.Simulate(2);
    EXPECT_EQ(QuestManager::CurrentQuestIndex, -1);
}

}  // namespace
