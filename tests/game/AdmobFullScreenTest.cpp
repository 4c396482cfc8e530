// The ads manager's full-screen side over a network the tests answer: interstitials on the
// trip's pause, the menu's rewarded offers and every reward key, and the keys on the ad screens.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/platform/AdLocalNetwork.h"
#include "engine/platform/AdScriptedNetwork.h"
#include "engine/platform/LocalClock.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/AdOverlay.h"
#include "engine/ui/Canvas.h"
#include "game/ads/AdmobManager.h"
#include "game/hud/GUIManager.h"
#include "game/menu/MainMenu.h"
#include "game/menu/MenuNavigator.h"
#include "game/menu/RewardSystem.h"
#include "game/menu/SpinWheel.h"
#include "game/profile/GameData.h"
#include "game/scenes/MenuScene.h"
#include "game/scenes/TripScene.h"

using namespace torvan;

namespace {

// One app run over the scripted network, in whichever scene it starts.
struct AdsRun {
    // The network is installed before any scene exists, so the manager's start-up loads land in a
    // queue the test can answer. `net` and `input` are borrowed: the engine's systems hold both
    // objects, and `net` is read before the move empties `n`.
    AdsRun() {
        auto n = std::make_unique<AdScriptedNetwork>();
        net = n.get();
        net->playSeconds = 10;
        engine.System<AdNetworkHost>().Install(std::move(n));
        input = &engine.System<InputSystem>().CreateSource<ScriptedInputSource>();
    }
    void StartTrip() {
        GameData::Instance()->SetTutorialNumber(10);  // past the trips that teach
        engine.CreateScene("Trip", [](Scene& s) { BuildTripScene(s, GameOptions{.noConsumption = true}); });
        engine.Frame();
        // The test builds no ads manager for the trip or the menu. One has to be there once the
        // scene has started, and this is where that is checked.
        Started();
        hud = GUIManager::Instance.Get();
        ASSERT_NE(hud, nullptr);
    }
    void StartMenu() {
        auto at = ParseLocalDateTime("2026-12-24T14:00:00");
        ASSERT_TRUE(at);
        // A fixed local time, set before the menu is built, keeps the menu from depending on the
        // day the tests are run.
        engine.System<LocalClock>().Set(*at);
        engine.CreateScene("Menu", [](Scene& s) { BuildMenuScene(s); });
        engine.Frame();
        engine.Frame();
        Started();
        menu = MainMenu::instance.Get();
        ASSERT_NE(menu, nullptr);
    }
    void Started() {
        manager = AdmobManager::instance.Get();
        ASSERT_NE(manager, nullptr);
    }
    // Answers every load waiting now: those for `fill` units get an ad, the rest an error.
    void Answer(const std::set<std::string>& fill) {
        // Takes loads from the front until none waits, and goes by unit id, so a slot asked for
        // twice gets the same answer twice. An empty set fails everything, which is how a test
        // begins with no ad ready.
        while (net->waiting() > 0) {
            if (fill.contains(net->waitingUnit(0))) net->Fill();
            else net->Fail("No fill.");
        }
        engine.Frame();
    }
    // Gives an ad to each waiting load whatever its format. Tests call it between offers to
    // replace the ad just used up.
    void FillAll() {
        while (net->waiting() > 0) net->Fill();
        engine.Frame();
    }
    // The rewarded interstitial's unit is not in the set, so Answer(Rewarded()) leaves that format
    // without an ad.
    std::set<std::string> Rewarded() const {
        return {manager->ANDROID_RewardedIdMy0, manager->ANDROID_RewardedIdMy1, manager->ANDROID_RewardedIdMy2};
    }
    bool Showing(const Ref<GameObject>& o) const { return o && o->activeSelf(); }
    // Runs 0.2 s past the length of the ad, 10.2 s for the 10 s set above, so the reward is earned
    // before the close. Closing sooner counts as skipping.
    void WatchToTheEnd() {
        engine.Simulate(net->playSeconds + 0.2);
        net->ClosePlaying();
        engine.Frame();
    }

    Engine engine;
    AdScriptedNetwork* net = nullptr;
    ScriptedInputSource* input = nullptr;
    // Set by Started. `hud` is set only by StartTrip and `menu` only by StartMenu, so each stays
    // null in a run of the other kind.
    AdmobManager* manager = nullptr;
    GUIManager* hud = nullptr;
    MainMenu* menu = nullptr;
};

// --- Start-up -------------------------------------------------------------------------------

TEST(AdmobStartUpTest, TheInterstitialSlotsAreAskedForFirstAndKeepTheirUnitsUnderTestAds) {
    // Both kinds of units are read from the same unanswered queue: the interstitials must keep
    // their configured units under testAds, while the three rewarded slots change to the test
    // unit.
    for (bool testAds : {false, true}) {
        SCOPED_TRACE(testAds ? "testAds" : "configured units");
        AdsRun run;
        // testAds is set while the scene is being built, before the first frame in which the
        // manager asks for its loads.
        run.engine.CreateScene("Ads", [testAds](Scene& s) { BuildAdmobManager(s)->testAds = testAds; });
        run.engine.Frame();
        run.Started();
        if (testing::Test::HasFatalFailure()) return;
        AdmobManager& m = *run.manager;
        // Other formats may be asked for in between; these three kinds keep their own order.
        std::vector<std::string> interstitials, rewarded;
        // firstRewarded begins one past the last index, so that taking the minimum leaves the
        // place of the earliest rewarded load.
        std::size_t lastInterstitial = 0, firstRewarded = run.net->waiting();
        for (std::size_t i = 0; i < run.net->waiting(); ++i) {
            const AdFormat f = run.net->waitingFormat(i);
            if (f == AdFormat::Interstitial) {
                interstitials.push_back(run.net->waitingUnit(i));
                lastInterstitial = i;
            } else if (f == AdFormat::Rewarded || f == AdFormat::RewardedInterstitial) {
                rewarded.push_back(run.net->waitingUnit(i));
                firstRewarded = std::min(firstRewarded, i);
            }
        }
        EXPECT_EQ(interstitials, (std::vector<std::string>{m.ANDROID_InterstitialId0, m.ANDROID_InterstitialId1,
                                                           m.ANDROID_InterstitialId2}));
        for (const std::string& unit : interstitials) EXPECT_FALSE(unit.empty());
        // The last interstitial comes before the first rewarded load, which puts the whole group
        // in front whatever stands between.
        EXPECT_LT(lastInterstitial, firstRewarded);
        const std::string test = LoadAdSettings().of(AdFormat::Rewarded).testUnit;
        const std::vector<std::string> expected =
            testAds ? std::vector<std::string>{test, test, test, m.ANDROID_RewardedInterstitialId0}
                    : std::vector<std::string>{m.ANDROID_RewardedIdMy0, m.ANDROID_RewardedIdMy1,
                                               m.ANDROID_RewardedIdMy2, m.ANDROID_RewardedInterstitialId0};
        EXPECT_EQ(rewarded, expected);
        // The number stays at the last slot asked for, and the pause in the next test asks for
        // that same slot.
        EXPECT_EQ(AdmobManager::intersNo, 2);
    }
}

// --- Interstitials on the trip's pause ----------------------------------------------------------

TEST(AdmobInterstitialTest, APauseWithNothingReadyAsksForSlotTwoAndShowsNothing) {
    // With each start-up load failed, a pause finds no interstitial to show. It may ask for one,
    // but it must start no routine and bring up no loading panel.
    AdsRun run;
    run.StartTrip();
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    run.Answer({});
    LogCapture log;
    run.hud->TogglePause();
    EXPECT_EQ(Time::timeScale(), 0);
    // Start-up left intersNo at 2, so that is the slot the pause asks for.
    EXPECT_TRUE(log.Contains("<color=red>Request: </color> 2"));
    EXPECT_FALSE(log.Contains("<color=red>Show: </color>"));
    ASSERT_EQ(run.net->waiting(), 1u);
    EXPECT_EQ(run.net->waitingFormat(0), AdFormat::Interstitial);
    EXPECT_EQ(run.net->waitingUnit(0), run.manager->ANDROID_InterstitialId2);
    // In the next test a show routine makes its last step 5 s after its pause, so 6 s are enough
    // to see that none was started here.
    run.engine.Simulate(6);
    EXPECT_FALSE(run.net->playing());
    EXPECT_FALSE(run.Showing(run.manager->loadingAdvertPanel));
    EXPECT_EQ(run.manager->interstitialRoutines(), 0);
}

// Each pause starts a routine of its own: the panel at once, the ad after 2 s, the panel gone
// after 3 s, a new load after 5 s. With pauses at 0 and 1 s, the second routine's show falls at 3
// s and its load at 6 s, both on the slot the first one is using.
TEST(AdmobInterstitialTest, TwoPausesWithinTwoSecondsBothShowSlotZeroBehindTheLoadingPanel) {
    AdsRun run;
    run.StartTrip();
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    LogCapture log;
    // Only slot 0 gets an ad, so the pauses can show no other.
    run.Answer({run.manager->ANDROID_InterstitialId0});
    EXPECT_TRUE(log.Contains("Interstitial ad loaded."));
    EXPECT_TRUE(log.Contains("Interstitial ad failed to load with error: No fill."));
    ASSERT_TRUE(run.manager->interstitial(0));

    // The loading panel lies over the HUD and under the ad.
    GameObject* panel = run.manager->loadingAdvertPanel.Get();
    ASSERT_NE(panel, nullptr);
    const Canvas* panelCanvas = panel->GetComponentInParent<Canvas>();
    ASSERT_NE(panelCanvas, nullptr);
    // A higher sorting order is drawn on top, so the ad covers the panel and, by the loop below,
    // the panel covers the other canvases.
    EXPECT_LT(panelCanvas->sortingOrder, AdOverlay::kSortingOrder);
    for (Canvas* c : run.engine.FindObjectsOfType<Canvas>()) {
        if (c == panelCanvas || c->gameObject()->name == "AdOverlay") continue;
        EXPECT_LT(c->sortingOrder, panelCanvas->sortingOrder) << c->gameObject()->name;
    }

    run.hud->OnPause(0);
    EXPECT_EQ(log.Count("<color=red>Show: </color> 0"), 1);
    run.engine.Simulate(1);
    run.hud->OnPause(0);
    EXPECT_EQ(log.Count("<color=red>Show: </color> 0"), 2);
    // The second pause neither cancels the first routine nor joins it: both are running.
    EXPECT_EQ(run.manager->interstitialRoutines(), 2);
    EXPECT_TRUE(panel->activeSelf());
    EXPECT_FALSE(run.net->playing()) << "the ad came before its loading panel had shown for 2 s";

    // The routines wait in real time: the game's clock stands at 0 all along.
    run.engine.Simulate(1.1);  // 2.1 s after the first pause
    ASSERT_TRUE(run.net->playing());
    // The ad on screen is still the one held in slot 0, which is why the second routine tries to
    // show it again.
    EXPECT_EQ(run.net->playing()->ad, run.manager->interstitial(0));
    EXPECT_TRUE(log.Contains("Interstitial ad opening."));
    EXPECT_TRUE(panel->activeSelf());
    run.engine.Simulate(1);  // 3.1 s: the second routine's show of the same ad fails
    EXPECT_TRUE(log.Contains("Interstitial ad failed to show with error: "));
    EXPECT_FALSE(panel->activeSelf()) << "the first routine hides the panel 1 s into its ad";
    // No new load yet: it is tied to the 5 s step and not to the ad opening or to the show that
    // failed.
    EXPECT_EQ(run.net->waiting(), 0u);
    run.engine.Simulate(2);  // 5.1 s: the first routine asks for slot 0 again
    EXPECT_EQ(AdmobManager::intersNo, 0);
    ASSERT_EQ(run.net->waiting(), 1u);
    EXPECT_EQ(run.net->waitingUnit(0), run.manager->ANDROID_InterstitialId0);
    // Asking for the slot again releases the ad it refers to, even though that ad has not been
    // closed yet.
    EXPECT_TRUE(run.manager->interstitial(0)->released());
    run.engine.Simulate(1);  // and the second one too, while the first's load still waits
    ASSERT_EQ(run.net->waiting(), 2u);
    EXPECT_EQ(run.net->waitingUnit(1), run.manager->ANDROID_InterstitialId0);
    EXPECT_EQ(run.manager->interstitialRoutines(), 0);
    EXPECT_EQ(Time::timeScale(), 0);

    run.net->ClosePlaying();
    run.engine.Frame();
    EXPECT_TRUE(log.Contains("Interstitial ad closed."));
    // The trip was paused before the ad came, so closing the ad must leave the clock at 0.
    EXPECT_EQ(Time::timeScale(), 0) << "the ad ended the pause";
    // Two routines ran, but the failed show does not count as an ad shown.
    EXPECT_EQ(run.net->shownCount(AdFormat::Interstitial), 1);
}

// --- The menu's rewarded offers and the reward keys -------------------------------------------

// What a grant can change, read as the player sees it.
struct MenuState {
    int cash = 0;
    int spins = 0;
    bool levelOpen = false;
    // Reads the stored values, and the tests compare two readings, so none of them depends on the
    // cash a new profile starts with. The level counts as open only if its entry is exactly
    // "Unlocked".
    static MenuState Now() {
        return {GameData::Instance()->Cash(), PlayerPrefs::GetInt("Spin"), PlayerPrefs::GetString("Chapter2Level2") == "Unlocked"};
    }
};

// Each offer runs twice on the same manager, first skipped and then watched. The first half shows
// that opening an ad pays nothing, the second that the end of the ad pays the offer's own grant
// and touches nothing else.
TEST(AdmobMenuOfferTest, EachMenuOfferPaysItsOwnGrantOnlyForAnAdWatchedToTheEnd) {
    struct Case {
        const char* key;
        std::function<void(MainMenu&)> setUp;
        std::function<void(MainMenu&)> offer;
        int cash;  // what the grant adds
        int spins;
        bool opensLevel;
    };
    const std::vector<Case> cases = {
        {"Coins", [](MainMenu&) {}, [](MainMenu& m) { m.WatchAdToGetCoins(); }, 500, 0, false},
        {"UnlockLevel",
         [](MainMenu& m) {
             m.SelectChpater(2);
             m.SelectLevel(2);
         },
         [](MainMenu& m) { m.WatchAdToUnlockLevel(); }, 0, 0, true},
        {"DoubleCoinsReward", [](MainMenu&) { PlayerPrefs::SetInt("Day", 3); },
         [](MainMenu& m) { m.rewardSystem->WatchAdToDoubleCoins(); }, -1, 0, false},
        {"FreeSpin", [](MainMenu&) {},
         [](MainMenu& m) { m.spinWheel->WatchAdsSpin(); }, 0, 1, false},
        {"DoubleCoinsSpin", [](MainMenu& m) { m.spinWheel->spinReward = 40; },
         [](MainMenu& m) { m.spinWheel->DoubleCoins(); }, 40, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        AdsRun run;
        run.StartMenu();
        if (testing::Test::HasFatalFailure()) return;
        run.Answer(run.Rewarded());
        MainMenu& menu = *run.menu;
        c.setUp(menu);
        // A cash of -1 marks an amount that is looked up at run time: the setup puts Day at 3, so
        // the grant is rewardPoints[3]. The other cases give their amount directly.
        const int cash = c.cash >= 0 ? c.cash : menu.rewardSystem->rewardPoints[3];

        // Skipped after a few seconds: nothing.
        const MenuState before = MenuState::Now();
        c.offer(menu);
        ASSERT_TRUE(run.net->playing());
        EXPECT_EQ(AdmobManager::rewardOption, c.key);
        // 3 s into an ad of 10 s, so closing it now is a skip.
        run.engine.Simulate(3);
        run.net->ClosePlaying();
        run.engine.Simulate(1);
        EXPECT_EQ(MenuState::Now().cash, before.cash);
        EXPECT_EQ(MenuState::Now().spins, before.spins);
        EXPECT_EQ(MenuState::Now().levelOpen, before.levelOpen);
        EXPECT_EQ(AdmobManager::rewardOption, c.key) << "a key not earned stays pending";

        // Watched to its end: the grant, once.
        run.FillAll();
        // Offered again rather than resumed: the new ad has to run its full length before anything
        // is paid.
        c.offer(menu);
        ASSERT_TRUE(run.net->playing());
        run.WatchToTheEnd();
        const MenuState after = MenuState::Now();
        EXPECT_EQ(after.cash, before.cash + cash);
        EXPECT_EQ(after.spins, before.spins + c.spins);
        // Written with `or`, so a level that was open already would not be expected to close.
        EXPECT_EQ(after.levelOpen, c.opensLevel || before.levelOpen);
        EXPECT_EQ(AdmobManager::rewardOption, "");
        EXPECT_EQ(run.manager->grants(c.key), 1);
        // The grant cleared the key, so calling the dispatch again finds nothing to pay.
        run.manager->AllRewardsOnWatchingRewardedAds();
        EXPECT_EQ(MenuState::Now().cash, after.cash) << "a second dispatch paid again";
        EXPECT_EQ(MenuState::Now().spins, after.spins);
        EXPECT_FALSE(run.Showing(menu.noAdNotice));
        EXPECT_FALSE(run.Showing(run.manager->noAdsAvailable));
    }
}

// The wheel's prize is doubled once: after a paid doubling its "x2 (AD)" goes inert, and an ad
// watched for it anyway pays nothing more, until the next prize.
TEST(AdmobMenuOfferTest, TheWheelsPrizeIsDoubledOncePerSpin) {
    AdsRun run;
    run.StartMenu();
    if (testing::Test::HasFatalFailure()) return;
    run.Answer(run.Rewarded());
    SpinWheel& wheel = *run.menu->spinWheel;
    ASSERT_NE(wheel.doubleButton.Get(), nullptr);

    // Takes the place of a spin that stopped at 40: it pays the prize at once and makes the button
    // live. `won` is read after it and so already holds those 40.
    wheel.SpinWheelCheck(40);
    const int won = MenuState::Now().cash;
    EXPECT_TRUE(wheel.doubleButton->interactable);
    wheel.DoubleCoins();
    ASSERT_TRUE(run.net->playing());
    run.WatchToTheEnd();
    EXPECT_EQ(MenuState::Now().cash, won + 40);
    EXPECT_FALSE(wheel.doubleButton->interactable);

    // A new ad is supplied so that the offer can really play. That nothing is paid afterwards is
    // then the wheel's doing and not for want of an ad.
    run.FillAll();
    wheel.DoubleCoins();  // as a key or a stale tap would
    ASSERT_TRUE(run.net->playing());
    run.WatchToTheEnd();
    EXPECT_EQ(MenuState::Now().cash, won + 40) << "one prize paid twice over";

    run.FillAll();
    wheel.SpinWheelCheck(20);
    EXPECT_TRUE(wheel.doubleButton->interactable) << "a new prize can be doubled";
    wheel.DoubleCoins();
    ASSERT_TRUE(run.net->playing());
    run.WatchToTheEnd();
    // 40 from the first doubling, 20 for the new prize and 20 for doubling it.
    EXPECT_EQ(MenuState::Now().cash, won + 40 + 20 + 20);
}

TEST(AdmobMenuOfferTest, KeysWithoutAGrantInThisGameGrantNothingAndAreCleared) {
    AdsRun run;
    run.StartMenu();
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    run.Answer(run.Rewarded());
    // With a wheel prize and a day's reward in place, a key matched by mistake would have
    // something to pay and would show up in the cash.
    run.menu->spinWheel->spinReward = 40;
    PlayerPrefs::SetInt("Day", 3);
    // Known keys no offer makes, near misses of real ones, and nothing at all.
    for (const char* key : {"SkipLevel", "DoubleCoins", "DoubleCoins1", "DoubleCoins2", "coins", "Coins ",
                            "FreeSpins", "freecash", ""}) {
        SCOPED_TRACE(std::string("'") + key + "'");
        const MenuState before = MenuState::Now();
        // Set by hand and shown directly, past the menu's offers, which only use keys of their
        // own. The match must be exact: "coins" and "Coins " differ from "Coins" by one letter's
        // case and one space, and pay nothing.
        AdmobManager::rewardOption = key;
        run.manager->ShowRewardBasedVideo();
        ASSERT_TRUE(run.net->playing());
        run.WatchToTheEnd();
        EXPECT_EQ(MenuState::Now().cash, before.cash);
        EXPECT_EQ(MenuState::Now().spins, before.spins);
        EXPECT_EQ(MenuState::Now().levelOpen, before.levelOpen);
        // Even a key without a grant is used up by a watched ad, so it cannot still be pending
        // when the next ad ends.
        EXPECT_EQ(AdmobManager::rewardOption, "");
        run.FillAll();
    }
}

TEST(AdmobMenuOfferTest, WithNoAdTheMenuShowsOnlyTheManagersPanel) {
    struct Case {
        const char* name;
        bool online;
        // The key expected after the failed offer: cleared when the network is there but has no
        // ad, still pending when the network cannot be reached.
        const char* keyLeft;
    } cases[] = {{"no fill", true, ""}, {"offline", false, "Coins"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AdsRun run;
        run.StartMenu();
        if (testing::Test::HasFatalFailure()) return;
        run.Answer({});
        // Cut off only after the start-up loads were answered, so in both cases the offer begins
        // with an empty queue and no ad.
        run.net->SetReachable(c.online);
        const int cash = GameData::Instance()->Cash();
        run.menu->WatchAdToGetCoins();
        run.engine.Frame();
        EXPECT_TRUE(run.Showing(run.manager->noAdsAvailable));
        EXPECT_FALSE(run.Showing(run.menu->noAdNotice)) << "two notices for one offer";
        EXPECT_EQ(AdmobManager::rewardOption, c.keyLeft);
        // Online, the failed offer asks for two new loads. Offline it asks for none.
        EXPECT_EQ(run.net->waiting(), c.online ? 2u : 0u);
        run.engine.Simulate(2);
        EXPECT_EQ(GameData::Instance()->Cash(), cash);
    }
}

TEST(AdmobMenuOfferTest, WithOnlySlotTwoReadyItShowsAndTheNextFailedOfferAsksForSlotTwoAgain) {
    AdsRun run;
    run.StartMenu();
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    run.Answer({run.manager->ANDROID_RewardedIdMy2});
    run.menu->WatchAdToGetCoins();
    ASSERT_TRUE(run.net->playing());
    EXPECT_EQ(run.net->playing()->ad->unitId(), run.manager->ANDROID_RewardedIdMy2);
    // Slots 0 and 1 hold no ad, so the show goes on to slot 2 and leaves that number behind for
    // later requests.
    EXPECT_EQ(AdmobManager::rewardBasedVideoNo, 2);
    run.WatchToTheEnd();
    run.Answer({});  // the replacements fail
    run.menu->WatchAdToGetCoins();
    EXPECT_TRUE(run.Showing(run.manager->noAdsAvailable));
    std::vector<std::string> asked;
    // Loads of other formats may be waiting as well, and only the rewarded slots matter here.
    for (std::size_t i = 0; i < run.net->waiting(); ++i)
        if (run.net->waitingFormat(i) == AdFormat::Rewarded) asked.push_back(run.net->waitingUnit(i));
    // The request goes by rewardBasedVideoNo, still 2 from the ad shown before, so slots 0 and 1
    // are not asked for.
    EXPECT_EQ(asked, std::vector<std::string>{run.manager->ANDROID_RewardedIdMy2});
}

// --- Keys on the ad screens -----------------------------------------------------------------

TEST(AdmobControlsTest, WhileAnAdIsUpItTakesTheKeysAndTheGameBehindReadsNothing) {
    struct Press {
        const char* name;
        std::function<void(ScriptedInputSource&)> press;
    };
    // The name is the key a player presses, and the call is the input it arrives as: Escape comes
    // in as "Pause" and Enter as "TutorialNext".
    const std::vector<Press> presses = {
        {"Escape", [](ScriptedInputSource& in) { in.PressUiButton("Pause"); }},
        {"pad B", [](ScriptedInputSource& in) { in.PressUiButton("Interact"); }},
        {"Enter", [](ScriptedInputSource& in) { in.PressUiButton("TutorialNext"); }},
        {"pad A", [](ScriptedInputSource& in) { in.TapKey(KeyCode::Space); }},
    };
    AdsRun run;
    run.StartTrip();
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    run.Answer(run.Rewarded());
    // From 0 the skipped ads must leave the cash at 0, and the one watched to its end must make it
    // exactly 100.
    GameData::Instance()->SetCash(0);
    // The throttle is held down for the whole test, so a reading of 0 can only come from the ad
    // taking the controls.
    run.input->SetDriving(1, 0, 0, false);
    run.engine.Frame();
    EXPECT_EQ(InputSystem::Get().throttle(), 1);
    for (const Press& p : presses) {
        SCOPED_TRACE(p.name);
        run.hud->WatchRewardedAd("FreeCash");
        ASSERT_TRUE(run.net->playing());
        run.engine.Frame();
        EXPECT_EQ(InputSystem::Get().throttle(), 0) << "the car behind the ad still drives";
        p.press(*run.input);
        run.engine.Frame();
        EXPECT_FALSE(run.net->playing()) << "the key did not close the ad";
        EXPECT_FALSE(run.Showing(run.hud->pausePanel)) << "the key reached the game behind the ad";
        // The trip has its controls back one frame after the ad closed, so the frame with the key
        // in it still belongs to the ad.
        run.engine.Frame();
        EXPECT_EQ(Time::timeScale(), 1);
        EXPECT_EQ(InputSystem::Get().throttle(), 1);
        // Replaces the ad just used, as the next pass needs one ready.
        run.FillAll();
    }
    EXPECT_EQ(GameData::Instance()->Cash(), 0) << "a skipped ad paid";

    // Watched to its end, Escape closes it with the reward, once.
    run.hud->WatchRewardedAd("FreeCash");
    // 0.2 s past the end of the ad, so the same key that skipped it before now closes it with its
    // reward earned.
    run.engine.Simulate(run.net->playSeconds + 0.2);
    run.input->PressUiButton("Pause");
    run.engine.Frame();
    EXPECT_FALSE(run.net->playing());
    EXPECT_EQ(GameData::Instance()->Cash(), 100);

    // With no ad up the keys are the game's again.
    run.engine.Frame();
    run.input->PressUiButton("Pause");
    run.engine.Frame();
    EXPECT_TRUE(run.Showing(run.hud->pausePanel));
    EXPECT_EQ(Time::timeScale(), 0);
}

// Unlike an ad, the notice leaves driving alone and takes just the keys that mean OK. The trip
// must not act on such a key as well, or Escape would close the notice and pause the game in one
// press.
TEST(AdmobControlsTest, TheNoAdsPanelTakesEnterAndEscapeAsOkAndLeavesTheRestToTheTrip) {
    AdsRun run;
    run.StartTrip();
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    // No slot holds an ad, so each offer below brings up the notice.
    run.Answer({});
    run.input->SetDriving(1, 0, 0, false);
    for (const char* button : {"Pause", "TutorialNext"}) {
        SCOPED_TRACE(button);
        run.hud->WatchRewardedAd("FreeCash");
        run.engine.Frame();
        ASSERT_TRUE(run.Showing(run.manager->noAdsAvailable));
        EXPECT_EQ(InputSystem::Get().throttle(), 1) << "the notice took the trip's controls";
        run.input->PressUiButton(button);
        run.engine.Frame();
        EXPECT_FALSE(run.Showing(run.manager->noAdsAvailable));
        EXPECT_FALSE(run.Showing(run.hud->pausePanel)) << "the key also paused the trip";
        EXPECT_EQ(Time::timeScale(), 1);
    }
}

TEST(AdmobControlsTest, UnderTheNoAdsPanelTheMenusKeysPressNothingBeneath) {
    AdsRun run;
    run.StartMenu();
    ASSERT_FALSE(testing::Test::HasFatalFailure());
    run.Answer({});
    GameObject* canvas = GameObject::Find("MenuCanvas");
    ASSERT_NE(canvas, nullptr);
    MenuNavigator* nav = canvas->GetComponent<MenuNavigator>();
    ASSERT_NE(nav, nullptr);
    // A move by nothing, made so that the navigator has a button in focus to work with.
    nav->Move(0, 0);
    Button* beneath = nav->focused();
    ASSERT_NE(beneath, nullptr);
    int clicks = 0;
    // Counts clicks on whichever button has the focus, so the test depends on no button's name or
    // place.
    beneath->onClick.AddListener([&clicks] { ++clicks; });

    run.menu->WatchAdToGetCoins();
    run.engine.Frame();
    ASSERT_TRUE(run.Showing(run.manager->noAdsAvailable));
    // Space presses the focused button when the menu has its keys, as the last lines show, so the
    // notice alone can hold it back here.
    run.input->TapKey(KeyCode::Space);
    run.engine.Frame();
    EXPECT_EQ(clicks, 0) << "Space pressed the menu's button under the notice";
    // The focus stays where it was, so the player goes on from the same button once the notice is
    // closed.
    EXPECT_EQ(nav->focused(), beneath);
    run.input->PressUiButton("TutorialNext");
    run.engine.Frame();
    EXPECT_FALSE(run.Showing(run.manager->noAdsAvailable));
    // The notice gone, the menu has its keys back.
    run.input->TapKey(KeyCode::Space);
    run.engine.Frame();
    // Exactly one: the Space pressed under the notice was dropped and not kept for later.
    EXPECT_EQ(clicks, 1);
}

}  // namespace
