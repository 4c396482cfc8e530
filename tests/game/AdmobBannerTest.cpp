// The ads manager's banners, app-open ad, status lines and app state, over an ad network the
// tests answer by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/MainLoopExecutor.h"
#include "engine/core/Time.h"
#include "engine/platform/AdLocalNetwork.h"
#include "engine/platform/AdScriptedNetwork.h"
#include "engine/platform/LocalClock.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/AdOverlay.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TouchLookArea.h"
#include "engine/ui/UISystem.h"
#include "game/ads/AdmobManager.h"
#include "game/hud/GUIManager.h"
#include "game/menu/MenuAds.h"
#include "game/profile/GameData.h"
#include "game/scenes/MenuScene.h"
#include "game/scenes/TripScene.h"

using namespace torvan;

namespace {

// Runs the ads manager inside an engine whose ad network holds each load until the test fills or
// fails it, so the test chooses what is answered and when. BannerRun drives one run: Start
// installs the network before the manager is built, SettleStartUp empties the queue of start-up
// loads, and helpers that expect a single waiting load work only after that. Answers and status
// lines take effect as frames run, which is why steps end with a frame. The last tests keep a
// banner up in the menu and the trip and compare what is drawn with the ad's rectangles in screen
// pixels.
const std::string kOffline = AdLocalNetwork::kOfflineMessage;

// One app run: the manager built in a scene of its own, as the start-up scene holds it.
class BannerRun {
public:
    using Configure = std::function<void(AdmobManager&)>;
    // The network goes in before the scene is created, because the manager asks for its start-up
    // loads in its first frame. `configure` runs between building the manager and that frame, so a
    // flag such as testAds or loadBannerInStart is set in time to shape those loads.
    void Start(const Configure& configure = {}) {
        auto n = std::make_unique<AdScriptedNetwork>();
        // Taken before the move, which hands the network to the host and leaves `n` empty.
        net = n.get();
        net->playSeconds = 5;
        engine.System<AdNetworkHost>().Install(std::move(n));
        engine.CreateScene("StartUp", [&](Scene& s) {
            AdmobManager* m = BuildAdmobManager(s);
            if (configure) configure(*m);
        });
        engine.Frame();
        manager = AdmobManager::instance.Get();
        ASSERT_NE(manager, nullptr);
    }
    // Answers the start-up loads: the app-open ad as asked, every other one with no fill.
    void SettleStartUp(bool appOpen) {
        // Answers the front of the queue until nothing waits. The ASSERT also guards the loop: a
        // refused answer would leave its load in the queue, and leaving the function at once keeps
        // that from going on for ever.
        while (net->waiting() > 0) {
            const bool fill = appOpen && net->waitingFormat(0) == AdFormat::AppOpen;
            ASSERT_TRUE(fill ? net->Fill() : net->Fail("No fill."));
        }
        engine.Frame();
    }
    // Reads the queue from the front without answering anything, so the result is also the order
    // in which the waiting loads were asked for.
    std::vector<AdFormat> WaitingFormats() const {
        std::vector<AdFormat> out;
        for (std::size_t i = 0; i < net->waiting(); ++i) out.push_back(net->waitingFormat(i));
        return out;
    }
    // The one load waiting, which must be of `format`: its unit id.
    std::string OnlyWaiting(AdFormat format) const {
        // EXPECT and not ASSERT, since gtest's fatal assertions work only in a function that
        // returns void and this one returns the unit id.
        EXPECT_EQ(net->waiting(), 1u);
        EXPECT_EQ(net->waitingFormat(0), format);
        return net->waitingUnit(0);
    }
    // Answers the one load waiting and lets the answer arrive.
    void FillOne() {
        ASSERT_TRUE(net->Fill());
        engine.Frame();
    }
    // The default text is the local network's own offline message, so a test about being offline
    // can look for kOffline in the log.
    void FailOne(const std::string& message = kOffline) {
        ASSERT_TRUE(net->Fail(message));
        engine.Frame();
    }
    // A backdrop that was never set counts as not shown.
    bool BackdropShown() const { return manager->bannerBG && manager->bannerBG->activeSelf(); }
    // playing() is null while no full-screen ad is up, so that is tested first. The format test
    // keeps a rewarded ad or an interstitial from passing for the app-open one.
    bool AppOpenPlaying() const { return net->playing() && net->playing()->ad->format() == AdFormat::AppOpen; }
    // Slot `n`'s banner loaded and on screen, after the request for it.
    void LoadBannerInto(int n) {
        // bannerNo is a static member that RequestBanner reads to choose its slot, so setting it
        // first decides which view and which unit the load belongs to. The queue must be empty
        // before the call, or OnlyWaiting reports it.
        AdmobManager::bannerNo = n;
        manager->RequestBanner();
        // With testAds on, the same test unit serves whichever slot is asked for. Otherwise n = 2,
        // for example, must ask for ANDROID_BannerId2.
        ASSERT_EQ(OnlyWaiting(AdFormat::Banner), manager->testAds ? LoadAdSettings().of(AdFormat::Banner).testUnit
                                                                  : BannerUnit(n));
        FillOne();
        // The filled load alone puts the banner on screen: ShowBannerAd is not called here.
        ASSERT_TRUE(manager->bannerView(n) && manager->bannerView(n)->visible());
    }
    std::string BannerUnit(int n) const {
        return n == 0 ? manager->ANDROID_BannerId0 : n == 1 ? manager->ANDROID_BannerId1 : manager->ANDROID_BannerId2;
    }

    // Owns the network, and the manager through its scene, so the two pointers below are good only
    // while this engine lives. Both are null until Start has run.
    Engine engine;
    AdScriptedNetwork* net = nullptr;
    AdmobManager* manager = nullptr;
};

// The protected base puts one run's members within reach of each test body. Tests that loop over
// cases make a BannerRun of their own for each case, and then the fixture's run is never started.
class AdmobBannerTest : public ::testing::Test, protected BannerRun {};

// Nothing is answered before the queue is read, so what is compared is the order in which the
// manager itself asks, undisturbed by retries or replacements.
TEST_F(AdmobBannerTest, StartUpAsksForTheAppOpenAdThenTheBannerWhenSetThenTheRewardedSlots) {
    for (bool bannerInStart : {false, true}) {
        SCOPED_TRACE(bannerInStart ? "banner in start" : "no banner in start");
        BannerRun run;
        run.Start([&](AdmobManager& m) { m.loadBannerInStart = bannerInStart; });
        // A failed ASSERT inside Start returns from Start alone, so the test has to ask before it
        // uses the manager.
        if (HasFatalFailure()) return;
        std::vector<AdFormat> asked;
        for (AdFormat f : run.WaitingFormats())
            if (f != AdFormat::Interstitial) asked.push_back(f);  // the interstitials' place is theirs
        // Five entries without a start-up banner and six with one: AppOpen, Banner, three times
        // Rewarded, RewardedInterstitial.
        std::vector<AdFormat> expected = {AdFormat::AppOpen};
        if (bannerInStart) expected.push_back(AdFormat::Banner);
        for (AdFormat f : {AdFormat::Rewarded, AdFormat::Rewarded, AdFormat::Rewarded, AdFormat::RewardedInterstitial})
            expected.push_back(f);
        EXPECT_EQ(asked, expected);
        EXPECT_EQ(Screen::sleepTimeout(), SleepTimeout::NeverSleep) << "the screen may dim during play";
    }
}

TEST_F(AdmobBannerTest, TheSettingsNameEveryUnitAndTestModeChangesOnlyTheBannerUnit) {
    for (bool test : {false, true}) {
        SCOPED_TRACE(test ? "testAds" : "configured units");
        BannerRun run;
        run.Start([&](AdmobManager& m) { m.testAds = test; });
        if (HasFatalFailure()) return;
        AdmobManager& m = *run.manager;
        const std::string testUnit = LoadAdSettings().of(AdFormat::Banner).testUnit;
        // Checked with testAds on as well: test mode has to swap the unit when it makes the
        // request and leave the configured ids as they were.
        for (const std::string* unit : {&m.ANDROID_BannerId0, &m.ANDROID_BannerId1, &m.ANDROID_BannerId2, &m.ANDROID_AppOpenId}) {
            EXPECT_FALSE(unit->empty());
            EXPECT_NE(*unit, testUnit);
        }
        // Stays empty if no app-open load is waiting, and the comparison below then fails, as the
        // configured id has just been shown not to be empty.
        std::string appOpenUnit;
        for (std::size_t i = 0; i < run.net->waiting(); ++i)
            if (run.net->waitingFormat(i) == AdFormat::AppOpen) appOpenUnit = run.net->waitingUnit(i);
        EXPECT_EQ(appOpenUnit, m.ANDROID_AppOpenId) << "test mode leaves the app-open unit alone";
        // Clears the start-up loads away so that the banner asked for next is the one load
        // OnlyWaiting finds.
        run.SettleStartUp(false);
        m.RequestBanner();
        EXPECT_EQ(run.OnlyWaiting(AdFormat::Banner), test ? testUnit : m.ANDROID_BannerId0);
    }
}

// Each pass fails the one waiting load, checks what the failure changed, then lets the clock run
// to just before and just after the retry is due. The retry's load is what the next pass finds
// waiting.
TEST_F(AdmobBannerTest, OfflineBannerSlotsFailInTurnEachHidingTheBackdropAndTheRetriesWaitLongerEachTime) {
    Start();
    SettleStartUp(false);
    int failedEvents = 0;
    manager->OnAdFailedToLoadEvent.AddListener([&] { ++failedEvents; });
    // Opened after the start-up loads were answered, so the count at the end covers the banner
    // failures alone.
    LogCapture log;
    manager->RequestBanner();
    const std::string units[] = {manager->ANDROID_BannerId0, manager->ANDROID_BannerId1, manager->ANDROID_BannerId2};
    // With no network a request fails at once: asking again at once would spin.
    const double waits[] = {1, 2, 4, 8, 16, 32, 64, 64};
    // The waits double from 1 s up to 64 s, and the eighth failure repeats 64 to show that they
    // stop growing. Slots go round 0, 1, 2, 0 and so on: for k = 4 the load is slot 1's, bannerNo
    // then becomes 2 and the wait is 16 s.
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE("failure " + std::to_string(k + 1));
        EXPECT_EQ(OnlyWaiting(AdFormat::Banner), units[k % 3]);
        // Without this the backdrop might already be off, and the check after the failure would
        // prove nothing.
        manager->bannerBG->SetActive(true);  // as a banner loaded before would have left it
        FailOne();
        EXPECT_FALSE(BackdropShown());
        EXPECT_EQ(failedEvents, k + 1);
        // The slot number moves on when the failure arrives and not when the retry is made, so a
        // request that comes in between already uses the next slot.
        EXPECT_EQ(AdmobManager::bannerNo, (k + 1) % 3);
        EXPECT_EQ(manager->bannerRetryDelay(), waits[k]);
        // Stops a tenth of a second short of the wait, and the step after the check goes just past
        // it: for the first failure 0.9 s with nothing asked, then 1.05 s in all.
        engine.Simulate(waits[k] - 0.1);
        EXPECT_EQ(net->waiting(), 0u) << "asked again before its wait was over";
        engine.Simulate(0.15);
    }
    EXPECT_EQ(log.Count("Banner ad failed to load with error: " + kOffline), 8);
    // The first request and eight retries. The last retry has just been made and is still
    // unanswered, so there are nine loads to eight failures.
    EXPECT_EQ(net->loadsAsked(AdFormat::Banner), 9);
}

// Two failures bring the wait to 2 s, then a request by hand arrives while that retry is pending.
// It has to take the retry's place, and a banner that loads afterwards has to bring the wait back
// to its first step.
TEST_F(AdmobBannerTest, ABannerThatLoadsStartsTheWaitsOverAndARequestOvertakesAWaitingRetry) {
    Start();
    SettleStartUp(false);
    manager->RequestBanner();
    FailOne();
    // Past the first wait of 1 s, so slot 1's load is now the one to fail.
    engine.Simulate(1.05);
    FailOne();
    // Fatal, because the rest of the test means something only while a retry is really pending.
    ASSERT_EQ(manager->bannerRetryDelay(), 2);
    // The menu asks for a banner while the retry waits: one request, not two.
    manager->RequestBanner();
    // Two failures have moved the slot number from 0 to 2, and the request by hand carries on from
    // there instead of going back to slot 0.
    EXPECT_EQ(OnlyWaiting(AdFormat::Banner), manager->ANDROID_BannerId2);
    EXPECT_EQ(manager->bannerRetryDelay(), 0);
    // Longer than the 2 s the dropped retry was waiting, so had it survived, its load would be in
    // the queue by now.
    engine.Simulate(3);
    EXPECT_EQ(net->waiting(), 1u) << "the overtaken retry asked as well";
    FillOne();
    EXPECT_TRUE(BackdropShown());
    manager->RequestBanner();  // slot 2 again, its view replaced
    FailOne();
    // Back to 1 s. Had the success not cleared the count, a third failure would have given 4 s.
    EXPECT_EQ(manager->bannerRetryDelay(), 1) << "the wait after a banner that loaded";
}

// Leaves a failed view in slot 0 and a live banner in slot 1, then calls the controls. Both act on
// slot 0's view whichever banner is on screen, while the backdrop is shared by the slots.
TEST_F(AdmobBannerTest, ControlsActOnSlotZeroHoldingItsFailedViewWhileSlotOnesBannerShows) {
    Start();
    SettleStartUp(false);
    int loadedEvents = 0;
    manager->OnAdLoadedEvent.AddListener([&] { ++loadedEvents; });
    manager->RequestBanner();
    FailOne();
    // Long enough for the 1 s retry, which asks for slot 1 because slot 0 failed.
    engine.Simulate(1.05);
    EXPECT_EQ(OnlyWaiting(AdFormat::Banner), manager->ANDROID_BannerId1);
    FillOne();
    engine.Frame();
    const AdPtr failed = manager->bannerView0;
    const AdPtr shown = manager->bannerView1;
    ASSERT_TRUE(failed && shown);
    // A failed load leaves its view in the slot, so a slot that is set does not yet mean a banner.
    // loaded() and visible() tell the two apart.
    EXPECT_FALSE(failed->loaded());
    EXPECT_TRUE(shown->visible());
    EXPECT_EQ(loadedEvents, 1);
    EXPECT_TRUE(BackdropShown());
    // Asks the overlay that draws the banners, where the failed view must add nothing: two slots
    // are set but one banner shows.
    EXPECT_EQ(AdOverlay::Ensure().bannersShowing(), 1);

    LogCapture log;
    manager->HideBannerAd();
    EXPECT_TRUE(log.Contains("Banner Hidden"));
    // The backdrop goes even though slot 1's banner stays up, because hiding does not ask which
    // slot is on screen.
    EXPECT_FALSE(BackdropShown());
    EXPECT_TRUE(shown->visible()) << "hid the banner on screen, not slot 0's";
    manager->DestroyBannerAd();
    EXPECT_TRUE(failed->released());
    EXPECT_EQ(manager->bannerView0, failed) << "the slot keeps its reference";
    EXPECT_FALSE(shown->released());
    EXPECT_TRUE(shown->visible());
}

// Both banners are loaded and then hidden, so whichever is visible after ShowBannerAd is the one
// it picked. The search goes by slot number from 0 upwards.
TEST_F(AdmobBannerTest, ShowBannerAdShowsTheFirstSlotHoldingAView) {
    struct Case {
        const char* name;
        bool slot0;
    } cases[] = {{"only slot 2", false}, {"slots 0 and 2", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BannerRun run;
        run.Start();
        if (HasFatalFailure()) return;
        run.SettleStartUp(false);
        // Slot 2 is loaded before slot 0, so in the second case slot 0 cannot win by having been
        // loaded first.
        run.LoadBannerInto(2);
        if (c.slot0) run.LoadBannerInto(0);
        if (HasFatalFailure()) return;
        AdmobManager& m = *run.manager;
        // Hidden through the network, since HideBannerAd acts on slot 0 alone and slot 2 has to go
        // too. In the first case slot 0 holds no view and is passed over.
        for (int n : {0, 2})
            if (m.bannerView(n)) run.net->Hide(m.bannerView(n));
        // Switched on first, so the check after the call passes only if ShowBannerAd itself
        // switches the backdrop off.
        m.bannerBG->SetActive(true);
        m.ShowBannerAd();
        EXPECT_FALSE(run.BackdropShown());
        // Slot 2 comes into view only when slot 0 is empty, so a single call never brings up both.
        EXPECT_EQ(m.bannerView2->visible(), !c.slot0);
        if (c.slot0) {
            EXPECT_TRUE(m.bannerView0->visible());
        }
    }
}

// A status line is logged at once, but its way to the text leads through the main loop's queue.
// Each stage therefore checks the log right away, the text's old content next, and the new content
// only after one more frame.
TEST_F(AdmobBannerTest, StatusLinesGoToTheLogAtOnceAndToTheStatusTextInTheNextFrameWhenThereIsOne) {
    for (bool withText : {true, false}) {
        SCOPED_TRACE(withText ? "statusText set" : "statusText unset");
        BannerRun run;
        LogCapture log;
        Text* text = nullptr;
        // The lambda sets `text` while the scene is being built. In the second pass it stays null,
        // and that is what the later checks on `text` go by.
        run.Start([&](AdmobManager& m) {
            if (!withText) return;
            GameObject* o = GameObject::Create("StatusLine");
            o->AddComponent<RectTransform>();
            text = o->AddComponent<Text>();
            m.statusText = text;
        });
        if (HasFatalFailure()) return;
        ASSERT_EQ(run.manager->statusText.Get() != nullptr, withText);
        EXPECT_TRUE(log.Contains("Requesting App Open ad."));
        // Start's frame has written one line, which now waits in the queue. Without a text nothing
        // is queued at all, so lines cannot pile up there.
        EXPECT_EQ(MainLoopExecutor::Get().pending(), withText ? 1u : 0u);
        run.engine.Frame();
        if (text) {
            EXPECT_EQ(text->text, "Requesting App Open ad.");
        }
        // The frame run in here delivers the app-open answer and so writes a new line, while the
        // text goes on showing the previous one until the frame after.
        run.SettleStartUp(true);
        EXPECT_TRUE(log.Contains("AppOpenadloadedPleasebackgroundtheappandreturn"));
        if (text) {
            EXPECT_EQ(text->text, "Requesting App Open ad.") << "set in the frame the line was written";
        }
        run.engine.Frame();
        if (text) {
            EXPECT_EQ(text->text, "AppOpenadloadedPleasebackgroundtheappandreturn");
        }

        // A banner on screen counts as seen at once, and earns.
        run.manager->RequestBanner();
        run.FillOne();
        const std::string paid = "Banner ad received a paid event. (currency: EUR, value: 1234567890123";
        for (const char* line : {"Banner ad loaded.", "Banner ad recorded an impression."}) EXPECT_TRUE(log.Contains(line)) << line;
        EXPECT_TRUE(log.Contains(paid));
        // One fill wrote three lines in the same frame: loaded, impression and paid. The queue
        // runs them in order, so the text ends on the paid line.
        EXPECT_EQ(MainLoopExecutor::Get().pending(), withText ? 3u : 0u);
        run.engine.Frame();
        if (text) {
            EXPECT_EQ(text->text, paid);
        }
        EXPECT_EQ(MainLoopExecutor::Get().pending(), 0u);
    }
}

// The menu's start makes two calls on the manager, a banner request and an app-open show, and a
// counter lets them through once. The test supplies a fresh app-open ad before the second start,
// so that only the counter can hold it back.
TEST_F(AdmobBannerTest, TheMenusFirstStartAsksForABannerAndShowsTheAppOpenAdAndLaterStartsDoNothing) {
    Start();
    SettleStartUp(true);
    ASSERT_TRUE(manager->IsAppOpenAdAvailable());
    int opened = 0, closed = 0;
    manager->OnAdOpeningEvent.AddListener([&] { ++opened; });
    manager->OnAdClosedEvent.AddListener([&] { ++closed; });
    menu::BannerRequestAppOpenShow();
    // This counter is the gate: the first start takes it from 0 to 1, and a later start that finds
    // it at 1 does nothing.
    EXPECT_EQ(AdmobManager::openAdCounter, 1);
    EXPECT_EQ(net->loadsAsked(AdFormat::Banner), 1);
    EXPECT_TRUE(AppOpenPlaying());
    EXPECT_EQ(opened, 1);
    net->ClosePlaying();
    EXPECT_EQ(closed, 1);
    // A closed app-open ad is asked for again; the banner request still waits ahead of it.
    ASSERT_EQ(WaitingFormats(), (std::vector<AdFormat>{AdFormat::Banner, AdFormat::AppOpen}));
    // The banner is at the front of the queue, so this fails the banner, and the fill that follows
    // goes to the app-open ad.
    ASSERT_TRUE(net->Fail("No fill."));
    FillOne();
    // Now there is an ad the second start could show, so an empty screen afterwards cannot be put
    // down to having none.
    ASSERT_TRUE(manager->IsAppOpenAdAvailable());

    menu::BannerRequestAppOpenShow();
    // The failed banner has a retry of its own, due after 1 s, but hardly any time has passed
    // since, so it does not disturb this count.
    EXPECT_EQ(net->loadsAsked(AdFormat::Banner), 1) << "a second banner request";
    EXPECT_FALSE(net->playing()) << "a second app-open ad at a later menu start";
    EXPECT_EQ(AdmobManager::openAdCounter, 1);
}

// Each case loads an ad at one local time, moves the clock and asks twice, through
// IsAppOpenAdAvailable and through the menu's start, which must agree.
TEST_F(AdmobBannerTest, AnAppOpenAdIsUsableForFourHoursOnTheLocalClockAcrossMidnight) {
    struct Case {
        const char* loadedAt;
        double later;  // seconds on the local clock after the load
        bool shown;
    } cases[] = {
        {"2026-12-24T14:00:00", 4 * 3600 - 60, true},
        {"2026-12-24T14:00:00", 4 * 3600 + 60, false},
        {"2026-12-24T22:30:00", 4 * 3600 - 60, true},  // 02:29 the next day
        {"2026-12-24T22:30:00", 4 * 3600 + 60, false},
        {"2026-12-31T23:00:00", 3 * 3600, true},  // into the new year
        {"2026-12-24T14:00:00", 25 * 3600, false},  // the next day, earlier in it
    };
    // The limit is tried a minute to each side: an ad loaded at 14:00 still shows at 17:59 and no
    // longer at 18:01. The last case ends at 15:00 on the next day, where comparing the time of
    // day alone would see an age of one hour and show the ad.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.loadedAt) + " + " + std::to_string(c.later) + " s");
        BannerRun run;
        const LocalDateTime loadedAt = ParseLocalDateTime(c.loadedAt).value();
        // Set before the ad loads, because its age is counted from the local time of the load.
        LocalClock::Get().Set(loadedAt);
        run.Start();
        if (HasFatalFailure()) return;
        run.SettleStartUp(true);
        // The ad has to be there in every case, so that a refusal below comes from its age.
        ASSERT_TRUE(run.manager->appOpenAd);
        // Moves the local clock alone. No frames run, so nothing else in the manager gets older.
        LocalClock::Get().Set(loadedAt.Plus(c.later));
        EXPECT_EQ(run.manager->IsAppOpenAdAvailable(), c.shown);
        menu::BannerRequestAppOpenShow();
        EXPECT_EQ(run.AppOpenPlaying(), c.shown);
    }
}

// Losing focus and gaining it again stands for going to the background and coming back. The return
// is tried before the menu's first start, where it must do nothing, and again after it with a
// fresh ad ready.
TEST_F(AdmobBannerTest, ReturningToTheForegroundShowsTheAppOpenAdOnlyAfterTheFirstMenuStartAndInTheNextFrame) {
    Start();
    SettleStartUp(true);
    LogCapture log;
    engine.SetFocus(false);
    engine.SetFocus(true);
    // Two frames give a queued show the time to run, so the check below does not pass merely by
    // coming too early.
    engine.RunFrames(2);
    EXPECT_TRUE(log.Contains("App State is Background"));
    EXPECT_TRUE(log.Contains("App State is Foreground"));
    EXPECT_FALSE(net->playing()) << "shown before the menu had started";
    EXPECT_FALSE(log.Contains("Stop background playing ad"));

    menu::BannerRequestAppOpenShow();
    ASSERT_TRUE(AppOpenPlaying());
    net->ClosePlaying();
    while (net->waiting() > 0) ASSERT_TRUE(net->waitingFormat(0) == AdFormat::AppOpen ? net->Fill() : net->Fail("No fill."));
    engine.Frame();
    // The menu used up the first ad, and closing it asked for another. Without that one ready, the
    // return to the foreground would have nothing to show.
    ASSERT_TRUE(manager->IsAppOpenAdAvailable());

    engine.SetFocus(false);
    engine.Frame();
    EXPECT_FALSE(net->playing()) << "shown on going to the background";
    engine.SetFocus(true);
    EXPECT_FALSE(net->playing()) << "shown at once, not from the main loop's queue";
    engine.Frame();
    EXPECT_TRUE(AppOpenPlaying());
    // One line for the whole test: neither the return before the menu had started nor the menu's
    // own show has written it.
    EXPECT_EQ(log.Count("Stop background playing ad"), 1);
}

// Brings the first manager to a state worth losing, with a banner up, the app-open counter at 1
// and known load counts, and then builds a second manager in another scene.
TEST_F(AdmobBannerTest, ASecondManagerGivesWayAndTheFirstKeepsItsBannersAppOpenAdAndCounters) {
    Start();
    SettleStartUp(true);
    menu::BannerRequestAppOpenShow();
    net->ClosePlaying();
    FillOne();  // the banner, slot 0
    ASSERT_TRUE(net->Fail("No fill."));  // the app-open ad asked for again
    engine.Frame();
    const AdPtr banner = manager->bannerView0;
    ASSERT_TRUE(banner && banner->visible());
    // Taken as a total, so that a single start-up load from the second manager would show as a
    // difference at the end.
    const int asked = net->loadsAsked(AdFormat::Banner) + net->loadsAsked(AdFormat::AppOpen);

    engine.CreateScene("StartUpAgain", [](Scene& s) { BuildAdmobManager(s); });
    // Room for the second manager to start and then for its removal to take effect before objects
    // are counted.
    engine.RunFrames(2);
    EXPECT_EQ(AdmobManager::instance.Get(), manager);
    EXPECT_EQ(engine.FindObjectsOfType<AdmobManager>().size(), 1u);
    EXPECT_EQ(manager->bannerView0, banner);
    EXPECT_TRUE(banner->visible());
    EXPECT_TRUE(BackdropShown());
    EXPECT_EQ(AdmobManager::openAdCounter, 1);
    // The slot number and the counter are static and shared by both managers, so a second start
    // that reset them or made a request would be seen here.
    EXPECT_EQ(AdmobManager::bannerNo, 0);
    EXPECT_EQ(net->loadsAsked(AdFormat::Banner) + net->loadsAsked(AdFormat::AppOpen), asked);
}

// --- Where the banner sits ----------------------------------------------------------------------

struct WindowSize {
    int width, height;
};
// Shape matters as well as size: the list runs from 5:4 (1280x1024) and 4:3 (800x600) to the very
// wide 3440x1440, as each leaves different room at the edges.
constexpr WindowSize kSizes[] = {{800, 600},   {1024, 768},  {1280, 720}, {1280, 1024}, {1366, 768},
                                 {1920, 1080}, {2560, 1080}, {3440, 1440}, {3840, 2160}};

// WorldRect is in canvas units. Times the canvas's scale factor it becomes screen pixels, the one
// measure in which rectangles from different canvases can be compared: at a scale of 1.5, a 100 by
// 40 rectangle at (10, 20) becomes 150 by 60 at (15, 30). The object must have a RectTransform
// that lies on a canvas.
Rect ScreenRectOf(const GameObject* o) {
    const auto* rt = o->GetComponent<RectTransform>();
    const Rect r = rt->WorldRect();
    const float s = rt->canvas()->scaleFactor();
    return Rect(r.x * s, r.y * s, r.width * s, r.height * s);
}

// Measures the common part on each axis, which comes out negative when the two lie apart. More
// than half a pixel is needed both ways, so edges that touch or differ by rounding do not count:
// spans 0 to 100 and 99.7 to 200 share 0.3 and pass as separate.
bool Overlap(const Rect& a, const Rect& b) {
    const float w = std::min(a.xMax(), b.xMax()) - std::max(a.xMin(), b.xMin());
    const float h = std::min(a.yMax(), b.yMax()) - std::max(a.yMin(), b.yMin());
    return w > 0.5f && h > 0.5f;
}

// A control a player taps or drags, other than the swipe area that spans the view.
const GameObject* ControlOf(const GameObject* o) {
    // Climbs from the graphic towards the root and stops at the nearest handler, so the label
    // inside a button answers with the button itself.
    for (const Transform* t = o->transform(); t; t = t->parent()) {
        const GameObject* g = t->gameObject();
        // Components are tested one by one, so an object that carries another handler beside a
        // TouchLookArea still counts as a control.
        for (const auto& c : g->components())
            if (dynamic_cast<const IPointerHandler*>(c.get()) && !dynamic_cast<const TouchLookArea*>(c.get())) return g;
    }
    // Plain pictures and texts end here: nothing above them takes a pointer.
    return nullptr;
}

// Every control drawn under the banner or its backdrop, one line each.
std::vector<std::string> ControlsUnderTheBanner(const AdmobManager& m, const WindowSize& size) {
    std::vector<std::string> faults;
    std::vector<Rect> ad;
    const AdOverlay& overlayAds = AdOverlay::Ensure();
    // Banner rectangles come in the overlay canvas's units, so they need that canvas's scale and
    // not the scale of the canvas they are compared with.
    const float scale = overlayAds.gameObject()->GetComponent<Canvas>()->scaleFactor();
    for (int i = 0; i < overlayAds.bannersShowing(); ++i) {
        float x = 0, y = 0, w = 0, h = 0;
        if (overlayAds.BannerRect(i, x, y, w, h)) ad.push_back(Rect(x * scale, y * scale, w * scale, h * scale));
    }
    // Reported as a fault of its own. An empty list means that nothing is covered, and without a
    // banner that would be true of any layout.
    if (ad.empty()) return {"no banner on screen"};
    // A control behind the backdrop is as lost to the player as one behind the ad, so the backdrop
    // counts while it is switched on.
    if (const GameObject* bg = m.bannerBG.Get(); bg && bg->activeSelf()) ad.push_back(ScreenRectOf(bg));
    const GameObject* overlay = overlayAds.gameObject();
    for (const UiDrawItem& item : UISystem::Get().CollectDrawItems()) {
        // What cannot be seen cannot be covered: nearly transparent items and those without an
        // area are passed over.
        if (item.color.a <= 0.01f || item.rect.width <= 0 || item.rect.height <= 0) continue;
        const GameObject* root = item.canvas->rootCanvas()->gameObject();
        // The ads' own canvases are left out, or the banner and the manager's panels would be
        // found lying under themselves.
        if (root == overlay || root == m.gameObject()) continue;
        const GameObject* control = ControlOf(item.graphic->gameObject());
        if (!control) continue;
        const float s = item.canvas->scaleFactor();
        const Rect r(item.rect.x * s, item.rect.y * s, item.rect.width * s, item.rect.height * s);
        for (const Rect& a : ad)
            if (Overlap(r, a)) {
                std::ostringstream line;
                line << size.width << "x" << size.height << ": " << control->name << " under the banner";
                faults.push_back(line.str());
                // One line for an item is enough, even when the banner and the backdrop both cover
                // it.
                break;
            }
    }
    return faults;
}

// Scenes where a banner stays up: the menu that asked for it, and the trip it lives on into.
struct Place {
    const char* name;
    // Called with slot 0's banner already up. Builds the scene and lets it settle, and may leave
    // new loads waiting, which the caller has to answer.
    std::function<void(BannerRun&)> enter;
};

// Each trip entry puts the HUD into another state, because controls that are hidden are not drawn
// and so would never be checked against the banner.
std::vector<Place> BannerPlaces() {
    return {
        {"menu",
         [](BannerRun& r) {
             r.engine.CreateScene("Menu", [](Scene& s) { BuildMenuScene(s); });
             r.engine.Simulate(0.5);
         }},
        {"trip on foot",
         [](BannerRun& r) {
             // Set before the trip is built, so that it starts past the trips that teach.
             GameData::Instance()->SetTutorialNumber(10);
             r.engine.CreateScene("Trip", [](Scene& s) { BuildTripScene(s, GameOptions{.noConsumption = true}); });
             r.engine.Simulate(0.5);
         }},
        {"trip, touch controls",
         [](BannerRun& r) {
             GameData::Instance()->SetTutorialNumber(10);
             r.engine.CreateScene("Trip", [](Scene& s) { BuildTripScene(s, GameOptions{.noConsumption = true}); });
             // Touch controls and the fire button are switched on by hand, since each adds
             // something at the edges that the plain trip does not draw.
             UISystem::Get().SetTouchControlsVisible(true);
             if (GUIManager* hud = GUIManager::Instance.Get()) hud->fireBtn->SetActive(true);
             r.engine.Simulate(0.5);
         }},
        {"trip, shop open",
         [](BannerRun& r) {
             GameData::Instance()->SetTutorialNumber(10);
             r.engine.CreateScene("Trip", [](Scene& s) { BuildTripScene(s, GameOptions{.noConsumption = true}); });
             r.engine.Frame();
             if (GUIManager* hud = GUIManager::Instance.Get()) hud->OpenShop();
             r.engine.Simulate(0.5);
         }},
        {"trip, advice and a notice up",
         [](BannerRun& r) {
             GameData::Instance()->SetTutorialNumber(10);
             r.engine.CreateScene("Trip", [](Scene& s) { BuildTripScene(s, GameOptions{.noConsumption = true}); });
             r.engine.Simulate(0.5);
             if (GUIManager* hud = GUIManager::Instance.Get()) {
                 // Switched on directly, so that neither advice nor a lack of cash has to be
                 // played out first.
                 if (GameObject* o = hud->infoPopup.Get()) o->SetActive(true);
                 if (GameObject* o = hud->notEnoughCash.Get()) o->SetActive(true);
             }
             r.engine.Frame();
         }},
        {"trip, paused",
         [](BannerRun& r) {
             GameData::Instance()->SetTutorialNumber(10);
             r.engine.CreateScene("Trip", [](Scene& s) { BuildTripScene(s, GameOptions{.noConsumption = true}); });
             r.engine.Frame();
             // Pausing sets the time scale to 0, and the tests below put it back to 1 after each
             // place.
             if (GUIManager* hud = GUIManager::Instance.Get()) hud->TogglePause();
             r.engine.Simulate(0.5);
         }},
    };
}

TEST(AdmobBannerPlaceTest, TheBannerCoversNoControlOfTheMenuOrTheTripAtAnyWindowSize) {
    const std::vector<Place> places = BannerPlaces();
    for (const Place& p : places) {
        SCOPED_TRACE(p.name);
        BannerRun run;
        run.Start();
        if (HasFatalFailure()) return;
        run.SettleStartUp(false);
        // The banner loads before the scene does, so it has to live through the scene change as it
        // does when a player moves on from the menu.
        run.LoadBannerInto(0);
        if (HasFatalFailure()) return;
        p.enter(run);
        // The menu's first start asks for its banner afresh.
        while (run.net->waiting() > 0)
            ASSERT_TRUE(run.net->waitingFormat(0) == AdFormat::Banner ? run.net->Fill() : run.net->Fail("No fill."));
        run.engine.Frame();
        for (const WindowSize& size : kSizes) {
            RenderSystem::Get().SetScreenSize(size.width, size.height);
            // The canvases lay themselves out for the new size in this frame, and rectangles read
            // before it would belong to the old one.
            run.engine.Frame();
            // ADD_FAILURE does not stop the test, so one run names every covered control at every
            // size.
            for (const std::string& fault : ControlsUnderTheBanner(*run.manager, size)) ADD_FAILURE() << fault;
        }
        // The size and the time scale are put back so that the next place starts from the usual
        // ones, whatever this one left.
        RenderSystem::Get().SetScreenSize(1920, 1080);
        Time::SetTimeScale(1);
    }
}

// A layer over the whole view that carries its own picture: a modal panel's shade and what it
// holds, centred over everything else.
bool InModalLayer(const GameObject* o) {
    // Starts at the parent, so a full-view picture is not taken for a layer around itself.
    for (const Transform* t = o->transform()->parent(); t; t = t->parent()) {
        const GameObject* g = t->gameObject();
        const auto* rt = g->GetComponent<RectTransform>();
        // The canvas's own object is passed over: it spans the view by nature, and counting it
        // could make everything on it look modal.
        if (!rt || !rt->canvas() || rt->canvas()->gameObject() == g) continue;
        const Rect r = rt->WorldRect();
        const Vector2 size = rt->canvas()->size();
        // Both a picture and the full size are needed, so a bare container that spans the view
        // does not count. One unit of slack allows for rounding.
        if (g->GetComponent<Image>() && r.width >= size.x - 1 && r.height >= size.y - 1) return true;
    }
    return false;
}

// Everything a player reads or taps at the screen's edges, by the graphic that draws it, in
// screen pixels: the HUD's and the menu's texts, panels and buttons. Left out: the ads' own
// canvases, what spans the whole view (backdrops, the swipe area), the HUD's passing effects and
// the modal panels.
std::vector<std::pair<const Graphic*, Rect>> DrawnElements(const AdmobManager& m) {
    std::vector<std::pair<const Graphic*, Rect>> out;
    const GameObject* overlay = AdOverlay::Ensure().gameObject();
    for (const UiDrawItem& item : UISystem::Get().CollectDrawItems()) {
        if (item.color.a <= 0.01f || item.rect.width <= 0 || item.rect.height <= 0) continue;
        const GameObject* root = item.canvas->rootCanvas()->gameObject();
        if (root == overlay || root == m.gameObject()) continue;
        const Vector2 canvas = item.canvas->rootCanvas()->size();
        // Left out only when both sides reach nine tenths of the root canvas, which on 1920 by
        // 1080 means 1728 by 972. A bar as wide as the screen but 100 high stays in.
        if (item.rect.width >= canvas.x * 0.9f && item.rect.height >= canvas.y * 0.9f) continue;
        bool effect = false;
        // Looks at the graphic's own object and everything above it, and stops as soon as the name
        // is found.
        for (const Transform* t = item.graphic->gameObject()->transform(); t && !effect; t = t->parent())
            effect = t->gameObject()->name == std::string("Effects");
        if (effect || InModalLayer(item.graphic->gameObject())) continue;
        const float s = item.canvas->scaleFactor();
        // The graphic goes along with its rectangle, so that two readings can be matched element
        // by element.
        out.emplace_back(item.graphic, Rect(item.rect.x * s, item.rect.y * s, item.rect.width * s, item.rect.height * s));
    }
    return out;
}

// The banners and, while it is on, the backdrop, each scaled by its own canvas so that both are in
// the pixels DrawnElements uses.
std::vector<Rect> AdRects(const AdmobManager& m) {
    std::vector<Rect> ad;
    const AdOverlay& overlay = AdOverlay::Ensure();
    const float scale = overlay.gameObject()->GetComponent<Canvas>()->scaleFactor();
    for (int i = 0; i < overlay.bannersShowing(); ++i) {
        float x = 0, y = 0, w = 0, h = 0;
        if (overlay.BannerRect(i, x, y, w, h)) ad.push_back(Rect(x * scale, y * scale, w * scale, h * scale));
    }
    if (const GameObject* bg = m.bannerBG.Get(); bg && bg->activeSelf()) ad.push_back(ScreenRectOf(bg));
    return ad;
}

// The texts and panels too, not only the controls: with the banner up, what sat under it lies
// below it (the edges' columns, the menu's title); with the banner hidden, and after it is destroyed, everything is back where it was.
TEST(AdmobBannerPlaceTest, NothingOfTheMenuOrTheTripLiesUnderTheBannerAndAllComesBackWhenItGoes) {
    // Reads the layout three times for each size, with the banner hidden, shown and hidden again.
    // The first reading is the measure for the last, so no position is written down in the test.
    for (const Place& p : BannerPlaces()) {
        SCOPED_TRACE(p.name);
        BannerRun run;
        run.Start();
        if (HasFatalFailure()) return;
        run.SettleStartUp(false);
        run.LoadBannerInto(0);
        if (HasFatalFailure()) return;
        p.enter(run);
        while (run.net->waiting() > 0)
            ASSERT_TRUE(run.net->waitingFormat(0) == AdFormat::Banner ? run.net->Fill() : run.net->Fail("No fill."));
        run.engine.Frame();
        for (const WindowSize& size : kSizes) {
            SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
            RenderSystem::Get().SetScreenSize(size.width, size.height);
            run.manager->HideBannerAd();
            run.engine.Frame();
            // A second frame after each change: whatever moves aside for the banner, or back
            // again, must have settled before it is measured.
            run.engine.Frame();
            ASSERT_EQ(AdOverlay::Ensure().bannersShowing(), 0);
            const auto home = DrawnElements(*run.manager);

            run.manager->ShowBannerAd();
            run.engine.Frame();
            run.engine.Frame();
            const std::vector<Rect> ad = AdRects(*run.manager);
            ASSERT_FALSE(ad.empty()) << "no banner on screen";
            // The elements are read afresh with the banner up, since this is about where they have
            // moved to and not where they were.
            for (const auto& [graphic, r] : DrawnElements(*run.manager))
                for (const Rect& a : ad)
                    if (Overlap(r, a)) {
                        ADD_FAILURE() << graphic->gameObject()->name << " under the banner";
                        break;
                    }

            run.manager->HideBannerAd();
            run.engine.Frame();
            run.engine.Frame();
            const auto back = DrawnElements(*run.manager);
            // Fatal, as the loop below walks both lists with one index. The check on the graphics
            // then makes sure that each pair is the same element.
            ASSERT_EQ(back.size(), home.size());
            for (std::size_t i = 0; i < home.size(); ++i) {
                EXPECT_EQ(back[i].first, home[i].first);
                EXPECT_NEAR(back[i].second.y, home[i].second.y, 0.5f) << home[i].first->gameObject()->name << " not back";
                EXPECT_NEAR(back[i].second.x, home[i].second.x, 0.5f) << home[i].first->gameObject()->name << " not back";
            }
            run.manager->ShowBannerAd();
            run.engine.Frame();
        }
        // A destroyed banner gives its room back too.
        run.manager->HideBannerAd();
        run.engine.Frame();
        run.engine.Frame();
        // Read again, now at the last size in kSizes, since the readings inside the loop are gone.
        const auto home = DrawnElements(*run.manager);
        // Shown once more so that DestroyBannerAd takes away a banner that is on screen and has
        // moved things aside.
        run.manager->ShowBannerAd();
        run.engine.Frame();
        run.engine.Frame();
        run.manager->DestroyBannerAd();
        run.engine.Frame();
        run.engine.Frame();
        EXPECT_EQ(AdOverlay::Ensure().bannersShowing(), 0);
        const auto back = DrawnElements(*run.manager);
        ASSERT_EQ(back.size(), home.size());
        // Only the height is compared here, the direction in which the layout makes room for the
        // banner.
        for (std::size_t i = 0; i < home.size(); ++i)
            EXPECT_NEAR(back[i].second.y, home[i].second.y, 0.5f) << home[i].first->gameObject()->name << " not back";
        RenderSystem::Get().SetScreenSize(1920, 1080);
        Time::SetTimeScale(1);
    }
}

}  // namespace
