#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace torvan {

/// What a carried item is. The values are stored in the item data assets, so they never move.
enum class EPickableType : int32_t {
    Gasoline = 0,
    PumpNozzel = 1,
    EngineOil = 2,
    Coolant = 3,
    Tent = 4,
};

/// The member's own name ("Gasoline", "PumpNozzel", …); the item details show it.
constexpr const char* ToString(EPickableType type) {
    switch (type) {
        case EPickableType::Gasoline: return "Gasoline";
        case EPickableType::PumpNozzel: return "PumpNozzel";
        case EPickableType::EngineOil: return "EngineOil";
        case EPickableType::Coolant: return "Coolant";
        case EPickableType::Tent: return "Tent";
    }
    return "";
}

/// The member named exactly `name`, or nullopt.
constexpr std::optional<EPickableType> ParsePickableType(std::string_view name) {
    for (EPickableType t : {EPickableType::Gasoline, EPickableType::PumpNozzel, EPickableType::EngineOil,
                            EPickableType::Coolant, EPickableType::Tent})
        if (name == ToString(t)) return t;
    return std::nullopt;
}

}  // namespace torvan
