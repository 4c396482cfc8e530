/*
 * Starts the real program with various arguments and environments and judges it from outside, by
 * exit code, printed text, the JSON summary on the last line and the files it leaves. Here exit
 * code 2 means an argument or path was refused, 1 that a requested screenshot could not be had,
 * and 0 that the run ended cleanly. The fixture gives each test its own temporary directory, which
 * the runs inside that test share unless they name subdirectories. Runs go through Torvan, except
 * in the signal test, which spawns the process itself because it has to act on it while it is
 * still playing.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/e2e/RunTorvan.h"

namespace {

class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X's in place, so the template must be a writable array and not a
        // pointer to a literal.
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
    EXPECT_NE(r.out.find("--assets DIR"), std::string::npos);
}

TEST_F(CommandLineTest, BadArgumentsSayWhyShowUsageAndExit2) {
    // Several cases sit just past a rule: 1000001 is one over the limit for --seconds, 2026-02-30
    // has the right shape but is no real day, and --frames 5 and --seconds 2 are refused only
    // because they come together.
    struct Case {
        const char* args;
        const char* reason;
    } cases[] = {{"--bogus", "unknown argument '--bogus'"},
                 {"--headless --seconds", "--seconds needs a value"},
                 {"--headless --seconds -3", "positive number"},
                 {"--headless --seconds ten", "positive number"},
                 {"--headless --seconds 1e300", "up to 1000000"},
                 {"--headless --seconds 1000001", "up to 1000000"},
                 {"--assets", "--assets needs a value"},
                 {"--seed 1.5", "--seed takes a whole number"},
                 {"--data-dir", "--data-dir needs a value"},
                 {"--frames 0", "--frames takes a positive whole number"},
                 {"--frames 5 --seconds 2", "not both"},
                 {"--scene nowhere", "no scene named 'nowhere'"},
                 {"--stage roof", "--stage knows only 'trunk'"},
                 {"--clock 2026-02-30T10:00:00", "--clock takes a local date and time"},
                 {"--clock noon", "--clock takes a local date and time"},
                 {"--ads", "--ads needs a value"},
                 {"--ads sometimes", "--ads knows only 'fill', 'nofill' and 'offline'"}};
    for (const auto& c : cases) {
        RunResult r = Torvan(c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args;
        EXPECT_NE(r.out.find(c.reason), std::string::npos) << c.args << ": " << r.out;
        // The usage text has to follow the specific reason in the same output, so both are looked
        // for.
        EXPECT_NE(r.out.find("usage: torvan"), std::string::npos) << c.args;
    }
}

TEST_F(CommandLineTest, HeadlessRunEndsWithAJsonSummaryAndKeepsItsFilesInTheDataDir) {
    RunResult r = Torvan("--headless --seconds 3 --seed 9 --data-dir " + dir, false);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    // With exceptions turned off, text that is not JSON parses to a discarded value, which
    // is_object rejects, so the test fails showing the line instead of throwing.
    auto summary = nlohmann::json::parse(r.lastLine, nullptr, false);
    ASSERT_TRUE(summary.is_object()) << r.lastLine;
    EXPECT_NEAR(summary["sim_seconds"].get<double>(), 3.0, 1e-6);
    // Headless time moves 0.02 s a frame with one fixed step in each, so 3 s gives 3 / 0.02 = 150
    // of both.
    EXPECT_EQ(summary["frames"].get<int>(), 150);
    EXPECT_EQ(summary["fixed_steps"].get<int>(), 150);
    EXPECT_GE(summary["real_seconds"].get<double>(), 0.0);
    EXPECT_EQ(summary["seed"].get<int>(), 9);
    EXPECT_TRUE(std::filesystem::exists(dir + "/prefs.sqlite3"));
    EXPECT_TRUE(std::filesystem::exists(dir + "/torvan.log"));
}

TEST_F(CommandLineTest, WithoutADisplayItSaysSoAndRunsHeadless) {
    // Both variables are removed from the child's environment, so the result is the same when the
    // tests are started from a desktop session.
    RunResult r = Torvan("--seconds 0.1 --data-dir " + dir, true, "env -u DISPLAY -u WAYLAND_DISPLAY ");
    EXPECT_NE(r.out.find("no display found; running headless"), std::string::npos) << r.out;
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(nlohmann::json::parse(r.lastLine, nullptr, false).is_object()) << r.lastLine;
}

// A file that can't be opened reads as an empty string, which then fails the caller's JSON or text
// check.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// What the player named and can't be used is refused before anything runs, with the reason; a
// run that went ahead would play and then save nothing (or lose the picture at the end).
TEST_F(CommandLineTest, AnUnusableDataDirectoryOrScreenshotPathIsRefusedUpFront) {
    {
        // A regular file standing where a directory is needed fails even for root, which
        // permission bits would not stop. The inner scope closes the file before the first run.
        std::ofstream file(dir + "/file");
        file << "not a directory";
    }
    // env goes in front of the command, hence its trailing space. The screenshot cases name a
    // usable data directory and SDL's offscreen driver, so the picture's path is the only thing
    // left to refuse.
    struct Case {
        std::string env, args, reason;
    } cases[] = {
        {"", "--headless --seconds 1 --data-dir " + dir + "/file/sub", "can't use the data directory '" + dir + "/file/sub'"},
        {"", "--headless --seconds 1 --data-dir " + dir + "/file", "can't use the data directory '" + dir + "/file'"},
        {"TORVAN_DATA_DIR=" + dir + "/file ", "--headless --seconds 1", "can't use the data directory '" + dir + "/file'"},
        {"SDL_VIDEODRIVER=offscreen ", "--frames 2 --screenshot " + dir + "/no/such/dir/shot.png --data-dir " + dir,
         "can't write the screenshot to '" + dir + "/no/such/dir/shot.png': No such file or directory"},
        {"SDL_VIDEODRIVER=offscreen ", "--frames 2 --screenshot " + dir + " --data-dir " + dir,
         "can't write the screenshot to '" + dir + "': it is a directory"},
    };
    for (const auto& c : cases) {
        RunResult r = Torvan(c.args, true, c.env);
        EXPECT_EQ(r.exitCode, 2) << c.args << ":\n" << r.out;
        EXPECT_NE(r.out.find(c.reason), std::string::npos) << c.args << ":\n" << r.out;
        EXPECT_EQ(r.out.find("sim_seconds"), std::string::npos) << c.args << ": it ran anyway:\n" << r.out;
    }
    // The missing parent directories of the screenshot must not have been created while its path
    // was being checked.
    EXPECT_FALSE(std::filesystem::exists(dir + "/no")) << "a refused run leaves nothing behind";

    // Nobody named the default one: the game plays, and says it can't save there.
    RunResult fallback = Torvan("--headless --seconds 1", true,
                                "HOME=" + dir + "/file env -u XDG_DATA_HOME -u TORVAN_DATA_DIR ");
    // With the two overriding variables removed, the default path is built from HOME, which lies
    // under the regular file and so can't be created. The same kind of failure gave exit code 2
    // above, where the path was named.
    EXPECT_EQ(fallback.exitCode, 0) << fallback.out;
    EXPECT_NE(fallback.out.find("can't use the data directory '" + dir + "/file/.local/share/torvan'"), std::string::npos)
        << fallback.out;
    EXPECT_TRUE(nlohmann::json::parse(fallback.lastLine, nullptr, false).is_object()) << fallback.lastLine;
}

// A terminal closed under the game (SIGHUP) ends it like Ctrl+C or a kill: the run stops at the
// next frame, the profile is saved and the summary printed, with a clean exit.
TEST_F(CommandLineTest, HangUpTermAndInterruptEachSaveAndQuit) {
    for (int sig : {SIGHUP, SIGTERM, SIGINT}) {
        // Each signal gets its own directory, because the wait below looks for the profile file
        // and one left by the previous signal's run would end it at once.
        const std::string data = dir + "/data" + std::to_string(sig);
        const std::string out = dir + "/out" + std::to_string(sig);
        // exec replaces the shell with the game, so pid is the game's own: the signal reaches it
        // directly and waitpid reports its status, not the shell's. Standard error is dropped to
        // keep the output file parseable as a whole.
        const std::string cmd = "exec " + std::string(TORVAN_BINARY) + " --headless --seconds 100000 --data-dir " + data +
                                " >" + out + " 2>/dev/null";
        pid_t pid = 0;
        const char* argv[] = {"/bin/sh", "-c", cmd.c_str(), nullptr};
        ASSERT_EQ(posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv), environ), 0);
        // Wait until the trip is under way: the profile exists once the scene has loaded.
        for (int i = 0; i < 600 && !std::filesystem::exists(data + "/prefs.sqlite3"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // The wait above gives up after 600 times 50 ms, or 30 s. This extra pause lets some
        // simulated time pass, which the check for sim_seconds above zero relies on.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ASSERT_EQ(kill(pid, sig), 0);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // A signal left to its default action would end the process without a normal exit, and
        // there would be no exit status to read.
        ASSERT_TRUE(WIFEXITED(status)) << "signal " << sig << " killed the game outright";
        EXPECT_EQ(WEXITSTATUS(status), 0) << "signal " << sig;
        auto summary = nlohmann::json::parse(ReadAll(out), nullptr, false);
        ASSERT_TRUE(summary.is_object()) << "signal " << sig << ": " << ReadAll(out);
        EXPECT_GT(summary["sim_seconds"].get<double>(), 0) << "signal " << sig;
        // Less than the requested time shows that the signal ended the run and not its own limit.
        EXPECT_LT(summary["sim_seconds"].get<double>(), 100000) << "signal " << sig;
        EXPECT_GE(std::filesystem::file_size(data + "/prefs.sqlite3"), 1u) << "signal " << sig;
    }
}

// Each windowed game is a new trip unless --seed fixes it; the seed drawn is in the summary and
// the log, so a trip worth replaying can be. Headless runs stay repeatable at seed 0.
TEST_F(CommandLineTest, AWindowedGameWithoutASeedDrawsItsOwnAndReportsIt) {
    // A window through SDL's offscreen driver; Mesa's own small leaks are not the game's.
    const std::string env = "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 SDL_VIDEODRIVER=offscreen ";
    std::vector<uint64_t> seeds;
    for (int run = 0; run < 2; ++run) {
        RunResult r = Torvan("--frames 3 --data-dir " + dir, false, env);
        ASSERT_EQ(r.exitCode, 0) << r.out;
        auto summary = nlohmann::json::parse(r.lastLine, nullptr, false);
        ASSERT_TRUE(summary.is_object()) << r.lastLine;
        // A missing key counts as false, so a run that fell back to headless stops here and does
        // not go on to the seed comparison.
        ASSERT_TRUE(summary.value("windowed", false)) << r.lastLine;
        seeds.push_back(summary["seed"].get<uint64_t>());
        EXPECT_NE(ReadAll(dir + "/torvan.log").find("seed " + std::to_string(seeds.back()) + " (no --seed given)"),
                  std::string::npos);
    }
    EXPECT_NE(seeds[0], seeds[1]);

    RunResult fixed = Torvan("--frames 3 --seed 77 --data-dir " + dir, false, env);
    // The fallback values, 0 here and 1 for the headless run below, differ from the seeds
    // expected, so a summary without a seed can't pass.
    EXPECT_EQ(nlohmann::json::parse(fixed.lastLine, nullptr, false).value("seed", uint64_t(0)), 77u) << fixed.lastLine;
    RunResult headless = Torvan("--headless --frames 3 --data-dir " + dir, false);
    EXPECT_EQ(nlohmann::json::parse(headless.lastLine, nullptr, false).value("seed", uint64_t(1)), 0u) << headless.lastLine;
}

// DISPLAY set, but no X server behind it: SDL would settle on its offscreen driver and the game
// would play in a window nobody can see. It says so and runs headless; a screenshot fails.
TEST_F(CommandLineTest, ADisplayWithNoServerBehindItRunsHeadless) {
    // SDL_VIDEODRIVER is removed so that a driver chosen in the caller's environment can't decide
    // the outcome, and WAYLAND_DISPLAY so that the dead X display is the only one on offer.
    const std::string env = "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 DISPLAY=:4719 env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER ";
    RunResult r = Torvan("--seconds 0.2 --data-dir " + dir, true, env);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("no display could be opened at DISPLAY=:4719"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("running headless"), std::string::npos) << r.out;
    auto summary = nlohmann::json::parse(r.lastLine, nullptr, false);
    ASSERT_TRUE(summary.is_object()) << r.lastLine;
    EXPECT_FALSE(summary.contains("windowed")) << r.lastLine;
    // At 0.02 s a frame, 0.2 s makes exactly 10 frames.
    EXPECT_EQ(summary["frames"].get<int>(), 10) << "headless frames run on the simulated clock";

    // The path itself is writable here, so this is not the up-front refusal with exit code 2: the
    // run fails with 1 because there is no window to take a picture of.
    RunResult shot = Torvan("--frames 2 --screenshot " + dir + "/x.png --data-dir " + dir, true, env);
    EXPECT_EQ(shot.exitCode, 1) << shot.out;
    EXPECT_NE(shot.out.find("no screenshot"), std::string::npos) << shot.out;
    EXPECT_FALSE(std::filesystem::exists(dir + "/x.png"));
}

}  // namespace
