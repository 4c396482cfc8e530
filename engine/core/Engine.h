#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

namespace torvan {

class Component;
class GameObject;
class PreferenceStore;
class ScriptableObject;
class Transform;

/// A part of the engine that runs at fixed points of the frame (physics, animation, rendering,
/// input). Registered with Engine::AddSystem; the engine does not own it.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void BeginFrame() {}          ///< before anything else: poll input
    virtual void PhysicsStep(double) {}   ///< after FixedUpdate, once per fixed step
    virtual void AfterPhysicsStep() {}    ///< trigger and contact callbacks
    virtual void AnimationPass() {}       ///< after LateUpdate
    virtual void Render() {}
    virtual void ObjectsTornDown() {}     ///< destroyed objects had OnDestroy but are not yet freed
    virtual void ObjectsDestroyed() {}    ///< after the deferred destruction flush
};

/// Progress of an asynchronous scene load.
class AsyncOperation {
public:
    /// The steps built so far over those before the switch, scaled to 0..0.9; 1 once switched.
    float progress() const { return progress_; }
    bool isDone() const { return done_; }
    /// While false the load stops at 0.9 and the old scene stays.
    bool allowSceneActivation = true;

private:
    friend class Engine;
    float progress_ = 0;
    bool done_ = false;
};

/// One engine owns the clock, the objects and scenes, the routine scheduler, the preference
/// store and the random source. The static facades (Time, PlayerPrefs, SceneManager, Random,
/// Resources) route to the current engine, so every test builds a fresh one.
class Engine {
public:
    struct Options {
        double frameDelta = 0.02;  ///< simulated seconds per headless frame
        uint64_t seed = 0;
        std::string dataDir;       ///< where prefs.sqlite3 lives; empty keeps preferences in memory
        std::string assetDir;      ///< empty: DefaultAssetDirectory(), found from the program's own path
        bool realClock = false;    ///< windowed runs measure real time; headless runs simulate it
    };

    Engine();
    explicit Engine(Options options);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The engine the static facades use: the one running callbacks (a frame, a scene build, a
    /// teardown) if any, else the most recently made one still alive; null when none is.
    static Engine* Current();

    /// Open while the engine walks its objects or runs their callbacks. Inside one, an object
    /// destroyed at once is torn down at once (OnDisable, OnDestroy, references read null) but
    /// freed only when the outermost scope closes, so no walk or callback on the stack is left
    /// holding freed memory. The engine also routes the static facades to itself meanwhile.
    class CallbackScope {
    public:
        explicit CallbackScope(Engine& engine);
        ~CallbackScope();
        CallbackScope(const CallbackScope&) = delete;
        CallbackScope& operator=(const CallbackScope&) = delete;

    private:
        Engine& engine_;
    };

    /// Runs one frame; the unscaled delta is the simulated frame time unless given.
    /// Order: systems' BeginFrame → pending Starts → fixed steps (FixedUpdate, physics,
    /// contacts, WaitForFixedUpdate routines) → Update → frame and timed routines → LateUpdate
    /// → animation → render → end-of-frame routines → deferred destruction → scene switch.
    void Frame();
    void Frame(double unscaledDelta);
    /// Runs frames until `seconds` more of unscaled simulated time have passed.
    void Simulate(double seconds);
    void RunFrames(int count);

    TimeState& time() { return time_; }
    const TimeState& time() const { return time_; }
    Scheduler& scheduler() { return scheduler_; }
    RandomState& random() { return random_; }
    PreferenceStore& prefs() { return *prefs_; }
    const Options& options() const { return options_; }
    std::string AssetPath(const std::string& relative) const;

    void AddSystem(EngineSystem* system);
    void RemoveSystem(EngineSystem* system);
    /// The engine's own instance of a system (physics, input, audio…), made on first use with
    /// `S(Engine&)` and kept until the engine goes — after every object is torn down, so
    /// components can still unregister from it in OnDisable/OnDestroy.
    template <class S>
    S& System();

    // Scenes. Build entries are what a build's scene list would hold.
    using SceneBuilder = std::function<void(Scene&)>;
    void AddSceneToBuild(int buildIndex, std::string name, SceneBuilder builder);
    /// A scene built in steps. A plain load runs them all at once; an asynchronous load runs one
    /// step a frame into a scene kept out of play, and the last one at the switch, after the old
    /// scenes are gone (so a step that sets the world's look or the app's statics goes last).
    void AddSceneToBuild(int buildIndex, std::string name, std::vector<SceneBuilder> steps);
    int sceneCountInBuildSettings() const { return static_cast<int>(build_.size()); }
    /// The name a build index was added under; empty when there is none.
    std::string BuildSceneName(int buildIndex) const {
        auto it = build_.find(buildIndex);
        return it == build_.end() ? std::string() : it->second.name;
    }
    /// Replaces every loaded scene (but the don't-destroy-on-load one) at the end of this frame.
    void LoadScene(int buildIndex);
    void LoadScene(const std::string& name);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name);
    /// Makes and activates a scene outside the build at once (tests, tools); `build` fills it and
    /// its objects wake when it returns.
    Scene& CreateScene(std::string name, const SceneBuilder& build = {});
    Scene& activeScene() { return *active_; }
    Scene& dontDestroyOnLoadScene() { return *ddol_; }
    void DontDestroyOnLoad(GameObject* object);
    std::vector<Scene*> loadedScenes() const;
    std::function<void(Scene&)> onSceneLoaded;  ///< after a scene's objects woke

    // Objects.
    GameObject* CreateGameObject(Scene& scene, std::string name, bool prefab);
    GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr, bool worldPositionStays = false);
    void Destroy(GameObject* object, float delaySeconds = 0);
    void Destroy(Component* component, float delaySeconds = 0);
    /// Tears the object and its children down now. Called from inside a callback, their memory
    /// lives on until the engine is done walking (see CallbackScope).
    void DestroyImmediate(GameObject* object);
    const std::vector<std::unique_ptr<GameObject>>& objects() const { return objects_; }
    template <class T>
    T* FindObjectOfType() const;
    template <class T>
    std::vector<T*> FindObjectsOfType() const;

    // Application.
    void SetFocus(bool hasFocus);
    void SetPaused(bool paused);
    void Quit();
    bool quitRequested() const { return quitRequested_; }
    /// Resource cache of data assets, owned here so they die with the engine.
    std::map<std::string, std::unique_ptr<ScriptableObject>, std::less<>>& assets() { return assets_; }

    // Bookkeeping called by GameObject/Component/Transform.
    void QueueStart(Component* component);
    /// Joins the walks of the per-frame callbacks its type overrides, from the next walk on.
    void ListForFramePhases(Component* component);
    /// Live, placed objects: not templates, not torn down, in a loaded scene.
    static bool Playable(const GameObject* object);
    /// Moves an object and its children into `scene`, as templates or not.
    void AdoptIntoScene(GameObject* object, Scene* scene, bool prefab);

private:
    void RunFrameCallbacks(double unscaledDelta);
    void RunStarts();
    void RunFixedSteps();
    template <class F>
    void WalkPhase(int phase, F&& f);
    void MergeListedComponents();
    void UnlistComponent(Component* component);
    void FlushDestroyed();
    void TearDownQueued();
    void DestroyNow(GameObject* object, std::vector<GameObject*>* torn = nullptr);
    void DestroyComponentNow(Component* component);
    void SwitchScenes();
    void UnloadScene(Scene* scene);
    Scene* BuildScene(int buildIndex);
    int BuildIndexOf(const std::string& name) const;
    void FinishLoading(Scene& scene);
    void Broadcast(const std::function<void(Component&)>& call);
    GameObject* CloneTree(const GameObject* source, Scene& scene, std::vector<std::pair<ObjectHandle, ObjectHandle>>& remap);
    void EraseTornDown();

    Options options_;
    TimeState time_;
    Scheduler scheduler_;
    RandomState random_;
    std::unique_ptr<PreferenceStore> prefs_;
    std::vector<EngineSystem*> systems_;
    std::vector<std::unique_ptr<EngineSystem>> ownedSystems_;
    // System<S> is asked for many times a frame (every input read, every sound): each type
    // remembers where it was found, instead of a dynamic_cast over every owned system each time.
    std::vector<EngineSystem*> systemSlots_;
    bool systemsGoing_ = false;  // while they are destroyed, a remembered slot may already be gone
    static std::size_t NextSystemSlot();
    template <class S>
    static std::size_t SystemSlot() {
        static const std::size_t slot = NextSystemSlot();
        return slot;
    }
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* active_ = nullptr;
    Scene* ddol_ = nullptr;
    struct BuildEntry {
        std::string name;
        std::vector<SceneBuilder> steps;
    };
    std::map<int, BuildEntry> build_;
    int pendingLoad_ = -1;
    int pendingAsyncIndex_ = -1;
    std::shared_ptr<AsyncOperation> pendingAsync_;
    // The scene an asynchronous load is building: not loaded, not active, its objects asleep.
    Scene* building_ = nullptr;
    std::size_t stepsBuilt_ = 0;
    bool StepAsyncLoad();
    void DropBuilding();
    void RunBuildStep(Scene& scene, const SceneBuilder& step);
    std::vector<ObjectHandle> startQueue_;
    struct DelayedDestroy {
        ObjectHandle target;
        double at;
    };
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<ObjectHandle> destroyQueue_;
    std::map<std::string, std::unique_ptr<ScriptableObject>, std::less<>> assets_;
    bool quitRequested_ = false;
    bool hasFocus_ = true;
    int callbackDepth_ = 0;
    // Per phase (FixedUpdate, Update, LateUpdate), the components whose type overrides it, in
    // the order a walk over every object and its components would meet them.
    struct Listed {
        uint64_t object;
        uint32_t component;
        Component* c;
    };
    std::vector<Listed> phaseLists_[3];
    std::vector<Component*> toList_;  // added since the last walk
    int phaseWalks_ = 0;
    uint64_t nextObjectOrder_ = 1;
    bool tornDown_ = false;  // objects wait in objects_ to be freed
    std::chrono::steady_clock::time_point startedAt_;
};

template <class S>
S& Engine::System() {
    const std::size_t slot = SystemSlot<S>();
    if (!systemsGoing_ && slot < systemSlots_.size() && systemSlots_[slot])
        return *static_cast<S*>(systemSlots_[slot]);
    S* found = nullptr;
    for (auto& owned : ownedSystems_)
        if ((found = dynamic_cast<S*>(owned.get()))) break;
    if (!found) {
        auto made = std::make_unique<S>(*this);
        found = made.get();
        ownedSystems_.push_back(std::move(made));
        AddSystem(found);
    }
    if (!systemsGoing_) {
        if (slot >= systemSlots_.size()) systemSlots_.resize(slot + 1, nullptr);
        systemSlots_[slot] = found;
    }
    return *found;
}

template <class T>
T* Engine::FindObjectOfType() const {
    for (auto& o : objects_) {
        if (!Playable(o.get()) || !o->activeInHierarchy()) continue;
        if (auto* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> Engine::FindObjectsOfType() const {
    std::vector<T*> out;
    for (auto& o : objects_) {
        if (!Playable(o.get()) || !o->activeInHierarchy()) continue;
        for (auto* t : o->GetComponents<T>()) out.push_back(t);
    }
    return out;
}

// Free functions game code calls as the original engine's static object API; they route to the
// current engine.

/// Copies `original` with its children and components into the active scene (or under `parent`).
/// References inside the copied tree point at the copies; the copy's name gains "(Clone)".
inline GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr) {
    return Engine::Current()->Instantiate(original, parent, false);
}
inline GameObject* Instantiate(const GameObject* original, const Vector3& position, const Quaternion& rotation,
                               Transform* parent = nullptr) {
    GameObject* copy = Engine::Current()->Instantiate(original, parent, false);
    if (copy) copy->transform()->SetPositionAndRotation(position, rotation);
    return copy;
}
/// Copies the object `component` sits on and returns the copy's matching component.
template <class T>
T* Instantiate(const T* component, Transform* parent = nullptr) {
    if (!component) return nullptr;
    const GameObject* source = component->gameObject();
    GameObject* copy = Engine::Current()->Instantiate(source, parent, false);
    if (!copy) return nullptr;
    const auto& from = source->components();
    const auto& to = copy->components();
    for (std::size_t i = 0; i < from.size() && i < to.size(); ++i)
        if (from[i].get() == component) return dynamic_cast<T*>(to[i].get());
    return nullptr;
}
/// Deferred to the end of the frame (or `delaySeconds` of game time later).
inline void Destroy(GameObject* object, float delaySeconds = 0) { Engine::Current()->Destroy(object, delaySeconds); }
inline void Destroy(Component* component, float delaySeconds = 0) {
    Engine::Current()->Destroy(component, delaySeconds);
}
inline void DestroyImmediate(GameObject* object) { Engine::Current()->DestroyImmediate(object); }
inline void DontDestroyOnLoad(GameObject* object) { Engine::Current()->DontDestroyOnLoad(object); }
/// First active component of type T in any loaded scene, in creation order.
template <class T>
T* FindObjectOfType() {
    return Engine::Current()->FindObjectOfType<T>();
}
template <class T>
std::vector<T*> FindObjectsOfType() {
    return Engine::Current()->FindObjectsOfType<T>();
}

/// Static view of the current engine's scenes.
class SceneManager {
public:
    static void LoadScene(int buildIndex) { Engine::Current()->LoadScene(buildIndex); }
    static void LoadScene(const std::string& name) { Engine::Current()->LoadScene(name); }
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex) {
        return Engine::Current()->LoadSceneAsync(buildIndex);
    }
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(const std::string& name) {
        return Engine::Current()->LoadSceneAsync(name);
    }
    static Scene& GetActiveScene() { return Engine::Current()->activeScene(); }
    static int sceneCountInBuildSettings() { return Engine::Current()->sceneCountInBuildSettings(); }
};

}  // namespace torvan
