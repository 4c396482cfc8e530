/*
 * Builds an item record from a parsed asset, checking the kind first and the capacity second. Each
 * failure is logged with the asset's name and returns null, so a caller never receives a
 * half-filled record.
 */
#include "game/supplies/Pickable.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace torvan {

namespace {
// Litres: the largest can or tank a person could carry, with room to spare.
constexpr double kMaxCapacity = 100;
}  // namespace

std::unique_ptr<Pickable> Pickable::FromJson(const nlohmann::json& asset) {
    const std::string file = Resources::Loading().empty() ? std::string("Pickable asset") : Resources::Loading();
    auto kind = asset.find("PickableType");
    if (kind == asset.end() || !kind->is_string()) {
        Log::Error(file + ": no \"PickableType\"");
        return nullptr;
    }
    auto type = ParsePickableType(kind->get<std::string>());
    if (!type) {
        Log::Error(file + ": \"PickableType\" is of unknown kind \"" + kind->get<std::string>() + "\"");
        return nullptr;
    }
    auto record = std::make_unique<Pickable>();
    record->PickableType = *type;
    std::string problem;
    // The record is a local unique_ptr, so returning early here also frees it.
    if (!Resources::ReadNumber(asset, file, "TotalCapacity", 0, kMaxCapacity, record->TotalCapacity, problem)) {
        Log::Error(problem);
        return nullptr;
    }
    // Must follow the read: before it TotalCapacity is still 0 and the record would start empty.
    record->RemainingCapacity = record->TotalCapacity;
    return record;
}

}  // namespace torvan
