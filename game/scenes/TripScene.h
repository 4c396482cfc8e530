#pragma once
#include <nlohmann/json.hpp>

#include "engine/core/Scene.h"
#include "game/scenes/GameScenes.h"

namespace torvan {

/// Builds the trip: the road patches, the car, the controller, the atmosphere and the HUD.
void BuildTripScene(Scene& scene, const GameOptions& options);
/// The running trip's figures (distance, patches recycled, day and night), or an empty object
/// when no trip is running.
nlohmann::json TripReport();

}  // namespace torvan
