/*
 * Drives an engine instance: its clocks, the order of callbacks within a frame, the lifetime of
 * objects and the switching of scenes. Frame runs the callbacks, then tears down what they asked
 * to destroy, then changes scene, so a load requested by a callback waits until the callbacks are
 * over. Destruction has two stages: DestroyNow runs the callbacks and marks the objects, and
 * EraseTornDown frees them once the outermost CallbackScope closes. The start and destroy queues
 * hold handles that are resolved again before use, while the phase lists hold raw pointers and
 * must be purged before their components are freed.
 */
#include <atomic>
#include "engine/core/Engine.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/ScriptableObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/AssetDirectory.h"
#include "engine/prefs/PreferenceStore.h"

namespace torvan {

namespace {

// A system's callback may make another system (its first use): walk by index, so the list may
// grow meanwhile; the new one joins the walk in progress.
template <class F>
void ForEachSystem(const std::vector<EngineSystem*>& systems, F&& f) {
    for (std::size_t i = 0; i < systems.size(); ++i) f(*systems[i]);
}

}  // namespace

detail::RefFixups* detail::RefFixups::current = nullptr;

namespace {

// Every engine alive, oldest first, and those running callbacks, innermost last. Tests and tools
// keep several alive at once and drop them in any order.
std::vector<Engine*> g_live;
std::vector<Engine*> g_running;
// Absorbs floating-point rounding when times are compared: a quotient of 3.0000000000000004 frames
// must count as 3, not be rounded up to 4.
constexpr double kTimeSlack = 1e-9;

// Generation in the high half, index in the low: generation 2, index 5 gives 0x0000000200000005.
// An index used again under a new generation therefore gets a different key.
uint64_t Key(ObjectHandle h) { return (static_cast<uint64_t>(h.generation) << 32) | h.index; }

// Records where every Ref copied during an Instantiate lives, so they can be redirected to the
// copies once the whole tree exists.
class Fixups final : public detail::RefFixups {
public:
    void Track(ObjectHandle* slot) override { slots.insert(slot); }
    // Instantiate reads and writes through every address still in the set, so a slot that goes
    // away during the copy has to leave it.
    void Untrack(ObjectHandle* slot) override { slots.erase(slot); }
    std::unordered_set<ObjectHandle*> slots;
};

}  // namespace

Engine::Engine() : Engine(Options{}) {}

Engine::Engine(Options options) : options_(std::move(options)), scheduler_(time_), random_(options_.seed) {
    // Registered first, so Current can already find this engine while the rest of it is being
    // built.
    g_live.push_back(this);
    startedAt_ = std::chrono::steady_clock::now();
    prefs_ = std::make_unique<PreferenceStore>(options_.dataDir);
    // Two scenes exist from the start, both with build index -1: one that SwitchScenes never
    // unloads, and an empty one to be active until something is loaded. They are marked loaded
    // directly, so onSceneLoaded is not called for them.
    scenes_.push_back(std::unique_ptr<Scene>(new Scene(this, "DontDestroyOnLoad", -1)));
    ddol_ = scenes_.back().get();
    ddol_->loaded_ = true;
    scenes_.push_back(std::unique_ptr<Scene>(new Scene(this, "Untitled", -1)));
    active_ = scenes_.back().get();
    active_->loaded_ = true;
}

Engine::~Engine() {
    // Tear down like an unload so OnDisable/OnDestroy run while everything they touch exists.
    {
        // Closing this scope frees the torn-down objects while the systems are still there.
        CallbackScope scope(*this);
        for (auto& s : scenes_) {
            for (GameObject* root : s->GetRootGameObjects()) DestroyNow(root);
        }
    }
    // The scope above has closed, so the engine is put back on the running list by hand;
    // destructors below that ask for Current still get this one.
    g_running.push_back(this);
    // These lists hold raw component pointers and must be empty before objects_ frees the
    // components.
    for (auto& list : phaseLists_) list.clear();
    toList_.clear();
    objects_.clear();  // templates too, while the systems they may be registered with exist
    systems_.clear();
    systemsGoing_ = true;
    systemSlots_.clear();
    // Last made, first gone. Each leaves the list before it is destroyed, so one made by a
    // destructor (a system asking for another already gone) is destroyed in its turn.
    while (!ownedSystems_.empty()) {
        std::unique_ptr<EngineSystem> last = std::move(ownedSystems_.back());
        ownedSystems_.pop_back();
        last.reset();
    }
    assets_.clear();
    prefs_.reset();
    g_running.pop_back();
    std::erase(g_live, this);
}

// The engine whose callbacks are running, innermost first; outside callbacks the newest one alive,
// or null when there is none. With A and B alive and A inside a callback, the answer is A, though
// B is newer.
Engine* Engine::Current() {
    if (!g_running.empty()) return g_running.back();
    return g_live.empty() ? nullptr : g_live.back();
}

// Scopes must close in the reverse of the order they opened, since the destructor pops whatever is
// last in g_running.
Engine::CallbackScope::CallbackScope(Engine& engine) : engine_(engine) {
    ++engine_.callbackDepth_;
    g_running.push_back(&engine_);
}

Engine::CallbackScope::~CallbackScope() {
    g_running.pop_back();
    // Only the outermost scope frees anything. An inner one closing leaves the memory alone,
    // because a walk further out may still hold pointers to objects torn down inside it.
    if (--engine_.callbackDepth_ == 0 && engine_.tornDown_) engine_.EraseTornDown();
}

std::string Engine::AssetPath(const std::string& relative) const {
    return (options_.assetDir.empty() ? DefaultAssetDirectory() : options_.assetDir) + "/" + relative;
}

void Engine::AddSystem(EngineSystem* system) { systems_.push_back(system); }

// One counter for the whole process rather than one per engine, so a slot number means the same in
// each engine. It is atomic, so two threads asking at once get different numbers.
std::size_t Engine::NextSystemSlot() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

void Engine::RemoveSystem(EngineSystem* system) { std::erase(systems_, system); }

// ---------------------------------------------------------------------------------------------
// The frame.

void Engine::Frame() { Frame(options_.frameDelta); }

void Engine::RunFrames(int count) {
    // A quit requested during a frame lets that frame finish and stops the ones after it.
    for (int i = 0; i < count && !quitRequested_; ++i) Frame();
}

void Engine::Simulate(double seconds) {
    // Rounds up to whole frames: 1 second at a delta of 0.3 is 3.33 frames, so 4 run and 1.2
    // seconds pass.
    const auto frames = static_cast<int>(std::ceil(seconds / options_.frameDelta - kTimeSlack));
    RunFrames(frames);
}

void Engine::Frame(double unscaledDelta) {
    {
        CallbackScope scope(*this);
        RunFrameCallbacks(unscaledDelta);
    }
    // Runs after the callback scope has closed, so when no outer scope is open the dead objects
    // are freed here, before any scene is switched.
    FlushDestroyed();
    SwitchScenes();
}

// Advances the clocks, then runs the stages in a fixed order: systems' BeginFrame, Starts, fixed
// steps, Update, coroutines, LateUpdate, animation, rendering, end-of-frame coroutines, and last
// the delayed destroys that have come due.
void Engine::RunFrameCallbacks(double unscaledDelta) {
    TimeState& t = time_;
    t.frameCount += 1;
    t.unscaledDeltaTime = unscaledDelta;
    t.unscaledTime += unscaledDelta;
    if (options_.realClock) {
        t.realtimeSinceStartup = std::chrono::duration<double>(std::chrono::steady_clock::now() - startedAt_).count();
    } else {
        // Without the real clock, real time advances by the delta passed in, so a run does not
        // depend on how fast the machine is.
        t.realtimeSinceStartup += unscaledDelta;
    }
    // The cap comes before the scale. With a maximum of 0.1 and a timeScale of 2, a delta of 0.5
    // becomes 0.1 and then 0.2, while unscaledTime still moves by 0.5.
    const double dt = std::min(unscaledDelta, t.maximumDeltaTime) * t.timeScale;
    t.frameDeltaTime = dt;
    t.frameTime += dt;
    t.time = t.frameTime;
    t.deltaTime = dt;

    ForEachSystem(systems_, [&](EngineSystem& s) { s.BeginFrame(); });
    // Ahead of the fixed steps and Update, because WalkPhase passes over a component that has not
    // started; one queued before this point gets its first updates in this same frame.
    RunStarts();
    RunFixedSteps();

    WalkPhase(1, [](Component& c) { c.Update(); });
    scheduler_.AfterUpdate();
    WalkPhase(2, [](Component& c) { c.LateUpdate(); });
    ForEachSystem(systems_, [&](EngineSystem& s) { s.AnimationPass(); });
    ForEachSystem(systems_, [&](EngineSystem& s) { s.Render(); });
    scheduler_.EndOfFrame();

    if (!delayedDestroys_.empty()) {
        // Entries not yet due move to the front and the due ones form the tail. At time 5, an
        // entry for 4.9 is taken out and one for 5.2 stays. Destroy only queues them, and
        // FlushDestroyed tears them down at the end of this frame.
        auto due = std::partition(delayedDestroys_.begin(), delayedDestroys_.end(),
                                  [&](const DelayedDestroy& d) { return d.at > t.time + kTimeSlack; });
        std::vector<DelayedDestroy> now(due, delayedDestroys_.end());
        delayedDestroys_.erase(due, delayedDestroys_.end());
        for (auto& d : now) {
            // The target may have died by other means during the delay; a null result fails both
            // casts and the entry is dropped.
            Object* o = Object::Resolve(d.target);
            if (auto* go = dynamic_cast<GameObject*>(o)) Destroy(go);
            else if (auto* c = dynamic_cast<Component*>(o)) Destroy(c);
        }
    }
}

void Engine::RunStarts() {
    // A Start may enable more components; they start in this same pass, up to a bound that only
    // a runaway chain (each Start making the next) reaches. What is left starts next frame.
    constexpr int kStartRounds = 64;
    for (int round = 0; !startQueue_.empty(); ++round) {
        if (round == kStartRounds) {
            std::string first;
            if (auto* c = static_cast<Component*>(Object::Resolve(startQueue_.front())))
                first = " (the first on '" + c->name() + "')";
            Log::Error("Starts kept enabling more components for " + std::to_string(kStartRounds) +
                       " rounds in one frame; the rest start next frame" + first);
            return;
        }
        std::vector<ObjectHandle> queue;
        // Taking the whole batch leaves startQueue_ empty for whatever these Starts enable, which
        // then forms the next round.
        queue.swap(startQueue_);
        for (ObjectHandle h : queue) {
            auto* c = static_cast<Component*>(Object::Resolve(h));
            if (!c) continue;
            // Cleared before the checks below, so a component that was disabled before its Start
            // can be queued again when it is next enabled.
            c->startQueued_ = false;
            if (c->started_ || c->destroyed_ || !c->isActiveAndEnabled()) continue;
            // Set before the call, so a component that turns itself off and on inside Start is not
            // queued a second time.
            c->started_ = true;
            c->Start();
        }
    }
}

// Lets fixedTime catch up with frameTime in whole steps and carries the remainder over. With steps
// of 0.02 and frames of 0.05, the first frame steps to 0.02 and 0.04; the second reaches 0.10 and
// steps to 0.06, 0.08 and 0.10. A timeScale of 0 adds no frame time, so no further steps come due.
void Engine::RunFixedSteps() {
    TimeState& t = time_;
    const double frameDelta = t.deltaTime;
    while (t.fixedTime + t.fixedDeltaTime <= t.frameTime + kTimeSlack) {
        t.fixedTime += t.fixedDeltaTime;
        t.fixedStepCount += 1;
        t.inFixedTimeStep = true;
        // During a step, time and deltaTime show the fixed clock, so FixedUpdate can read the same
        // fields as Update. The frame's values are put back after the loop.
        t.time = t.fixedTime;
        t.deltaTime = t.fixedDeltaTime;
        WalkPhase(0, [](Component& c) { c.FixedUpdate(); });
        ForEachSystem(systems_, [&](EngineSystem& s) { s.PhysicsStep(t.fixedDeltaTime); });
        ForEachSystem(systems_, [&](EngineSystem& s) { s.AfterPhysicsStep(); });
        scheduler_.AfterFixedStep();
        t.inFixedTimeStep = false;
    }
    t.time = t.frameTime;
    t.deltaTime = frameDelta;
}

// The phase number is the bit position in FramePhase: 0 for FixedUpdate, 1 for Update, 2 for
// LateUpdate.
template <class F>
void Engine::WalkPhase(int phase, F&& f) {
    // Components added during a walk wait in toList_ (they have not started, so they would be
    // passed over anyway), which keeps the list still while it is walked; what is destroyed
    // meanwhile stays in memory until the walk is done (CallbackScope).
    if (phaseWalks_ == 0) MergeListedComponents();
    // Counts nested walks. An inner walk must not merge, as that would shift entries in a list an
    // outer walk is indexing.
    ++phaseWalks_;
    const std::vector<Listed>& list = phaseLists_[phase];
    for (std::size_t i = 0; i < list.size(); ++i) {
        Component* c = list[i].c;
        // Checked for each component just before its call, since an earlier callback in the same
        // walk may have disabled, deactivated or destroyed it. Testing enabledCalled_ keeps
        // updates between OnEnable and OnDisable.
        if (!c->started_ || !c->enabledCalled_ || c->destroyed_ || !c->gameObject_->activeInHierarchy_) continue;
        f(*c);
    }
    --phaseWalks_;
}

namespace {
// Orders by object first and by component within it, so (3, 9) comes before (4, 0).
bool Before(uint64_t objectA, uint32_t componentA, uint64_t objectB, uint32_t componentB) {
    return objectA != objectB ? objectA < objectB : componentA < componentB;
}
}  // namespace

void Engine::ListForFramePhases(Component* component) {
    if (component->phases_ != 0) toList_.push_back(component);
}

// Appends the waiting components to the list of each phase they use and restores the order. Adding
// 3 and 6 to 1, 2, 5 needs the merge, since 3 belongs before 5; adding 6 and 7 does not, and
// nothing moves.
void Engine::MergeListedComponents() {
    if (toList_.empty()) return;
    auto before = [](const Listed& a, const Listed& b) { return Before(a.object, a.component, b.object, b.component); };
    for (int phase = 0; phase < 3; ++phase) {
        std::vector<Listed>& list = phaseLists_[phase];
        const std::size_t old = list.size();
        for (Component* c : toList_)
            if (c->phases_ & (1u << phase)) list.push_back({c->gameObject_->order_, c->order_, c});
        if (list.size() == old) continue;
        const auto added = list.begin() + static_cast<std::ptrdiff_t>(old);
        if (!std::is_sorted(added, list.end(), before)) std::sort(added, list.end(), before);
        // Usually the newest objects, which go at the end; a component added to an older object
        // goes among its neighbours.
        if (old > 0 && before(*added, list[old - 1])) std::inplace_merge(list.begin(), added, list.end(), before);
    }
    toList_.clear();
}

// Has to run while the component and its object still exist, as both supply the sort key for the
// search.
void Engine::UnlistComponent(Component* c) {
    std::erase(toList_, c);
    const uint64_t object = c->gameObject_->order_;
    for (int phase = 0; phase < 3; ++phase) {
        if (!(c->phases_ & (1u << phase))) continue;
        std::vector<Listed>& list = phaseLists_[phase];
        auto it = std::lower_bound(list.begin(), list.end(), c, [object](const Listed& e, const Component* x) {
            return Before(e.object, e.component, object, x->order_);
        });
        // The search gives the place where the component would be, so identity is checked too: one
        // still waiting in toList_ was never put in this list.
        if (it != list.end() && it->c == c) list.erase(it);
    }
}

// At most one entry per component. The queue keeps a handle, so a component destroyed before its
// turn is skipped by RunStarts.
void Engine::QueueStart(Component* component) {
    if (component->started_ || component->startQueued_) return;
    component->startQueued_ = true;
    startQueue_.push_back(component->Handle());
}

// ---------------------------------------------------------------------------------------------
// Objects.

bool Engine::Playable(const GameObject* o) {
    // Templates, torn-down objects and objects in a scene still being built ahead do not count as
    // in play.
    return o && !o->isPrefab_ && !o->pendingDestroyDone_ && o->scene_ && o->scene_->loaded_;
}

GameObject* Engine::CreateGameObject(Scene& scene, std::string name, bool prefab) {
    objects_.push_back(std::unique_ptr<GameObject>(new GameObject(this, &scene, std::move(name), prefab)));
    GameObject* o = objects_.back().get();
    // The counter only grows, so a new object sorts behind all older ones in the phase lists.
    o->order_ = nextObjectOrder_++;
    o->RecomputeActive();
    return o;
}

// Changes the whole subtree, so that no child is left belonging to a different scene from its
// parent.
void Engine::AdoptIntoScene(GameObject* object, Scene* scene, bool prefab) {
    object->scene_ = scene;
    object->isPrefab_ = prefab;
    for (Transform* c : object->transform_->children_) AdoptIntoScene(c->gameObject(), scene, prefab);
}

// Copies an object, its components and then its children, depth first, without waking anything.
// Each original handle is recorded beside its copy in remap, which Instantiate uses to redirect
// references.
GameObject* Engine::CloneTree(const GameObject* source, Scene& scene,
                              std::vector<std::pair<ObjectHandle, ObjectHandle>>& remap) {
    objects_.push_back(std::unique_ptr<GameObject>(new GameObject(this, &scene, source->name, false)));
    GameObject* copy = objects_.back().get();
    copy->order_ = nextObjectOrder_++;
    copy->tag = source->tag;
    copy->layer = source->layer;
    copy->activeSelf_ = source->activeSelf_;
    Transform* st = source->transform_;
    Transform* ct = copy->transform_;
    ct->localPosition_ = st->localPosition_;
    ct->localRotation_ = st->localRotation_;
    ct->localScale_ = st->localScale_;
    remap.emplace_back(source->Handle(), copy->Handle());
    remap.emplace_back(st->Handle(), ct->Handle());
    // Entry 0 is the Transform, which the new object already has; its values were copied above.
    for (std::size_t j = 1; j < source->components_.size(); ++j) {
        const Component* c = source->components_[j].get();
        if (c->destroyed_) continue;
        std::unique_ptr<Component> cc = c->clone_ ? c->clone_(*c) : nullptr;
        if (!cc) {
            Log::Error("Instantiate: a component of '" + source->name + "' cannot be copied and was left out");
            continue;
        }
        cc->gameObject_ = copy;
        cc->clone_ = c->clone_;
        // Numbered afresh from the copy's own counter, because components left out here would
        // otherwise leave gaps.
        cc->order_ = copy->nextComponentOrder_++;
        // Needed before ListForFramePhases, which ignores a component without phase bits.
        cc->phases_ = c->phases_;
        ListForFramePhases(cc.get());
        remap.emplace_back(c->Handle(), cc->Handle());
        copy->components_.push_back(std::move(cc));
    }
    for (Transform* child : st->children_) {
        GameObject* cc = CloneTree(child->gameObject(), scene, remap);
        cc->transform_->parent_ = ct;
        ct->children_.push_back(cc->transform_);
    }
    return copy;
}

// Copies a tree in stages: clone it, redirect its references, attach and place it, tell the
// components, then activate it. The copy joins the parent's scene, or the active scene when there
// is no parent.
GameObject* Engine::Instantiate(const GameObject* original, Transform* parent, bool worldPositionStays) {
    if (!original) {
        Log::Error("Instantiate: the object to copy is null");
        return nullptr;
    }
    CallbackScope scope(*this);
    Scene& scene = parent ? *parent->gameObject()->scene_ : *active_;
    std::vector<std::pair<ObjectHandle, ObjectHandle>> remap;
    Fixups fixups;
    // Saved and restored, so an Instantiate that happens inside another leaves the outer one's
    // collector in place.
    detail::RefFixups* outer = detail::RefFixups::current;
    detail::RefFixups::current = &fixups;
    GameObject* copy = CloneTree(original, scene, remap);
    detail::RefFixups::current = outer;

    std::unordered_map<uint64_t, ObjectHandle> byKey;
    byKey.reserve(remap.size());
    for (auto& [from, to] : remap) byKey.emplace(Key(from), to);
    for (ObjectHandle* slot : fixups.slots) {
        // A reference to something inside the original tree is found here and now names the copied
        // counterpart. One to an object outside the tree is not found and keeps its target.
        auto it = byKey.find(Key(*slot));
        if (it != byKey.end()) *slot = it->second;
    }

    copy->name = original->name + "(Clone)";
    Transform* ct = copy->transform_;
    const Transform* ot = original->transform_;
    if (parent) {
        ct->parent_ = parent;
        parent->children_.push_back(ct);
        // Keeps the original's world position and rotation under the new parent: an original at x
        // = 12 under a plain parent at x = 10 gets local x = 2. Scale is not adjusted. When false,
        // the local values copied by CloneTree stand.
        if (worldPositionStays) {
            ct->localPosition_ = parent->InverseTransformPoint(ot->position());
            ct->localRotation_ = Quaternion::Inverse(parent->rotation()) * ot->rotation();
        }
    } else {
        // A root has no parent to be relative to, so the original's world placement becomes the
        // local one, even if the original is itself a child.
        ct->localPosition_ = ot->position();
        ct->localRotation_ = ot->rotation();
    }
    ct->MarkChanged();
    for (std::size_t i = 0; i < remap.size(); ++i) {
        // Resolved by handle because an earlier OnCloned may have destroyed a later component.
        // Game objects in remap fail the cast and are passed over.
        if (auto* c = dynamic_cast<Component*>(Object::Resolve(remap[i].second))) c->OnCloned();
    }
    // Comes last, so that references, parent and OnCloned are all settled before the copy becomes
    // active.
    copy->RecomputeActive();
    return copy;
}

// Only queues the object, which stays usable until FlushDestroyed. The delay is measured on
// time_.time, so it follows timeScale, and pendingDestroy_ keeps repeated calls from queuing the
// object twice.
void Engine::Destroy(GameObject* object, float delaySeconds) {
    if (!object) return;
    if (delaySeconds > 0) {
        delayedDestroys_.push_back({object->Handle(), time_.time + delaySeconds});
        return;
    }
    if (object->pendingDestroy_) return;
    object->pendingDestroy_ = true;
    destroyQueue_.push_back(object->Handle());
}

void Engine::Destroy(Component* component, float delaySeconds) {
    if (!component) return;
    // Each game object's transform_ is used elsewhere without a null check, so it may only go
    // together with its object.
    if (dynamic_cast<Transform*>(component)) {
        Log::Error("Destroying a Transform is not allowed; destroy its game object instead");
        return;
    }
    if (delaySeconds > 0) {
        delayedDestroys_.push_back({component->Handle(), time_.time + delaySeconds});
        return;
    }
    destroyQueue_.push_back(component->Handle());
}

// Skips the queue: OnDisable and OnDestroy have run for the whole tree by the time this returns.
void Engine::DestroyImmediate(GameObject* object) {
    if (!object || object->pendingDestroyDone_) return;
    // Keeps the tree in memory past the end of DestroyNow, whose own scope would otherwise free it
    // before the Retire calls below.
    CallbackScope scope(*this);
    std::vector<GameObject*> torn;
    DestroyNow(object, &torn);
    // Gone for everyone at once, as if freed, though the memory waits for the scope to close.
    for (GameObject* g : torn) {
        for (auto& c : g->components_) c->Retire();
        g->Retire();
    }
}

void Engine::FlushDestroyed() {
    if (destroyQueue_.empty()) return;
    {
        CallbackScope scope(*this);
        TearDownQueued();
    }  // frees them, unless a walk further out still holds them
    // Called with the scope above closed, unlike ObjectsTornDown, which runs while the dead
    // objects are still in memory.
    ForEachSystem(systems_, [&](EngineSystem& s) { s.ObjectsDestroyed(); });
}

void Engine::TearDownQueued() {
    // OnDestroy may destroy more; keep going until the queue is dry.
    while (!destroyQueue_.empty()) {
        std::vector<ObjectHandle> queue;
        // The batch is taken out first, since the callbacks below may add to destroyQueue_.
        queue.swap(destroyQueue_);
        for (ObjectHandle h : queue) {
            Object* o = Object::Resolve(h);
            if (auto* go = dynamic_cast<GameObject*>(o)) DestroyNow(go);
            else if (auto* c = dynamic_cast<Component*>(o)) DestroyComponentNow(c);
        }
        // The last moment the dying objects can still be named to the survivors (a trigger exit);
        // what that reports may destroy more, which the loop picks up.
        if (destroyQueue_.empty())
            for (EngineSystem* s : systems_) s->ObjectsTornDown();
    }
}

// Tears down a tree at once but leaves its memory to the outermost scope. The tree is gathered
// before any callback runs, so callbacks that change the hierarchy do not affect which objects are
// visited. Callers that pass torn receive that list.
void Engine::DestroyNow(GameObject* object, std::vector<GameObject*>* torn) {
    if (object->pendingDestroyDone_) return;
    CallbackScope scope(*this);
    // Tells the outermost CallbackScope that there is something to free.
    tornDown_ = true;
    std::vector<GameObject*> local;
    std::vector<GameObject*>& tree = torn ? *torn : local;
    std::vector<GameObject*> stack{object};
    while (!stack.empty()) {
        GameObject* g = stack.back();
        stack.pop_back();
        tree.push_back(g);
        for (Transform* c : g->transform_->children_) stack.push_back(c->gameObject());
    }
    // Disable first, as deactivation would, then tear down.
    object->pendingDestroyDone_ = true;
    object->RecomputeActive();
    for (GameObject* g : tree) {
        g->pendingDestroyDone_ = true;
        g->activeInHierarchy_ = false;
        for (std::size_t j = 0; j < g->components_.size(); ++j) {
            Component* c = g->components_[j].get();
            scheduler_.StopAll(c);
            // OnDestroy is owed only to components that were awoken; index 0, the Transform, is
            // passed over.
            if (c->awoken_ && !c->destroyed_ && j > 0) {
                // Marked before the call, so the component already counts as destroyed if its own
                // OnDestroy leads back to the engine.
                c->destroyed_ = true;
                c->OnDestroy();
            }
            c->destroyed_ = true;
        }
    }
    // Only the root is unlinked, from a parent that may live on; links inside the dead tree go
    // with it.
    if (Transform* p = object->transform_->parent_) {
        std::erase(p->children_, object->transform_);
        object->transform_->parent_ = nullptr;
        object->transform_->ForgetWorld();
    }
}

// Removes one component from a surviving object: OnDisable if it is owed, coroutines stopped,
// OnDestroy if it was awoken, and then its memory is freed.
void Engine::DestroyComponentNow(Component* c) {
    GameObject* g = c->gameObject_;
    if (c->destroyed_ || !g) return;
    if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        c->OnDisable();
    }
    scheduler_.StopAll(c);
    c->destroyed_ = true;
    if (c->awoken_) c->OnDestroy();
    auto& comps = g->components_;
    // Looked up only now, because the callbacks above may have changed the object's component
    // list.
    auto it = std::find_if(comps.begin(), comps.end(), [c](auto& p) { return p.get() == c; });
    if (it != comps.end()) {
        // Must precede the erase, which frees the component while the phase lists could still
        // point to it.
        UnlistComponent(c);
        comps.erase(it);
    }
}

void Engine::EraseTornDown() {
    tornDown_ = false;
    auto gone = [](const Component* c) { return c->gameObject_->pendingDestroyDone_; };
    // The lists are purged before objects_, because the test reads each component's game object,
    // which the last line frees.
    for (auto& list : phaseLists_) std::erase_if(list, [&](const Listed& e) { return gone(e.c); });
    std::erase_if(toList_, gone);
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& o) { return o->pendingDestroyDone_; });
}

// ---------------------------------------------------------------------------------------------
// Scenes.

void Engine::AddSceneToBuild(int buildIndex, std::string name, SceneBuilder builder) {
    std::vector<SceneBuilder> steps;
    if (builder) steps.push_back(std::move(builder));
    AddSceneToBuild(buildIndex, std::move(name), std::move(steps));
}

void Engine::AddSceneToBuild(int buildIndex, std::string name, std::vector<SceneBuilder> steps) {
    // Calling an empty std::function throws, so empty steps are dropped here and the build loops
    // need no check.
    std::erase_if(steps, [](const SceneBuilder& step) { return !step; });
    // Registering an index again replaces its earlier entry.
    build_[buildIndex] = BuildEntry{std::move(name), std::move(steps)};
}

int Engine::BuildIndexOf(const std::string& name) const {
    for (auto& [index, entry] : build_)
        if (entry.name == name) return index;
    return -1;
}

void Engine::LoadScene(int buildIndex) {
    if (!build_.contains(buildIndex)) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) +
                   " couldn't be loaded because it has not been added to the build settings");
        return;
    }
    // Only noted here and carried out by SwitchScenes at the end of the frame; of several requests
    // in one frame, the last one counts.
    pendingLoad_ = buildIndex;
}

void Engine::LoadScene(const std::string& name) {
    const int index = BuildIndexOf(name);
    if (index < 0) {
        Log::Error("Scene '" + name + "' couldn't be loaded because it has not been added to the build settings");
        return;
    }
    LoadScene(index);
}

std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(int buildIndex) {
    auto op = std::make_shared<AsyncOperation>();
    if (!build_.contains(buildIndex)) {
        Log::Error("Scene with build index " + std::to_string(buildIndex) +
                   " couldn't be loaded because it has not been added to the build settings");
        return op;
    }
    // A later load replaces the one under way, and the steps it built go with it.
    DropBuilding();
    // Shared with the caller, who reads progress and sets allowSceneActivation on the same object
    // that StepAsyncLoad uses.
    pendingAsync_ = op;
    pendingAsyncIndex_ = buildIndex;
    return op;
}

std::shared_ptr<AsyncOperation> Engine::LoadSceneAsync(const std::string& name) {
    const int index = BuildIndexOf(name);
    if (index < 0) {
        Log::Error("Scene '" + name + "' couldn't be loaded because it has not been added to the build settings");
        return std::make_shared<AsyncOperation>();
    }
    return LoadSceneAsync(index);
}

// Does nothing without a pending load. Otherwise it unloads every scene but the persistent one and
// the one built ahead, then builds or completes the target.
void Engine::SwitchScenes() {
    int target = -1;
    std::shared_ptr<AsyncOperation> finishing;
    if (pendingLoad_ >= 0) {
        // A plain load wins over a half-built asynchronous one.
        target = std::exchange(pendingLoad_, -1);
        DropBuilding();
        pendingAsync_.reset();
    } else if (pendingAsync_) {
        if (!StepAsyncLoad()) return;
        target = pendingAsyncIndex_;
        // Moved out before the build, so a new asynchronous load requested by a build step is not
        // lost or marked done by mistake.
        finishing = std::move(pendingAsync_);
    }
    if (target < 0) return;
    prefs_->Flush();  // a scene change is a save point
    // Gathered first, because UnloadScene erases from scenes_.
    std::vector<Scene*> old;
    for (auto& s : scenes_)
        if (s.get() != ddol_ && s.get() != building_) old.push_back(s.get());
    for (Scene* s : old) UnloadScene(s);
    BuildScene(target);
    if (finishing) {
        finishing->progress_ = 1;
        finishing->done_ = true;
    }
}

// One frame of an asynchronous load: builds the next step ahead of the switch, if any. True when
// the scene may switch now — every step but the last is built, in an earlier frame, and the
// caller allows it — so a heavy step and the switch never share a frame.
bool Engine::StepAsyncLoad() {
    AsyncOperation& op = *pendingAsync_;
    const auto& steps = build_.at(pendingAsyncIndex_).steps;
    // The last step is left for BuildScene. Four steps give ahead = 3: three frames report 0.3,
    // 0.6 and 0.9, and the switch can come on the fourth. With one step or none, ahead is 0 and
    // the switch can come at once.
    const std::size_t ahead = steps.empty() ? 0 : steps.size() - 1;
    bool builtNow = false;
    if (stepsBuilt_ < ahead) {
        if (!building_) {
            scenes_.push_back(
                std::unique_ptr<Scene>(new Scene(this, build_.at(pendingAsyncIndex_).name, pendingAsyncIndex_)));
            building_ = scenes_.back().get();
            // loaded_ stays false until BuildScene, so Playable rejects the scene's objects in the
            // meantime.
            building_->loading_ = true;
        }
        RunBuildStep(*building_, steps[stepsBuilt_]);
        ++stepsBuilt_;
        builtNow = true;
    }
    op.progress_ = ahead == 0 ? 0.9f : 0.9f * static_cast<float>(stepsBuilt_) / static_cast<float>(ahead);
    return !builtNow && stepsBuilt_ >= ahead && op.allowSceneActivation;
}

// Objects are made in the scene being built, and so is anything the step instantiates; the
// running scene stays the active one for everybody else.
void Engine::RunBuildStep(Scene& scene, const SceneBuilder& step) {
    Scene* running = active_;
    active_ = &scene;
    {
        CallbackScope scope(*this);
        step(scene);
    }
    active_ = running;
}

void Engine::DropBuilding() {
    // building_ is cleared before the unload, so callbacks run by it do not find a half-removed
    // scene there.
    if (building_) UnloadScene(std::exchange(building_, nullptr));
    stepsBuilt_ = 0;
}

void Engine::UnloadScene(Scene* scene) {
    {
        // Closes before the Scene itself is erased below, since the objects still point to it.
        CallbackScope scope(*this);
        for (GameObject* root : scene->GetRootGameObjects()) DestroyNow(root);
        // Templates are not roots of play but belong to the scene all the same.
        for (std::size_t i = 0; i < objects_.size(); ++i) {
            GameObject* o = objects_[i].get();
            // Children are left out because DestroyNow takes them along with their root.
            if (o->scene_ == scene && !o->pendingDestroyDone_ && !o->transform_->parent_) DestroyNow(o);
        }
    }
    scene->loaded_ = false;
    if (active_ == scene) active_ = nullptr;
    std::erase_if(scenes_, [scene](auto& s) { return s.get() == scene; });
}

Scene* Engine::BuildScene(int buildIndex) {
    auto& entry = build_.at(buildIndex);
    Scene* s = std::exchange(building_, nullptr);
    // The number of steps already run ahead: 3 of 4 leaves only the last to run below, and 0 runs
    // them all.
    const std::size_t built = std::exchange(stepsBuilt_, 0);
    if (!s) {
        scenes_.push_back(std::unique_ptr<Scene>(new Scene(this, entry.name, buildIndex)));
        s = scenes_.back().get();
    }
    active_ = s;
    s->loading_ = true;
    s->loaded_ = true;
    CallbackScope scope(*this);
    for (std::size_t i = built; i < entry.steps.size(); ++i) entry.steps[i](*s);
    FinishLoading(*s);
    return s;
}

// Builds at once, inside the call, and makes the new scene active without unloading any other. The
// function may be empty, which gives an empty scene.
Scene& Engine::CreateScene(std::string name, const SceneBuilder& build) {
    scenes_.push_back(std::unique_ptr<Scene>(new Scene(this, std::move(name), -1)));
    Scene* s = scenes_.back().get();
    active_ = s;
    s->loading_ = true;
    s->loaded_ = true;
    CallbackScope scope(*this);
    if (build) build(*s);
    FinishLoading(*s);
    return *s;
}

void Engine::FinishLoading(Scene& scene) {
    scene.loading_ = false;
    // Every object that is active when its scene finishes loading wakes now; inactive ones wake
    // when first activated.
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        // Waking a component may create objects and grow objects_, so the loop goes by index and
        // reads the size again each time.
        GameObject* o = objects_[i].get();
        if (o->scene_ == &scene && o->activeInHierarchy_ && !o->pendingDestroyDone_) o->WakeComponents();
    }
    if (onSceneLoaded) onSceneLoaded(scene);
}

void Engine::DontDestroyOnLoad(GameObject* object) {
    if (!object) return;
    if (object->transform_->parent_) {
        Log::Warning("DontDestroyOnLoad only works for root GameObjects ('" + object->name + "' has a parent)");
        return;
    }
    // Children move too, and the persistent scene is spared by SwitchScenes, so the whole tree
    // outlives scene changes.
    AdoptIntoScene(object, ddol_, false);
}

std::vector<Scene*> Engine::loadedScenes() const {
    std::vector<Scene*> out;
    for (auto& s : scenes_)
        if (s->loaded_) out.push_back(s.get());
    return out;
}

// ---------------------------------------------------------------------------------------------
// Application events.

void Engine::Broadcast(const std::function<void(Component&)>& call) {
    // Keeps anything a callback destroys in memory until both loops are done, as they hold plain
    // pointers.
    CallbackScope scope(*this);
    for (std::size_t i = 0; i < objects_.size(); ++i) {
        GameObject* o = objects_[i].get();
        if (!Playable(o) || !o->activeInHierarchy_) continue;
        for (std::size_t j = 1; j < o->components_.size(); ++j) {
            Component* c = o->components_[j].get();
            if (c->isActiveAndEnabled() && !c->destroyed_) call(*c);
        }
    }
}

void Engine::SetFocus(bool hasFocus) {
    if (hasFocus == hasFocus_) return;
    hasFocus_ = hasFocus;
    Broadcast([hasFocus](Component& c) { c.OnApplicationFocus(hasFocus); });
    // After the broadcast, so preferences written by the callbacks are saved as well.
    if (!hasFocus) prefs_->Flush();
}

void Engine::SetPaused(bool paused) {
    // Unlike SetFocus, there is no check for a change: each call reaches the components.
    Broadcast([paused](Component& c) { c.OnApplicationPause(paused); });
    if (paused) prefs_->Flush();
}

void Engine::Quit() {
    if (quitRequested_) return;
    // Set before the broadcast, so a Quit call from inside OnApplicationQuit returns at once.
    quitRequested_ = true;
    Broadcast([](Component& c) { c.OnApplicationQuit(); });
    prefs_->Flush();
}

}  // namespace torvan
