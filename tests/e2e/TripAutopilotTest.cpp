#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/e2e/RunTorvan.h"

namespace {

// What the profile file on disk says the lifetime distance is, or NaN.
double StoredDistance(const std::string& dataDir) {
    sqlite3* db = nullptr;
    double value = std::nan("");
    if (sqlite3_open_v2((dataDir + "/prefs.sqlite3").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT type, value FROM prefs WHERE key = 'DistanceTraveled'", -1, &st, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            const std::string type = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            if (type == "float") value = sqlite3_column_double(st, 1);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return value;
}

// The bot drives a long trip headless: the road keeps coming, night falls and lifts, and the
// odometer on disk agrees with the car.
TEST(TripAutopilotTest, DrivesThirteenHundredSecondsOnAnEndlessRoad) {
    char tmpl[] = "/tmp/torvan-trip-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    RunResult r = Torvan("--headless --scene trip --autopilot --no-consumption --seconds 1300 --data-dir " + dir, false);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const nlohmann::json summary = nlohmann::json::parse(r.lastLine, nullptr, false);
    ASSERT_TRUE(summary.is_object()) << r.lastLine;
    EXPECT_DOUBLE_EQ(summary["sim_seconds"].get<double>(), 1300.0);
    ASSERT_TRUE(summary.contains("game")) << r.lastLine;
    const nlohmann::json& game = summary["game"];

    EXPECT_FALSE(game["autopilot"]["left_road"].get<bool>()) << r.lastLine;
    EXPECT_LT(game["autopilot"]["max_lane_offset_m"].get<double>(), 5.0);
    EXPECT_GE(game["patches_recycled"].get<int>(), 10);
    EXPECT_EQ(game["day_night_switches"].get<int>(), 2);
    EXPECT_FALSE(game["night"].get<bool>()) << "night at 600 s, day again at 1200 s";

    const double recorded = game["trip_distance_m"].get<double>();
    EXPECT_GT(recorded, 30000.0);
    const double stored = StoredDistance(dir);
    EXPECT_NEAR(stored, recorded, recorded * 0.001) << "the profile on disk matches the recorder";
    std::filesystem::remove_all(dir);
}

}  // namespace
