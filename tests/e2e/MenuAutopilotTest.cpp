#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/e2e/RunTorvan.h"
#include "tests/e2e/StoredPref.h"

namespace {

nlohmann::json RunGame(const std::string& args) {
    RunResult r = Torvan(args, false);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    nlohmann::json summary = nlohmann::json::parse(r.lastLine, nullptr, false);
    EXPECT_TRUE(summary.is_object()) << r.lastLine;
    return summary;
}

// A fresh install played by the bot from the first screen: the loader, the privacy screen (it
// picks non-personalised ads), the menu's daily reward and free spin, then the trip. The next day's start is the next reward day.
TEST(MenuAutopilotTest, AFreshProfileGoesFromStartUpThroughTheMenuIntoTheTripAndTheNextDayMovesOn) {
    char tmpl[] = "/tmp/torvan-menu-bot-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    const nlohmann::json first =
        RunGame("--headless --autopilot --seconds 600 --clock 2026-12-24T14:00:00 --data-dir " + dir);
    EXPECT_EQ(first.value("scene", ""), "StartUp");
    ASSERT_TRUE(first.contains("game") && first["game"].contains("menu")) << first.dump();
    const nlohmann::json& menu = first["game"]["menu"];
    EXPECT_EQ(menu["consent_npa"], 1) << "the bot chooses non-personalised ads";
    EXPECT_TRUE(menu["launch_rating"].is_null()) << "the consent launch has no rating step";
    EXPECT_TRUE(menu["daily_reward_claimed"].get<bool>());
    ASSERT_TRUE(menu["spin_prize"].is_number()) << "a first opening at 14:00 has a free spin";
    const int prize = menu["spin_prize"].get<int>();
    EXPECT_GT(prize, 0);
    // The bot tries to double the day's coins with an ad; whether one could be had shows in the
    // cash: 500 to start with, the first day's 100 (twice when doubled) and the wheel's prize.
    ASSERT_TRUE(menu["daily_reward_doubled"].is_boolean()) << menu.dump();
    const int daily = menu["daily_reward_doubled"].get<bool>() ? 200 : 100;
    EXPECT_EQ(menu["cash_after_menu"].get<int>(), 500 + daily + prize);
    EXPECT_TRUE(first["game"].contains("autopilot")) << "the trip's bot drove on: " << first.dump();

    EXPECT_EQ(Stored(dir, "npa"), std::make_pair(std::string("int"), std::string("1")));
    EXPECT_EQ(Stored(dir, "PolicyCheck"), std::make_pair(std::string("int"), std::string("1")));
    EXPECT_FALSE(Stored(dir, "RateUsCounter"));
    EXPECT_EQ(Stored(dir, "Start"), std::make_pair(std::string("int"), std::string("1")));
    const auto volume = Stored(dir, "Volume");
    ASSERT_TRUE(volume);
    EXPECT_EQ(volume->first, "float");
    EXPECT_DOUBLE_EQ(std::stod(volume->second), 1.0);
    const auto quality = Stored(dir, "Quality");
    ASSERT_TRUE(quality);
    EXPECT_TRUE(quality->second == "Low" || quality->second == "Medium" || quality->second == "High") << quality->second;
    EXPECT_EQ(Stored(dir, "Claim"), std::make_pair(std::string("int"), std::string("1")));
    EXPECT_EQ(Stored(dir, "RewardDay"), std::make_pair(std::string("string"), std::string("Thursday")));

    // The next day: a short run is enough to reach the menu's claim.
    const nlohmann::json second = RunGame("--headless --autopilot --seconds 60 --clock 2026-12-25T14:00:00 --data-dir " + dir);
    ASSERT_TRUE(second.contains("game") && second["game"].contains("menu")) << second.dump();
    EXPECT_TRUE(second["game"]["menu"]["daily_reward_claimed"].get<bool>());
    EXPECT_TRUE(second["game"]["menu"]["consent_npa"].is_null()) << "asked once only";
    EXPECT_TRUE(second["game"]["menu"]["launch_rating"].is_null()) << "the second launch goes straight on";
    EXPECT_EQ(Stored(dir, "RateUsCounter"), std::make_pair(std::string("int"), std::string("1")));
    EXPECT_EQ(Stored(dir, "Day"), std::make_pair(std::string("int"), std::string("1")));
    EXPECT_EQ(Stored(dir, "RewardDay"), std::make_pair(std::string("string"), std::string("Friday")));
    std::filesystem::remove_all(dir);
}

}  // namespace
