#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace torvan {

class PickableHandler;

/// The trigger inside the trunk: a can dropped over the open trunk falls into it and is given
/// the slot its name asks for ("Gas", "Oil", "Cool").
class StorageHandler : public Component {
public:
    Ref<Transform> gasolinePos;
    Ref<Transform> coolantPos;
    Ref<Transform> engineoilPos;

    void OnTriggerEnter(Collider* other) override;

private:
    Ref<PickableHandler> handler;
};

}  // namespace torvan
