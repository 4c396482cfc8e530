#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/e2e/RunTorvan.h"

namespace {

// The summary of a headless autopilot trip on a fresh profile, without the real time it took.
nlohmann::json Trip(const std::string& seed) {
    char tmpl[] = "/tmp/torvan-seed-XXXXXX";
    const std::string dir = mkdtemp(tmpl);
    RunResult r = Torvan("--headless --scene trip --autopilot --seconds 300 --seed " + seed + " --data-dir " + dir, false);
    std::filesystem::remove_all(dir);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    nlohmann::json summary = nlohmann::json::parse(r.lastLine, nullptr, false);
    EXPECT_TRUE(summary.is_object()) << r.lastLine;
    if (summary.is_object()) summary.erase("real_seconds");
    return summary;
}

// Two processes given the same seed play the same trip: the bot's stops, the car's fluids, the
// profile and the whole state's fingerprint agree to the last bit, whatever the addresses the
// two processes were given.
TEST(SeedTest, TheSameSeedInTwoProcessesPlaysTheSameTrip) {
    const nlohmann::json first = Trip("7");
    const nlohmann::json again = Trip("7");
    ASSERT_TRUE(first.contains("game") && first["game"].contains("state_hash")) << first.dump();
    EXPECT_GE(first["game"]["autopilot"]["exits"].get<int>(), 1) << "the bot got out to refill";
    EXPECT_EQ(first, again);
}

}  // namespace
