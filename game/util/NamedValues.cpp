/*
 * Keeps getters by name and turns the values they return into text, using .NET-style numeric
 * formats. Format visits the variant: text, booleans, missing values and non-finite numbers are
 * answered at once, while other numbers become a Decimal, a string of decimal digits with a point
 * position. FormatNumber then picks a standard format or hands the pattern to Custom. Rounding,
 * scaling by powers of ten and splitting at the point all work on those digits, so no binary
 * arithmetic disturbs them. The formatting helpers share no state; they pass a Decimal along and
 * rely on Trim having normalized it.
 */
#include "game/util/NamedValues.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace torvan {

// Replaces an earlier property of the same name but leaves a field of that name in its own map,
// where Find no longer reaches it. Returns the table so that calls can be chained.
NamedValues& NamedValues::AddProperty(std::string name, Getter getter) {
    properties_.insert_or_assign(std::move(name), std::move(getter));
    return *this;
}

NamedValues& NamedValues::AddField(std::string name, Getter getter) {
    fields_.insert_or_assign(std::move(name), std::move(getter));
    return *this;
}

std::optional<FormattableValue> NamedValues::Find(std::string_view name) const {
    // The getter runs on every lookup, so the result is current. A property that yields
    // std::monostate still counts as found: the optional holds a missing value and the field is
    // not tried.
    if (auto it = properties_.find(name); it != properties_.end()) return it->second();
    if (auto it = fields_.find(name); it != fields_.end()) return it->second();
    return std::nullopt;
}

namespace {

// A finite number as decimal digits: |value| = 0.d1d2d3... x 10^point. Digits carry no leading
// or trailing zeros, so zero is an empty digit string.
struct Decimal {
    // 123.45 is digits "12345" with point 3, and 0.0012 is "12" with point -2. The sign is kept
    // apart, so rounding only ever sees a magnitude.
    bool negative = false;
    std::string digits;
    int point = 0;

    bool isZero() const { return digits.empty(); }
    // Sign of the number as it will be shown: a value that rounded to zero shows no minus.
    std::string sign() const { return negative && !isZero() ? "-" : ""; }
};

// Restores the no-outer-zeros rule after digits change. Trailing zeros go without touching point,
// which counts from the left; each leading zero removed lowers it by one. "0050" with point 4
// becomes "5" with point 2, still 50.
void Trim(Decimal& d) {
    while (!d.digits.empty() && d.digits.back() == '0') d.digits.pop_back();
    std::size_t lead = 0;
    while (lead < d.digits.size() && d.digits[lead] == '0') ++lead;
    d.digits.erase(0, lead);
    d.point -= static_cast<int>(lead);
    // Gives zero a single form, whatever point it arrived with.
    if (d.digits.empty()) d.point = 0;
}

Decimal FromInt(int v) {
    Decimal d;
    d.negative = v < 0;
    // Unsigned negation so INT_MIN has a magnitude too.
    const uint32_t magnitude = d.negative ? 0u - static_cast<uint32_t>(v) : static_cast<uint32_t>(v);
    d.digits = std::to_string(magnitude);
    // Taken before Trim, which drops trailing zeros: 1500 has point 4 and then keeps only "15".
    d.point = static_cast<int>(d.digits.size());
    Trim(d);
    return d;
}

// The shortest digits that read back as the same value, which is what a player would call the
// number; rounding works on these rather than on the binary value's exact expansion.
template <class F>
Decimal FromFloating(F v) {
    // Ample room: the longest shortest-form double in scientific notation takes 24 characters,
    // which is why the result's error code is not consulted.
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    const std::string_view text(buf, static_cast<std::size_t>(result.ptr - buf));
    Decimal d;
    std::size_t i = 0;
    if (i < text.size() && text[i] == '-') {
        d.negative = true;
        ++i;
    }
    for (; i < text.size() && text[i] != 'e'; ++i)
        if (text[i] != '.') d.digits += text[i];
    int exponent = 0;
    if (i < text.size()) {
        ++i;
        bool negativeExponent = false;
        // std::from_chars accepts no leading '+', so the sign is consumed here and applied
        // afterwards.
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) negativeExponent = text[i++] == '-';
        std::from_chars(text.data() + i, text.data() + text.size(), exponent);
        if (negativeExponent) exponent = -exponent;
    }
    // Scientific text has one digit before its point and Decimal has none, hence the extra one:
    // 150 arrives as "1.5e+02" and becomes "15" with point 3.
    d.point = exponent + 1;
    Trim(d);
    return d;
}

// Keeps `decimals` digits after the point (a negative count rounds to tens, hundreds...),
// halves away from zero.
void RoundTo(Decimal& d, int decimals) {
    if (d.isZero()) return;
    // The count of leading digits that survive. 1.005 to two decimals has digits "1005" and point
    // 1, so 3 are kept, the dropped '5' rounds up and "100" becomes "101", which is 1.01.
    const long keep = static_cast<long>(d.point) + decimals;
    if (keep >= static_cast<long>(d.digits.size())) return;
    // The value is under a tenth of the last kept unit, so it can't round up. Exactly 0 must go
    // on: 0.06 to one decimal keeps no digits, yet its '6' carries into 0.1.
    if (keep < 0) {
        d.digits.clear();
        d.point = 0;
        return;
    }
    const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
    d.digits.resize(static_cast<std::size_t>(keep));
    if (up) {
        long i = keep - 1;
        while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9') d.digits[static_cast<std::size_t>(i--)] = '0';
        // The carry ran past every kept digit, so the number gains a place: 9.96 to one decimal
        // goes from "99" to "00" to "100" with point 2, and Trim leaves "1", which is 10.
        if (i < 0) {
            d.digits.insert(0, 1, '1');
            d.point += 1;
        } else {
            d.digits[static_cast<std::size_t>(i)] += 1;
        }
    }
    Trim(d);
}

// Subtracting point makes RoundTo keep exactly `significant` digits wherever the point lies:
// 1234.5 to 3 asks for -1 decimals and gives 1230.
void RoundToSignificant(Decimal& d, int significant) {
    if (!d.isZero()) RoundTo(d, significant - d.point);
}

// Digits left of the point; empty when the integer part is zero.
std::string IntegerDigits(const Decimal& d) {
    if (d.point <= 0) return {};
    const auto point = static_cast<std::size_t>(d.point);
    std::string s = d.digits.substr(0, std::min(point, d.digits.size()));
    // Puts back the zeros Trim removed: "15" with point 4 reads "1500".
    s.append(point - s.size(), '0');
    return s;
}

// Digits right of the point, without trailing zeros.
std::string FractionDigits(const Decimal& d) {
    if (d.point >= static_cast<int>(d.digits.size())) return {};
    if (d.point >= 0) return d.digits.substr(static_cast<std::size_t>(d.point));
    // A negative point means zeros between the point and the first digit: "12" with point -2 gives
    // "0012".
    return std::string(static_cast<std::size_t>(-d.point), '0') + d.digits;
}

// Expects bare digits, since a sign would be counted as one. A separator follows a digit when a
// multiple of three remain after it, so "1234567" breaks after the 1 and the 4.
std::string Grouped(const std::string& integerDigits, const std::string& separator) {
    std::string out;
    const std::size_t n = integerDigits.size();
    for (std::size_t i = 0; i < n; ++i) {
        out += integerDigits[i];
        const std::size_t left = n - 1 - i;
        if (left > 0 && left % 3 == 0) out += separator;
    }
    return out;
}

std::string Fixed(Decimal d, int decimals, bool grouped, const NamedValues::FormatProvider& p) {
    // Rounding comes before the split so a carry can reach the integer part: 9.996 with two
    // decimals prints "10.00". It also leaves at most `decimals` fraction digits, so the resize
    // below only pads.
    RoundTo(d, decimals);
    std::string integer = IntegerDigits(d);
    if (integer.empty()) integer = "0";
    std::string out = d.sign() + (grouped ? Grouped(integer, p.groupSeparator) : integer);
    if (decimals > 0) {
        std::string fraction = FractionDigits(d);
        fraction.resize(static_cast<std::size_t>(decimals), '0');
        out += p.decimalSeparator + fraction;
    }
    return out;
}

std::string ExponentText(int exponent, char letter, int minDigits) {
    std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
    if (static_cast<int>(digits.size()) < minDigits)
        digits.insert(0, static_cast<std::size_t>(minDigits) - digits.size(), '0');
    return std::string(1, letter) + (exponent < 0 ? "-" : "+") + digits;
}

// d.ddd...E+xxx with exactly `decimals` mantissa digits after the point.
std::string Scientific(Decimal d, int decimals, char letter, const NamedValues::FormatProvider& p) {
    // One digit stands before the point, hence the extra one. The exponent is read from point
    // after this, because a carry moves it: 9.996 with two decimals becomes "1.00E+001".
    RoundToSignificant(d, decimals + 1);
    std::string mantissa = d.isZero() ? "0" : d.digits;
    mantissa.resize(static_cast<std::size_t>(decimals) + 1, '0');
    std::string out = d.sign() + mantissa.substr(0, 1);
    if (decimals > 0) out += p.decimalSeparator + mantissa.substr(1);
    return out + ExponentText(d.isZero() ? 0 : d.point - 1, letter, 3);
}

// Fixed notation while the exponent stays in (-5, threshold), else the shortest scientific form.
// With no precision the threshold grows with the digits, so a long integer keeps all its digits.
std::string General(Decimal d, int precision, int typePrecision, char letter,
                    const NamedValues::FormatProvider& p) {
    // A precision of 0 means none was given, and the digits stay unrounded.
    if (precision > 0) RoundToSignificant(d, precision);
    if (d.isZero()) return "0";
    // A float of 12345678 has eight digits, more than its type's seven, so the threshold rises to
    // 8 and exponent 7 still prints in full. A double of 1E+20 has one digit, so the threshold
    // stays 15 and it goes scientific.
    const int threshold = precision > 0 ? precision : std::max(static_cast<int>(d.digits.size()), typePrecision);
    const int exponent = d.point - 1;
    // 0.0001 has exponent -4 and stays fixed; 0.00001 has -5 and prints "1E-05".
    if (exponent > -5 && exponent < threshold) {
        std::string integer = IntegerDigits(d);
        if (integer.empty()) integer = "0";
        const std::string fraction = FractionDigits(d);
        return d.sign() + integer + (fraction.empty() ? "" : p.decimalSeparator + fraction);
    }
    std::string out = d.sign() + d.digits.substr(0, 1);
    if (d.digits.size() > 1) out += p.decimalSeparator + d.digits.substr(1);
    return out + ExponentText(exponent, letter, 2);
}

// Being noreturn, it can end a switch case or a function without a break or return after it.
[[noreturn]] void Invalid(std::string_view format, const char* why) {
    throw std::invalid_argument("Format \"" + std::string(format) + "\" " + why);
}

// Custom patterns: '0' a digit or zero, '#' a digit if any, the first '.' the decimal point,
// ',' between placeholders groups thousands and right before the point (or the end) divides by
// 1000, '%' multiplies by 100 and shows, '\' and quotes take text literally.
std::string Custom(Decimal d, std::string_view format, const NamedValues::FormatProvider& p) {
    enum class Kind { Literal, Digit, Point, Percent };
    struct Token {
        Kind kind;
        std::string text;
    };
    // The pattern is read completely before anything is written: rounding needs the total of
    // fraction placeholders, and the first integer placeholder needs to know how many follow it.
    std::vector<Token> tokens;
    bool seenPoint = false;
    bool grouping = false;
    int integerPlaceholders = 0, fractionPlaceholders = 0;
    int firstIntegerZero = -1;  // index of the first '0' among the integer placeholders
    int lastFractionZero = 0;   // 1-based position of the last '0' after the point
    int percents = 0, scaleCommas = 0, pendingCommas = 0;

    for (std::size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        switch (c) {
            case '0':
            case '#':
                if (!seenPoint) {
                    // Only a further integer placeholder proves that a comma meant grouping.
                    // "#,##0" groups, while the commas of "0,," stay pending and become two
                    // divisions by 1000.
                    if (pendingCommas > 0) grouping = true;
                    pendingCommas = 0;
                    if (c == '0' && firstIntegerZero < 0) firstIntegerZero = integerPlaceholders;
                    ++integerPlaceholders;
                } else {
                    ++fractionPlaceholders;
                    if (c == '0') lastFractionZero = fractionPlaceholders;
                }
                tokens.push_back({Kind::Digit, {}});
                break;
            case '.':
                // Only the first point counts; later ones are dropped, as .NET does.
                if (!seenPoint) {
                    seenPoint = true;
                    scaleCommas += pendingCommas;
                    pendingCommas = 0;
                    tokens.push_back({Kind::Point, {}});
                }
                break;
            case ',':
                if (!seenPoint && integerPlaceholders > 0) ++pendingCommas;
                break;
            case '%':
                ++percents;
                tokens.push_back({Kind::Percent, {}});
                break;
            case '\\':
                if (i + 1 < format.size()) tokens.push_back({Kind::Literal, std::string(1, format[++i])});
                break;
            case '\'':
            case '"': {
                const std::size_t close = format.find(c, i + 1);
                if (close == std::string_view::npos) Invalid(format, "has an unterminated quote");
                tokens.push_back({Kind::Literal, std::string(format.substr(i + 1, close - i - 1))});
                i = close;
                break;
            }
            case ';': Invalid(format, "uses sections, which are not supported");
            case 'E':
            case 'e': {
                // An 'e' counts as an exponent only with a '0' after it, directly or past one
                // sign; otherwise it is plain text.
                std::size_t next = i + 1;
                if (next < format.size() && (format[next] == '+' || format[next] == '-')) ++next;
                if (next < format.size() && format[next] == '0')
                    Invalid(format, "uses exponent notation, which is not supported");
                tokens.push_back({Kind::Literal, std::string(1, c)});
                break;
            }
            default: tokens.push_back({Kind::Literal, std::string(1, c)});
        }
    }
    if (!seenPoint) scaleCommas += pendingCommas;

    // Scaling moves the point and leaves the digits exact, and it must precede rounding: 0.256
    // with "0.0%" becomes 25.6. Zero is skipped to keep its point at 0.
    if (!d.isZero()) d.point += 2 * percents - 3 * scaleCommas;
    RoundTo(d, fractionPlaceholders);
    std::string integer = IntegerDigits(d);
    // Every placeholder from the first '0' rightwards must show a digit, even a '#': "0##" prints
    // 7 as "007", "#00" as "07".
    const int minInteger = firstIntegerZero < 0 ? 0 : integerPlaceholders - firstIntegerZero;
    if (static_cast<int>(integer.size()) < minInteger)
        integer.insert(0, static_cast<std::size_t>(minInteger) - integer.size(), '0');
    std::string fraction = FractionDigits(d);
    if (static_cast<int>(fraction.size()) < lastFractionZero)
        fraction.resize(static_cast<std::size_t>(lastFractionZero), '0');

    const int integerCount = static_cast<int>(integer.size());
    // Read after rounding, so a value rounded to zero has no minus. It precedes leading literals
    // too: -5 with "$0" gives "-$5".
    std::string out = d.sign();
    // `fromRight` 0 is the units digit.
    auto emitIntegerDigit = [&](int fromRight) {
        out += integer[static_cast<std::size_t>(integerCount - 1 - fromRight)];
        if (grouping && fromRight > 0 && fromRight % 3 == 0) out += p.groupSeparator;
    };
    bool inFraction = false;
    int integerSeen = 0, fractionSeen = 0;
    for (const Token& t : tokens) {
        switch (t.kind) {
            case Kind::Literal: out += t.text; break;
            case Kind::Percent: out += '%'; break;
            case Kind::Point:
                inFraction = true;
                // No integer placeholders: the integer digits still show, before the point.
                if (integerPlaceholders == 0)
                    for (int r = integerCount - 1; r >= 0; --r) emitIntegerDigit(r);
                // With "0.##", 5 has no fraction digits and prints as "5", without a dangling
                // point.
                if (!fraction.empty()) out += p.decimalSeparator;
                break;
            case Kind::Digit:
                if (inFraction) {
                    ++fractionSeen;
                    if (fractionSeen <= static_cast<int>(fraction.size()))
                        out += fraction[static_cast<std::size_t>(fractionSeen - 1)];
                } else {
                    // Counts places from the units, so literals may sit between digits: 5551234
                    // with "000-0000" prints "555-1234". A place beyond the number's digits prints
                    // nothing.
                    const int fromRight = integerPlaceholders - 1 - integerSeen;
                    // The leftmost placeholder takes every digit the pattern has no room for.
                    if (integerSeen == 0)
                        for (int r = integerCount - 1; r > fromRight; --r) emitIntegerDigit(r);
                    if (fromRight < integerCount) emitIntegerDigit(fromRight);
                    ++integerSeen;
                }
                break;
        }
    }
    return out;
}

struct Number {
    Decimal decimal;
    bool integral = false;
    // Used by "X", which needs the two's complement bits that a sign and magnitude don't give.
    int intValue = 0;
    int typePrecision = 0;  // digits kept before "G" switches to scientific
};

std::string FormatNumber(const Number& n, std::string_view format, const NamedValues::FormatProvider& p) {
    if (format.empty()) return General(n.decimal, 0, n.typePrecision, 'E', p);
    const char letter = format[0];
    const bool isLetter = (letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z');
    const std::string_view precisionText = format.substr(1);
    const bool standard =
        isLetter && std::all_of(precisionText.begin(), precisionText.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!standard) return Custom(n.decimal, format, p);

    // -1 marks an absent precision, so "F0" stays distinct from "F", which falls back to 2.
    int precision = -1;
    if (!precisionText.empty()) {
        if (precisionText.size() > 2) Invalid(format, "has a precision over 99");
        std::from_chars(precisionText.data(), precisionText.data() + precisionText.size(), precision);
    }
    auto orDefault = [&](int fallback) { return precision < 0 ? fallback : precision; };
    const bool lower = letter >= 'a';
    switch (lower ? static_cast<char>(letter - 'a' + 'A') : letter) {
        case 'D': {
            if (!n.integral) Invalid(format, "needs an integer value");
            std::string digits = IntegerDigits(n.decimal);
            if (digits.empty()) digits = "0";
            // The width counts digits without the sign: -5 with "D3" gives "-005".
            const int width = orDefault(1);
            if (static_cast<int>(digits.size()) < width)
                digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
            return n.decimal.sign() + digits;
        }
        case 'X': {
            if (!n.integral) Invalid(format, "needs an integer value");
            // Negative values show their 32-bit two's complement, as hex dumps do.
            uint32_t v = static_cast<uint32_t>(n.intValue);
            std::string digits;
            const char* alphabet = lower ? "0123456789abcdef" : "0123456789ABCDEF";
            // Runs at least once, so zero yields "0".
            do {
                digits.insert(0, 1, alphabet[v & 0xFu]);
                v >>= 4;
            } while (v != 0);
            const int width = orDefault(1);
            if (static_cast<int>(digits.size()) < width)
                digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
            return digits;
        }
        case 'E': return Scientific(n.decimal, orDefault(6), letter, p);
        case 'F': return Fixed(n.decimal, orDefault(2), false, p);
        case 'N': return Fixed(n.decimal, orDefault(2), true, p);
        case 'P': {
            Decimal scaled = n.decimal;
            if (!scaled.isZero()) scaled.point += 2;
            return Fixed(scaled, orDefault(2), true, p) + " %";
        }
        case 'G': return General(n.decimal, orDefault(0), n.typePrecision, lower ? 'e' : 'E', p);
        case 'R': return General(n.decimal, 0, n.typePrecision, 'E', p);
        default: Invalid(format, "is not a known standard format");
    }
}

// Must be asked before FromFloating, which can parse only finite text. The answer ignores the
// format, so even one that numbers reject doesn't throw here.
template <class F>
std::optional<std::string> NonFinite(F v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
    return std::nullopt;
}

}  // namespace

std::string NamedValues::Format(const FormattableValue& value) {
    if (const auto* s = std::get_if<std::string>(&value)) return *s;
    // Bare values always read the same, whatever provider a template is given.
    return Format(value, "", FormatProvider{});
}

std::string NamedValues::Format(const FormattableValue& value, std::string_view format,
                                const FormatProvider& provider) {
    return std::visit(
        [&](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return {};
            } else if constexpr (std::is_same_v<T, std::string>) {
                return v;
            } else if constexpr (std::is_same_v<T, bool>) {
                return v ? "True" : "False";
            } else if constexpr (std::is_same_v<T, int>) {
                // Ten is the most digits an int can have, so without a precision "G" never turns
                // one scientific.
                return FormatNumber(Number{FromInt(v), true, v, 10}, format, provider);
            } else {
                if (auto text = NonFinite(v)) return *text;
                constexpr int typePrecision = std::is_same_v<T, float> ? 7 : 15;
                return FormatNumber(Number{FromFloating(v), false, 0, typePrecision}, format, provider);
            }
        },
        value);
}

}  // namespace torvan
