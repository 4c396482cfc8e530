#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Transform.h"

namespace torvan {

class Engine;
class Scene;
class Transform;

/// A scene object: a name, tag and layer, a Transform, and components. Owned by the engine,
/// tagged with the scene it belongs to; Destroy removes it at the end of the frame.
class GameObject : public Object {
public:
    /// Makes an active object in the active scene (like `new GameObject(name)`).
    static GameObject* Create(std::string name = "GameObject");
    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;  ///< 0..31

    Transform* transform() const { return transform_; }
    Scene* scene() const { return scene_; }
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Deactivating calls OnDisable on this object's and its children's enabled components and
    /// stops their routines; activating calls OnEnable (and Awake first if never awoken).
    void SetActive(bool active);
    bool CompareTag(std::string_view t) const { return tag == t; }
    /// True for templates: objects kept out of play that Instantiate copies.
    bool isPrefab() const { return isPrefab_; }
    bool pendingDestroy() const { return pendingDestroy_; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args);
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    /// First active object with this exact name, in creation order.
    static GameObject* Find(std::string_view name);
    static GameObject* FindWithTag(std::string_view tag);

private:
    friend class Engine;
    friend class Component;
    friend class Transform;
    friend class Scene;
    GameObject(Engine* engine, Scene* scene, std::string name, bool prefab);

    template <class T>
    static std::unique_ptr<Component> CloneAs(const Component& source) {
        if constexpr (std::is_copy_constructible_v<T>) {
            return std::make_unique<T>(static_cast<const T&>(source));
        } else {
            return nullptr;
        }
    }
    void Attach(std::unique_ptr<Component> component, Component::CloneFn clone, uint8_t phases);
    bool CanWake() const;
    /// Brings activeInHierarchy in line with the object's and its parents' flags, firing
    /// Awake/OnEnable or OnDisable (and stopping routines) down the hierarchy as it changes.
    void RecomputeActive();
    bool WakeComponents();  ///< false when a callback deactivated the object midway
    void SleepComponents();

    Engine* engine_;
    Scene* scene_;
    uint64_t order_ = 0;                // creation order among the engine's objects
    uint32_t nextComponentOrder_ = 1;  // the Transform is 0
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool isPrefab_ = false;
    bool pendingDestroy_ = false;
    bool pendingDestroyDone_ = false;  // being torn down: never wakes again
};

template <class T, class... Args>
T* GameObject::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "components derive from Component");
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    Attach(std::move(component), &GameObject::CloneAs<T>, detail::FramePhasesOf<T>());
    return raw;
}

template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}

template <class T>
T* GameObject::GetComponent() const {
    for (auto& c : components_)
        if (!c->destroyed_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
        if (!c->destroyed_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
}


template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && !isPrefab_) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (int i = 0; i < transform_->childCount(); ++i)
        if (auto* t = transform_->GetChild(i)->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy_ && !isPrefab_) return out;
    for (auto* t : GetComponents<T>()) out.push_back(t);
    for (int i = 0; i < transform_->childCount(); ++i)
        for (auto* t : transform_->GetChild(i)->gameObject()->GetComponentsInChildren<T>(includeInactive))
            out.push_back(t);
    return out;
}

template <class T>
T* GameObject::GetComponentInParent() const {
    for (const Transform* t = transform_; t; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
}

}  // namespace torvan
