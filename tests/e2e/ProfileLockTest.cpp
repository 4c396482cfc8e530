#include <gtest/gtest.h>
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

}  // namespace
