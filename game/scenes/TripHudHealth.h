#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace torvan::hud {

/// The health of the player and of the car, as two bars beside the food counter, kept up to
/// date from their PlayerHealth each frame.
void MakeHealthBars(Scene& scene, GameObject* hud);

}  // namespace torvan::hud
