/*
 * Runs the quest chain as a cycle of offer, reward and delay. SetQuestIndex advances the shared
 * index and latches; QuestReward pays the started quest and starts Unlatch, which allows the next
 * offer.
 */
#include "game/frontend/QuestManager.h"

#include "game/hud/GUIManager.h"
#include "game/trip/AppRun.h"

namespace torvan {

void QuestManager::Awake() {
    AppRun::Begin();
    Instance = this;
    updateQuestIndex = false;
    // Takes the delay as it is now; changing dalay later does not alter this wait.
    wait_ = WaitForSeconds{dalay};
}

void QuestManager::SetQuestIndex() {
    if (updateQuestIndex) return;
    updateQuestIndex = true;
    ++CurrentQuestIndex;
    if (indicator) indicator->SetActive(true);
    RefreshAll();
}

bool QuestManager::IsPreviousQuestCompleted() const {
    // Looks at the quest at the current index; with -1 no id from 0 to 4 matches, giving false.
    for (const Ref<Quest>& q : Quests)
        if (q && q->QuestID == CurrentQuestIndex) return q->status == EQuestStatus::completed;
    return false;
}

void QuestManager::QuestReward(int index) {
    Quest* quest = CurrentQuest.Get();
    if (index != CurrentQuestIndex || !quest || !quest->isQuestStarted) return;
    if (GUIManager* hud = GUIManager::Instance.Get()) {
        if (hud->questCompleted) hud->questCompleted->SetActive(true);
        hud->AddOrDeductCash(quest->CashReward);
        hud->AddExperience(quest->XPReward);
    }
    quest->isQuestCompleted = true;
    quest->isQuestStarted = false;
    paid.push_back(quest->QuestID);
    // With no current quest, a repeated call returns early and pays nothing twice.
    CurrentQuest = nullptr;
    StopCoroutine(unlatchRoutine_);
    unlatchRoutine_ = StartCoroutine(Unlatch());
    RefreshAll();
}

Routine QuestManager::Unlatch() {
    co_await wait_;
    updateQuestIndex = false;
    // After the last quest, index 4, this goes back to -1 so the next offer is quest 0.
    if (CurrentQuestIndex == TOTAL_QUESTS - 1) {
        CurrentQuestIndex = -1;
        RefreshAll();  // the list shows the chain from the start again
    }
}

void QuestManager::RefreshAll() {
    for (const Ref<Quest>& q : Quests)
        if (Quest* quest = q.Get()) quest->SetStatus();
}

}  // namespace torvan
