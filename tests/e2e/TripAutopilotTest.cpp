#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/e2e/RunTorvan.h"
#include "tests/e2e/StoredPref.h"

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

// A fresh trip's cash goes on the knife before the car sets off, which leaves it short of what the
// bot keeps back for a round of fluids and a camp: at its first stop it taps the shop's "Free
// Cash", watches each ad to its end and closes it, until that is back. With no network the ask ends
// in the no-ads notice, which it closes, and it drives on with what it has.
TEST(TripAutopilotTest, AtItsFirstStopWatchesFreeCashAdsToTheEndOrGoesOnWithoutThem) {
    for (const char* mode : {"fill", "offline"}) {
        SCOPED_TRACE(mode);
        char tmpl[] = "/tmp/torvan-freecash-XXXXXX";
        const std::string dir = mkdtemp(tmpl);
        RunResult r = Torvan(std::string("--headless --scene trip --autopilot --seconds 240 --seed 2 --ads ") + mode +
                             " --data-dir " + dir);
        ASSERT_EQ(r.exitCode, 0) << r.out;
        const nlohmann::json summary = nlohmann::json::parse(r.lastLine, nullptr, false);
        ASSERT_TRUE(summary.is_object()) << r.lastLine;
        const nlohmann::json& bot = summary["game"]["autopilot"];
        SCOPED_TRACE(bot.dump());
        const nlohmann::json& ads = bot["ads"];
        const int granted = ads["grants"]["FreeCash"].get<int>();
        EXPECT_EQ(bot["free_cash_ads"].get<int>(), granted) << "the bot saw each grant land";
        EXPECT_EQ(ads["rewarded"].get<int>(), granted) << "every ad shown was watched to its end";
        EXPECT_EQ(ads["shown"]["rewarded"].get<int>() + ads["shown"]["rewarded_interstitial"].get<int>(), granted);
        if (std::string(mode) == "fill") {
            EXPECT_GE(granted, 1);
            EXPECT_NE(r.out.find("Autopilot: watched a free cash ad"), std::string::npos);
        } else {
            EXPECT_EQ(granted, 0);
            EXPECT_NE(r.out.find("Autopilot: no ad to watch for free cash"), std::string::npos);
        }
        EXPECT_GE(bot["refuels"]["trunk_can"].get<int>(), 1) << "the stop's refills were done all the same";
        EXPECT_EQ(bot["steps_given_up"].get<int>(), 0) << r.out;
        EXPECT_EQ(bot["purchases"].value("knife", 0), 1);
        // 500 to start with, the knife's 200, the lesson's 100 once the tank was filled, 100 an ad and
        // 50 an upgrade.
        const int upgrades = bot["purchases"].value("speed_upgrade", 0) + bot["purchases"].value("brake_upgrade", 0) +
                             bot["purchases"].value("steering_upgrade", 0);
        const int lessons = static_cast<int>(bot["quests_completed"].size());
        EXPECT_EQ(bot["cash"].get<int>(), 500 - 200 + 100 * lessons + 100 * granted - 50 * upgrades);
        EXPECT_EQ(Stored(dir, "Cash"), StoredInt(bot["cash"].get<int>()));
        EXPECT_FALSE(summary["game"]["trip_failed"].get<bool>());
        std::filesystem::remove_all(dir);
    }
}

}  // namespace
