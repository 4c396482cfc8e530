#include "game/scenes/GameScenes.h"

#include <algorithm>
#include <cctype>

#include "game/scenes/TripScene.h"

namespace torvan {
namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

void AddGameScenes(Engine& engine, const GameOptions& options) {
    // The start-up and menu scenes hold nothing yet; the trip is the game for now.
    engine.AddSceneToBuild(0, kStartUpScene, [](Scene&) {});
    engine.AddSceneToBuild(1, kMenuScene, [](Scene&) {});
    engine.AddSceneToBuild(2, kTripScene, [options](Scene& scene) { BuildTripScene(scene, options); });
}

int FindGameScene(const Engine& engine, const std::string& name) {
    for (int i = 0; i < engine.sceneCountInBuildSettings(); ++i)
        if (SameIgnoringCase(engine.BuildSceneName(i), name)) return i;
    return -1;
}

nlohmann::json GameReport() { return TripReport(); }

}  // namespace torvan
