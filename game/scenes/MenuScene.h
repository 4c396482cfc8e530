#pragma once
#include "engine/core/Scene.h"

namespace torvan {

/// Scene 1: the menu.
void BuildMenuScene(Scene& scene);

}  // namespace torvan
