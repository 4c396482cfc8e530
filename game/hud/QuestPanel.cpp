#include "game/hud/QuestPanel.h"

#include "engine/input/Input.h"
#include "engine/prefs/PlayerPrefs.h"

namespace torvan {

namespace {
void Show(GameObject* o, bool visible) {
    if (o && o->activeSelf() != visible) o->SetActive(visible);
}
}  // namespace

// Not at Awake: the list's entries must wake once, showing where the chain stands, before a
// folded list puts them to sleep.
void QuestPanel::Start() {
    expanded_ = PlayerPrefs::GetInt(kSeenKey, 0) == 0;
    seenStored_ = !expanded_;
    Apply();
}

void QuestPanel::SetExpanded(bool expanded) {
    expanded_ = expanded;
    offerOpened_ = false;
    Apply();
}

void QuestPanel::Apply() {
    Show(list.Get(), expanded_);
    Show(badge.Get(), !expanded_);
}

void QuestPanel::Update() {
    if (toggleKey != KeyCode::None && Input::GetKeyDown(toggleKey)) Toggle();
    const GameObject* mark = indicator.Get();
    const bool offered = mark && mark->activeSelf();
    if (offered && !wasOffered_ && !expanded_) {
        SetExpanded(true);
        offerOpened_ = true;
    } else if (!offered && wasOffered_ && offerOpened_) {
        SetExpanded(false);
    }
    wasOffered_ = offered;
    if (expanded_ && !seenStored_) {
        seenStored_ = true;
        PlayerPrefs::SetInt(kSeenKey, 1);
    }
}

}  // namespace torvan
