/*
 * Starts from the built-in values and lays each key of the JSON over them once it passes its
 * check, so a bad entry costs only its own field. The number of level buttons is read first,
 * because it limits both chapters' level counts and sets the length expected of the level prices.
 */
#include "game/menu/MenuConfig.h"

#include "engine/core/Log.h"
#include "engine/core/Resources.h"

namespace torvan {
namespace {

constexpr const char* kFile = "config/menu.json";

// A list of whole numbers from 0 to a million, each, and of the expected length when one is
// given (the reward has seven days; the wheel's segments share the rim equally, any count from 2).
void ReadList(const nlohmann::json& j, const char* key, std::size_t length, std::size_t minimum,
              std::vector<int>& out) {
    auto it = j.find(key);
    // A missing key is no error: the default stays and nothing is logged.
    if (it == j.end()) return;
    // A length of 0 means any length from the minimum up; otherwise the count must match exactly.
    bool ok = it->is_array() && (length == 0 ? it->size() >= minimum : it->size() == length);
    // Gathered apart from the output, so one bad entry late in the list can't leave it half
    // replaced.
    std::vector<int> values;
    if (ok)
        for (const auto& v : *it) {
            // The type is checked before the value is read, and the range before it is narrowed to
            // int.
            if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > 1000000) {
                ok = false;
                break;
            }
            values.push_back(static_cast<int>(v.get<long long>()));
        }
    if (!ok) {
        Log::Warning(std::string(kFile) + ": '" + key + "' must be a list of whole numbers from 0 to 1000000" +
                     (length ? " with " + std::to_string(length) + " entries" : "") + "; using the default");
        return;
    }
    out = std::move(values);
}

void ReadText(const nlohmann::json& j, const char* key, std::string& out) {
    auto it = j.find(key);
    if (it == j.end()) return;
    if (!it->is_string()) {
        Log::Warning(std::string(kFile) + ": '" + key + "' must be text; using the default");
        return;
    }
    out = it->get<std::string>();
}

}  // namespace

MenuConfig MenuConfig::Load() {
    MenuConfig c;
    auto loaded = Resources::LoadJson("config/menu");
    if (!loaded) {
        Log::Warning("config/menu not read (" + loaded.error() + "); using built-in values");
        return c;
    }
    const nlohmann::json& j = loaded.value();
    if (!j.is_object()) return c;
    auto number = [&j](const char* key, double lo, double hi, int& field) {
        std::string problem;
        if (!Resources::ReadNumber(j, kFile, key, lo, hi, field, problem)) Log::Warning(problem + "; using the default");
    };
    number("levelButtons", 1, 12, c.levelButtons);
    number("gameMode1Levels", 1, c.levelButtons, c.gameMode1Levels);
    number("gameMode2Levels", 1, c.levelButtons, c.gameMode2Levels);
    ReadList(j, "levelPrices", static_cast<std::size_t>(c.levelButtons), 0, c.levelPrices);
    ReadList(j, "hairPrices", 4, 0, c.hairPrices);
    ReadList(j, "clothPrices", 4, 0, c.clothPrices);
    ReadList(j, "eyesPrices", 4, 0, c.eyesPrices);
    ReadList(j, "diperPrices", 4, 0, c.diperPrices);
    ReadList(j, "rewardPoints", 7, 0, c.rewardPoints);
    ReadList(j, "wheelPrizes", 0, 2, c.wheelPrizes);
    // A longer list is cut, not refused: of 20 prizes the first 16 stay.
    if (c.wheelPrizes.size() > 16) c.wheelPrizes.resize(16);
    ReadText(j, "storeListingAddress", c.storeListingAddress);
    ReadText(j, "packageName", c.packageName);
    ReadText(j, "developerPageAddress", c.developerPageAddress);
    ReadText(j, "privacyPolicyAddress", c.privacyPolicyAddress);
    // Fills up the default list when more buttons are configured than it has prices. With 8
    // buttons and no valid list, the six defaults stay and the last two prices are 0.
    if (c.levelPrices.size() < static_cast<std::size_t>(c.levelButtons)) c.levelPrices.resize(static_cast<std::size_t>(c.levelButtons), 0);
    return c;
}

}  // namespace torvan
