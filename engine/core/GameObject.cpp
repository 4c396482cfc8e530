/*
 * Keeps an object's components in step with whether it is active in the hierarchy. Attach,
 * SetActive and a change in a parent meet in the same per-component flags: awoken_ lets Awake run
 * once, and enabledCalled_ pairs OnEnable with a later OnDisable. RecomputeActive works out the
 * new state, wakes or sleeps this object's components, then recurses into the children. Callbacks
 * may change the very state being walked, so flags are set before a callback runs and tested again
 * after it.
 */
#include "engine/core/GameObject.h"

#include <cassert>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace torvan {

GameObject::GameObject(Engine* engine, Scene* scene, std::string objectName, bool prefab)
    : name(std::move(objectName)), engine_(engine), scene_(scene), isPrefab_(prefab) {
    auto t = std::make_unique<Transform>();
    transform_ = t.get();
    t->gameObject_ = this;
    t->clone_ = &GameObject::CloneAs<Transform>;
    // The Transform skips Attach; marking it awoken here keeps WakeComponents from calling its
    // Awake.
    t->awoken_ = true;
    components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

GameObject* GameObject::Create(std::string objectName) {
    Engine* e = Engine::Current();
    assert(e && "an engine must exist before objects are made");
    return e->CreateGameObject(e->activeScene(), std::move(objectName), false);
}

// While the scene loads, activeInHierarchy_ can turn true with no component woken. RecomputeActive
// won't make up for that later, since it returns early when the state is unchanged.
bool GameObject::CanWake() const { return activeInHierarchy_ && !scene_->isLoading() && !isPrefab_; }

void GameObject::Attach(std::unique_ptr<Component> component, Component::CloneFn clone, uint8_t phases) {
    Component* c = component.get();
    c->gameObject_ = this;
    c->clone_ = clone;
    c->order_ = nextComponentOrder_++;
    c->phases_ = phases;
    // Stored before Awake runs, so a GetComponent call inside Awake already finds it.
    components_.push_back(std::move(component));
    engine_->ListForFramePhases(c);
    if (!CanWake()) return;
    Engine::CallbackScope scope(*engine_);
    c->awoken_ = true;
    c->Awake();
    // Awake may have disabled or destroyed the component, or switched the object off and on again.
    // In that last case WakeComponents has already called OnEnable, and enabledCalled_ prevents a
    // second call.
    if (c->enabled_ && activeInHierarchy_ && !c->destroyed_ && !c->enabledCalled_) {
        c->enabledCalled_ = true;
        c->OnEnable();
        engine_->QueueStart(c);
    }
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    RecomputeActive();
}

void GameObject::RecomputeActive() {
    const Transform* p = transform_->parent();
    const bool parentActive = p ? p->gameObject()->activeInHierarchy_ : true;
    const bool now = !isPrefab_ && !pendingDestroyDone_ && activeSelf_ && parentActive;
    // Children depend on this object only through activeInHierarchy_, so an unchanged value ends
    // the walk. Under an inactive parent, SetActive(true) therefore changes activeSelf_ and
    // nothing else.
    if (now == activeInHierarchy_) return;
    Engine::CallbackScope scope(*engine_);
    if (now) {
        activeInHierarchy_ = true;
        // On false, the nested RecomputeActive that switched the object off has already dealt with
        // the children.
        if (CanWake() && !WakeComponents()) return;
    } else {
        activeInHierarchy_ = false;
        SleepComponents();
    }
    // Callbacks above may re-parent or destroy children; walk a snapshot.
    std::vector<Transform*> children = transform_->children_;
    for (Transform* child : children) {
        if (child->parent_ != transform_) continue;
        child->gameObject()->RecomputeActive();
    }
}

bool GameObject::WakeComponents() {
    // Indexed because a callback may add components and reallocate the vector; c stays valid, as
    // the component itself doesn't move.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->destroyed_) continue;
        if (!c->awoken_) {
            c->awoken_ = true;
            c->Awake();
            if (!activeInHierarchy_) return false;  // Awake turned its own object off
        }
        if (c->enabled_ && !c->enabledCalled_ && !c->destroyed_) {
            c->enabledCalled_ = true;
            c->OnEnable();
            engine_->QueueStart(c);
            if (!activeInHierarchy_) return false;
        }
    }
    return true;
}

void GameObject::SleepComponents() {
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->enabledCalled_) {
            c->enabledCalled_ = false;
            c->OnDisable();
        }
    }
    // A second pass after every OnDisable, so routines started from one of those callbacks are
    // stopped too.
    for (std::size_t i = 0; i < components_.size(); ++i) engine_->scheduler().StopAll(components_[i].get());
}

GameObject* GameObject::Find(std::string_view objectName) {
    Engine* e = Engine::Current();
    if (!e) return nullptr;
    for (auto& o : e->objects())
        if (Engine::Playable(o.get()) && o->activeInHierarchy_ && o->name == objectName) return o.get();
    return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view objectTag) {
    Engine* e = Engine::Current();
    if (!e) return nullptr;
    for (auto& o : e->objects())
        if (Engine::Playable(o.get()) && o->activeInHierarchy_ && o->tag == objectTag) return o.get();
    return nullptr;
}

}  // namespace torvan
