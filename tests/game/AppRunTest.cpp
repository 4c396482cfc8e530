#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/frontend/Quest.h"
#include "game/frontend/QuestManager.h"
#include "game/hud/GUIManager.h"
#include "game/scenes/GameScenes.h"
#include "game/trip/GameManager.h"

using namespace torvan;

namespace {

// The game's statics as one trip leaves them: what the next trip scene of the same app run
// finds, and what a new app run finds.
struct Static {
    const char* name;
    std::function<void()> dirty;  // as a trip leaves it
    std::function<bool()> isDirty;
    bool keptOnReload;
};

const Static kStatics[] = {
    {"WeaponIndex", [] { GUIManager::Instance->SelectWeapon(3); }, [] { return GameManager::WeaponIndex == 3; },
     false},
    {"CanShowWrongMsg", [] { GameManager::CanShowWrongMsg = true; }, [] { return GameManager::CanShowWrongMsg; },
     false},
    {"IsCashUpdated", [] { GameManager::IsCashUpdated = true; }, [] { return GameManager::IsCashUpdated; }, false},
    {"PumpIndex", [] { GameManager::PumpIndex = 2; }, [] { return GameManager::PumpIndex == 2; }, true},
    // Offers quests 0..2, so the chain stands at the third.
    {"CurrentQuestIndex", [] { QuestManager::CurrentQuestIndex = 2; },
     [] { return QuestManager::CurrentQuestIndex == 2; }, true},
};

// The real trip scene from the game's build list, the way the app runs it.
std::unique_ptr<Engine> StartApp() {
    auto engine = std::make_unique<Engine>();
    AddGameScenes(*engine, GameOptions{.noConsumption = true});
    engine->LoadScene(2);
    engine->RunFrames(2);
    return engine;
}

TEST(AppRunTest, ReloadingTheTripClearsItsOwnStaticsAndKeepsTheAppRunsNewAppRunClearsAll) {
    auto engine = StartApp();
    ASSERT_NE(GUIManager::Instance.Get(), nullptr);
    for (const Static& s : kStatics) s.dirty();
    // A quest taken on before the reload: its list entry goes with the old scene.
    QuestManager* oldList = QuestManager::Instance.Get();
    ASSERT_NE(oldList, nullptr);
    oldList->SetQuestIndex();  // offers quest 3 and latches
    ASSERT_EQ(QuestManager::CurrentQuestIndex, 3);
    for (const Ref<Quest>& q : oldList->Quests)
        if (q->QuestID == 3) q->StartQuest();
    ASSERT_NE(QuestManager::CurrentQuest.Get(), nullptr);
    QuestManager::CurrentQuestIndex = 2;

    GUIManager::Instance->OnRestart();
    engine->RunFrames(2);
    QuestManager* newList = QuestManager::Instance.Get();
    ASSERT_TRUE(newList && newList != oldList) << "the trip scene was built again";
    for (const Static& s : kStatics) EXPECT_EQ(s.isDirty(), s.keptOnReload) << s.name << " after a reload";
    EXPECT_EQ(QuestManager::CurrentQuest.Get(), nullptr) << "the started quest's entry went with the old scene";
    EXPECT_FALSE(newList->updateQuestIndexLatched()) << "the offer latch starts clear with each trip scene";
    for (const Ref<Quest>& q : newList->Quests) {
        if (q->QuestID == 2) {
            EXPECT_EQ(q->statusText->text, "Start") << "the kept quest is on offer again";
        }
    }

    for (const Static& s : kStatics) s.dirty();
    engine.reset();
    engine = StartApp();
    for (const Static& s : kStatics) EXPECT_FALSE(s.isDirty()) << s.name << " in a new app run";
    EXPECT_EQ(QuestManager::CurrentQuestIndex, -1);
    EXPECT_EQ(GameManager::PumpIndex, 0);
}

}  // namespace
