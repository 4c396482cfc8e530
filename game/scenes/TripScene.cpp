#include "game/scenes/TripScene.h"

#include "engine/core/GameObject.h"
#include "game/trip/GameManager.h"
#include "game/trip/ObjectPool.h"
#include "game/trip/TutorialOverlay.h"

namespace torvan {

void BuildTripScene(Scene& scene, const GameOptions& /*options*/) {
    GameObject* manager = scene.CreateGameObject("GameManager");
    manager->AddComponent<ObjectPool>();
    manager->AddComponent<GameManager>();
    scene.CreateGameObject("TutorialOverlay")->AddComponent<TutorialOverlay>();
}

nlohmann::json TripReport() {
    if (!GameManager::Instance) return nlohmann::json::object();
    return nlohmann::json::object();
}

}  // namespace torvan
