/*
 * Plays the real trip scene over a scripted or local ad network and follows a rewarded offer from
 * the HUD through the ads manager to the player's cash. TripRun installs the network before the
 * scene is built, because the manager asks for its ads at start-up. A test then settles those
 * loads, makes an offer, steps the engine through the ad and closes it. The pending reward key is
 * static on the manager, so it can be read without the object.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/AdLocalNetwork.h"
#include "engine/platform/AdScriptedNetwork.h"
#include "engine/ui/AdOverlay.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "game/ads/AdmobManager.h"
#include "game/hud/GUIManager.h"
#include "game/profile/GameData.h"
#include "game/scenes/TripScene.h"

using namespace torvan;

namespace {

// The real trip, past the trips that teach, over an ad network the test answers (or a local one
// in a forced mode).
struct TripRun {
    // Without an argument this installs a scripted network and keeps it in `net`. With the
    // caller's own network `net` stays null, so Answer can't be used. A failed assertion returns
    // from here alone, so callers that go on to use the pointers check for it.
    void StartTrip(std::unique_ptr<AdNetwork> network = nullptr) {
        if (!network) {
            auto n = std::make_unique<AdScriptedNetwork>();
            net = n.get();
            net->playSeconds = 15;
            network = std::move(n);
        }
        engine.System<AdNetworkHost>().Install(std::move(network));
        GameData::Instance()->SetTutorialNumber(10);
        engine.CreateScene("Trip", [](Scene& s) { BuildTripScene(s, GameOptions{.noConsumption = true}); });
        engine.Frame();
        manager = AdmobManager::instance.Get();
        ASSERT_NE(manager, nullptr);
        hud = GUIManager::Instance.Get();
        ASSERT_NE(hud, nullptr);
    }
    // Answers the start-up loads of the three rewarded slots and the rewarded interstitial as
    // told; every other format's load fails.
    void Answer(bool slot0, bool slot1, bool slot2, bool interstitial) {
        // Answers the head of the queue until it is empty, so it relies on a failed load not being
        // asked for again at once. The order of the flags is the order in which the manager asks.
        const bool fills[] = {slot0, slot1, slot2, interstitial};
        int next = 0;
        while (net->waiting() > 0) {
            const AdFormat f = net->waitingFormat(0);
            const bool rewarded = f == AdFormat::Rewarded || f == AdFormat::RewardedInterstitial;
            // The index moves on for rewarded formats alone, as `&&` stops early for the others.
            // With false, false, true, true, slots 0 and 1 fail while slot 2 and the interstitial
            // fill. A fifth rewarded request would fail.
            ASSERT_TRUE(rewarded && next < 4 && fills[next++] ? net->Fill() : net->Fail("No fill."));
        }
        engine.Frame();
    }
    static int CashHeld() { return GameData::Instance()->Cash(); }
    bool NoAdsShowing() const { return manager->noAdsAvailable && manager->noAdsAvailable->activeSelf(); }

    Engine engine;
    AdScriptedNetwork* net = nullptr;
    AdmobManager* manager = nullptr;
    GUIManager* hud = nullptr;
};

// The fixture is itself one run. Tests with several cases leave it unstarted and build a TripRun
// for each case.
class AdmobManagerTest : public ::testing::Test, protected TripRun {};

TEST_F(AdmobManagerTest, StartUpAsksForEachRewardedSlotThenTheRewardedInterstitial) {
    StartTrip();
    std::vector<std::string> asked;
    // Other formats are skipped but the order is kept, so the comparison checks the sequence as
    // well as the units.
    for (std::size_t i = 0; i < net->waiting(); ++i)
        if (net->waitingFormat(i) == AdFormat::Rewarded || net->waitingFormat(i) == AdFormat::RewardedInterstitial)
            asked.push_back(net->waitingUnit(i));
    const std::vector<std::string> units = {manager->ANDROID_RewardedIdMy0, manager->ANDROID_RewardedIdMy1,
                                            manager->ANDROID_RewardedIdMy2, manager->ANDROID_RewardedInterstitialId0};
    EXPECT_EQ(asked, units);
    for (const std::string& unit : units) EXPECT_FALSE(unit.empty());
    // Stands at 2 once slots 0, 1 and 2 have been asked for in turn.
    EXPECT_EQ(AdmobManager::rewardBasedVideoNo, 2);
    // The player has not chosen yet, so ads are not personalised; the configured keyword goes along.
    EXPECT_TRUE(net->lastRequest().nonPersonalized);
    EXPECT_EQ(net->lastRequest().keywords, std::vector<std::string>{LoadAdSettings().keyword});
}

TEST_F(AdmobManagerTest, FreeCashPaysAHundredOnlyForAnAdWatchedToTheEnd) {
    struct Case {
        const char* name;
        double watch;
        int cash;
    } cases[] = {{"watched", 15.1, 110}, {"closed after ten seconds", 10, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TripRun run;  // each case its own app run
        run.StartTrip();
        // A fatal failure inside StartTrip doesn't stop this test, and the manager or HUD pointer
        // could still be null.
        if (HasFatalFailure()) return;
        run.Answer(true, true, true, true);
        GameData::Instance()->SetCash(10);
        LogCapture log;
        run.hud->WatchRewardedAd("FreeCash");
        ASSERT_TRUE(run.net->playing());
        EXPECT_TRUE(log.Contains("<color=red>Rewarded Video Show: </color> 0"));
        run.engine.Frame();
        EXPECT_EQ(Time::timeScale(), 0) << "the trip goes on behind the ad";
        EXPECT_TRUE(AdOverlay::Ensure().fullScreenShowing());
        // The ad plays on while the time scale is 0, so its length is not measured in game time.
        run.engine.Simulate(c.watch);
        // The reward comes at the 15 s mark and not on closing: at 15.1 s the cash is already 110
        // with the ad still open, at 10 s it is still 10.
        EXPECT_EQ(CashHeld(), c.watch >= 15 ? 110 : 10) << "paid before the ad ended";
        run.net->ClosePlaying();
        run.engine.Frame();
        // Longer than a whole ad, so a late payment for the one closed early, or a second one for
        // the one watched, would show.
        run.engine.Simulate(20);
        EXPECT_EQ(CashHeld(), c.cash);
        EXPECT_EQ(Time::timeScale(), 1);
        EXPECT_EQ(AdmobManager::rewardOption, c.cash > 10 ? "" : "FreeCash") << "a key not earned stays pending";
        EXPECT_EQ(run.manager->grants("FreeCash"), c.cash > 10 ? 1 : 0);
        EXPECT_FALSE(run.NoAdsShowing());
    }
}

TEST_F(AdmobManagerTest, OffersFallBackToTheLaterSlotsThenTheRewardedInterstitialAndPayOnce) {
    StartTrip();
    Answer(false, false, true, true);  // only slot 2 and the rewarded interstitial hold an ad
    GameData::Instance()->SetCash(0);
    hud->WatchRewardedAd("FreeCash");
    ASSERT_TRUE(net->playing());
    EXPECT_EQ(net->playing()->ad->unitId(), manager->ANDROID_RewardedIdMy2);
    EXPECT_EQ(AdmobManager::rewardBasedVideoNo, 2);
    // Showing an ad asks for its replacement straight away, so the newest request is for the slot
    // just used.
    EXPECT_EQ(net->waitingUnit(net->waiting() - 1), manager->ANDROID_RewardedIdMy2) << "slot 2 asked for again";
    engine.Simulate(16);
    net->ClosePlaying();
    engine.Frame();
    EXPECT_EQ(CashHeld(), 100);

    // Every rewarded slot is waiting now; the rewarded interstitial is the last fallback.
    hud->WatchRewardedAd("FreeCash");
    ASSERT_TRUE(net->playing());
    EXPECT_EQ(net->playing()->ad->format(), AdFormat::RewardedInterstitial);
    engine.Simulate(16);
    net->ClosePlaying();
    engine.Simulate(1);
    EXPECT_EQ(CashHeld(), 200);
    // The count runs over the whole test: one for the slot 2 ad and one for the interstitial.
    EXPECT_EQ(manager->grants("FreeCash"), 2) << "one grant per offer";

    // A grant with no key pending pays nothing.
    manager->AllRewardsOnWatchingRewardedAds();
    EXPECT_EQ(CashHeld(), 200);
}

TEST_F(AdmobManagerTest, WithNoAdReadyOrNoNetworkTheOfferShowsTheNoAdsPanelAndGrantsNothing) {
    // Online without fill, each offer asks for two loads and the key is cleared. Offline, nothing
    // is asked for and the key stays pending.
    struct Case {
        const char* name;
        AdMode mode;
        const char* keyLeft;  // the pending key after the offer
        int newRequests;      // rewarded and rewarded-interstitial loads the offer asked for
    } cases[] = {
        {"nofill", AdMode::NoFill, "", 2},
        {"offline", AdMode::Offline, "FreeCash", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TripRun run;
        auto local = std::make_unique<AdLocalNetwork>(LoadAdSettings(), c.mode, 3);
        AdLocalNetwork* net = local.get();
        run.StartTrip(std::move(local));
        if (HasFatalFailure()) return;
        run.engine.Simulate(5);  // every start-up load has failed by now
        EXPECT_EQ(net->Reachable(), c.mode != AdMode::Offline);
        // The baseline of four is three rewarded slots and one rewarded interstitial; later
        // requests are counted from here.
        const int asked = net->loadsAsked(AdFormat::Rewarded) + net->loadsAsked(AdFormat::RewardedInterstitial);
        EXPECT_EQ(asked, 4);
        GameData::Instance()->SetCash(10);
        // Two offers with different keys: offline, the later one replaces the earlier, so
        // "FreeCash" is what remains.
        run.hud->WatchRewardedAd("Continue");
        run.hud->WatchRewardedAd("FreeCash");
        EXPECT_TRUE(run.NoAdsShowing());
        EXPECT_FALSE(net->playing());
        EXPECT_EQ(AdmobManager::rewardOption, c.keyLeft);
        // Two offers were made, hence the doubling: 2 x 2 = 4 new loads without fill, none
        // offline.
        EXPECT_EQ(net->loadsAsked(AdFormat::Rewarded) + net->loadsAsked(AdFormat::RewardedInterstitial) - asked,
                  2 * c.newRequests);
        run.engine.Simulate(5);
        EXPECT_EQ(CashHeld(), 10);

        // The panel's OK button puts it away.
        GameObject* ok = GameObject::Find("NoAdsOk");
        ASSERT_NE(ok, nullptr);
        const auto* rt = ok->GetComponent<RectTransform>();
        const Vector2 at = rt->canvas()->CanvasToScreen(rt->WorldRect().center());
        UISystem::Get().PointerDown(UISystem::kMousePointer, at);
        UISystem::Get().PointerUp(UISystem::kMousePointer, at);
        EXPECT_FALSE(run.NoAdsShowing());
    }
}

TEST_F(AdmobManagerTest, ASecondManagerGivesWayAndTheFirstKeepsItsSlots) {
    StartTrip();
    Answer(true, false, true, false);
    // Kept to compare identity later: a slot loaded again would hold another ad, even from the
    // same unit.
    const AdPtr slot0 = manager->rewardedAd(0);
    ASSERT_TRUE(slot0);
    engine.CreateScene("Again", [](Scene& s) { BuildAdmobManager(s); });
    // Two frames let the second manager start up and be removed before the survivors are counted.
    engine.Frame();
    engine.Frame();
    EXPECT_EQ(AdmobManager::instance.Get(), manager);
    EXPECT_EQ(engine.FindObjectsOfType<AdmobManager>().size(), 1u);
    EXPECT_EQ(manager->rewardedAd(0), slot0);
    EXPECT_TRUE(manager->rewardedAd(2));
    // Answer had emptied the queue, so a request waiting here would have come after the second
    // manager was built.
    EXPECT_EQ(net->waiting(), 0u) << "the second one asked for ads";
}

}  // namespace
