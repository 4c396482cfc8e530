#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace torvan {

class GameObject;
class Transform;
class Collider;
struct Collision;

/// The per-frame callbacks a component type overrides; the engine walks only those that do.
enum FramePhase : uint8_t {
    kPhaseFixedUpdate = 1 << 0,
    kPhaseUpdate = 1 << 1,
    kPhaseLateUpdate = 1 << 2,
    kAllFramePhases = kPhaseFixedUpdate | kPhaseUpdate | kPhaseLateUpdate,
};

/// A behaviour attached to a game object. The engine calls the virtual hooks at fixed moments
/// of the frame (see Engine::Frame); fields are public where scene data sets them.
class Component : public Object {
public:
    Component() = default;
    /// Copies the component's settings, never its bookkeeping: a copy starts unawoken.
    Component(const Component& other);
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(const std::string& tag) const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;

    /// Runs `routine` up to its first wait now; it then lives until it ends, is stopped, or this
    /// component's object is deactivated or destroyed. Returns a null handle (and logs) when the
    /// object is inactive.
    Coroutine StartCoroutine(Routine routine);
    void StopCoroutine(Coroutine handle);
    void StopAllCoroutines();

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationFocus(bool /*hasFocus*/) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    virtual void OnBecameVisible() {}
    virtual void OnBecameInvisible() {}
    virtual void OnTriggerEnter(Collider* /*other*/) {}
    virtual void OnTriggerStay(Collider* /*other*/) {}
    virtual void OnTriggerExit(Collider* /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*collision*/) {}
    virtual void OnCollisionStay(const Collision& /*collision*/) {}
    virtual void OnCollisionExit(const Collision& /*collision*/) {}

    // Engine bookkeeping, read by tests and the frame loop.
    bool awoken() const { return awoken_; }
    bool started() const { return started_; }

protected:
    /// Called after a copy made by Instantiate has been attached (before Awake), for components
    /// that hold engine-side state such as a physics body.
    virtual void OnCloned() {}

private:
    friend class GameObject;
    friend class Engine;
    using CloneFn = std::unique_ptr<Component> (*)(const Component&);

    GameObject* gameObject_ = nullptr;
    CloneFn clone_ = nullptr;
    uint32_t order_ = 0;     // place among its object's components, in the order they were added
    uint8_t phases_ = 0;     // FramePhase bits of its type
    bool enabled_ = true;
    bool awoken_ = false;
    bool enabledCalled_ = false;  // OnEnable ran and OnDisable has not yet
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyed_ = false;
};

namespace detail {
// A callback counts as overridden unless the name still resolves to Component's own; when it
// can't be looked at (private, ambiguous) the component is walked, which is always correct.
template <class T>
concept InheritsFixedUpdate = requires { requires std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>; };
template <class T>
concept InheritsUpdate = requires { requires std::is_same_v<decltype(&T::Update), void (Component::*)()>; };
template <class T>
concept InheritsLateUpdate = requires { requires std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>; };

template <class T>
constexpr uint8_t FramePhasesOf() {
    uint8_t phases = 0;
    if constexpr (!InheritsFixedUpdate<T>) phases |= kPhaseFixedUpdate;
    if constexpr (!InheritsUpdate<T>) phases |= kPhaseUpdate;
    if constexpr (!InheritsLateUpdate<T>) phases |= kPhaseLateUpdate;
    return phases;
}
}  // namespace detail

}  // namespace torvan
