#pragma once
#include "engine/core/Scene.h"

namespace torvan {

/// Builds the trip's HUD into `scene`: the "HUD" canvas with its GUIManager (the distance and
/// speed panel, the out-of-fluid notice, the touch controls for driving and on foot) and, above
/// it, the tutorial overlay's view. Expects the scene's TutorialOverlay and car from the trip
/// builder; works without them (the texts then keep their start-up values).
void BuildTripHud(Scene& scene);

}  // namespace torvan
