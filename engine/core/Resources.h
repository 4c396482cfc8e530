#pragma once
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>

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

    /// The file a resource name stands for, as messages name it: "Pickables/Tent" is
    /// "Pickables/Tent.json".
    static std::string FileOf(std::string_view name);
    /// While Load<T> builds an asset: the file it came from, so T::FromJson can name it; else empty.
    static const std::string& Loading();

    /// Reads the number at `key` of `object` into `out` when it is a finite number from `lo` to
    /// `hi` (a whole one when T is integral). An absent key leaves `out` as it is. Anything else
    /// is refused: `out` stays, `problem` gets one line naming the field and `file`, and the
    /// answer is false. A huge value must not turn into infinity and run the game at it.
    template <class T>
    static bool ReadNumber(const nlohmann::json& object, std::string_view file, const char* key, double lo, double hi,
                           T& out, std::string& problem);

private:
    struct LoadingScope {
        explicit LoadingScope(std::string file);
        ~LoadingScope();
        std::string previous;
    };
};

template <class T>
bool Resources::ReadNumber(const nlohmann::json& object, std::string_view file, const char* key, double lo, double hi,
                           T& out, std::string& problem) {
    if (!object.is_object()) return true;
    auto it = object.find(key);
    if (it == object.end()) return true;
    constexpr bool whole = std::is_integral_v<T>;
    auto range = [&] {
        char text[96];
        std::snprintf(text, sizeof text, whole ? "a whole number from %.0f to %.0f" : "a number from %g to %g", lo, hi);
        return std::string(text);
    };
    // 3.0 counts as whole; 2.5 where a count belongs is a mistake, not something to round.
    const bool number =
        whole ? it->is_number_integer() || (it->is_number_float() && std::nearbyint(it->get<double>()) == it->get<double>())
              : it->is_number();
    if (!number) {
        problem = std::string(file) + ": \"" + key + "\" is " + it->dump() + ", not " + range();
        return false;
    }
    const double v = it->get<double>();
    if (!std::isfinite(v) || v < lo || v > hi) {
        problem = std::string(file) + ": \"" + key + "\" is " + it->dump() + ", outside " + range();
        return false;
    }
    out = static_cast<T>(v);
    return true;
}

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
        Log::Error(FileOf(name) + " is not a " + T::kAssetType + " asset (its \"type\" must say so)");
        return nullptr;
    }
    std::unique_ptr<T> asset;
    {
        LoadingScope scope(FileOf(name));
        asset = T::FromJson(j);
    }
    if (!asset) return nullptr;
    T* raw = asset.get();
    cache.emplace(std::string(name), std::move(asset));
    return raw;
}

}  // namespace torvan
