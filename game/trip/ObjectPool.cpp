/*
 * Recycles scene objects through first-in, first-out queues keyed by object name. GetObject takes
 * from a queue or copies the template, and ReturnObject puts objects back.
 */
#include "game/trip/ObjectPool.h"

#include "engine/core/Engine.h"

namespace torvan {

GameObject* ObjectPool::GetObject(const GameObject* templ) {
    if (!templ) return nullptr;
    if (auto it = pool.find(templ->name); it != pool.end()) {
        auto& queue = it->second;
        // Something else may have destroyed a pooled object; never hand out a dead one.
        while (!queue.empty()) {
            GameObject* pooled = queue.front().Get();
            queue.pop_front();
            if (pooled) return pooled;
        }
    }
    GameObject* copy = Instantiate(templ);
    // The name is the queue key: a copy named otherwise would be returned to a queue that
    // GetObject doesn't search for this template.
    if (copy) copy->name = templ->name;
    return copy;
}

void ObjectPool::ReturnObject(GameObject* object) {
    if (!object) return;
    pool[object->name].push_back(object);
    object->SetActive(false);
    object->transform()->SetParent(transform());
}

// Destroyed objects still count until GetObject drops them.
std::size_t ObjectPool::Pooled(const std::string& name) const {
    auto it = pool.find(name);
    return it == pool.end() ? 0 : it->second.size();
}

}  // namespace torvan
