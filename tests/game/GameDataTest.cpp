/*
 * Checks the GameData profile against the PlayerPrefs store beneath it: the defaults, the keys its
 * setters write, damaged rows, and sums at the edges of int and float. The profile is reached
 * through GameData::Instance() while an Engine is alive, so a test builds its Engine first.
 * Fixture tests run on an in-memory store and often write through one side, profile or
 * preferences, to read back through the other. The stored-value test writes a SQLite file before
 * starting an engine on it, and the instance test points engines at an asset directory of its own.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <variant>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/profile/GameData.h"
#include "game/profile/Numbers.h"
#include "game/profile/Strings.h"

using namespace torvan;

namespace {

class GameDataTest : public ::testing::Test {
protected:
    Engine engine;  // preferences in memory: a fresh store every test
    // Asks for the instance at each call and dereferences it unchecked; FreshStoreReadsTheDefaults
    // is the fixture test that asserts it is not null.
    GameData& data() { return *GameData::Instance(); }
};

TEST_F(GameDataTest, FreshStoreReadsTheDefaults) {
    ASSERT_NE(GameData::Instance(), nullptr);
    EXPECT_FALSE(data().isTesting) << "the shipped asset reads the stored cash";
    struct IntCase {
        const char* name;
        int (GameData::*get)() const;
        int expected;
    } ints[] = {{"Cash", &GameData::Cash, 500},
                {"XP", &GameData::XP, 0},
                {"TutorialNumber", &GameData::TutorialNumber, 0},
                {"CarMaxSpeedLevel", &GameData::CarMaxSpeedLevel, 0},
                {"CarBrakeSensitivityLevel", &GameData::CarBrakeSensitivityLevel, 0},
                {"CarSteeringSensitivityLevel", &GameData::CarSteeringSensitivityLevel, 0},
                {"BlueCampPrice", &GameData::BlueCampPrice, 250},
                {"OrangeCampPrice", &GameData::OrangeCampPrice, 400}};
    // The brackets around data().*c.get are required, because a call binds tighter than .* does.
    for (const auto& c : ints) EXPECT_EQ((data().*c.get)(), c.expected) << c.name;
    struct FloatCase {
        const char* name;
        float (GameData::*get)() const;
        float expected;
    } floats[] = {{"CarMaxSpeed", &GameData::CarMaxSpeed, 100},
                  {"CarBrakeSensitivity", &GameData::CarBrakeSensitivity, 2000},
                  {"CarSteeringSensitivity", &GameData::CarSteeringSensitivity, 15},
                  {"DistanceTravelled", &GameData::DistanceTravelled, 0},
                  {"GetMiles", &GameData::GetMiles, 0}};
    for (const auto& c : floats) EXPECT_FLOAT_EQ((data().*c.get)(), c.expected) << c.name;
    EXPECT_FALSE(data().IsKnifeUnlocked());
    EXPECT_FALSE(data().IsBlowgunUnlocked());
    EXPECT_FALSE(data().IsCrossbowUnlocked());
    EXPECT_FALSE(data().IsShotgunUnlocked());
    EXPECT_FALSE(data().IsRiflegunUnlocked());
}

// Writes through the setters but reads most values back by literal key, since a renamed key would
// still survive a round trip through the property alone and quietly lose existing saves.
TEST_F(GameDataTest, PropertiesWriteTheirKeysUnchanged) {
    data().SetCash(-40);
    data().SetXP(12);
    data().SetTutorialNumber(3);
    data().SetCarMaxSpeed(121.0f);
    data().SetCarBrakeSensitivityLevel(2);
    data().SetDistanceTravelled(-5.5f);
    data().SetBlueCampPrice(0);
    EXPECT_EQ(PlayerPrefs::GetInt("Cash"), -40) << "nothing is clamped";
    EXPECT_EQ(PlayerPrefs::GetInt("ExperiencePoints"), 12);
    EXPECT_EQ(PlayerPrefs::GetInt("TutorialNumber"), 3);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("CarMaxSpeed"), 121.0f);
    EXPECT_EQ(PlayerPrefs::GetInt("CarBrakeSensitivityLevel"), 2);
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("DistanceTraveled"), -5.5f) << "the key has one 'l'";
    EXPECT_EQ(data().Cash(), -40);
    EXPECT_EQ(data().BlueCampPrice(), 0) << "a bought camp reads 0, not the default";
}

TEST_F(GameDataTest, TestingCashOverridesReadsButNotWrites) {
    data().isTesting = true;
    data().SetCash(0);
    EXPECT_EQ(data().Cash(), 2147483647);
    // The fallback of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(PlayerPrefs::GetInt("Cash", -1), 0);
    data().isTesting = false;
    EXPECT_EQ(data().Cash(), 0);
}

TEST_F(GameDataTest, UnlockFlagsAreTrueOnlyForExactlyOne) {
    struct Flag {
        const char* key;
        bool (GameData::*get)() const;
        void (GameData::*set)(bool);
    } flags[] = {{"IsKnifeUnlocked", &GameData::IsKnifeUnlocked, &GameData::SetIsKnifeUnlocked},
                 {"IsBlowgunUnlocked", &GameData::IsBlowgunUnlocked, &GameData::SetIsBlowgunUnlocked},
                 {"IsCrossbowUnlocked", &GameData::IsCrossbowUnlocked, &GameData::SetIsCrossbowUnlocked},
                 {"IsShotgunUnlocked", &GameData::IsShotgunUnlocked, &GameData::SetIsShotgunUnlocked},
                 {"IsRiflegunUnlocked", &GameData::IsRiflegunUnlocked, &GameData::SetIsRiflegunUnlocked}};
    for (const auto& f : flags) {
        // Any non-zero int would pass for true in a plain conversion; 2 shows that the getter
        // compares with 1.
        PlayerPrefs::SetInt(f.key, 2);
        EXPECT_FALSE((data().*f.get)()) << f.key << " holding 2";
        (data().*f.set)(true);
        EXPECT_EQ(PlayerPrefs::GetInt(f.key), 1) << f.key;
        EXPECT_TRUE((data().*f.get)()) << f.key;
        (data().*f.set)(false);
        // Unlocking and locking again must leave a written 0; with the -1 fallback, a deleted key
        // would fail here.
        EXPECT_EQ(PlayerPrefs::GetInt(f.key, -1), 0) << f.key;
    }
}

// One mile is 1609.34 m, so 16093.4 m gives 10. The tolerance grows tenfold with the value because
// floats near 10 lie about 1e-6 apart.
TEST_F(GameDataTest, MilesFromMetres) {
    data().SetDistanceTravelled(1609.34f);
    EXPECT_NEAR(data().GetMiles(), 1.0f, 1e-6f);
    data().SetDistanceTravelled(16093.4f);
    EXPECT_NEAR(data().GetMiles(), 10.0f, 1e-5f);
}

// Rows written behind the game's back (another tool, a damaged or hand-edited file), each read
// through the profile by a fresh engine on that file.
TEST(GameDataStoredValuesTest, WrongTypesAndImpossibleValuesReadTheDefaultWithOneWarning) {
    using IntGet = int (GameData::*)() const;
    using FloatGet = float (GameData::*)() const;
    struct Case {
        const char* key;
        const char* type;
        const char* valueSql;  // an SQL literal, so a value can be of any storage class
        // Holds either kind of getter, so int and float properties share one table; the
        // alternative held decides which call is made below.
        std::variant<IntGet, FloatGet> get;
        // A double holds each int and float expected here exactly, which lets the check use plain
        // equality.
        double expected;
        bool warns;
    };
    // Both the declared type and the value's range count. An int row holding 250.0 is accepted as
    // whole, while 2.5 gives the default; 1e309 is infinite even as a double, and 1e300 is finite
    // there but too big for a float. Limits differ by property: -50 is refused as a top speed, yet
    // -5.5 stands as a distance. For BlueCampPrice the value equals the default, so only the
    // missing warning shows that it was accepted.
    const Case cases[] = {
        {"Cash", "float", "900.0", &GameData::Cash, 500, true},
        {"Cash", "int", "1000000000000", &GameData::Cash, 500, true},
        {"Cash", "int", "'lots'", &GameData::Cash, 500, true},
        {"Cash", "int", "-40", &GameData::Cash, -40, false},  // spent into debt: the game's own doing
        {"ExperiencePoints", "int", "2.5", &GameData::XP, 0, true},
        {"TutorialNumber", "string", "'three'", &GameData::TutorialNumber, 0, true},
        {"CarMaxSpeedLevel", "float", "3.0", &GameData::CarMaxSpeedLevel, 0, true},
        {"BlueCampPrice", "int", "250.0", &GameData::BlueCampPrice, 250, false},
        {"CarMaxSpeed", "float", "1e309", &GameData::CarMaxSpeed, 100, true},
        {"CarMaxSpeed", "float", "1e300", &GameData::CarMaxSpeed, 100, true},
        {"CarMaxSpeed", "float", "-50.0", &GameData::CarMaxSpeed, 100, true},
        {"CarMaxSpeed", "float", "121", &GameData::CarMaxSpeed, 121, false},
        {"CarBrakeSensitivity", "float", "'nan'", &GameData::CarBrakeSensitivity, 2000, true},
        {"CarSteeringSensitivity", "float", "0.0", &GameData::CarSteeringSensitivity, 15, true},
        {"CarSteeringSensitivity", "float", "'fast'", &GameData::CarSteeringSensitivity, 15, true},
        {"DistanceTraveled", "float", "'nan'", &GameData::DistanceTravelled, 0, true},
        {"DistanceTraveled", "float", "-1e999", &GameData::DistanceTravelled, 0, true},
        {"DistanceTraveled", "float", "-5.5", &GameData::DistanceTravelled, -5.5, false},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.key) + " stored as " + c.type + " " + c.valueSql;
        SCOPED_TRACE(what);
        // mkdtemp overwrites the X's in place, so this must be a writable array and not a pointer
        // to a literal.
        char pattern[] = "/tmp/torvan-gamedata-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        const std::string dir = pattern;
        {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open((dir + "/prefs.sqlite3").c_str(), &db), SQLITE_OK);
            // The value column has no declared type, so SQLite keeps the literal's own storage
            // class: 'lots' stays text and 250.0 stays real. The CHECK limits the type name only,
            // which lets a mismatched pair in.
            const std::string sql =
                "CREATE TABLE prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL CHECK (type IN "
                "('int','float','string')), value NOT NULL); INSERT INTO prefs VALUES ('" +
                std::string(c.key) + "', '" + c.type + "', " + c.valueSql + ")";
            EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
            // Closed before the engine starts, so the engine is alone on the file.
            sqlite3_close(db);
        }
        Log::SetQuiet(true);
        {
            // Declared before the engine, so it also catches warnings logged during start-up and
            // outlives the engine. It still counts lines while the log is quiet.
            LogCapture log;
            Engine::Options options;
            options.dataDir = dir;
            Engine engine(options);
            GameData* data = GameData::Instance();
            ASSERT_NE(data, nullptr);
            double got = 0;
            // Reads three times, as a game polling the value would, to show that the warning is
            // given once and not per read.
            for (int frame = 0; frame < 3; ++frame) {
                // get_if yields a pointer to the member pointer, hence the second star in the
                // call.
                if (auto* gi = std::get_if<IntGet>(&c.get))
                    got = (data->**gi)();
                else
                    got = (data->*std::get<FloatGet>(c.get))();
            }
            EXPECT_EQ(got, c.expected);
            // The quotes are part of the search, so "CarMaxSpeed" cannot match a line about
            // "CarMaxSpeedLevel".
            EXPECT_EQ(log.Count(std::string("\"") + c.key + "\""), c.warns ? 1 : 0);
        }
        Log::SetQuiet(false);
        // Runs after the inner block has destroyed the engine that was using this directory.
        std::filesystem::remove_all(dir);
    }
}

TEST_F(GameDataTest, EarningsAndCountersStopAtTheIntRangeInsteadOfWrapping) {
    struct Case {
        const char* name;
        int start;
        int amount;
        int expected;
    } cases[] = {{"reward at the top", INT_MAX - 5, 100, INT_MAX},
                 {"reward exactly to the top", INT_MAX - 5, 5, INT_MAX},
                 {"spending at the bottom", INT_MIN + 5, -100, INT_MIN},
                 {"ordinary reward", 500, 250, 750},
                 {"ordinary spending", 500, -250, 250}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Setting the start value afresh keeps one case's total out of the next.
        data().SetCash(c.start);
        data().AddCash(c.amount);
        EXPECT_EQ(data().Cash(), c.expected);
        data().SetXP(c.start);
        data().AddXP(c.amount);
        EXPECT_EQ(data().XP(), c.expected);
    }
    data().SetTutorialNumber(INT_MAX);
    // The returned number and the stored one are checked separately: both stay at INT_MAX, and
    // both go from 2 to 3 in the ordinary case.
    EXPECT_EQ(data().RaiseTutorialNumber(), INT_MAX);
    EXPECT_EQ(data().TutorialNumber(), INT_MAX);
    data().SetTutorialNumber(2);
    EXPECT_EQ(data().RaiseTutorialNumber(), 3);
    EXPECT_EQ(data().TutorialNumber(), 3);
}

TEST_F(GameDataTest, TestingModeRewardKeepsTheStoredCashSane) {
    // Cash reads INT_MAX in testing mode; a reward on top of it must not wrap to a debt.
    data().isTesting = true;
    data().SetCash(0);
    // The sum starts from what Cash() reads, INT_MAX, and not from the stored 0, so the store ends
    // at INT_MAX and not at 50.
    data().AddCash(50);
    EXPECT_EQ(PlayerPrefs::GetInt("Cash", -1), INT_MAX);
    data().isTesting = false;
}

TEST(GameDataInstanceTest, ReloadsPerEngineAndRejectsWhatIsNotAProfile) {
    // Compared only inside the first block; once that engine is gone the pointer must not be used,
    // so the second block checks just for non-null.
    GameData* first = nullptr;
    {
        Engine engine;
        first = GameData::Instance();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(GameData::Instance(), first) << "one profile per run";
    }
    {
        Engine engine;  // the old engine unloaded its assets; the profile loads again
        EXPECT_NE(GameData::Instance(), nullptr);
    }
    const auto dir = std::filesystem::temp_directory_path() / "torvan-gamedata-test";
    std::filesystem::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the file is complete before an
    // engine reads it. It is valid JSON, but its type names something else.
    std::ofstream(dir / "GameData.json") << R"({"type": "Tutorial", "isTesting": true})";
    {
        Engine engine(Engine::Options{.assetDir = dir.string()});
        // Starting the capture after the engine is enough, because the rejection is logged when
        // Instance() is called.
        LogCapture log;
        EXPECT_EQ(GameData::Instance(), nullptr);
        EXPECT_TRUE(log.Contains("is not a GameData"));
    }
    // Leaves the directory in place but empty, so the next engine meets a missing asset instead of
    // a wrong one; both give null.
    std::filesystem::remove(dir / "GameData.json");
    {
        Engine engine(Engine::Options{.assetDir = dir.string()});
        EXPECT_EQ(GameData::Instance(), nullptr);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// A float holding 1.6e7 m steps by 2 m: adding a half-metre physics step to it directly would
// round to nothing, and the odometer would freeze.
TEST_F(GameDataTest, LifetimeDistanceKeepsCountingPastTheFloatsResolution) {
    // Floats between 2^23 and 2^24 lie 1 apart, so adding 0.56 straight to one would round each
    // step up to 1 and count 20000 m. The true gain is 0.56 * 20000 = 11200 m, for a total of
    // 16011200.
    data().SetDistanceTravelled(1.6e7f);
    const double step = 0.56;
    const int steps = 20000;
    for (int i = 0; i < steps; ++i) data().AddDistanceTravelled(step);
    const double expected = 1.6e7 + step * steps;
    EXPECT_NEAR(data().DistanceTravelled(), expected, 1.0) << "within half a float step of the true total";
    // The getter returns just the stored float; the fraction it cannot hold is kept under the
    // separate remainder key.
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(Strings::PP_DISTANCE_TRAVELED), data().DistanceTravelled())
        << "the stored key everything reads is still the plain float";

    // From zero, small steps add up as exactly as a float can hold them.
    data().SetDistanceTravelled(0);
    // Drops any fraction left by the long run above, so the second sum starts from exactly zero.
    PlayerPrefs::DeleteKey(Strings::PP_DISTANCE_TRAVELED_REMAINDER);
    for (int i = 0; i < 1000; ++i) data().AddDistanceTravelled(0.1);
    // 1000 steps of 0.1 make 100, where neighbouring floats are about 8e-6 apart, so the tolerance
    // allows a dozen or so float steps of drift.
    EXPECT_NEAR(data().DistanceTravelled(), 100.0, 1e-4);
}

}  // namespace
