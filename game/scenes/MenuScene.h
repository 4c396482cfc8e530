#pragma once
#include "engine/core/Scene.h"

namespace torvan {

/// Builds the menu scene (build scene 1): the scrolling backdrop, the dressed-up character, the
/// main screen and its panels (levels, dress-up, daily reward, spin wheel, mini games, exit).
void BuildMenuScene(Scene& scene);

}  // namespace torvan
