#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Resources.h"

namespace torvan {
namespace {

// The one gate every number in an asset passes: JSON happily holds 1e300, a string or 2.5 where a
// count belongs, and each of those used to reach the game as infinity, zero or a truncation.
TEST(ReadNumberTest, TakesFiniteNumbersInRangeAndNamesTheFieldOtherwise) {
    struct Case {
        const char* json;
        bool whole;
        bool taken;
        double value;         // what the field holds afterwards
        const char* problem;  // part of the line when refused
    } cases[] = {
        {R"({"v": 5})", false, true, 5, ""},
        {R"({"v": 0})", false, true, 0, ""},
        {R"({})", false, true, 7, ""},  // absent: the default stays
        {R"({"v": 1e300})", false, false, 7, "a.json: \"v\" is 1e+300, outside a number from 0 to 10"},
        {R"({"v": -0.5})", false, false, 7, "outside a number from 0 to 10"},
        {R"({"v": "5"})", false, false, 7, "\"v\" is \"5\", not a number from 0 to 10"},
        {R"({"v": true})", false, false, 7, "not a number"},
        {R"({"v": 3.0})", true, true, 3, ""},
        {R"({"v": 2.5})", true, false, 7, "\"v\" is 2.5, not a whole number from 0 to 10"},
        {R"({"v": 1e300})", true, false, 7, "outside a whole number from 0 to 10"},
        {R"({"v": -3})", true, false, 7, "outside a whole number"},
    };
    for (const auto& c : cases) {
        const auto j = nlohmann::json::parse(c.json);
        std::string problem;
        bool taken = false;
        double value = 0;
        if (c.whole) {
            int field = 7;
            taken = Resources::ReadNumber(j, "a.json", "v", 0, 10, field, problem);
            value = field;
        } else {
            float field = 7;
            taken = Resources::ReadNumber(j, "a.json", "v", 0, 10, field, problem);
            value = field;
        }
        EXPECT_EQ(taken, c.taken) << c.json;
        EXPECT_EQ(value, c.value) << c.json;
        if (c.taken)
            EXPECT_TRUE(problem.empty()) << c.json << ": " << problem;
        else
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.json << ": " << problem;
    }
}

}  // namespace
}  // namespace torvan
