#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/RunTorvan.h"

namespace {

// An integer the profile file on disk holds under `key`, if it holds one.
std::optional<long long> StoredInt(const std::string& dataDir, const char* key) {
    sqlite3* db = nullptr;
    std::optional<long long> value;
    if (sqlite3_open_v2((dataDir + "/prefs.sqlite3").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = ? AND type = 'int'", -1, &st, nullptr) ==
            SQLITE_OK) {
            sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
            if (sqlite3_step(st) == SQLITE_ROW) value = sqlite3_column_int64(st, 0);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return value;
}

// From a fresh profile the bot buys a knife before it sets off, drives until hunger brings the
// belly under 70 (about 1,500 s), then stops by an animal near the road, kills it, eats its meat
// and drives on, alive. The knife and what it cost reach the profile on disk.
TEST(HuntAutopilotTest, HungryOnTheRoadBuysAKnifeKillsAndEats) {
    char tmpl[] = "/tmp/torvan-hunt-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    RunResult r = Torvan("--headless --scene trip --autopilot --no-consumption --seconds 1700 --data-dir " + dir);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const nlohmann::json summary = nlohmann::json::parse(r.lastLine, nullptr, false);
    ASSERT_TRUE(summary.is_object()) << r.lastLine;
    const nlohmann::json& game = summary["game"];
    ASSERT_TRUE(game.contains("autopilot")) << r.lastLine;
    const nlohmann::json& bot = game["autopilot"];
    SCOPED_TRACE(bot.dump());

    EXPECT_GE(bot["kills"]["weapon"].get<int>(), 1);
    EXPECT_GE(bot["kills"]["car"].get<int>(), 0);
    EXPECT_GE(bot["meat_eaten"].get<int>(), 1);
    EXPECT_EQ(bot["purchases"].value("knife", 0), 1);
    EXPECT_EQ(bot["steps_given_up"].get<int>(), 0) << r.out;
    EXPECT_GT(bot["health_min"].get<double>(), 0.0);
    EXPECT_EQ(bot["bites_taken"].get<int>() > 0, bot["health_min"].get<double>() < 100.0);
    EXPECT_FALSE(game["trip_failed"].get<bool>());
    EXPECT_EQ(bot["step"].get<std::string>(), "driving") << "back on the road after the meal";

    EXPECT_EQ(StoredInt(dir, "IsKnifeUnlocked"), 1);
    EXPECT_EQ(StoredInt(dir, "Cash"), 300) << "500 to start with, 200 for the knife";
    std::filesystem::remove_all(dir);
}

// From a fresh profile, with the car burning its fluids, the bot plays the whole chain of lessons
// in an hour and a half: it refuels, buys a knife while the cash is there, kills and eats once
// the belly falls under 70, tops up the engine oil and the coolant when those lessons ask, and at
// night takes a camp from the shop, pitches it, sleeps in it and wakes. Fluids bought in the shop
// cost more than the lessons pay, so it watches "Free Cash" ads when the cash runs short. It never
// dies, and what it bought and earned reaches the profile on disk.
TEST(HuntAutopilotTest, FromAFreshProfileCompletesTheQuestChainWithTheCarBurningItsFluids) {
    char tmpl[] = "/tmp/torvan-chain-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    // Every ad fills, so the run is the same on a machine with no route out.
    RunResult r = Torvan("--headless --scene trip --autopilot --seconds 5400 --seed 5 --ads fill --data-dir " + dir);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const nlohmann::json summary = nlohmann::json::parse(r.lastLine, nullptr, false);
    ASSERT_TRUE(summary.is_object()) << r.lastLine;
    const nlohmann::json& game = summary["game"];
    ASSERT_TRUE(game.contains("autopilot")) << r.lastLine;
    const nlohmann::json& bot = game["autopilot"];
    SCOPED_TRACE(bot.dump());

    // The chain in its order, from the first lesson on; after the fifth it may start over.
    const std::vector<int> paid = bot["quests_completed"].get<std::vector<int>>();
    ASSERT_GE(paid.size(), 5u);
    for (size_t i = 0; i < paid.size(); ++i) EXPECT_EQ(paid[i], static_cast<int>(i % 5)) << i;
    EXPECT_GE(bot["kills"]["weapon"].get<int>() + bot["kills"]["car"].get<int>(), 1);
    EXPECT_GE(bot["meat_eaten"].get<int>(), 1);
    EXPECT_TRUE(bot["slept"].get<bool>());
    EXPECT_EQ(bot["purchases"].value("knife", 0), 1);
    EXPECT_EQ(bot["purchases"].value("camp", 0), 1) << "taken free after the first time";
    EXPECT_GE(bot["engine_oil_refills"].get<int>(), 1);
    EXPECT_GE(bot["coolant_refills"].get<int>(), 1);

    // The ads it watched for cash were shown by the network and paid by the ads manager.
    const nlohmann::json& ads = bot["ads"];
    const int freeCash = ads["grants"]["FreeCash"].get<int>();
    EXPECT_GE(freeCash, 1);
    EXPECT_EQ(ads["grants"]["Continue"].get<int>(), 0) << "never dead, so never revived";
    EXPECT_EQ(ads["rewarded"].get<int>(), freeCash) << "one grant per ad watched to its end";
    // The run may end with the bot at an ad still short of its end.
    const int shown = ads["shown"]["rewarded"].get<int>() + ads["shown"]["rewarded_interstitial"].get<int>();
    EXPECT_GE(shown, freeCash);
    EXPECT_LE(shown, freeCash + (bot["step"] == "watching an ad" ? 1 : 0));
    EXPECT_EQ(bot["free_cash_ads"].get<int>(), freeCash) << "the bot saw each one pay";

    EXPECT_FALSE(game["trip_failed"].get<bool>());
    EXPECT_EQ(r.out.find("Failed!"), std::string::npos) << r.out;
    EXPECT_GT(bot["health_min"].get<double>(), 0.0);
    EXPECT_EQ(bot["stopped_by"], nullptr) << "never parked for good";

    EXPECT_EQ(StoredInt(dir, "IsKnifeUnlocked"), 1);
    EXPECT_EQ(StoredInt(dir, "BlueCampPrice"), 0) << "the camp was paid for once";
    EXPECT_EQ(StoredInt(dir, "Cash"), bot["cash"].get<int>());
    EXPECT_EQ(StoredInt(dir, "ExperiencePoints"), bot["xp"].get<int>());
    std::filesystem::remove_all(dir);
}

}  // namespace
