/*
 * Finds the button in Awake and adds the click sound in Start; without a button it does nothing.
 */
#include "game/frontend/OnClickPlay.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "game/trip/GameManager.h"

namespace torvan {

void OnClickPlay::Awake() { button_ = GetComponent<Button>(); }

void OnClickPlay::Start() {
    if (Button* button = button_.Get()) button->onClick.AddListener([] { GameManager::OnButtonClickSound(); });
}

}  // namespace torvan
