#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"

namespace torvan {

/// The trigger across a road patch. When the car (anything tagged "Player") crosses it, the
/// patch left behind is sent ahead, and the next trigger along the road is armed.
class Patch : public Component {
public:
    static constexpr const char* TAG = "Player";

    bool isStartingPatch = false;
    Ref<GameObject> patch;          ///< the root of the road patch that is moved
    Ref<Collider> endingCollider;   ///< armed when this trigger fires
    Ref<Collider> myCollider;       ///< found: this trigger's own collider

    void Awake() override;
    void Start() override;
    void OnTriggerEnter(Collider* other) override;
};

}  // namespace torvan
