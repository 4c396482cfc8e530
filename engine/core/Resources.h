#pragma once
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Result.h"
#include "engine/core/ScriptableObject.h"

namespace torvan {

/// Loads what a build's resource folder would hold, from assets/: text assets such as
/// "Tutorials/Drop" (assets/Tutorials/Drop.json or .txt) and data assets such as "GameData"
/// (assets/GameData.json with a "type" naming the asset class).
class Resources {
public:
    /// The text of a resource, or why it could not be read. Names are relative and may not
    /// climb out of the asset folder.
    static Result<std::string> LoadText(std::string_view name);
    static Result<nlohmann::json> LoadJson(std::string_view name);

    /// The cached data asset of type T under `name`, loading it on first use; null (and a log
    /// line) when it is missing or is not a T. T provides `static constexpr const char* kAssetType`
    /// and `static std::unique_ptr<T> FromJson(const nlohmann::json&)`.
    template <class T>
    static T* Load(std::string_view name);

    /// Drops every cached data asset (references to them read null afterwards).
    static void UnloadAll();
};

template <class T>
T* Resources::Load(std::string_view name) {
    Engine* engine = Engine::Current();
    if (!engine) return nullptr;
    auto& cache = engine->assets();
    if (auto it = cache.find(name); it != cache.end()) return dynamic_cast<T*>(it->second.get());
    auto json = LoadJson(name);
    if (!json) {
        Log::Error(json.error());
        return nullptr;
    }
    const auto& j = json.value();
    if (!j.is_object() || !j.contains("type") || !j["type"].is_string() || j["type"].get<std::string>() != T::kAssetType) {
        Log::Error("Resource '" + std::string(name) + "' is not a " + T::kAssetType);
        return nullptr;
    }
    std::unique_ptr<T> asset = T::FromJson(j);
    if (!asset) return nullptr;
    T* raw = asset.get();
    cache.emplace(std::string(name), std::move(asset));
    return raw;
}

}  // namespace torvan
