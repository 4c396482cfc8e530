#include "engine/core/WorldOrigin.h"

#include <algorithm>
#include <cassert>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/physics/PhysicsWorld.h"

namespace torvan {

void WorldOrigin::Shift(const Vector3& offset) {
    if (offset == Vector3::zero()) return;
    PhysicsWorld& physics = PhysicsWorld::Of(engine_);
    assert(!physics.stepping() && "the world cannot move while physics steps");
    // Bullet catches up with what scripts moved before the transforms move, and follows them
    // after, so a teleport made this frame is kept and nothing looks like one.
    physics.ShiftOrigin(offset, [&] { MoveRoots(offset); });
    offset_.x += offset.x;
    offset_.y += offset.y;
    offset_.z += offset.z;
    ++shifts_;
    TellHandlers(offset);
}

void WorldOrigin::MoveTree(Transform* t, const Vector3& offset) {
    // An object with nothing on it but its transform only groups what hangs under it (a camera
    // that follows the car): like one kept in place, it stays and its children move.
    // (Alone, an empty object may be a marker whose place is the point, so it moves.)
    GameObject* o = t->gameObject();
    const bool kept = std::any_of(keptInPlace_.begin(), keptInPlace_.end(),
                                  [o](const Ref<GameObject>& k) { return k.Get() == o; });
    if (kept || (o->components().size() == 1 && t->childCount() > 0)) {
        for (int i = 0; i < t->childCount(); ++i) MoveTree(t->GetChild(i), offset);
        return;
    }
    t->SetPosition(t->position() - offset);
}

void WorldOrigin::KeepInPlace(GameObject* object) {
    std::erase_if(keptInPlace_, [](const Ref<GameObject>& kept) { return !kept; });
    if (object) keptInPlace_.emplace_back(object);
}

void WorldOrigin::MoveRoots(const Vector3& offset) {
    for (const auto& object : engine_.objects()) {
        if (!Engine::Playable(object.get())) continue;
        Transform* t = object->transform();
        if (!t->parent()) MoveTree(t, offset);
    }
}

void WorldOrigin::TellHandlers(const Vector3& offset) {
    // Gathered first: a handler may make or destroy objects.
    std::vector<Ref<Component>> handlers;
    for (const auto& object : engine_.objects()) {
        if (!Engine::Playable(object.get())) continue;
        for (const auto& component : object->components())
            if (dynamic_cast<IOriginShiftHandler*>(component.get())) handlers.emplace_back(component.get());
    }
    for (const Ref<Component>& ref : handlers)
        if (Component* c = ref.Get()) dynamic_cast<IOriginShiftHandler*>(c)->OnOriginShift(offset);

    const auto listeners = listeners_;
    for (const Listener& l : listeners)
        if (std::any_of(listeners_.begin(), listeners_.end(), [&](const Listener& now) { return now.id == l.id; }))
            l.call(offset);
}

int WorldOrigin::AddListener(std::function<void(const Vector3&)> listener) {
    listeners_.push_back({nextListener_, std::move(listener)});
    return nextListener_++;
}

void WorldOrigin::RemoveListener(int id) {
    std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

}  // namespace torvan
