#pragma once
#include "engine/core/Scene.h"

namespace torvan {

/// Scene 0: the loading slideshow, then the privacy and consent screen that opens the menu.
void BuildStartUpScene(Scene& scene);

}  // namespace torvan
