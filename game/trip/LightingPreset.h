#pragma once
#include <memory>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/ScriptableObject.h"
#include "engine/math/Gradient.h"

namespace torvan {

/// Colours of a whole day, as gradients over 0 (midnight) .. 1 (the next midnight).
class LightingPreset : public ScriptableObject {
public:
    static constexpr const char* kAssetType = "LightingPreset";
    /// Reads {"AmbientColor": G, "DirectionalColor": G, "FogColor": G}, each gradient a list of
    /// {"time": 0..1, "color": "#RRGGBB"} keys; a missing gradient stays white.
    static std::unique_ptr<LightingPreset> FromJson(const nlohmann::json& asset);

    Gradient AmbientColor;
    Gradient DirectionalColor;
    Gradient FogColor;
};

}  // namespace torvan
