#include "game/supplies/StorageHandler.h"

#include "engine/physics/Collider.h"
#include "game/supplies/PickableHandler.h"

namespace torvan {

void StorageHandler::OnTriggerEnter(Collider* other) {
    if (!other) return;
    handler = other->GetComponent<PickableHandler>();
    PickableHandler* item = handler.Get();
    if (!item || item->IsPicked() || item->IsStored()) return;
    // First match wins, so a name holding both "Gas" and "Oil" goes to the gasoline slot.
    const std::string& name = other->gameObject()->name;
    if (name.find("Gas") != std::string::npos)
        item->SetStoredPosition(gasolinePos.Get());
    else if (name.find("Oil") != std::string::npos)
        item->SetStoredPosition(engineoilPos.Get());
    else if (name.find("Cool") != std::string::npos)
        item->SetStoredPosition(coolantPos.Get());
    item->SetIsStored(true);
    handler = nullptr;
}

}  // namespace torvan
