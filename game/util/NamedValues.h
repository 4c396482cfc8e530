#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace torvan {

/// A value a text template can show. std::monostate stands for a missing (null) value and
/// shows as no text at all.
using FormattableValue = std::variant<std::monostate, int, float, double, std::string, bool>;

/// An object's values by name, so text templates such as "{speed:F1}" can show them.
/// Properties are computed on demand; fields read a stored value. When a name is registered as
/// both, the property wins. Names are case-sensitive. The table keeps the getters, so whatever
/// they capture must outlive it.
class NamedValues {
public:
    /// Separators used when a value is converted with an explicit format.
    struct FormatProvider {
        std::string decimalSeparator = ".";
        std::string groupSeparator = ",";
    };
    using Getter = std::function<FormattableValue()>;

    /// Registers (or replaces) a computed value.
    NamedValues& AddProperty(std::string name, Getter getter);
    /// Registers (or replaces) a stored value read through `getter`.
    NamedValues& AddField(std::string name, Getter getter);
    /// Registers a stored value read in place from `*field` each time; `field` must outlive the table.
    template <class T>
        requires std::is_constructible_v<FormattableValue, const T&>
    NamedValues& AddField(std::string name, const T* field) {
        return AddField(std::move(name), [field] { return FormattableValue(*field); });
    }

    /// The current value under `name`: the property's, else the field's; nullopt when neither exists.
    std::optional<FormattableValue> Find(std::string_view name) const;

    /// The value's own text: integers in full, floating values in their shortest round-trip
    /// digits ("1E+20" style once they get long), booleans as "True"/"False".
    static std::string Format(const FormattableValue& value);
    /// The value converted with a .NET-style numeric format: standard "D", "E", "F", "G", "N", "P",
    /// "R", "X" with an optional precision, or a custom pattern of '0', '#', '.', ',', '%', quoted
    /// text and literals. Text and booleans ignore the format. Rounding takes the value as its
    /// shortest text shows it and sends halves away from zero, so 1.005 with "F2" is "1.01".
    /// Throws std::invalid_argument for a format the value cannot take.
    static std::string Format(const FormattableValue& value, std::string_view format,
                              const FormatProvider& provider);

private:
    std::map<std::string, Getter, std::less<>> properties_;
    std::map<std::string, Getter, std::less<>> fields_;
};

}  // namespace torvan
