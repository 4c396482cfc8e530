#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"

namespace torvan {

enum class EQuestStatus { comingSoon = 0, start = 1, started = 2, completed = 3 };

/// One entry of the quest list: its state, rewards, and the button that starts it.
class Quest : public Component {
public:
    int QuestID = 0;  ///< 0..4, its place in the chain
    EQuestStatus status = EQuestStatus::comingSoon;
    bool isQuestStarted = false;
    bool isQuestCompleted = false;
    int CashReward = 100;
    int XPReward = 20;
    Ref<Button> button;
    Ref<Text> statusText;

    /// The entry's button: starts the quest if it is the one on offer.
    void StartQuest();
    /// Refreshes the entry from where the chain stands.
    void SetStatus();

    void OnEnable() override { SetStatus(); }
};

}  // namespace torvan
