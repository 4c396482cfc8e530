#pragma once
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "game/frontend/Quest.h"

namespace torvan {

/// The chain of five teaching quests: refuel, eat, engine oil, coolant, sleep. The HUD offers
/// the next one when the trip calls for it, the player starts it from the list, and the action
/// it teaches completes it. Progress is kept for the app run only.
class QuestManager : public Component {
public:
    static inline Ref<QuestManager> Instance;
    static inline int CurrentQuestIndex = -1;  ///< -1: nothing offered yet
    static inline Ref<Quest> CurrentQuest;
    static constexpr int TOTAL_QUESTS = 5;

    float dalay = 45;  ///< seconds after a reward before the next quest may be offered
    std::vector<Ref<Quest>> Quests;
    Ref<GameObject> indicator;
    /// The quests paid this trip, in order, by id (for the end-of-run report).
    std::vector<int> paid;

    /// Offers the next quest, unless one was offered and not yet paid (plus its delay).
    void SetQuestIndex();
    bool IsPreviousQuestCompleted() const;
    /// Completes quest `index` if it is the current one and was started.
    void QuestReward(int index);

    /// Whether an offer is latched (tests and the bot read it).
    bool updateQuestIndexLatched() const { return updateQuestIndex; }

    void Awake() override;

private:
    Routine Unlatch();
    void RefreshAll();

    bool updateQuestIndex = false;
    WaitForSeconds wait_;
    Coroutine unlatchRoutine_;
};

}  // namespace torvan
