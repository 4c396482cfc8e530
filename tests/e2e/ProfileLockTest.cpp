#include <gtest/gtest.h>
#include <sqlite3.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "tests/e2e/RunTorvan.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(ProfileLockTest, SecondCopyOnOneDataDirectorySaysSoAndExitsNonZero) {
    char tmpl[] = "/tmp/torvan-lock-XXXXXX";
    const std::string dir = mkdtemp(tmpl);

    // The first copy plays a long trip; it is stopped by a signal once the second has been turned away.
    const pid_t first = fork();
    ASSERT_NE(first, -1);
    if (first == 0) {
        const std::string out = dir + "/first.out";
        FILE* f = std::freopen(out.c_str(), "w", stdout);
        if (!f || !std::freopen((dir + "/first.err").c_str(), "w", stderr)) _exit(100);
        execl(TORVAN_BINARY, TORVAN_BINARY, "--headless", "--seconds", "1000000", "--data-dir", dir.c_str(),
              static_cast<char*>(nullptr));
        _exit(101);
    }
    // The store file appears only once its lock is held.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(dir + "/prefs.sqlite3") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(fs::exists(dir + "/prefs.sqlite3")) << "the first copy never opened its store";

    RunResult second = Torvan("--headless --seconds 1 --data-dir " + dir);
    EXPECT_NE(second.exitCode, 0);
    EXPECT_EQ(second.out, "torvan: the game is already running with the data directory " + dir + "\n");
    EXPECT_EQ(ReadFile(dir + "/torvan.log").find("already running"), std::string::npos)
        << "the second copy wrote into the first one's log";

    ASSERT_EQ(kill(first, SIGTERM), 0);
    int status = 0;
    ASSERT_EQ(waitpid(first, &status, 0), first);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << ReadFile(dir + "/first.err");
    EXPECT_TRUE(nlohmann::json::parse(ReadFile(dir + "/first.out"), nullptr, false).is_object());

    // The lock goes with the process that held it.
    RunResult third = Torvan("--headless --seconds 1 --data-dir " + dir, false);
    EXPECT_EQ(third.exitCode, 0) << third.out;
    fs::remove_all(dir);
}

// A profile in a folder the player can't write (a read-only mount, a backup restored without
// write permission) is played on its own values, and the player is told nothing is saved.
// Root writes through permission bits, so a root test run plays as nobody.
TEST(ProfileReadOnlyTest, AReadOnlyDataDirectoryPlaysOnItsProfileAndSaysNothingIsSaved) {
    char tmpl[] = "/tmp/torvan-ro-XXXXXX";
    const std::string top = mkdtemp(tmpl);
    fs::permissions(top, fs::perms(0755));
    const std::string dir = top + "/data";
    RunResult first = Torvan("--headless --scene trip --seconds 1 --data-dir " + dir, false);
    ASSERT_EQ(first.exitCode, 0) << first.out;
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((dir + "/prefs.sqlite3").c_str(), &db), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db, "INSERT OR REPLACE INTO prefs VALUES ('Cash', 'int', 987)", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    const std::string before = ReadFile(dir + "/prefs.sqlite3");
    ASSERT_FALSE(before.empty());
    for (const auto& entry : fs::directory_iterator(dir)) fs::permissions(entry.path(), fs::perms(0444));
    fs::permissions(dir, fs::perms(0555));

    const std::string asNobody = geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    if (!asNobody.empty()) {
        // A checkout in a folder only root may enter (mktemp -d makes one) keeps nobody from the
        // game itself; then this run can't show anything about the profile.
        char probeTmpl[] = "/tmp/torvan-ro-probe-XXXXXX";
        const std::string probeDir = mkdtemp(probeTmpl);
        fs::permissions(probeDir, fs::perms::all);
        RunResult probe = Torvan("--headless --frames 1 --data-dir " + probeDir + "/data", true, asNobody);
        fs::remove_all(probeDir);
        if (probe.exitCode != 0) {
            fs::permissions(dir, fs::perms(0755));
            fs::remove_all(top);
            GTEST_SKIP() << "the user nobody can't run the game from this checkout: " << probe.out;
        }
    }
    RunResult r = Torvan("--headless --scene trip --autopilot --seconds 1 --data-dir " + dir, true, asNobody);
    fs::permissions(dir, fs::perms(0755));
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("torvan: Progress can't be saved: the save file is read-only"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("quick_check"), std::string::npos) << r.out;
    const auto summary = nlohmann::json::parse(r.lastLine, nullptr, false);
    ASSERT_TRUE(summary.is_object()) << r.lastLine;
    EXPECT_EQ(summary["game"]["autopilot"]["cash"], 987) << "played on defaults instead of the profile";
    EXPECT_TRUE(ReadFile(dir + "/prefs.sqlite3") == before) << "the read-only profile changed";
    fs::remove_all(top);
}

}  // namespace
