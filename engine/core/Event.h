#pragma once
#include <functional>
#include <utility>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace torvan {

/// A listener list, as scene data wires one: plain callbacks, or methods on scene objects.
/// A method listener whose object is gone is skipped, and when the owner of the event is
/// instantiated, a listener pointing into the copied tree follows the copy.
template <class... Args>
class Event {
public:
    void AddListener(std::function<void(Args...)> callback) {
        listeners_.push_back(Listener{nullptr, [cb = std::move(callback)](Object*, Args... a) { cb(a...); }});
    }
    template <class T>
    void AddListener(T* target, void (T::*method)(Args...)) {
        listeners_.push_back(Listener{Ref<Object>(target), [method](Object* o, Args... a) {
                                          (static_cast<T*>(o)->*method)(a...);
                                      }});
        listeners_.back().bound = true;
    }
    void RemoveAllListeners() { listeners_.clear(); }
    int GetListenerCount() const { return static_cast<int>(listeners_.size()); }

    void Invoke(Args... args) const {
        // Listeners may change the list while it runs; call the ones present at the start.
        const auto snapshot = listeners_;
        for (const auto& l : snapshot) {
            Object* target = l.target.Get();
            if (l.bound && !target) continue;
            l.call(target, args...);
        }
    }

private:
    struct Listener {
        Ref<Object> target;
        std::function<void(Object*, Args...)> call;
        bool bound = false;
    };
    std::vector<Listener> listeners_;
};

}  // namespace torvan
