/*
 * Moves one list entry through its states. SetStatus works the state out by comparing QuestID with
 * QuestManager's shared index, and the two flags matter only when they are equal.
 */
#include "game/frontend/Quest.h"

#include "game/frontend/QuestManager.h"
#include "game/hud/GUIManager.h"

namespace torvan {

void Quest::StartQuest() {
    if (status != EQuestStatus::start) return;
    if (GUIManager* hud = GUIManager::Instance.Get(); hud && hud->questStarted) hud->questStarted->SetActive(true);
    if (QuestManager* qm = QuestManager::Instance.Get(); qm && qm->indicator) qm->indicator->SetActive(false);
    QuestManager::CurrentQuest = this;
    // Set before SetStatus, which reads it to show "Started".
    isQuestStarted = true;
    SetStatus();
}

void Quest::SetStatus() {
    auto show = [this](EQuestStatus s, const char* text, bool clickable) {
        status = s;
        if (Text* t = statusText.Get()) t->text = text;
        if (Button* b = button.Get()) b->interactable = clickable;
    };
    // With the index at 2, quest 1 shows "Completed", quest 3 "Coming Soon", and quest 2 goes by
    // its flags.
    const int current = QuestManager::CurrentQuestIndex;
    if (QuestID == current) {
        if (isQuestCompleted)
            show(EQuestStatus::completed, "Completed", false);
        else if (isQuestStarted)
            show(EQuestStatus::started, "Started", false);
        else
            show(EQuestStatus::start, "Start", true);
    } else if (QuestID < current) {
        isQuestCompleted = false;
        isQuestStarted = false;
        show(EQuestStatus::completed, "Completed", false);
    } else {
        // Clears the old result once the index has wrapped to -1, so the quest can be offered
        // afresh.
        isQuestCompleted = false;
        show(EQuestStatus::comingSoon, "Coming Soon", false);
    }
}

}  // namespace torvan
