#pragma once
#include <deque>
#include <string>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace torvan {

/// Keeps inactive scene objects in queues by name and hands them out again, so the trip's
/// short-lived objects (projectiles, flying amounts, meat, cans, tents, camps) are recycled
/// instead of made and destroyed each time. Lives with the trip scene.
class ObjectPool : public Component {
public:
    /// The oldest pooled object named like `templ` (inactive, still under the pool), or a new
    /// copy of `templ` carrying exactly its name. Callers position, parent and activate it.
    GameObject* GetObject(const GameObject* templ);
    /// Deactivates the object and keeps it under the pool in the queue of its name. Returning
    /// an object that is already queued queues it again.
    void ReturnObject(GameObject* object);

    /// Objects waiting under `name` (tests and the debug overlay read it).
    std::size_t Pooled(const std::string& name) const;

private:
    std::unordered_map<std::string, std::deque<Ref<GameObject>>> pool;
};

}  // namespace torvan
