#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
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

// The bot plays an hour of a trip with the car burning its fluids, on a fresh profile: the
// gasoline runs low after a minute, then the engine oil and the coolant; it refills each from the
// trunk's cans through the fuel cap and the bonnet, tops the tank up at a roadside pump once the
// can is nearly empty, takes on the refuelling lesson and is paid for it, and drives on until a
// fluid runs dry with nothing left to pour (the trunk holds one can of each and there is no shop
// yet). What it earned and paid reaches the profile on disk.
TEST(SurvivalAutopilotTest, AnHourOnTheRoadRefuellingFromTheTrunkAndThePump) {
    char tmpl[] = "/tmp/torvan-survival-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    RunResult r = Torvan("--headless --scene trip --autopilot --seconds 3600 --data-dir " + dir);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const nlohmann::json summary = nlohmann::json::parse(r.lastLine, nullptr, false);
    ASSERT_TRUE(summary.is_object()) << r.lastLine;
    EXPECT_DOUBLE_EQ(summary["sim_seconds"].get<double>(), 3600.0);
    ASSERT_TRUE(summary.contains("game")) << r.lastLine;
    const nlohmann::json& game = summary["game"];
    ASSERT_TRUE(game.contains("autopilot")) << r.lastLine;
    const nlohmann::json& bot = game["autopilot"];
    SCOPED_TRACE(bot.dump());

    EXPECT_GE(bot["refuels"]["trunk_can"].get<int>(), 3) << "gasoline, engine oil and coolant from the trunk";
    EXPECT_GE(bot["refuels"]["pump"].get<int>(), 1);
    EXPECT_GE(bot["engine_oil_refills"].get<int>(), 1);
    EXPECT_GE(bot["coolant_refills"].get<int>(), 1);
    EXPECT_EQ(bot["steps_given_up"].get<int>(), 0) << r.out;
    EXPECT_FALSE(bot["left_road"].get<bool>());
    EXPECT_GT(bot["seconds_on_foot"].get<double>(), 5.0);
    EXPECT_EQ(bot["entries"].get<int>(), bot["exits"].get<int>() + 1) << "back at the wheel after every stop";

    // The car got going again after the first refuel and kept going.
    const double firstRefuel = bot["odometer_at_first_refuel_m"].get<double>();
    EXPECT_GT(firstRefuel, 500.0);
    EXPECT_GT(game["trip_distance_m"].get<double>(), firstRefuel + 5000.0);

    // It stops for good only when a fluid has run dry with nothing left to pour, and says which.
    if (bot["step"].get<std::string>() == "stranded") {
        ASSERT_TRUE(bot["stopped_by"].is_string());
        const std::string why = bot["stopped_by"].get<std::string>();
        const char* fluid = why.find("Gasoline") != std::string::npos    ? "gasoline"
                            : why.find("EngineOil") != std::string::npos ? "engine_oil"
                                                                         : "coolant";
        EXPECT_LT(game["fluids_l"][fluid].get<double>(), 0.05) << why;
        EXPECT_LT(game["speed_kmh"].get<double>(), 1.0);
    } else {
        EXPECT_TRUE(bot["stopped_by"].is_null());
        EXPECT_EQ(bot["step"].get<std::string>(), "driving");
    }

    // The refuelling lesson was taken on and paid first; the meat lesson waits for the animals.
    const std::vector<int> paid = bot["quests_completed"].get<std::vector<int>>();
    ASSERT_FALSE(paid.empty());
    EXPECT_EQ(paid.front(), 0);
    EXPECT_EQ(std::count(paid.begin(), paid.end(), 1), 0);

    EXPECT_FALSE(game["trip_failed"].get<bool>());
    EXPECT_EQ(r.out.find("Failed!"), std::string::npos) << r.out;

    // The pump charges whole litres at 25; what was paid and earned landed in the profile.
    const int spent = bot["cash_spent"].get<int>();
    EXPECT_GT(spent, 0);
    EXPECT_EQ(spent % 25, 0);
    const std::optional<long long> cash = StoredInt(dir, "Cash");
    ASSERT_TRUE(cash.has_value()) << "no cash stored";
    EXPECT_EQ(*cash, bot["cash"].get<int>());
    EXPECT_GT(*cash + spent, 500) << "the lesson paid cash on top of the starting 500";
    const std::optional<long long> xp = StoredInt(dir, "ExperiencePoints");
    ASSERT_TRUE(xp.has_value()) << "no experience stored";
    EXPECT_EQ(*xp, bot["xp"].get<int>());
    EXPECT_GE(*xp, 10);
    EXPECT_EQ(StoredInt(dir, "TutorialNumber"), std::optional<long long>(1)) << "the first trip counted";
    std::filesystem::remove_all(dir);
}

}  // namespace
