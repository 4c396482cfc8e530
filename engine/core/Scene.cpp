/*
 * Creates objects through the engine and finds a scene's roots by filtering the engine's object
 * list, since the scene keeps no list of its own.
 */
#include "engine/core/Scene.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace torvan {

GameObject* Scene::CreateGameObject(std::string objectName) {
    return engine_->CreateGameObject(*this, std::move(objectName), false);
}

GameObject* Scene::CreatePrefab(std::string objectName) {
    return engine_->CreateGameObject(*this, std::move(objectName), true);
}

// Scans every object of the engine on each call, and rootCount pays the same price.
std::vector<GameObject*> Scene::GetRootGameObjects() const {
    std::vector<GameObject*> out;
    for (auto& o : engine_->objects())
        if (o->scene() == this && !o->transform()->parent() && !o->isPrefab() && !o->pendingDestroyDone_)
            out.push_back(o.get());
    return out;
}

int Scene::rootCount() const { return static_cast<int>(GetRootGameObjects().size()); }

}  // namespace torvan
