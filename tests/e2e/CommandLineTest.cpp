#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/e2e/RunTorvan.h"

namespace {

class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/torvan-cli-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string dir;
};

TEST_F(CommandLineTest, HelpPrintsUsage) {
    RunResult r = Torvan("--help");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("usage: torvan"), std::string::npos);
    EXPECT_NE(r.out.find("--data-dir"), std::string::npos);
}

TEST_F(CommandLineTest, BadArgumentsSayWhyShowUsageAndExit2) {
    struct Case {
        const char* args;
        const char* reason;
    } cases[] = {{"--bogus", "unknown argument '--bogus'"},
                 {"--headless --seconds", "--seconds needs a value"},
                 {"--headless --seconds -3", "positive number"},
                 {"--headless --seconds ten", "positive number"},
                 {"--seed 1.5", "--seed takes a whole number"},
                 {"--data-dir", "--data-dir needs a value"},
                 {"--frames 0", "--frames takes a positive whole number"},
                 {"--frames 5 --seconds 2", "not both"},
                 {"--scene nowhere", "no scene named 'nowhere'"},
                 {"--stage roof", "--stage knows only 'trunk'"}};
    for (const auto& c : cases) {
        RunResult r = Torvan(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args;
        EXPECT_NE(r.out.find(c.reason), std::string::npos) << c.args << ": " << r.out;
        EXPECT_NE(r.out.find("usage: torvan"), std::string::npos) << c.args;
    }
}

TEST_F(CommandLineTest, HeadlessRunEndsWithAJsonSummaryAndKeepsItsFilesInTheDataDir) {
    RunResult r = Torvan("--headless --seconds 3 --seed 9 --data-dir " + dir, false);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    auto summary = nlohmann::json::parse(r.lastLine, nullptr, false);
    ASSERT_TRUE(summary.is_object()) << r.lastLine;
    EXPECT_NEAR(summary["sim_seconds"].get<double>(), 3.0, 1e-6);
    EXPECT_EQ(summary["frames"].get<int>(), 150);
    EXPECT_EQ(summary["fixed_steps"].get<int>(), 150);
    EXPECT_GE(summary["real_seconds"].get<double>(), 0.0);
    EXPECT_EQ(summary["seed"].get<int>(), 9);
    EXPECT_TRUE(std::filesystem::exists(dir + "/prefs.sqlite3"));
    EXPECT_TRUE(std::filesystem::exists(dir + "/torvan.log"));
}

TEST_F(CommandLineTest, WithoutADisplayItSaysSoAndRunsHeadless) {
    RunResult r = Torvan("--seconds 0.1 --data-dir " + dir, true, "env -u DISPLAY -u WAYLAND_DISPLAY ");
    EXPECT_NE(r.out.find("no display found; running headless"), std::string::npos) << r.out;
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(nlohmann::json::parse(r.lastLine, nullptr, false).is_object()) << r.lastLine;
}

}  // namespace
