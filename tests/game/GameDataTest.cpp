#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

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
        PlayerPrefs::SetInt(f.key, 2);
        EXPECT_FALSE((data().*f.get)()) << f.key << " holding 2";
        (data().*f.set)(true);
        EXPECT_EQ(PlayerPrefs::GetInt(f.key), 1) << f.key;
        EXPECT_TRUE((data().*f.get)()) << f.key;
        (data().*f.set)(false);
        EXPECT_EQ(PlayerPrefs::GetInt(f.key, -1), 0) << f.key;
    }
}

TEST_F(GameDataTest, MilesFromMetres) {
    data().SetDistanceTravelled(1609.34f);
    EXPECT_NEAR(data().GetMiles(), 1.0f, 1e-6f);
    data().SetDistanceTravelled(16093.4f);
    EXPECT_NEAR(data().GetMiles(), 10.0f, 1e-5f);
}

TEST_F(GameDataTest, AValueStoredWithAnotherTypeReadsAsZero) {
    PlayerPrefs::SetFloat("Cash", 900.0f);
    EXPECT_EQ(data().Cash(), 0) << "the key is present, so no default; the int read sees no int";
    PlayerPrefs::SetString("CarMaxSpeed", "fast");
    EXPECT_FLOAT_EQ(data().CarMaxSpeed(), 0.0f);
}

TEST(GameDataInstanceTest, ReloadsPerEngineAndRejectsWhatIsNotAProfile) {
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
    std::ofstream(dir / "GameData.json") << R"({"type": "Tutorial", "isTesting": true})";
    {
        Engine engine(Engine::Options{.assetDir = dir.string()});
        LogCapture log;
        EXPECT_EQ(GameData::Instance(), nullptr);
        EXPECT_TRUE(log.Contains("is not a GameData"));
    }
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
    data().SetDistanceTravelled(1.6e7f);
    const double step = 0.56;
    const int steps = 20000;
    for (int i = 0; i < steps; ++i) data().AddDistanceTravelled(step);
    const double expected = 1.6e7 + step * steps;
    EXPECT_NEAR(data().DistanceTravelled(), expected, 1.0) << "within half a float step of the true total";
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat(Strings::PP_DISTANCE_TRAVELED), data().DistanceTravelled())
        << "the stored key everything reads is still the plain float";

    // From zero, small steps add up as exactly as a float can hold them.
    data().SetDistanceTravelled(0);
    PlayerPrefs::DeleteKey(Strings::PP_DISTANCE_TRAVELED_REMAINDER);
    for (int i = 0; i < 1000; ++i) data().AddDistanceTravelled(0.1);
    EXPECT_NEAR(data().DistanceTravelled(), 100.0, 1e-4);
}

}  // namespace
