#pragma once
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"

namespace torvan {

/// How a run of the game was asked to play.
struct GameOptions {
    bool autopilot = false;      ///< the bot plays through the input layer
    bool noConsumption = false;  ///< the car burns no fluids
    std::string stage;           ///< "trunk": the trip starts on foot at the open trunk
};

/// Scene names in the build, by index.
inline constexpr const char* kStartUpScene = "StartUp";
inline constexpr const char* kMenuScene = "Menu";
inline constexpr const char* kTripScene = "Trip";

/// Puts the game's scenes into the engine's build list: 0 start-up, 1 menu, 2 trip.
void AddGameScenes(Engine& engine, const GameOptions& options);
/// The build index of a scene named `name`, ignoring case; -1 when there is none.
int FindGameScene(const Engine& engine, const std::string& name);
/// What the running scene has to report at the end of a run (the trip: distance, patches,
/// day and night), as a JSON object; empty when it has nothing to say.
nlohmann::json GameReport();

}  // namespace torvan
