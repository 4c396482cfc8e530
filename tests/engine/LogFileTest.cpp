/*
 * Checks the log's file output: the stamp on each line, the mark at the start of each run,
 * rotation at a size limit, and a path that can't be opened. The log is reached through static
 * calls and keeps its state between tests, so the fixture gives each test its own directory and
 * puts the settings back afterwards. Tests close the file before reading it, so that what they
 * read is complete.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace torvan {
namespace {

std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the generated name over the X's, so this has to be a writable array and
        // not a pointer to a literal.
        char tmpl[] = "/tmp/torvan-log-XXXXXX";
        dir = mkdtemp(tmpl);
        path = dir + "/torvan.log";
        Log::SetQuiet(true);
    }
    void TearDown() override {
        // Closed before its directory is removed; the limit and the quiet flag are reset so they
        // don't leak into later tests.
        Log::CloseFile();
        Log::SetFileLimit(0);
        Log::SetQuiet(false);
        std::filesystem::remove_all(dir);
    }
    std::string dir, path;
};

TEST_F(LogFileTest, EveryLineIsStampedAndEachRunIsMarked) {
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(Log::OpenFile(path));
        Log::Warning("run " + std::to_string(run) + " says hello");
        Log::CloseFile();
    }
    const auto lines = ReadLines(path);
    // Two lines for each run, the start mark and the warning. The second run must append;
    // truncating would leave 2.
    ASSERT_EQ(lines.size(), 4u);
    const std::regex stamped(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z \[(info|warning|error)\] .+)");
    for (const auto& line : lines) EXPECT_TRUE(std::regex_match(line, stamped)) << line;
    EXPECT_NE(lines[0].find("run started (pid " + std::to_string(getpid()) + ")"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("[warning] run 0 says hello"), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("run started"), std::string::npos) << lines[2];
}

TEST_F(LogFileTest, AFileAtItsLimitRotatesToOneOlderFile) {
    constexpr long long kLimit = 4000;
    Log::SetFileLimit(kLimit);
    ASSERT_TRUE(Log::OpenFile(path));
    const std::string filler(60, 'x');
    // 500 lines of more than 60 characters come to over 30,000 bytes, so the file passes the limit
    // several times and earlier rotated files have to be replaced.
    for (int i = 0; i < 500; ++i) Log::Error("line " + std::to_string(i) + " " + filler);
    Log::Info("the last line");
    Log::CloseFile();

    // The newest lines are in the current file, the ones before them in the one rotated file,
    // and nothing older is kept: the two together stay within twice the limit.
    ASSERT_TRUE(std::filesystem::exists(path + ".1"));
    EXPECT_FALSE(std::filesystem::exists(path + ".2"));
    EXPECT_LT(static_cast<long long>(std::filesystem::file_size(path)), kLimit);
    // The slack of 200 leaves room for a line that carries the file past its limit before it is
    // rotated.
    EXPECT_LT(static_cast<long long>(std::filesystem::file_size(path + ".1")), kLimit + 200);
    const auto current = ReadLines(path);
    ASSERT_FALSE(current.empty());
    EXPECT_NE(current.back().find("the last line"), std::string::npos);
    const auto older = ReadLines(path + ".1");
    ASSERT_FALSE(older.empty());
    EXPECT_NE(older.back().find("line "), std::string::npos);
}

TEST_F(LogFileTest, ALogLeftOverTheLimitByEarlierRunsIsRotatedWhenOpened) {
    {
        // The inner scope closes the stream, so all 5001 bytes (5000 letters and a newline) are on
        // disk before the log opens the file.
        std::ofstream big(path);
        big << std::string(5000, 'o') << "\n";
    }
    Log::SetFileLimit(4000);
    ASSERT_TRUE(Log::OpenFile(path));
    Log::CloseFile();
    EXPECT_EQ(std::filesystem::file_size(path + ".1"), 5001u);
    const auto lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("run started"), std::string::npos);
}

TEST_F(LogFileTest, AFileThatCantBeOpenedIsReported) {
    EXPECT_FALSE(Log::OpenFile(dir + "/no/such/dir/torvan.log"));
    Log::Info("goes nowhere");  // and does not crash
}

}  // namespace
}  // namespace torvan
