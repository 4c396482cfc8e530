#pragma once
#include <string>
#include <string_view>

namespace torvan {

/// Static view of the current engine's preference store, as game code reads and writes it.
/// Every call is served from memory; the store makes changes durable on its own within 100 ms.
class PlayerPrefs {
public:
    static bool HasKey(std::string_view key);
    static int GetInt(std::string_view key, int defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    /// Makes everything set so far durable before returning.
    static void Save();
};

}  // namespace torvan
