#include "game/hud/SaveNotice.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Text.h"

namespace torvan {

void SaveNotice::Update() {
    Engine* engine = Engine::Current();
    if (!engine) return;
    // The store's health is one atomic read; the words are only looked up when it changes.
    const int health = static_cast<int>(engine->prefs().Health());
    if (health == shownHealth_) return;
    shownHealth_ = health;
    const std::string problem = engine->prefs().SaveProblem();
    if (Text* t = text.Get()) t->text = problem;
    if (GameObject* b = banner.Get(); b && b->activeSelf() == problem.empty()) b->SetActive(!problem.empty());
}

}  // namespace torvan
