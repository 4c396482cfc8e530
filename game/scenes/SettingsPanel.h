#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace torvan {

/// The settings panel, centred under `parent` and made hidden: the three quality buttons, the
/// volume slider with its percentage, the language chooser and a close button. Showing the
/// object opens it; its close button and Escape hide it again.
GameObject* BuildSettingsPanel(Scene& scene, GameObject* parent);
/// Puts `panel` away whenever `owner` is hidden, for a panel opened from another one.
void CloseWith(GameObject* panel, GameObject* owner);

}  // namespace torvan
