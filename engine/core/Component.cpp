/*
 * Answers a component's questions about its game object and passes enabling and coroutines on to
 * the engine. A component that is not attached has no owner to ask, so the lookups give null, an
 * empty string or false. SetEnabled keeps OnEnable and OnDisable paired through enabledCalled_,
 * the flag the engine's frame walk also reads.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace torvan {

Component::Component(const Component& other) : Object(other), enabled_(other.enabled_) {}

Component::~Component() = default;

Transform* Component::transform() const { return gameObject_ ? gameObject_->transform() : nullptr; }

const std::string& Component::name() const {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string none;
    return gameObject_ ? gameObject_->name : none;
}

const std::string& Component::tag() const {
    static const std::string none;
    return gameObject_ ? gameObject_->tag : none;
}

bool Component::CompareTag(const std::string& t) const { return gameObject_ && gameObject_->tag == t; }

bool Component::isActiveAndEnabled() const {
    return enabled_ && gameObject_ && gameObject_->activeInHierarchy() && awoken_;
}

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // Before Awake, or while the object is inactive, only the wish is recorded and no callback
    // runs.
    if (!gameObject_ || !gameObject_->activeInHierarchy() || !awoken_ || destroyed_) return;
    Engine::CallbackScope scope(*gameObject_->engine_);
    if (enabled && !enabledCalled_) {
        // Set before the callback, so a SetEnabled call made inside OnEnable sees the current
        // state.
        enabledCalled_ = true;
        OnEnable();
        gameObject_->engine_->QueueStart(this);
    } else if (!enabled && enabledCalled_) {
        enabledCalled_ = false;
        OnDisable();
    }
}

Coroutine Component::StartCoroutine(Routine routine) {
    if (!gameObject_ || !gameObject_->activeInHierarchy() || destroyed_) {
        Log::Warning("Coroutine couldn't be started because the game object '" + name() + "' is inactive");
        return {};
    }
    Engine::CallbackScope scope(*gameObject_->engine_);
    return gameObject_->engine_->scheduler().Start(this, std::move(routine));
}

void Component::StopCoroutine(Coroutine handle) {
    if (gameObject_) gameObject_->engine_->scheduler().Stop(handle);
}

void Component::StopAllCoroutines() {
    if (gameObject_) gameObject_->engine_->scheduler().StopAll(this);
}

}  // namespace torvan
