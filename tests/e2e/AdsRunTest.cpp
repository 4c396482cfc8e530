/*
 * Plays the trip scene for four simulated seconds once per --ads mode, each time in a fresh data
 * directory, and tells the modes apart by the rewarded-ad lines in the program's output.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/e2e/RunTorvan.h"

namespace {

// --ads reaches the ads manager of a real run: the trip's rewarded slots fill or fail as told.
TEST(AdsRunTest, TheAdsOptionDecidesWhatTheTripsRewardedSlotsGet) {
    struct Case {
        const char* mode;
        const char* seen;
        // The text of the opposite outcome, so a run that logs both a load and a failure does not
        // pass on the first match alone.
        const char* never;
    } cases[] = {
        {"fill", "Rewarded ad loaded.", "Rewarded ad failed to load"},
        {"nofill", "Rewarded ad failed to load with error: No fill.", "Rewarded ad loaded."},
        {"offline", "Rewarded ad failed to load with error: Network error", "Rewarded ad loaded."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        char tmpl[] = "/tmp/torvan-ads-XXXXXX";
        const std::string dir = mkdtemp(tmpl);
        RunResult r = Torvan(std::string("--headless --scene Trip --seconds 4 --ads ") + c.mode + " --data-dir " + dir);
        EXPECT_EQ(r.exitCode, 0) << r.out;
        EXPECT_NE(r.out.find(c.seen), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find(c.never), std::string::npos);
        std::filesystem::remove_all(dir);
    }
}

}  // namespace
