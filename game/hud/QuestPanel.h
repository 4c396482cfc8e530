#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/input/KeyCode.h"

namespace torvan {

/// The quest list folds away to a small badge so it doesn't hide the road or the car. The badge
/// (a click or a tap), the list's title and `toggleKey` open and fold it. A trip starts with it
/// open until the player has once seen the chain, folded after that. A quest newly on offer opens
/// it (that is the moment the list has news), and once that quest is started it folds again if
/// it was folded before.
class QuestPanel : public Component {
public:
    static constexpr const char* kSeenKey = "QuestListSeen";

    Ref<GameObject> badge;
    Ref<GameObject> list;
    /// Shown on the badge and the list while an offered quest waits to be started.
    Ref<GameObject> indicator;
    KeyCode toggleKey = KeyCode::Q;

    bool expanded() const { return expanded_; }
    void SetExpanded(bool expanded);
    void Toggle() { SetExpanded(!expanded_); }

    void Start() override;
    void Update() override;

private:
    void Apply();

    bool expanded_ = true;
    bool offerOpened_ = false;  // opened by an offer, to fold again when it is taken
    bool wasOffered_ = false;
    bool seenStored_ = false;
};

}  // namespace torvan
