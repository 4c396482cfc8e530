#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/e2e/RunTorvan.h"

namespace {

// The bot from a fresh profile through the menu: the wheel's and the menu's events land in the
// data directory's analytics.jsonl, in the order they happened, with the prize the run reports.
TEST(AnalyticsRunTest, TheMenuAndTheWheelEventsOfARunAreInTheDataDirectoryInOrder) {
    char tmpl[] = "/tmp/torvan-analytics-run-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    // The bot watches the daily reward's doubling ad to its end (15 s) before the wheel and Play.
    RunResult r = Torvan("--headless --autopilot --seconds 60 --clock 2026-12-24T14:00:00 --ads fill --data-dir " + dir, false);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const nlohmann::json summary = nlohmann::json::parse(r.lastLine, nullptr, false);
    ASSERT_TRUE(summary.is_object()) << r.lastLine;
    ASSERT_TRUE(summary["game"]["menu"]["spin_prize"].is_number()) << summary.dump();
    const int prize = summary["game"]["menu"]["spin_prize"].get<int>();

    std::ifstream in(dir + "/analytics.jsonl");
    std::vector<std::string> events;
    std::string lastTime;
    for (std::string line; std::getline(in, line);) {
        const nlohmann::json e = nlohmann::json::parse(line, nullptr, false);
        ASSERT_TRUE(e.is_object()) << line;
        std::string brief = e["event"].get<std::string>();
        for (const auto& p : e["params"]) brief += " " + p["name"].get<std::string>() + "=" + p["value"].get<std::string>();
        events.push_back(brief);
        const std::string time = e["time"].get<std::string>();
        EXPECT_EQ(time.substr(0, 11), "2026-12-24T") << line;
        EXPECT_LE(lastTime, time) << line;
        lastTime = time;
    }
    // These three in this order (the bot may come to log more on its way as it learns more).
    const std::vector<std::string> expected = {"ButtonPressed ScreenName=SpinWheel ButtonName=Spin",
                                               "SpinComplete ScreenName=SpinWheel SpinReward=" + std::to_string(prize),
                                               "MainMenu ButtonName=Play"};
    std::size_t found = 0;
    for (const std::string& e : events)
        if (found < expected.size() && e == expected[found]) ++found;
    EXPECT_EQ(found, expected.size()) << ::testing::PrintToString(events);
    std::filesystem::remove_all(dir);
}

}  // namespace
