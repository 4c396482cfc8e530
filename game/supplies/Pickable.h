#pragma once
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "engine/core/ScriptableObject.h"
#include "game/supplies/EPickableType.h"

namespace torvan {

/// One item kind's record: its capacity and what is left in it. Every item of the kind points
/// at the same record, so two gasoline cans always show the same amount. The amount lives for
/// the app run and is never saved.
class Pickable : public ScriptableObject {
public:
    static constexpr const char* kAssetType = "Pickable";
    /// Reads "PickableType" (a member name) and "TotalCapacity" (litres); the record starts full.
    /// Null when the kind is missing or unknown.
    static std::unique_ptr<Pickable> FromJson(const nlohmann::json& asset);

    EPickableType PickableType = EPickableType::Gasoline;
    float TotalCapacity = 0;      ///< litres
    float RemainingCapacity = 0;  ///< litres

    /// The kind's member name, e.g. "EngineOil".
    std::string Name() const { return ToString(PickableType); }
};

}  // namespace torvan
