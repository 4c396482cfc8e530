#include "game/frontend/ConsentPlaceholder.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"

namespace torvan {

void ConsentPlaceholder::Update() {
    // The gamepad's A arrives as Space.
    if (Input::GetKeyDown(KeyCode::Return) || Input::GetKeyDown(KeyCode::Space)) Continue();
}

void ConsentPlaceholder::Continue() { SceneManager::LoadScene(kMenuScene); }

}  // namespace torvan
