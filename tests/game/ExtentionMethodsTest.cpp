/*
 * Checks a set of static helpers (list picks, number and text conversion, placeholder formatting,
 * vector maths, scene and body helpers) mostly against tables that pair inputs with exact results.
 * Each table row is checked with a non-fatal expectation, so one wrong row doesn't hide the
 * others. Random helpers are tested statistically: they run often enough that every outcome should
 * turn up, while properties that must hold on each draw are checked on each draw. Placeholder
 * formatting is tested on two levels, first whole strings looked up through a set of named values,
 * then the numeric formatter alone. The scene tests create objects beside the fixture's engine and
 * step it a frame where destruction has to take effect.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/math/Quaternion.h"
#include "game/util/ExtentionMethods.h"
#include "game/util/NamedValues.h"

using namespace torvan;
using EM = ExtentionMethods;

namespace {

// Runs `call`, expecting it to throw E with exactly `message`.
template <class E, class F>
void ExpectThrowWithMessage(F&& call, const std::string& message) {
    // Types derived from E are caught too and judged by their text. An exception of an unrelated
    // type passes this handler and fails the test in the framework.
    try {
        call();
        // Reached only when the call returned normally, so a missing exception is reported instead
        // of passing silently.
        ADD_FAILURE() << "expected an exception with \"" << message << "\"";
    } catch (const E& e) {
        EXPECT_EQ(std::string(e.what()), message);
    }
}

// The tolerance bounds each axis separately, not the distance between the points. The default
// leaves room for float rounding: near 370, the largest angle compared here, neighbouring floats
// are about 3e-5 apart.
void ExpectNear(const Vector3& actual, const Vector3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The framework builds a new fixture object for each test, so every test gets its own engine and
// leaves no scene objects to the next.
class ExtentionMethodsTest : public ::testing::Test {
protected:
    Engine engine;
};

// ---------------------------------------------------------------------------------------------
// Lists.

TEST_F(ExtentionMethodsTest, ChainableAddAppendsToTheSameList) {
    std::vector<std::string> list;
    EM::ChainableAdd(EM::ChainableAdd(list, "a"), "b");
    EXPECT_EQ(list, (std::vector<std::string>{"a", "b"}));
    // Equal contents can't tell a list from its copy, so the addresses are compared.
    EXPECT_EQ(&EM::ChainableAdd(list, "c"), &list);
}

TEST_F(ExtentionMethodsTest, RandomItemOfOneElementIsThatElementAndEveryIndexIsReachable) {
    std::vector<int> one{42};
    for (int i = 0; i < 20; ++i) EXPECT_EQ(EM::RandomItem(one), 42);

    const std::vector<int> three{1, 2, 3};
    std::set<int> seen;
    // With even odds, the chance that 200 draws miss one of three values is about 3 * (2/3)^200,
    // far below 1e-30, so a failure means an index that can't be reached.
    for (int i = 0; i < 200; ++i) seen.insert(EM::RandomItem(three));
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3}));
}

TEST_F(ExtentionMethodsTest, EmptyListsRaiseOutOfRange) {
    std::vector<int> empty;
    ExpectThrowWithMessage<std::out_of_range>([&] { EM::RandomItem(empty); },
                                              "Cannot select a random item from an empty list");
    ExpectThrowWithMessage<std::out_of_range>([&] { EM::RemoveRandom(empty); },
                                              "Cannot remove a random item from an empty list");
}

TEST_F(ExtentionMethodsTest, RemoveRandomTakesOutExactlyTheReturnedElement) {
    std::vector<int> list{1, 2, 3, 4, 5};
    std::multiset<int> removed;
    std::set<int> firstPicks;
    // The loop ends only because each call shrinks the list; the size check inside is non-fatal
    // and wouldn't stop it. The values are distinct, so a count of 0 afterwards proves that the
    // returned element is the one taken out.
    while (!list.empty()) {
        const std::size_t before = list.size();
        const int item = EM::RemoveRandom(list);
        EXPECT_EQ(list.size(), before - 1);
        EXPECT_EQ(std::count(list.begin(), list.end(), item), 0);
        removed.insert(item);
    }
    // A multiset keeps repeats, so an element returned twice would show up here.
    EXPECT_EQ(removed, (std::multiset<int>{1, 2, 3, 4, 5}));
    // The pick is not always the same end of the list.
    for (int i = 0; i < 50; ++i) {
        // A new list for each pass keeps this about the first pick out of three. With even odds,
        // 50 passes miss one of the values about 5 times in a billion.
        std::vector<int> fresh{1, 2, 3};
        firstPicks.insert(EM::RemoveRandom(fresh));
    }
    EXPECT_EQ(firstPicks, (std::set<int>{1, 2, 3}));
}

TEST_F(ExtentionMethodsTest, ShuffleKeepsTheElementsAndReordersThem) {
    // The value 1 appears twice so that the permutation check also notices a lost or doubled
    // duplicate.
    const std::vector<int> original{1, 1, 2, 3, 5, 8, 13, 21, 34, 55};
    std::set<std::vector<int>> orders;
    std::set<int> firsts;
    for (int i = 0; i < 20; ++i) {
        std::vector<int> list = original;
        EM::Shuffle(list);
        EXPECT_TRUE(std::is_permutation(list.begin(), list.end(), original.begin(), original.end()));
        orders.insert(list);
        firsts.insert(list.front());
    }
    EXPECT_GT(orders.size(), 1u);
    // If every order is equally likely, the same front value 20 times running has a chance of
    // about 1e-14, nearly all of it from the two 1s.
    EXPECT_GT(firsts.size(), 1u) << "the front element must be able to move";

    // Each element may also stay where it is: a pair comes out in both orders.
    std::set<std::vector<int>> pairOrders;
    // A shuffle that always swapped an element with a different one would turn every pair into {2,
    // 1} and leave a single order in the set.
    for (int i = 0; i < 50; ++i) {
        std::vector<int> pair{1, 2};
        EM::Shuffle(pair);
        pairOrders.insert(pair);
    }
    EXPECT_EQ(pairOrders.size(), 2u);

    // Lists with nothing to swap must come through unchanged; an unsigned size() - 1 would wrap
    // around on the empty one.
    std::vector<int> empty, single{7};
    EM::Shuffle(empty);
    EM::Shuffle(single);
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(single, std::vector<int>{7});
}

// ---------------------------------------------------------------------------------------------
// Numbers and text.

TEST_F(ExtentionMethodsTest, LinearRemapIsUnclamped) {
    struct Case {
        float value, fromMin, fromMax, toMin, toMax, expected;
    };
    // The result is toMin + (value - fromMin) / (fromMax - fromMin) * (toMax - toMin). 15 lies 1.5
    // times along 0..10 and gives 150, outside the target range. The last row has a falling
    // target: 2 is a fifth of the way, so 100 drops to 80.
    const Case cases[] = {
        {5, 0, 10, 0, 100, 50},   {15, 0, 10, 0, 100, 150}, {-5, 0, 10, 0, 100, -50},
        {0, -1, 1, 10, 20, 15},   {2, 0, 10, 100, 0, 80},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(EM::LinearRemap(c.value, c.fromMin, c.fromMax, c.toMin, c.toMax), c.expected)
            << c.value << " from [" << c.fromMin << ", " << c.fromMax << "]";
}

TEST_F(ExtentionMethodsTest, WithRandomSignFollowsTheProbability) {
    bool sawNegative = false, sawPositive = false;
    for (int i = 0; i < 200; ++i) {
        // Probability 0 must never flip the sign, so this is checked on every pass and not just
        // once.
        EXPECT_EQ(EM::WithRandomSign(3.0f, 0.0f), 3.0f);
        // At one half both signs have to appear within the 200 passes, while the magnitude stays
        // exactly 3. The conditional below chooses which of the two flags to set.
        const float v = EM::WithRandomSign(3.0f, 0.5f);
        ASSERT_TRUE(v == 3.0f || v == -3.0f) << v;
        (v < 0 ? sawNegative : sawPositive) = true;
    }
    EXPECT_TRUE(sawNegative);
    EXPECT_TRUE(sawPositive);
}

TEST_F(ExtentionMethodsTest, GetPercentageRoundsHalvesToEven) {
    struct Case {
        double orignal, percentage;
        int expected;
    };
    // The comments give the exact value before rounding. 2.5 goes down to 2 and 3.5 up to 4, which
    // rules out both truncation and rounding halves away from zero; -2.5 goes to -2 by the same
    // rule.
    const Case cases[] = {
        {50, 5, 2},      // 2.5
        {70, 5, 4},      // 3.5
        {30, 5, 2},      // 1.5
        {10, 5, 0},      // 0.5
        {33, 10, 3},     // 3.3
        {200, 50, 100},  //
        {-50, 5, -2},    // -2.5
        {90, 5, 4},      // 4.5
        {1000, 0.25, 2}, // 2.5
    };
    for (const Case& c : cases)
        EXPECT_EQ(EM::GetPercentage(c.orignal, c.percentage), c.expected) << c.percentage << "% of " << c.orignal;
}

TEST_F(ExtentionMethodsTest, TimerStringShowsTheSecondUnderwayAsMinutesAndSeconds) {
    struct Case {
        float timer;
        const char* expected;
    };
    // The whole seconds are taken and one is added: 58.5 gives 58 + 1 = 59, and 119.9 gives 120,
    // shown as 02:00. Rounding up would differ on whole values, giving 00:00 for 0. Minutes don't
    // roll over into hours, so 5999 becomes 6000 seconds, or 100:00.
    const Case cases[] = {
        {59, "01:00"}, {0, "00:01"},    {3599, "60:00"},   {58.5f, "00:59"},
        {119.9f, "02:00"}, {600, "10:01"}, {5999, "100:00"}, {6000, "100:01"},
    };
    for (const Case& c : cases) EXPECT_EQ(EM::TimerString(c.timer), c.expected) << c.timer;
}

TEST_F(ExtentionMethodsTest, TruncateCutsToMaxLengthCharacters) {
    struct Case {
        const char* value;
        int maxLength;
        const char* expected;
    };
    // Length counts characters, not UTF-8 bytes: two characters of the accented word take three
    // bytes, and a cut after two bytes would split the é. The empty string is accepted even with
    // -1, whereas a non-empty one with -1 throws, as checked after the loop.
    const Case cases[] = {
        {"abc", 3, "abc"}, {"abc", 2, "ab"},   {"abc", 10, "abc"}, {"abc", 0, ""},
        {"", 0, ""},       {"", -1, ""},       {"h\xC3\xA9llo", 2, "h\xC3\xA9"},  // "héllo": é is one character
    };
    for (const Case& c : cases) EXPECT_EQ(EM::Truncate(c.value, c.maxLength), c.expected) << c.value;
    EXPECT_THROW(EM::Truncate("abc", -1), std::out_of_range);
}

// ---------------------------------------------------------------------------------------------
// Named-placeholder formatting.

class NamedFormattingTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Fields are registered by address and properties as callables, so both are evaluated
        // during formatting. "nothing" returns a default-constructed value, which prints as empty
        // text but still counts as a known name.
        values.AddField("speed", &speed)
            .AddField("count", &count)
            .AddField("big", &big)
            .AddField("name", &name)
            .AddField("ready", &ready)
            .AddProperty("nothing", [] { return FormattableValue{}; })
            .AddProperty("doubled", [this] { return FormattableValue(count * 2); });
    }
    float speed = 3.14159f;
    int count = 7;
    double big = 1234567.891;
    std::string name = "Rover";
    bool ready = true;
    // Holds pointers to the members above, so it is declared after them and destroyed before them.
    NamedValues values;
};

TEST_F(NamedFormattingTest, PlaceholdersAreFilledAndUnknownOnesLeftAsWritten) {
    struct Case {
        const char* format;
        const char* expected;
    };
    // Doubled braces are not an escape here: in "{count}}" the first '}' closes the placeholder
    // and the second is copied as text. An empty format, as in "{count:}", acts like none at all.
    const Case cases[] = {
        {"{speed:F1} {missing}", "3.1 {missing}"},
        {"Speed: {speed} km/h", "Speed: 3.14159 km/h"},
        {"{count}/{doubled}", "7/14"},
        {"{name} is {ready}", "Rover is True"},
        {"[{nothing}]", "[]"},
        {"{Speed}", "{Speed}"},           // names are case-sensitive
        {"{missing:F2}", "{missing:F2}"}, // an unknown name keeps its format too
        {"{}", "{}"},
        {"{speed", "{speed"},
        {"speed}", "speed}"},
        {"{{count}", "{{count}"},         // the inside is "{count", which names nothing
        {"{count}}", "7}"},
        {"{a{count}", "{a{count}"},
        {"{count:}", "7"},
        {"{:F1}", "{:F1}"},
        {"{name:F2}", "Rover"},           // text ignores a format
        {"{count:00:}", "07:"},           // only the first ':' splits; the rest is format
        {"no placeholders", "no placeholders"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(EM::ToString(values, c.format), c.expected) << c.format;
}

TEST_F(NamedFormattingTest, PropertiesAreFoundBeforeFields) {
    // Both entries share one name, so the printed text tells which kind was looked up first.
    NamedValues both;
    both.AddField("label", [] { return FormattableValue("field"); });
    both.AddProperty("label", [] { return FormattableValue("property"); });
    EXPECT_EQ(EM::ToString(both, "{label}"), "property");
    // Registration order does not matter.
    NamedValues reversed;
    // With a lookup that simply followed registration order, one of the two sets would print
    // "field".
    reversed.AddProperty("label", [] { return FormattableValue("property"); });
    reversed.AddField("label", [] { return FormattableValue("field"); });
    EXPECT_EQ(EM::ToString(reversed, "{label}"), "property");
}

TEST_F(NamedFormattingTest, FieldsAreReadWhenFormatting) {
    // The change comes after SetUp registered the field; a value copied at registration would
    // print "3".
    speed = 80;
    EXPECT_EQ(EM::ToString(values, "{speed:F0}"), "80");
}

TEST_F(NamedFormattingTest, ProviderSeparatorsApplyToFormattedPlaceholdersOnly) {
    // The decimal separator comes first, the group separator second. A placeholder without a
    // format keeps the '.' whatever the provider says.
    const NamedValues::FormatProvider european{",", "."};
    EXPECT_EQ(EM::ToString(values, "{big:N2} / {speed:F2} / {speed}", european), "1.234.567,89 / 3,14 / 3.14159");
}

TEST_F(NamedFormattingTest, AFormatTheValueCannotTakeFailsTheWholeCall) {
    // The first entry has a valid placeholder ahead of the bad one, and the call must still throw
    // rather than return a partly filled string. D and X are refused here because the values are a
    // float and a double; both work on integers in the table further down.
    const char* bad[] = {"before {count} {speed:D2}", "{count:C}", "{count:0;0}", "{count:0 'unclosed}",
                         "{count:F100}", "{big:X}"};
    for (const char* format : bad) EXPECT_THROW(EM::ToString(values, format), std::invalid_argument) << format;
}

// Rounding works on the shortest decimal digits of a value, not on its binary expansion. The
// double nearest to 1.005 lies slightly below it and would round to 1.00, but the digits "1.005"
// give 1.01. Likewise 0.1f prints ten clean decimals. A negative value that rounds to zero loses
// its sign.
TEST(NamedValuesFormat, NumericFormatsFollowDotNetRules) {
    struct Case {
        FormattableValue value;
        const char* format;
        const char* expected;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // In custom patterns digits fill the placeholders from the right and any surplus goes to the
    // first one: 123456 in "0-0" gives 12345-6. Each comma after the last digit placeholder
    // divides by 1000, so 1500000 with "0,," becomes 1.5 and then 2. The smallest int is written
    // as a subtraction because 2147483648 doesn't fit in an int.
    const Case cases[] = {
        // Standard formats.
        {5, "D3", "005"},
        {-5, "D3", "-005"},
        {123456, "D", "123456"},
        {5, "F", "5.00"},
        {2.5, "F0", "3"},  // halves away from zero
        {-2.5, "F0", "-3"},
        {1.005, "F2", "1.01"},  // as written, not as stored in binary
        {-0.001, "F2", "0.00"},
        {0.1f, "F10", "0.1000000000"},
        {9.999, "F2", "10.00"},
        {1234567, "N0", "1,234,567"},
        {1234.5, "N1", "1,234.5"},
        {-999.5, "N0", "-1,000"},
        {0.125, "P1", "12.5 %"},
        {1, "P0", "100 %"},
        {255, "X4", "00FF"},
        {255, "x", "ff"},
        {-1, "X", "FFFFFFFF"},
        {12345.678, "E2", "1.23E+004"},
        {0.0, "e1", "0.0e+000"},
        {12345.678, "G3", "1.23E+04"},
        {12345.678, "G", "12345.678"},
        {-2147483647 - 1, "", "-2147483648"},
        // Bare conversions: shortest round-trip digits, scientific once long or tiny.
        {3.0f, "", "3"},
        {0.1f, "", "0.1"},
        {0.0001, "", "0.0001"},
        {0.00001, "", "1E-05"},
        {1e14, "", "100000000000000"},
        {1e20, "", "1E+20"},
        {1e7f, "", "1E+07"},
        {16777216.0f, "", "16777216"},
        {-0.0, "", "0"},
        {nan, "F2", "NaN"},
        {-inf, "", "-Infinity"},
        {true, "F2", "True"},
        {std::string("abc"), "D2", "abc"},
        {FormattableValue{}, "F2", ""},
        // Custom patterns.
        {7, "00", "07"},
        {123, "00", "123"},
        {-7, "00", "-07"},
        {3.14159, "0.00", "3.14"},
        {3.14159, "0.0", "3.1"},
        {2.5, "0", "3"},
        {1.0, "0.##", "1"},
        {1.5, "0.##", "1.5"},
        {0.5, "#.##", ".5"},
        {0, "#", ""},
        {5, ".00", "5.00"},
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {5, "0,000", "0,005"},
        {1234, "00-00", "12-34"},
        {123456, "0-0", "12345-6"},
        {1500000, "0,,", "2"},
        {1234567, "#,##0,K", "1,235K"},
        {0.256, "0%", "26%"},
        {1.5, "0.0 'km'", "1.5 km"},
        {1.5, "0.0 \"m/s\"", "1.5 m/s"},
        {42, "\\#0", "#42"},
        {42, "[0]", "[42]"},
        {-42, "[0]", "-[42]"},
        {42, "abc", "abc"},
        {42, "E", "4.200000E+001"},  // a lone letter is a standard format
        {42, "0 E", "42 E"},         // an 'E' without digits after it is text
        {42, "F1x", "F1x"},          // letter, digits, then more: a custom pattern of literals
    };
    const NamedValues::FormatProvider provider;
    // The message gives the variant index because the same number may be stored as an int, float
    // or double, and these follow different rules.
    for (const Case& c : cases)
        EXPECT_EQ(NamedValues::Format(c.value, c.format, provider), c.expected)
            << "format \"" << c.format << "\" on variant index " << c.value.index();
}

TEST(NamedValuesFormat, ProviderSeparatorsReachEveryNotation) {
    // Decimal comma and a space between groups. Only the N format and the pattern with a comma
    // group the digits; the other rows must change the decimal point alone.
    const NamedValues::FormatProvider p{",", " "};
    struct Case {
        FormattableValue value;
        const char* format;
        const char* expected;
    };
    const Case cases[] = {
        {1234.5, "N2", "1 234,50"},
        {1234.5, "F1", "1234,5"},
        {0.125, "P1", "12,5 %"},
        {1234.5, "E1", "1,2E+003"},
        {1234.5, "G", "1234,5"},
        {1234567.891, "#,##0.00", "1 234 567,89"},
    };
    for (const Case& c : cases) EXPECT_EQ(NamedValues::Format(c.value, c.format, p), c.expected) << c.format;
}

// ---------------------------------------------------------------------------------------------
// Vectors and colours.

TEST_F(ExtentionMethodsTest, GetClosestVector2FromBreaksTiesByPosition) {
    struct Case {
        const char* what;
        Vector2 target;
        std::vector<Vector2> others;
        Vector2 expected;
    };
    // The ties behave as if the search began with element 0 and then walked down from the end,
    // replacing its choice only for a strictly nearer point. In the fifth row indices 1 and 2 are
    // both at distance 1, and index 2 wins.
    const Case cases[] = {
        {"single", {0, 0}, {{3, 4}}, {3, 4}},
        {"nearest wins", {0, 0}, {{5, 0}, {1, 0}, {2, 0}}, {1, 0}},
        {"first is nearest", {0, 0}, {{0.5f, 0}, {1, 0}, {2, 0}}, {0.5f, 0}},
        {"tie with the first keeps the first", {0, 0}, {{1, 0}, {-1, 0}, {0, 1}}, {1, 0}},
        {"tie among later ones takes the highest index", {0, 0}, {{5, 0}, {0, 1}, {1, 0}, {9, 9}}, {1, 0}},
        {"a strictly nearer one beats an earlier tie", {10, 10}, {{0, 0}, {11, 10}, {10, 11}, {10, 10}}, {10, 10}},
    };
    for (const Case& c : cases) EXPECT_EQ(EM::GetClosestVector2From(c.target, c.others), c.expected) << c.what;

    ExpectThrowWithMessage<std::invalid_argument>(
        [] { EM::GetClosestVector2From({0, 0}, std::vector<Vector2>{}); }, "The list of other vectors is empty");
}

TEST_F(ExtentionMethodsTest, LerpAnglesGoesTheShorterWayAndClampsT) {
    // 350 to 10 is +20 the short way, so halfway is 360; 10 to 350 is -20, so halfway is 0. The
    // sums are not wrapped back into 0..360.
    ExpectNear(EM::LerpAngles({350, 10, 0}, {10, 350, 90}, 0.5f), {360, 0, 45});
    // t is clamped to 1, yet the end reads 370 and -10 instead of 10 and 350, because the result
    // is the start plus the shortest difference.
    ExpectNear(EM::LerpAngles({350, 10, 0}, {10, 350, 90}, 2.0f), {370, -10, 90});
    ExpectNear(EM::LerpAngles({350, 10, 0}, {10, 350, 90}, -1.0f), {350, 10, 0});
    // The unclamped variant is a plain blend: 350 -> 10 passes through 180.
    ExpectNear(EM::LerpUnclampedAngles({350, 0, 0}, {10, 0, 0}, 0.5f), {180, 0, 0});
    // 350 + 2 * (10 - 350) = -330: neither t nor the angle is limited.
    ExpectNear(EM::LerpUnclampedAngles({350, 0, 0}, {10, 0, 0}, 2.0f), {-330, 0, 0});
}

TEST_F(ExtentionMethodsTest, LinearBlendsClampOnlyWhereNamed) {
    const Vector3 a{0, 0, 0}, b{10, -10, 2};
    ExpectNear(EM::LerpV3(a, b, 1.5f), b);
    ExpectNear(EM::LerpV3(a, b, -0.5f), a);
    ExpectNear(EM::LerpUnclampedV3(a, b, 1.5f), {15, -15, 3});
    const Color c = EM::LerpRGBA({0, 0, 0, 0}, {1, 0.5f, 0.25f, 1}, 2.0f);
    // Exact comparison works for these colours because every component is a binary fraction that
    // floats hold without rounding.
    EXPECT_EQ(c, Color(1, 0.5f, 0.25f, 1));
    EXPECT_EQ(EM::LerpRGBA({0, 0, 0, 0}, {1, 0.5f, 0.25f, 1}, 0.5f), Color(0.5f, 0.25f, 0.125f, 0.5f));
}

TEST_F(ExtentionMethodsTest, ComponentHelpersReplaceOnlyTheirComponent) {
    const Vector3 v{1, 2, 3};
    EXPECT_EQ(EM::xy(v), Vector2(1, 2));
    EXPECT_EQ(EM::WithX(v, 9), Vector3(9, 2, 3));
    EXPECT_EQ(EM::WithY(v, 9), Vector3(1, 9, 3));
    EXPECT_EQ(EM::WithZ(v, 9), Vector3(1, 2, 9));
    EXPECT_EQ(EM::WithX(Vector2(1, 2), 9), Vector2(9, 2));
    EXPECT_EQ(EM::WithY(Vector2(1, 2), 9), Vector2(1, 9));
    // Unlike the other two setters, this one turns a Vector2 into a Vector3, as there is no z to
    // replace.
    EXPECT_EQ(EM::WithZ(Vector2(1, 2), 9), Vector3(1, 2, 9));
    EXPECT_EQ(EM::ScaledBy(v, {2, -1, 0.5f}), Vector3(2, -2, 1.5f));
}

TEST_F(ExtentionMethodsTest, NearestPointsProjectOntoAxisAndLine) {
    // An unnormalized axis is normalized first unless the caller says it already is.
    ExpectNear(EM::NearestPointOnAxis({0, 2, 0}, {3, 4, 5}), {0, 4, 0});
    // The dot product of (0, 2, 0) and (3, 4, 5) is 8, and 8 times the axis gives y = 16. Claiming
    // a unit axis therefore scales the result by the squared length, here 4.
    ExpectNear(EM::NearestPointOnAxis({0, 2, 0}, {3, 4, 5}, true), {0, 16, 0});
    ExpectNear(EM::NearestPointOnAxis({1, 1, 0}, {2, 0, 0}), {1, 1, 0});
    ExpectNear(EM::NearestPointOnLine({3, 0, 0}, {5, 7, 1}, {0, 2, 0}), {5, 2, 0});
    // From the line's point (0, 2, 0) the offset is (5, 5, 1). Its dot product with (3, 0, 0) is
    // 15, and 15 * 3 = 45, nine times the true 5.
    ExpectNear(EM::NearestPointOnLine({3, 0, 0}, {5, 7, 1}, {0, 2, 0}, true), {45, 2, 0});
}

TEST_F(ExtentionMethodsTest, Vector3EqualsComparesSquaredDistanceStrictly) {
    struct Case {
        Vector3 a, b;
        float val;
        bool expected;
    };
    // The limit is a squared distance: 0.1 apart means 0.01, which is below 0.02 but not below
    // 0.005. With a limit of 0 even identical vectors don't match, since 0 < 0 is false.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1}, 1.0f, false},  // squared distance 1 is not below 1
        {{0, 0, 0}, {0, 0, 1}, 1.01f, true},
        {{0, 0, 0}, {0, 2, 0}, 3.0f, false},  // 4, not 2, is compared
        {{1, 2, 3}, {1, 2, 3.1f}, 0.02f, true},
        {{1, 2, 3}, {1, 2, 3.1f}, 0.005f, false},
        {{1, 2, 3}, {1, 2, 3}, 0.0f, false},
    };
    for (const Case& c : cases) EXPECT_EQ(EM::Vector3Equals(c.a, c.b, c.val), c.expected) << c.val;
}

TEST_F(ExtentionMethodsTest, CompareLayerTakesTheBitNumberModulo32) {
    struct Case {
        int layer, other;
        bool expected;
    };
    const int top = std::numeric_limits<int>::min();  // only bit 31
    // The bit number is reduced to 0..31 first: 33 becomes 1, -1 becomes 31 and -31 becomes 1. A
    // C++ shift by a negative count, or by 32 or more on a 32-bit int, is undefined, so the
    // reduction can't be left out. Masking bit 31 yields a negative int, so the result has to be
    // compared with zero, not tested for being positive.
    const Case cases[] = {
        {0b1010, 1, true},  {0b1010, 0, false}, {0b1010, 3, true}, {top, 31, true},  {top, 30, false},
        {1, 32, true},      {2, 33, true},      {1, 33, false},    {top, -1, true},  {1, -32, true},
        {1, -31, false},    {2, -31, true},     {-1, 17, true},    {0, 5, false},    {top, 0, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EM::CompareLayer(c.layer, c.other), c.expected) << c.layer << " bit " << c.other;
}

// ---------------------------------------------------------------------------------------------
// Scene objects and bodies.

std::vector<std::string> g_destroyed;

// Writes to a list outside the object, because the component itself is gone by the time the order
// is checked.
class DestroyRecorder : public Component {
public:
    void OnDestroy() override { g_destroyed.push_back(name()); }
};

class Marker : public Component {};

TEST_F(ExtentionMethodsTest, GetOrAddComponentReturnsTheAddedOrTheExistingComponent) {
    GameObject* go = GameObject::Create("Thing");
    EXPECT_FALSE(EM::HasComponent<Marker>(go));
    Marker* added = EM::GetOrAddComponent<Marker>(go);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(go->GetComponent<Marker>(), added);
    EXPECT_TRUE(EM::HasComponent<Marker>(go));
    EXPECT_EQ(EM::GetOrAddComponent<Marker>(go), added);
    // A second component would still let the lookups above succeed, so the count is checked as
    // well.
    EXPECT_EQ(go->GetComponents<Marker>().size(), 1u);
}

TEST_F(ExtentionMethodsTest, DestroyChildrenDestroysLastChildFirstAtTheEndOfTheFrame) {
    // The list is global and outlives each test, so names left from earlier have to go first.
    g_destroyed.clear();
    GameObject* parent = GameObject::Create("Parent");
    // The parent records too: if it were destroyed along with its children, its name would appear
    // in the list.
    parent->AddComponent<DestroyRecorder>();
    for (const char* name : {"A", "B", "C"}) {
        GameObject* child = GameObject::Create(name);
        child->AddComponent<DestroyRecorder>();
        child->transform()->SetParent(parent->transform());
    }
    EM::DestroyChildren(parent->transform());
    // Destruction is deferred. Until the frame has run, no callback has fired and all three
    // children are still attached.
    EXPECT_TRUE(g_destroyed.empty());
    EXPECT_EQ(parent->transform()->childCount(), 3);
    engine.Frame();
    EXPECT_EQ(g_destroyed, (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_EQ(parent->transform()->childCount(), 0);
    EXPECT_FALSE(parent->pendingDestroy());
}

TEST_F(ExtentionMethodsTest, ResetTransformationZeroesTheWorldPositionUnderAMovedParent) {
    GameObject* parent = GameObject::Create("Parent");
    // The parent is moved, turned and scaled so that local and world values differ. Zeroing the
    // local position instead would leave the child at (1, 2, 3).
    parent->transform()->SetPosition({1, 2, 3});
    parent->transform()->SetRotation(Quaternion::AngleAxis(90, Vector3::up()));
    parent->transform()->SetLocalScale({2, 2, 2});
    GameObject* child = GameObject::Create("Child");
    child->transform()->SetParent(parent->transform());
    child->transform()->SetLocalPosition({4, 5, 6});
    child->transform()->SetLocalRotation(Quaternion::AngleAxis(30, Vector3::right()));
    child->transform()->SetLocalScale({3, 1, 0.5f});

    EM::ResetTransformation(child->transform());
    ExpectNear(child->transform()->position(), Vector3::zero());
    // Rotation and scale are reset relative to the parent, unlike the position, so the child still
    // turns and scales with it. A dot product of 1 between unit quaternions means they are equal.
    EXPECT_NEAR(Quaternion::Dot(child->transform()->localRotation(), Quaternion::identity()), 1.0f, 1e-6f);
    EXPECT_EQ(child->transform()->localScale(), Vector3::one());
    ExpectNear(parent->transform()->position(), {1, 2, 3});
}

// Offers just the two methods used to read and write a velocity, so the helpers can be tested
// without a physics body.
struct FakeBody {
    Vector3 v;
    Vector3 velocity() const { return v; }
    void SetVelocity(const Vector3& nv) { v = nv; }
};

TEST_F(ExtentionMethodsTest, VelocityHelpersSplitSpeedFromHeading) {
    FakeBody body{{3, 4, 0}};
    // The speed of (3, 4, 0) is 5 and is kept. The new direction counts only for its heading: its
    // length of 2 must not turn the result into 10.
    EM::ChangeDirection(&body, {0, 0, 2});
    ExpectNear(body.v, {0, 0, 5});
    EM::ChangeDirection(&body, {-1, 0, 0});
    ExpectNear(body.v, {-5, 0, 0});

    FakeBody other{{3, 4, 0}};
    EM::NormalizeVelocity(&other, 10);
    ExpectNear(other.v, {6, 8, 0});
    // The given speed is a target, not an upper limit: 10 stretched the vector before, and 0.5 now
    // shrinks it along the same heading.
    EM::NormalizeVelocity(&other, 0.5f);
    ExpectNear(other.v, {0.3f, 0.4f, 0});

    // A body at rest has no heading, and dividing by its zero length would give NaN; the velocity
    // must stay zero.
    FakeBody resting{};
    EM::NormalizeVelocity(&resting, 10);
    ExpectNear(resting.v, Vector3::zero());
}

}  // namespace
