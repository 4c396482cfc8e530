#include "game/supplies/Pickable.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace torvan {

std::unique_ptr<Pickable> Pickable::FromJson(const nlohmann::json& asset) {
    auto kind = asset.find("PickableType");
    if (kind == asset.end() || !kind->is_string()) {
        Log::Error("Pickable asset without a \"PickableType\"");
        return nullptr;
    }
    auto type = ParsePickableType(kind->get<std::string>());
    if (!type) {
        Log::Error("Pickable asset of unknown kind \"" + kind->get<std::string>() + "\"");
        return nullptr;
    }
    auto record = std::make_unique<Pickable>();
    record->PickableType = *type;
    if (auto it = asset.find("TotalCapacity"); it != asset.end() && it->is_number())
        record->TotalCapacity = it->get<float>();
    record->RemainingCapacity = record->TotalCapacity;
    return record;
}

}  // namespace torvan
