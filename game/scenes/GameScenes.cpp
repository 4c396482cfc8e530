#include "game/scenes/GameScenes.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "engine/core/Transform.h"
#include "game/ads/AdmobManager.h"
#include "game/frontend/Volume.h"
#include "game/scenes/AutopilotMenu.h"
#include "game/scenes/MenuScene.h"
#include "game/scenes/StartUpScene.h"
#include "game/scenes/TripScene.h"

namespace torvan {
namespace {

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The game may start in any scene: each one puts the player's volume (or the default) on before
// anything plays. The trip's controller does it for the trip.
void WithStoredVolume(Scene& scene) { scene.CreateGameObject("Volume")->AddComponent<RestoreVolume>(); }

// For pictures of the settings: the pause panel and the settings panel on it are up from the
// start (the trip's clock runs on behind them; only the picture matters).
Transform* FindBelow(Transform* t, std::string_view name) {
    for (int i = 0; i < t->childCount(); ++i) {
        Transform* child = t->GetChild(i);
        if (child->gameObject()->name == name) return child;
        if (Transform* found = FindBelow(child, name)) return found;
    }
    return nullptr;
}

void OpenSettingsOverTheTrip(Scene& scene) {
    for (GameObject* root : scene.GetRootGameObjects())
        if (FindBelow(root->transform(), "SettingsPanel"))
            for (const char* panel : {"PausePanel", "SettingsPanel"})
                if (Transform* t = FindBelow(root->transform(), panel)) t->gameObject()->SetActive(true);
}

}  // namespace

void AddGameScenes(Engine& engine, const GameOptions& options) {
    engine.AddSceneToBuild(0, kStartUpScene, [options](Scene& scene) {
        BuildStartUpScene(scene);
        WithStoredVolume(scene);
        if (options.autopilot) AddMenuAutopilot(scene);
    });
    engine.AddSceneToBuild(1, kMenuScene, [options](Scene& scene) {
        BuildMenuScene(scene, options);
        WithStoredVolume(scene);
        if (options.stage == "ad") StageRewardedAd(scene);
    });
    engine.AddSceneToBuild(2, kTripScene, [options](Scene& scene) {
        BuildTripScene(scene, options);
        if (options.stage == "settings") OpenSettingsOverTheTrip(scene);
    });
}

int FindGameScene(const Engine& engine, const std::string& name) {
    for (int i = 0; i < engine.sceneCountInBuildSettings(); ++i)
        if (SameIgnoringCase(engine.BuildSceneName(i), name)) return i;
    return -1;
}

nlohmann::json GameReport() {
    nlohmann::json report = TripReport();
    if (nlohmann::json menu = MenuAutopilotReport(); !menu.is_null()) report["menu"] = menu;
    return report;
}

}  // namespace torvan
