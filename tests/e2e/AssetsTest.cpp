// Where the game finds its assets, what it does when they are missing or broken, and an install
// that runs from anywhere.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/e2e/RunTorvan.h"

namespace fs = std::filesystem;

namespace {

// The assets the build tree's program finds: share/torvan/assets beside its directory.
fs::path BuiltAssets() { return fs::canonical(fs::path(TORVAN_BINARY).parent_path().parent_path() / "share/torvan/assets"); }

void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::trunc);
    out << text;
}

int Lines(const std::string& out, const std::string& fragment) {
    int n = 0;
    for (std::size_t at = out.find(fragment); at != std::string::npos; at = out.find(fragment, at + 1)) ++n;
    return n;
}

// Rows in the saved profile, read straight from the file the game wrote.
int ProfileRows(const fs::path& db) {
    sqlite3* handle = nullptr;
    int rows = -1;
    if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(handle, "SELECT count(*) FROM prefs", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            rows = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(handle);
    return rows;
}

class AssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/torvan-assets-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(AssetsTest, ACopiedProgramWithoutItsAssetsSaysSoAndRunsWithAssetsNamed) {
    fs::create_directories(dir / "bin");
    fs::copy_file(TORVAN_BINARY, dir / "bin/torvan");
    const std::string copy = (dir / "bin/torvan").string();
    const std::string data = " --data-dir " + (dir / "data").string();

    RunResult lost = RunCommand(copy + " --headless --seconds 1" + data + " 2>&1");
    EXPECT_EQ(lost.exitCode, 1) << lost.out;
    EXPECT_NE(lost.out.find("no asset folder at '" + (dir / "share/torvan/assets").string() + "'"), std::string::npos)
        << lost.out;
    EXPECT_NE(lost.out.find("--assets DIR"), std::string::npos) << lost.out;
    EXPECT_EQ(lost.out.find("sim_seconds"), std::string::npos) << "it must not play without its assets:\n" << lost.out;

    RunResult found = RunCommand(copy + " --headless --scene trip --seconds 1 --assets " + BuiltAssets().string() + data + " 2>/dev/null");
    ASSERT_EQ(found.exitCode, 0) << found.out;
    auto summary = nlohmann::json::parse(found.lastLine, nullptr, false);
    ASSERT_TRUE(summary.is_object()) << found.lastLine;
    EXPECT_NEAR(summary["sim_seconds"].get<double>(), 1.0, 1e-6);
}

// Each case damages one file of a copy of the assets. What the game can't run without stops it
// at once, in one line naming the file; a bad number in a config file is refused with a line
// naming the field and the file, and the game plays on its default.
TEST_F(AssetsTest, BrokenAssetsAreNamedInOneLine) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> damage;
        int exitCode;
        const char* line;  // the one line that must say what is wrong
    } cases[] = {
        {"no GameData", [](const fs::path& a) { fs::remove(a / "GameData.json"); }, 1, "GameData.json"},
        {"GameData not JSON", [](const fs::path& a) { WriteFile(a / "GameData.json", "{\"type\": "); }, 1,
         "(GameData.json) is not valid JSON"},
        {"GameData of another type", [](const fs::path& a) { WriteFile(a / "GameData.json", R"({"type": "Tent"})"); },
         1, "GameData.json is not a GameData asset"},
        {"no Tent record", [](const fs::path& a) { fs::remove(a / "Pickables/Tent.json"); }, 1, "Pickables/Tent.json"},
        {"a can holding 1e300 litres",
         [](const fs::path& a) {
             WriteFile(a / "Pickables/Gasoline.json",
                       R"({"type": "Pickable", "PickableType": "Gasoline", "TotalCapacity": 1e300})");
         },
         1, "Pickables/Gasoline.json: \"TotalCapacity\" is 1e+300, outside"},
        {"a record of the wrong kind",
         [](const fs::path& a) {
             WriteFile(a / "Pickables/Coolant.json", R"({"type": "Pickable", "PickableType": "Tent", "TotalCapacity": 0})");
         },
         1, "Pickables/Coolant.json: \"PickableType\" is \"Tent\""},
        {"walking at 1e300 m/s",
         [](const fs::path& a) {
             WriteFile(a / "config/player.json", R"({"type": "PlayerConfig", "movementSpeed": 1e300})");
         },
         0, "config/player.json: \"movementSpeed\" is 1e+300, outside"},
        {"a road 1e300 m wide",
         [](const fs::path& a) { WriteFile(a / "config/trip.json", R"({"type": "TripConfig", "roadHalfWidth": 1e300})"); },
         0, "config/trip.json: \"roadHalfWidth\" is 1e+300, outside"},
        {"a fraction of a prop",
         [](const fs::path& a) { WriteFile(a / "config/trip.json", R"({"type": "TripConfig", "propsPerPatch": 2.5})"); },
         0, "config/trip.json: \"propsPerPatch\" is 2.5, not a whole number"},
    };
    for (const auto& c : cases) {
        const fs::path assets = dir / "assets";
        fs::remove_all(assets);
        fs::copy(BuiltAssets(), assets, fs::copy_options::recursive);
        c.damage(assets);
        RunResult r = Torvan("--headless --scene trip --seconds 1 --assets " + assets.string() + " --data-dir " + (dir / "data").string());
        EXPECT_EQ(r.exitCode, c.exitCode) << c.name << ":\n" << r.out;
        EXPECT_EQ(Lines(r.out, c.line), 1) << c.name << ":\n" << r.out;
        const bool played = r.out.find("sim_seconds") != std::string::npos;
        EXPECT_EQ(played, c.exitCode == 0) << c.name << ":\n" << r.out;
    }
}

// The whole path a packager takes: install to a prefix, run the installed program from some
// other directory with a fresh data directory, and find the trip played and the profile saved.
TEST_F(AssetsTest, AnInstalledGameRunsFromAnyDirectory) {
    const fs::path prefix = dir / "prefix";
    RunResult install = RunCommand(std::string(TORVAN_CMAKE) + " --install " + TORVAN_BUILD_DIR + " --prefix " +
                                   prefix.string() + " 2>&1");
    ASSERT_EQ(install.exitCode, 0) << install.out;
    ASSERT_TRUE(fs::is_regular_file(prefix / "share/torvan/assets/GameData.json"));

    fs::create_directories(dir / "elsewhere");
    const fs::path data = dir / "fresh-data";
    RunResult r = RunCommand("cd " + (dir / "elsewhere").string() + " && " + (prefix / "bin/torvan").string() +
                             " --headless --scene trip --seconds 5 --data-dir " + data.string() + " 2>/dev/null");
    ASSERT_EQ(r.exitCode, 0) << r.out;
    auto summary = nlohmann::json::parse(r.lastLine, nullptr, false);
    ASSERT_TRUE(summary.is_object()) << r.lastLine;
    EXPECT_NEAR(summary["sim_seconds"].get<double>(), 5.0, 1e-6);
    EXPECT_EQ(summary["frames"].get<int>(), 250);
    EXPECT_EQ(summary["scene"], "Trip");
    EXPECT_GT(summary["game"]["fluids_l"]["gasoline"].get<double>(), 0) << "the trip was played with its records";
    EXPECT_GT(ProfileRows(data / "prefs.sqlite3"), 0) << "a profile was saved";
    EXPECT_TRUE(fs::is_empty(dir / "elsewhere")) << "nothing is left in the directory it ran from";
}

}  // namespace
