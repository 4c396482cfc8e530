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
    if (sqlite3_open_v2((dataDir + "/prefs.sqlite3").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT type, value FROM prefs WHERE key = ?", -1, &st, nullptr) ==
            SQLITE_OK) {
            sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
            if (sqlite3_step(st) == SQLITE_ROW &&
                std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "int")
                value = sqlite3_column_int64(st, 1);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return value;
}

// The bot plays a trip with the car burning its fluids, on a fresh profile: the gasoline runs
// low after a minute, then the engine oil and the coolant; it refills each from the trunk's cans
// through the fuel cap and the bonnet, tops the tank up at a roadside pump once the can is
// nearly empty, drives on, and the lessons, experience and the pump's bill reach the profile on
// disk.
TEST(SurvivalAutopilotTest, RefuelsFromTheTrunkAndKeepsTheTripGoing) {
    char tmpl[] = "/tmp/torvan-survival-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    RunResult r = Torvan("--headless --scene trip --autopilot --seconds 330 --data-dir " + dir);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const nlohmann::json summary = nlohmann::json::parse(r.lastLine, nullptr, false);
    ASSERT_TRUE(summary.is_object()) << r.lastLine;
    EXPECT_DOUBLE_EQ(summary["sim_seconds"].get<double>(), 330.0);
    ASSERT_TRUE(summary.contains("game")) << r.lastLine;
    const nlohmann::json& game = summary["game"];
    ASSERT_TRUE(game.contains("autopilot")) << r.lastLine;
    const nlohmann::json& bot = game["autopilot"];

    EXPECT_GE(bot["refuels"].get<int>(), 2) << r.out;
    EXPECT_GE(bot["pump_refuels"].get<int>(), 1) << r.out;
    EXPECT_GE(bot["engine_oil_refills"].get<int>(), 1) << r.out;
    EXPECT_GE(bot["coolant_refills"].get<int>(), 1) << r.out;
    EXPECT_EQ(bot["steps_given_up"].get<int>(), 0) << r.out;
    EXPECT_GE(bot["exits"].get<int>(), 1);
    EXPECT_EQ(bot["entries"].get<int>(), bot["exits"].get<int>() + 1) << "back at the wheel after every stop";
    EXPECT_GT(bot["seconds_on_foot"].get<double>(), 5.0);
    EXPECT_EQ(bot["step"].get<std::string>(), "driving");
    EXPECT_FALSE(bot["left_road"].get<bool>());

    // The car got going again after the first refuel and kept going.
    const double firstRefuel = bot["odometer_at_first_refuel_m"].get<double>();
    EXPECT_GT(firstRefuel, 500.0);
    EXPECT_GT(game["trip_distance_m"].get<double>(), firstRefuel + 3000.0);
    EXPECT_GT(game["speed_kmh"].get<double>(), 50.0) << "on the move at the end";

    EXPECT_FALSE(game["trip_failed"].get<bool>());
    EXPECT_EQ(r.out.find("Failed!"), std::string::npos) << r.out;

    // The fill's pay (10 experience, or the refuelling lesson's cash and experience) landed on
    // the display and from there in the profile.
    const std::optional<long long> xp = StoredInt(dir, "ExperiencePoints");
    ASSERT_TRUE(xp.has_value()) << "no experience stored";
    EXPECT_GE(*xp, 10);
    // The pump charges whole litres at 25 from the starting 500 and whatever the lesson paid.
    const std::optional<long long> cash = StoredInt(dir, "Cash");
    ASSERT_TRUE(cash.has_value()) << "no cash stored";
    EXPECT_LT(*cash, 600);
    EXPECT_GE(*cash, 0);
    EXPECT_EQ(*cash % 25, 0);
    std::filesystem::remove_all(dir);
}

}  // namespace
