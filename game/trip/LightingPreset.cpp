/*
 * Builds a day's lighting gradients from a JSON asset, reading three named colour lists the same
 * way. Entries without a numeric time and a readable colour are dropped one by one, so a bad key
 * costs only itself.
 */
#include "game/trip/LightingPreset.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace torvan {
namespace {

Gradient ReadGradient(const nlohmann::json& asset, const char* key) {
    Gradient g;
    auto it = asset.find(key);
    // A missing gradient returns quietly with its defaults; only one that is present but holds no
    // usable key reaches the warning.
    if (it == asset.end()) return g;
    std::vector<GradientColorKey> keys;
    if (it->is_array()) {
        for (const auto& k : *it) {
            if (!k.is_object() || !k.contains("time") || !k["time"].is_number() || !k.contains("color") ||
                !k["color"].is_string())
                continue;
            auto color = Color::FromHex(k["color"].get<std::string>());
            if (!color) continue;
            keys.push_back(GradientColorKey{*color, k["time"].get<float>()});
        }
    }
    if (keys.empty()) Log::Warning(std::string("Lighting preset gradient \"") + key + "\" has no usable keys");
    g.SetKeys(std::move(keys), {});
    return g;
}

}  // namespace

std::unique_ptr<LightingPreset> LightingPreset::FromJson(const nlohmann::json& asset) {
    auto preset = std::make_unique<LightingPreset>();
    preset->AmbientColor = ReadGradient(asset, "AmbientColor");
    preset->DirectionalColor = ReadGradient(asset, "DirectionalColor");
    preset->FogColor = ReadGradient(asset, "FogColor");
    return preset;
}

}  // namespace torvan
