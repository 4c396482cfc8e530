// The ads a fresh profile meets, played by the bot headless on a fixed clock and seed: the
// privacy screen's choice, the daily reward's doubling ad, the trip's "Free Cash" ads, the later
// starts' count and rating; then the same first start with no network at all, where every ad
// offer ends in the no-ads notice and nothing is paid.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "tests/e2e/RunTorvan.h"
#include "tests/e2e/StoredPref.h"

namespace {

constexpr const char* kFirstStart = "--headless --autopilot --seed 7 --clock 2026-12-24T14:00:00 --seconds 600";

class AdsJourneyTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/torvan-ads-journey-XXXXXX";
        dir = mkdtemp(tmpl);
    }
    void TearDown() override {
        if (!HasFailure()) std::filesystem::remove_all(dir);
    }
    // The run's summary, or an empty object (and a failure) when it didn't end well.
    nlohmann::json Run(const std::string& args) {
        RunResult r = Torvan(args, false);
        EXPECT_EQ(r.exitCode, 0) << r.out;
        nlohmann::json summary = nlohmann::json::parse(r.lastLine, nullptr, false);
        EXPECT_TRUE(summary.is_object()) << r.lastLine;
        return summary.is_object() ? summary : nlohmann::json::object();
    }
    // What the ads did in the run's trip: shown and rewarded counts, grants by key.
    static nlohmann::json TripAds(const nlohmann::json& summary) {
        if (!summary.contains("game") || !summary["game"].contains("autopilot") ||
            !summary["game"]["autopilot"].contains("ads")) {
            ADD_FAILURE() << "no trip ads report: " << summary.dump();
            return nlohmann::json::object();
        }
        return summary["game"]["autopilot"]["ads"];
    }
    static nlohmann::json Menu(const nlohmann::json& summary) {
        if (!summary.contains("game") || !summary["game"].contains("menu")) {
            ADD_FAILURE() << "no menu report: " << summary.dump();
            return nlohmann::json::object();
        }
        return summary["game"]["menu"];
    }
    std::string dir;
};

TEST_F(AdsJourneyTest, TheFirstStartGivesConsentAndLaterStartsCountOnUntilRated) {
    const std::string profile = dir + "/online";
    const nlohmann::json run = Run(std::string(kFirstStart) + " --ads fill --data-dir " + profile);
    const nlohmann::json first = Menu(run);
    EXPECT_EQ(first["consent_npa"], 1);
    EXPECT_EQ(Stored(profile, "npa"), StoredInt(1));
    EXPECT_EQ(Stored(profile, "PolicyCheck"), StoredInt(1));
    EXPECT_FALSE(Stored(profile, "RateUsCounter")) << "the consent start has no rating step";
    EXPECT_EQ(first["daily_reward_claimed"], true);
    EXPECT_EQ(first["daily_reward_doubled"], true) << "the bot watched the doubling ad to its end";
    EXPECT_EQ(first["no_ads_shown"], false);
    ASSERT_TRUE(first["spin_prize"].is_number()) << first.dump();
    // 500 to start with, the day's 100 twice over, and the wheel's prize.
    EXPECT_EQ(first["cash_after_menu"], 500 + 2 * 100 + first["spin_prize"].get<int>());
    // In the trip the bot runs short of cash and watches "Free Cash" ads to their end.
    const nlohmann::json ads = TripAds(run);
    ASSERT_TRUE(ads["grants"]["FreeCash"].is_number()) << ads.dump();
    EXPECT_GE(ads["grants"]["FreeCash"].get<int>(), 1);
    // Every ad watched to its end paid: the menu's doubling one, and the trip's Free Cash ones.
    EXPECT_EQ(ads["rewarded"], ads["grants"]["FreeCash"].get<int>() + 1);

    // Later the same day: no question, no panel, the launch counted.
    const nlohmann::json second =
        Menu(Run("--headless --autopilot --seed 7 --clock 2026-12-24T18:00:00 --seconds 30 --ads fill --data-dir " +
                 profile));
    EXPECT_TRUE(second["consent_npa"].is_null());
    EXPECT_TRUE(second["launch_rating"].is_null());
    EXPECT_EQ(Stored(profile, "RateUsCounter"), StoredInt(1));
    EXPECT_EQ(Stored(profile, "PolicyCheck"), StoredInt(1));

    // The third start brings the rating panel, which the bot answers with five stars; that ends
    // it for good, so the fourth start goes straight on and counts no more.
    const std::string later = "--headless --autopilot --seed 7 --clock 2026-12-25T10:00:00 --seconds 20 --ads fill --data-dir ";
    EXPECT_EQ(Menu(Run(later + profile))["launch_rating"], 5);
    EXPECT_EQ(Stored(profile, "TorvanRoadRateUs"), std::make_pair(std::string("string"), std::string("Done")));
    EXPECT_EQ(Stored(profile, "RateUsCounter"), StoredInt(2));
    EXPECT_TRUE(Menu(Run(later + profile))["launch_rating"].is_null());
    EXPECT_EQ(Stored(profile, "RateUsCounter"), StoredInt(2));
}

TEST_F(AdsJourneyTest, OfflineTheDoublingOfferShowsTheNoAdsNoticeAndPaysNothing) {
    const std::string profile = dir + "/offline";
    const nlohmann::json run = Run(std::string(kFirstStart) + " --ads offline --data-dir " + profile);
    const nlohmann::json menu = Menu(run);
    // Consent needs no network.
    EXPECT_EQ(Stored(profile, "npa"), StoredInt(1));
    EXPECT_EQ(Stored(profile, "PolicyCheck"), StoredInt(1));
    EXPECT_EQ(menu["daily_reward_claimed"], true);
    EXPECT_EQ(menu["no_ads_shown"], true);
    EXPECT_EQ(menu["daily_reward_doubled"], false);
    ASSERT_TRUE(menu["spin_prize"].is_number()) << menu.dump();
    // 500 to start with, the day's 100 once, and the wheel's prize.
    EXPECT_EQ(menu["cash_after_menu"], 500 + 100 + menu["spin_prize"].get<int>());
    // The trip's "Free Cash" asks, the same run's as online, get nothing shown and nothing paid.
    const nlohmann::json ads = TripAds(run);
    EXPECT_EQ(ads["rewarded"], 0);
    EXPECT_EQ(ads["grants"]["FreeCash"], 0);
    EXPECT_EQ(ads["shown"]["rewarded"], 0);
    EXPECT_EQ(ads["shown"]["rewarded_interstitial"], 0);
}

}  // namespace
