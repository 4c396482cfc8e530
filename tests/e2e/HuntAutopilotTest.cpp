#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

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

// From a fresh profile the bot drives until hunger brings the belly to 70 (about 1,500 s), then
// stops by an animal near the road, buys a knife, kills the animal, eats its meat and drives on,
// alive. The knife and what it cost reach the profile on disk.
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

}  // namespace
