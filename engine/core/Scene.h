#pragma once
#include <string>
#include <vector>

namespace torvan {

class Engine;
class GameObject;

/// A loaded scene: a name, its place in the build, and the objects tagged with it. The engine
/// owns the objects; a scene is a view onto them.
class Scene {
public:
    const std::string& name() const { return name_; }
    /// -1 for scenes that are not in the build (test scenes, the don't-destroy-on-load scene).
    int buildIndex() const { return buildIndex_; }
    bool isLoaded() const { return loaded_; }
    /// True while the scene's builder runs: objects made then wake together when it finishes.
    bool isLoading() const { return loading_; }

    GameObject* CreateGameObject(std::string name = "GameObject");
    /// A template: kept out of play (never awoken, updated or found), copied by Instantiate.
    GameObject* CreatePrefab(std::string name);
    std::vector<GameObject*> GetRootGameObjects() const;
    int rootCount() const;

private:
    friend class Engine;
    Scene(Engine* engine, std::string name, int buildIndex) : engine_(engine), name_(std::move(name)), buildIndex_(buildIndex) {}
    Engine* engine_;
    std::string name_;
    int buildIndex_;
    bool loaded_ = false;
    bool loading_ = false;
};

}  // namespace torvan
