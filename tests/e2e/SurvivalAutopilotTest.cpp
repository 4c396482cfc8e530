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

// A number the profile file on disk holds under `key` with the type `type`, if it holds one.
std::optional<double> Stored(const std::string& dataDir, const char* key, const char* type) {
    sqlite3* db = nullptr;
    std::optional<double> value;
    if (sqlite3_open_v2((dataDir + "/prefs.sqlite3").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT type, value FROM prefs WHERE key = ?", -1, &st, nullptr) ==
            SQLITE_OK) {
            sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
            if (sqlite3_step(st) == SQLITE_ROW &&
                std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == type)
                value = sqlite3_column_double(st, 1);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return value;
}

std::optional<long long> StoredInt(const std::string& dataDir, const char* key) {
    const std::optional<double> v = Stored(dataDir, key, "int");
    return v ? std::optional<long long>(static_cast<long long>(*v)) : std::nullopt;
}

// The bot plays an hour of a trip with the car burning its fluids, on a fresh profile: the
// gasoline runs low after a minute, then the engine oil and the coolant; it refills each from the
// trunk's cans through the fuel cap and the bonnet, tops the tank up at a roadside pump once the
// can is nearly empty, takes on the refuelling lesson and is paid for it. Once a trunk can is
// empty it buys that fluid in the shop, and at its stops it upgrades the car with what is spare
// over a round of fluids; when the cash runs short of that it watches "Free Cash" ads. What it
// earned and paid, and the upgrades, reach the profile on disk.
TEST(SurvivalAutopilotTest, AnHourOnTheRoadRefuellingFromTheTrunkThePumpAndTheShop) {
    char tmpl[] = "/tmp/torvan-survival-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    // Every ad fills, so the run is the same on a machine with no route out.
    RunResult r = Torvan("--headless --scene trip --autopilot --seconds 3600 --seed 3 --ads fill --data-dir " + dir);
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
    // The hour may end in the middle of a stop (the ads it watches there make stops longer): then
    // the last exit has no entry after it yet.
    const std::string step = bot["step"].get<std::string>();
    const bool atTheWheel = step == "driving" || step == "stranded";
    EXPECT_EQ(bot["entries"].get<int>(), bot["exits"].get<int>() + (atTheWheel ? 1 : 0))
        << "back at the wheel after every stop";

    // The car got going again after the first refuel and kept going, well past where the trunk's
    // cans alone run out (about 9.6 km).
    const double firstRefuel = bot["odometer_at_first_refuel_m"].get<double>();
    EXPECT_GT(firstRefuel, 500.0);
    EXPECT_GT(game["trip_distance_m"].get<double>(), 12500.0);

    // The shop sold fluids once the trunk's cans were empty, and upgrades.
    const nlohmann::json& bought = bot["purchases"];
    const auto count = [&bought](const char* item) { return bought.value(item, 0); };
    EXPECT_GE(count("engine_oil_can") + count("coolant_can") + count("gasoline_litre"), 1) << "fluids from the shop";
    EXPECT_GE(bot["refuels"]["shop_can"].get<int>(), 1);
    const nlohmann::json& levels = bot["upgrades"];
    EXPECT_EQ(levels["speed"].get<int>(), count("speed_upgrade")) << "a fresh profile starts at level 0";
    EXPECT_EQ(levels["brake"].get<int>(), count("brake_upgrade"));
    EXPECT_EQ(levels["steering"].get<int>(), count("steering_upgrade"));
    EXPECT_GE(levels["speed"].get<int>() + levels["brake"].get<int>() + levels["steering"].get<int>(), 1);

    // It stops for good only when a fluid has run dry and the wallet can't pay the shop for more.
    if (bot["step"].get<std::string>() == "stranded") {
        ASSERT_TRUE(bot["stopped_by"].is_string());
        EXPECT_EQ(bot["stopped_by"].get<std::string>(), "out of cash");
        EXPECT_LT(bot["cash"].get<int>(), 100) << "not even an engine oil can";
        const nlohmann::json& fluids = game["fluids_l"];
        EXPECT_LT(std::min({fluids["gasoline"].get<double>(), fluids["engine_oil"].get<double>(),
                            fluids["coolant"].get<double>()}),
                  0.05);
        EXPECT_LT(game["speed_kmh"].get<double>(), 1.0);
    } else {
        EXPECT_TRUE(bot["stopped_by"].is_null()) << "driving, or at a stop with the car still going";
    }

    // The lessons were taken on and paid in the chain's order, the refuelling one first; the meat
    // lesson came once the belly fell under 70, after about 1,500 s.
    const std::vector<int> paid = bot["quests_completed"].get<std::vector<int>>();
    ASSERT_GE(paid.size(), 2u);
    for (size_t i = 0; i < paid.size(); ++i) EXPECT_EQ(paid[i], static_cast<int>(i % 5)) << i;

    EXPECT_FALSE(game["trip_failed"].get<bool>());
    EXPECT_EQ(r.out.find("Failed!"), std::string::npos) << r.out;

    // The shop charged its prices, the pump the rest; what was paid and earned landed in the
    // profile.
    const int spent = bot["cash_spent"].get<int>();
    const int atTheShop = 50 * (count("speed_upgrade") + count("brake_upgrade") + count("steering_upgrade")) +
                          100 * count("engine_oil_can") + 20 * count("coolant_can") + 25 * count("gasoline_litre") +
                          200 * count("knife") + 250 * count("camp");
    EXPECT_GT(spent, atTheShop) << "and at least one pump";
    const std::optional<long long> cash = StoredInt(dir, "Cash");
    ASSERT_TRUE(cash.has_value()) << "no cash stored";
    EXPECT_EQ(*cash, bot["cash"].get<int>());
    EXPECT_GT(*cash + spent, 500) << "the lesson paid cash on top of the starting 500";
    const std::optional<long long> xp = StoredInt(dir, "ExperiencePoints");
    ASSERT_TRUE(xp.has_value()) << "no experience stored";
    EXPECT_EQ(*xp, bot["xp"].get<int>());
    EXPECT_GE(*xp, 10);
    EXPECT_EQ(StoredInt(dir, "TutorialNumber"), std::optional<long long>(1)) << "the first trip counted";
    // Each level stored with its value, a tenth more per level in single precision.
    struct Upgrade {
        const char* name;
        const char* level;
        const char* value;
        float start;
    };
    for (const Upgrade& u : {Upgrade{"speed", "CarMaxSpeedLevel", "CarMaxSpeed", 100},
                             Upgrade{"brake", "CarBrakeSensitivityLevel", "CarBrakeSensitivity", 2000},
                             Upgrade{"steering", "CarSteeringSensitivityLevel", "CarSteeringSensitivity", 15}}) {
        SCOPED_TRACE(u.name);
        const int level = levels[u.name].get<int>();
        if (level == 0) continue;
        EXPECT_EQ(StoredInt(dir, u.level), std::optional<long long>(level));
        float value = u.start;
        for (int i = 0; i < level; ++i) value *= 1.1f;
        EXPECT_EQ(Stored(dir, u.value, "float"), std::optional<double>(value));
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
