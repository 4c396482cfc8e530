/*
 * Runs the game's menu scene in an engine without a player, on a pinned wall clock, and checks
 * what start-up, levels, dress-up, links, the spin wheel, the character, the backdrop and key
 * navigation do. MenuStart does the common set-up; tests that must seed preferences first or need
 * the full list of scenes build their own engine. A test calls menu methods or clicks buttons,
 * steps frames or simulated seconds, then reads the outcome from panels, labels, PlayerPrefs and
 * the cash in GameData. Those stores and MainMenu::instance are reached through static accessors,
 * so an engine has to exist before they are used. The clock is set before the scene is built,
 * because the daily reward depends on the weekday found at start-up.
 */
#include "tests/ScratchDir.h"
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/platform/Application.h"
#include "engine/platform/LocalClock.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/Text.h"
#include "game/frontend/LanguageHelper.h"
#include "game/menu/MainMenu.h"
#include "game/menu/MenuNavigator.h"
#include "game/menu/MenuPlayer.h"
#include "game/menu/QuadBackgroundScroll.h"
#include "game/menu/RewardSystem.h"
#include "game/menu/SpinArrow.h"
#include "game/menu/SpinWheel.h"
#include "game/profile/GameData.h"
#include "game/scenes/GameScenes.h"
#include "game/scenes/MenuScene.h"

using namespace torvan;

namespace {

// Text that does not parse marks the test as failed but does not stop it: the caller carries on
// with a default LocalDateTime. ASSERT_TRUE cannot be used here, since it returns without a value.
LocalDateTime At(const char* text) {
    auto t = ParseLocalDateTime(text);
    EXPECT_TRUE(t.has_value()) << text;
    return t.value_or(LocalDateTime{});
}

// One start of the menu on a pinned wall clock; the engine keeps its preferences in memory
// unless a data directory is given, so a second MenuStart on the same directory is a restart.
struct MenuStart {
    // The order matters: the clock is pinned before the scene exists, because the day check runs
    // in the first frames, and MainMenu::instance is read only after those frames. It can still be
    // null if the menu did not come up, which the first test asserts.
    explicit MenuStart(const char* clock, const std::string& dataDir = {}) : engine(Options(dataDir)) {
        engine.System<LocalClock>().Set(At(clock));
        engine.CreateScene("Menu", [](Scene& s) { BuildMenuScene(s); });
        engine.Frame();
        engine.Frame();
        menu = MainMenu::instance.Get();
    }
    // Static, because it is called in the initialiser list to construct the engine, before the
    // rest of the object is ready.
    static Engine::Options Options(const std::string& dataDir) {
        Engine::Options o;
        o.dataDir = dataDir;
        return o;
    }
    bool RewardPanelOpen() const { return menu->dailyReward->activeSelf(); }
    // Activating the panel's object starts the wheel's timer, whose first pass runs within this
    // call, so the Spin preference and the countdown may already have changed when it returns.
    SpinWheel& OpenWheel() {
        menu->spinWheel->gameObject()->SetActive(true);
        return *menu->spinWheel.Get();
    }

    Engine engine;
    // A plain pointer to a component owned by the engine's scene. It stays good while that scene
    // is loaded; a test that reloads the menu has to hold a Ref instead.
    MainMenu* menu = nullptr;
};

struct TempDir : torvan::test::ScratchDir {
    TempDir() : ScratchDir("torvan-menu") {}
};

// --- Start-up, defaults and the day check ---------------------------------------------------------

TEST(MenuStartTest, TheFirstStartOpensTheDailyRewardAndStoresTheDefaultsButNotDiaperZero) {
    MenuStart start("2026-12-24T14:00:00");
    ASSERT_NE(start.menu, nullptr);
    EXPECT_TRUE(start.RewardPanelOpen());
    EXPECT_EQ(PlayerPrefs::GetInt("Start"), 1);
    EXPECT_TRUE(PlayerPrefs::HasKey("Volume"));
    EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("Volume"), 1.0f);
    for (const char* key : {"Hair0", "Cloth0", "Eyes0", "Chapter1Level0", "Chapter2Level0"})
        EXPECT_EQ(PlayerPrefs::GetString(key), "Unlocked") << key;
    // The one starter item left locked; the dress-up test relies on this when it selects diaper 0
    // and expects a buy button.
    EXPECT_EQ(PlayerPrefs::GetString("Diper0"), "");
    const std::string quality = PlayerPrefs::GetString("Quality");
    // Any of the three names passes, so the test does not depend on which quality the start-up
    // picks.
    EXPECT_TRUE(quality == "Low" || quality == "Medium" || quality == "High") << "'" << quality << "'";
    // The first start's reward day has no weekday yet: nothing but a claim or a later start writes it.
    EXPECT_EQ(PlayerPrefs::GetString("RewardDay"), "");
    EXPECT_EQ(MainMenu::GameMode, 0);
    EXPECT_EQ(start.menu->coinsText->text, "500");
}

TEST(MenuStartTest, ASecondStartOnTheSameWeekdayIsANewRewardDayUnlessTheFirstWasClaimed) {
    // Both runs differ only in the Claim call, so any difference in the second start comes from
    // what claiming stored.
    for (bool claimed : {false, true}) {
        SCOPED_TRACE(claimed ? "claimed" : "not claimed");
        // Declared outside the inner block, so the directory outlives both starts and carries the
        // preferences from one to the other.
        TempDir dir;
        {
            // The block ends this engine before the second one starts, so the two share nothing
            // but what was written to the directory.
            MenuStart first("2026-12-24T14:00:00", dir.path);
            if (claimed) first.menu->rewardSystem->Claim();
        }
        MenuStart second("2026-12-24T18:00:00", dir.path);
        EXPECT_EQ(second.RewardPanelOpen(), !claimed);
        // Without a claim RewardDay is still empty, which differs from Thursday, so the second
        // start counts as a new day and Day goes from 0 to 1. A claim has already stored Thursday,
        // so Day stays 0 and Claim stays 1.
        EXPECT_EQ(PlayerPrefs::GetInt("Day"), claimed ? 0 : 1);
        EXPECT_EQ(PlayerPrefs::GetInt("Claim"), claimed ? 1 : 0);
        EXPECT_EQ(PlayerPrefs::GetString("RewardDay"), "Thursday");
    }
}

TEST(MenuStartTest, TheDayCheckMovesOnOneDayPerStartOnAnotherWeekdayAndWrapsAfterSix) {
    // One stored state, the clock of the next start, and the Day expected afterwards. newDay also
    // stands for the reset of Claim and the opening of the reward panel, which go together.
    struct Case {
        const char* storedWeekday;
        int storedDay;
        const char* clock;
        int day;
        bool newDay;
    };
    const Case cases[] = {
        {"Monday", 2, "2026-12-22T09:00:00", 3, true},   // claimed Monday, started Tuesday
        {"Monday", 6, "2026-12-22T09:00:00", 0, true},   // the seventh day wraps to the first
        {"Tuesday", 4, "2026-12-22T23:59:00", 4, false}, // same weekday: same day
        {"Tuesday", 4, "2026-12-29T08:00:00", 4, false}, // a week later is the same weekday
        {"Monday", 1, "2027-01-09T08:00:00", 2, true},   // days away count once
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.storedWeekday) + " -> " + c.clock);
        Engine engine;
        engine.System<LocalClock>().Set(At(c.clock));
        // The preferences are seeded after the engine exists and before the scene is built, so the
        // day check finds them. Start at 1 makes this a later start, and Claim at 1 makes a reset
        // visible.
        PlayerPrefs::SetInt("Start", 1);
        PlayerPrefs::SetString("RewardDay", c.storedWeekday);
        PlayerPrefs::SetInt("Day", c.storedDay);
        PlayerPrefs::SetInt("Claim", 1);
        engine.CreateScene("Menu", [](Scene& s) { BuildMenuScene(s); });
        engine.Frame();
        MainMenu* menu = MainMenu::instance.Get();
        ASSERT_NE(menu, nullptr);
        // Only the weekday names are compared, and a difference adds one step modulo seven: 2
        // becomes 3, 6 becomes 0, and Monday to a Saturday twelve days or more later still gives 1
        // to 2.
        EXPECT_EQ(PlayerPrefs::GetInt("Day"), c.day);
        EXPECT_EQ(PlayerPrefs::GetInt("Claim"), c.newDay ? 0 : 1);
        EXPECT_EQ(menu->dailyReward->activeSelf(), c.newDay);
        // Holds in the unchanged cases too, where the stored weekday already equals today's.
        EXPECT_EQ(PlayerPrefs::GetString("RewardDay"), LocalClock::WeekdayNameNow());
    }
}

TEST(MenuStartTest, ClaimingPaysTheDaysAmountOnceAndTheDoublingPaysItAgain) {
    MenuStart start("2026-12-24T14:00:00");
    RewardSystem& rewards = *start.menu->rewardSystem.Get();
    // Written after start-up, so the amount paid shows that Claim looks up the day when it is
    // called and uses it as the index into rewardPoints.
    PlayerPrefs::SetInt("Day", 3);
    const int before = GameData::Instance()->Cash();
    const int amount = rewards.rewardPoints[3];
    rewards.Claim();
    EXPECT_EQ(GameData::Instance()->Cash(), before + amount);
    EXPECT_EQ(rewards.congratesText->text, std::to_string(amount));
    EXPECT_TRUE(rewards.congratesPanel->activeSelf());
    EXPECT_EQ(PlayerPrefs::GetInt("Claim"), 1);
    EXPECT_EQ(PlayerPrefs::GetString("RewardDay"), "Thursday");
    // A second tap on the claim button must not pay the day again.
    rewards.claimButton->Click();
    EXPECT_EQ(GameData::Instance()->Cash(), before + amount);
    // Pays the same amount on top of the claim rather than twice the amount, so the total is 2 *
    // amount, while the panel's text goes from amount to 2 * amount.
    rewards.RewardDoubleCoins();
    EXPECT_EQ(GameData::Instance()->Cash(), before + 2 * amount);
    EXPECT_EQ(rewards.congratesText->text, std::to_string(2 * amount));
    EXPECT_EQ(start.menu->coinsText->text, std::to_string(before + 2 * amount));
}

TEST(MenuStartTest, TheMenusWordsFollowTheStoredLanguage) {
    Engine engine;
    engine.System<LocalClock>().Set(At("2026-12-24T14:00:00"));
    engine.CreateScene("Menu", [](Scene& s) { BuildMenuScene(s); });
    engine.Frame();
    // Looks the label up on each call, so it reads the text as it stands after the latest
    // SetLanguage.
    auto label = [] { return GameObject::Find("PlayButtonLabel")->GetComponent<Text>()->text; };
    EXPECT_EQ(label(), "PLAY") << "no language stored: the scene's own text";
    // No frame is run after the change: the label has to be updated by the time SetLanguage
    // returns.
    SetLanguage("Spanish");
    const std::string spanish = label();
    EXPECT_FALSE(spanish.empty());
    EXPECT_NE(spanish, "PLAY");
    SetLanguage("Japanese");
    // The words are compared only with each other, so a translation can be reworded without
    // touching this test.
    EXPECT_NE(label(), spanish);
}

// --- Levels ---------------------------------------------------------------------------------

std::vector<int> ShinesShown(const MainMenu& menu) {
    // Collects every lit index instead of stopping at the first, so comparing with {2} also proves
    // that no other level is highlighted.
    std::vector<int> shown;
    for (std::size_t i = 0; i < menu.shines.size(); ++i)
        if (menu.shines[i]->activeSelf()) shown.push_back(static_cast<int>(i));
    return shown;
}

TEST(MenuLevelsTest, TheLastOpenLevelIsHighlightedAndLockedOnesShowTheirPriceOrComingSoon) {
    MenuStart start("2026-12-24T14:00:00");
    MainMenu& menu = *start.menu;
    menu.UnlockLevel();  // chapter 0: nothing happens
    EXPECT_TRUE(ShinesShown(menu).empty());

    menu.SelectChpater(1);
    EXPECT_EQ(ShinesShown(menu), std::vector<int>{0});
    // A level button's lock is its first child, and an inactive lock means the level is open.
    EXPECT_FALSE(menu.levelButtons[0]->transform()->GetChild(0)->gameObject()->activeSelf()) << "level 0's lock";
    EXPECT_TRUE(menu.levelButtons[1]->transform()->GetChild(0)->gameObject()->activeSelf()) << "level 1's lock";

    // Opens level 2 behind the menu's back while level 1 stays locked. NextPlayerSelection has to
    // read the preferences again, and the highlight goes to the highest open level, 2, not to the
    // count of open levels.
    PlayerPrefs::SetString("Chapter1Level2", "Unlocked");
    menu.NextPlayerSelection();
    EXPECT_EQ(ShinesShown(menu), std::vector<int>{2});
    // Picking an open level moves the highlight to it and stores it as the chapter's level, even
    // when a higher one is open.
    menu.SelectLevel(0);
    EXPECT_EQ(ShinesShown(menu), std::vector<int>{0});
    EXPECT_EQ(PlayerPrefs::GetInt("Chapter1Level"), 0);

    menu.SelectLevel(3);
    EXPECT_TRUE(menu.lockedlevelPanel->activeSelf());
    EXPECT_EQ(menu.levelPriceText->text, "YOU NEED " + std::to_string(menu.levelPrices[3]) + " COINS TO UNLOCK THIS LEVEL.");
    EXPECT_FALSE(menu.coming->activeSelf());

    // Chapter 1 has fewer levels than buttons: the last button is still to come.
    const int beyond = menu.GameMode1Levels;
    // Levels count from 0, so with GameMode1Levels of them this number is the first index without
    // a level. The assertion stops the test before SelectLevel is given an index with no button.
    ASSERT_LT(beyond, static_cast<int>(menu.levelButtons.size()));
    menu.SelectLevel(beyond);
    EXPECT_TRUE(menu.coming->activeSelf());
}

TEST(MenuLevelsTest, UnlockingALevelSpendsTheProfilesCashOrSaysThereIsNotEnough) {
    MenuStart start("2026-12-24T14:00:00");
    MainMenu& menu = *start.menu;
    menu.SelectChpater(2);
    const int price = menu.levelPrices[1];
    // One coin short is the closest amount that must be refused; the refusal must leave both the
    // cash and the level's key as they were.
    GameData::Instance()->SetCash(price - 1);
    menu.SelectLevel(1);
    menu.UnlockLevelYes();
    EXPECT_TRUE(menu.notEnoughPanelLevel->activeSelf());
    EXPECT_EQ(PlayerPrefs::GetString("Chapter2Level1"), "");
    EXPECT_EQ(GameData::Instance()->Cash(), price - 1);

    // Seven coins over the price makes the remainder prove that exactly the price was taken, once.
    GameData::Instance()->SetCash(price + 7);
    // Level 1 is still the selected level from before the refusal, so it is not selected again.
    menu.UnlockLevelYes();
    EXPECT_EQ(PlayerPrefs::GetString("Chapter2Level1"), "Unlocked");
    EXPECT_EQ(PlayerPrefs::GetInt("Chapter2Level"), 1);
    EXPECT_EQ(GameData::Instance()->Cash(), 7);
    EXPECT_EQ(menu.coinsText->text, "7");
    EXPECT_EQ(ShinesShown(menu), std::vector<int>{1});

    // The ad's reward opens the selected level without a price.
    menu.SelectLevel(2);
    // Works on the level chosen by the last SelectLevel, so that call has to come first. The cash
    // stays at 7.
    menu.RewardUnlockLevel();
    EXPECT_EQ(PlayerPrefs::GetString("Chapter2Level2"), "Unlocked");
    EXPECT_EQ(GameData::Instance()->Cash(), 7);
    EXPECT_FALSE(menu.notEnoughPanelLevel->activeSelf());
}

TEST(MenuLevelsTest, PlayAgainStoresLevelZeroUnderChapterOneEvenInChapterTwoAndLeavesForTheTrip) {
    MenuStart start("2026-12-24T14:00:00");
    MainMenu& menu = *start.menu;
    // Different non-zero values in the two keys show which one ContinueAgain writes: only chapter
    // 1's becomes 0, though chapter 2 is selected.
    PlayerPrefs::SetInt("Chapter1Level", 3);
    PlayerPrefs::SetInt("Chapter2Level", 2);
    menu.SelectChpater(2);
    menu.ContinueAgain();
    EXPECT_EQ(PlayerPrefs::GetInt("Chapter1Level"), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("Chapter2Level"), 2);
    EXPECT_TRUE(menu.loading->activeSelf());
    EXPECT_TRUE(menu.leaving());
    ASSERT_TRUE(menu.sceneLoader.Get());
    // The loader exists but is switched off; enabling it is what starts the move to the next
    // scene, so its enabled flag marks the end of the wait.
    EXPECT_FALSE(menu.sceneLoader->enabled());
    // The two steps bracket the 2.5 s delay: 2.4 s is just short of it, and 2.6 s in all is just
    // past it.
    start.engine.Simulate(2.4);
    EXPECT_FALSE(menu.sceneLoader->enabled()) << "the loading screen shows for 2.5 s first";
    start.engine.Simulate(0.2);
    EXPECT_TRUE(menu.sceneLoader->enabled()) << "then its loader takes the game to the trip";
}

TEST(MenuLevelsTest, BalloonModesStoreTheirNameAndReloadTheMenuAfterTheLoadingScreen) {
    struct Case {
        // A pointer to the MainMenu method that a mode's button stands for, so one loop body can
        // drive all five.
        void (MainMenu::*mode)();
        const char* stored;
    } cases[] = {{&MainMenu::PlayBalloon123, "123"},
                 {&MainMenu::PlayBalloonABC, "ABC"},
                 {&MainMenu::PlayBalloonChallenge, "Challeng"},
                 {&MainMenu::PlayBalloonFree, "Free"},
                 {&MainMenu::PlayBalloonArcher, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        Engine engine;
        engine.System<LocalClock>().Set(At("2026-12-24T14:00:00"));
        // Registers the game's scenes instead of building the menu alone, since the mode has to
        // load a scene again when the wait is over. Index 1 is the menu.
        AddGameScenes(engine, GameOptions{});
        engine.LoadScene(1);
        engine.RunFrames(2);
        MainMenu* first = MainMenu::instance.Get();
        ASSERT_NE(first, nullptr);
        // A Ref reads as null once its object is destroyed. That makes it the way to see that the
        // menu was replaced; the plain pointer must not be used after the reload.
        const Ref<MainMenu> firstMenu(first);
        (first->*c.mode)();
        EXPECT_EQ(PlayerPrefs::GetString("Balloon"), c.stored);
        EXPECT_TRUE(first->loading->activeSelf());
        engine.Simulate(2.4);
        EXPECT_TRUE(firstMenu.Get()) << "the loading screen shows for 2.5 s";
        // Takes the total to 2.7 s, past the 2.5 s wait, and the two frames after it let the scene
        // change finish and the new menu start.
        engine.Simulate(0.3);
        engine.RunFrames(2);
        ASSERT_NE(MainMenu::instance.Get(), nullptr);
        EXPECT_FALSE(firstMenu.Get()) << "a fresh menu in place of the first";
        EXPECT_EQ(engine.activeScene().name(), "Menu");
    }
}

// --- Dress-up ---------------------------------------------------------------------------------

TEST(MenuDressUpTest, BuyingSpendsCashAndPutsTheItemOnTheCharacter) {
    MenuStart start("2026-12-24T14:00:00");
    MainMenu& menu = *start.menu;
    // Gives the index of the worn item only when exactly one is active. None or several give -2,
    // which matches no index, so every use also checks that the old item was taken off.
    auto shown = [](const DressUpCategory& c) {
        int on = -1, count = 0;
        for (std::size_t i = 0; i < c.items.size(); ++i)
            if (c.items[i]->activeSelf()) {
                on = static_cast<int>(i);
                ++count;
            }
        return count == 1 ? on : -2;
    };
    EXPECT_EQ(shown(menu.hair), 0) << "the stored outfit is worn from the start";

    menu.SelectHair(2);
    EXPECT_EQ(shown(menu.hair), 2) << "a locked item can be tried on";
    EXPECT_TRUE(menu.hair.buyButton->activeSelf());
    EXPECT_FALSE(menu.nextButton->activeSelf());
    // Trying on changes only what is shown; the Hair preference keeps the last owned choice until
    // the purchase goes through.
    EXPECT_EQ(PlayerPrefs::GetInt("Hair"), 0) << "only owned items are kept";

    const int price = menu.hair.prices[2];
    GameData::Instance()->SetCash(price - 1);
    menu.BuyHair();
    EXPECT_TRUE(menu.notEnoughPanel->activeSelf());
    // The character is hidden while the not-enough panel is up, and comes back when the panel
    // closes.
    EXPECT_FALSE(menu.Baby->activeSelf());
    EXPECT_EQ(PlayerPrefs::GetString("Hair2"), "");

    menu.RewardCoins();
    // The reward adds 500 to the price - 1 left after the refusal, which gives price + 499, enough
    // for the item.
    EXPECT_EQ(GameData::Instance()->Cash(), price - 1 + 500);
    EXPECT_EQ(menu.coinsText->text, std::to_string(price + 499));
    // The panel does not close at once but after a short delay that has run out by 0.3 s.
    start.engine.Simulate(0.3);
    EXPECT_TRUE(menu.Baby->activeSelf());
    EXPECT_FALSE(menu.notEnoughPanel->activeSelf());

    // Hair 2 is still selected, so buying needs no new selection. From price + 499 it leaves 499.
    menu.BuyHair();
    EXPECT_EQ(PlayerPrefs::GetString("Hair2"), "Unlocked");
    EXPECT_EQ(PlayerPrefs::GetInt("Hair"), 2);
    EXPECT_EQ(GameData::Instance()->Cash(), 499);
    EXPECT_EQ(shown(menu.hair), 2);
    EXPECT_FALSE(menu.hair.buyButton->activeSelf());
    EXPECT_TRUE(menu.nextButton->activeSelf());
    // Hair's lock badge is its button's second child.
    EXPECT_FALSE(menu.hair.buttons[2]->transform()->GetChild(1)->gameObject()->activeSelf());
    // Only the bought item loses its badge; the next one keeps its own.
    EXPECT_TRUE(menu.hair.buttons[3]->transform()->GetChild(1)->gameObject()->activeSelf());

    // Diaper 0 is not owned at first start, so selecting it offers it for sale.
    menu.SelectDiper(0);
    EXPECT_TRUE(menu.diper.buyButton->activeSelf());
    // For diapers the lock is the button's first child, unlike hair, where it is the second.
    EXPECT_TRUE(menu.diper.buttons[0]->transform()->GetChild(0)->gameObject()->activeSelf());
}

// --- Links ------------------------------------------------------------------------------------

TEST(MenuLinksTest, TheLinksOpenTheirConfiguredAddressesThroughThePlatform) {
    MenuStart start("2026-12-24T14:00:00");
    std::vector<std::string> opened;
    // Replaces the platform's opener with one that records the address and reports success, so no
    // browser starts and the order of the calls can be checked.
    start.engine.System<UrlOpener>().SetOpener([&opened](const std::string& a) {
        opened.push_back(a);
        return true;
    });
    MainMenu& menu = *start.menu;
    menu.RateUs();
    menu.MoreGames();
    menu.PrivacyPolicy();
    ASSERT_EQ(opened.size(), 3u);
    // The store link is put together from two fields, the listing address followed by the package
    // name; the other two are used as they stand.
    EXPECT_EQ(opened[0], menu.storeListingAddress + menu.packageName);
    EXPECT_EQ(opened[1], menu.developerPageAddress);
    EXPECT_EQ(opened[2], menu.privacyPolicyAddress);
    // The log is muted only around the address that is refused, and switched back on so later
    // messages still show.
    Log::SetQuiet(true);
    menu.privacyPolicyAddress = "file:///etc/passwd";
    menu.PrivacyPolicy();
    Log::SetQuiet(false);
    EXPECT_EQ(opened.size(), 3u) << "only http and https addresses leave the game";
}

// --- Spin wheel ---------------------------------------------------------------------------------

TEST(MenuSpinTest, TheCountdownShowsWholeMinutesAndRoundedSeconds) {
    struct Case {
        // Seconds left. Minutes are cut down to whole ones while seconds are rounded without a
        // carry: 59.6 gives 0 minutes and 60 seconds, 3599.5 gives 59 and 60, and 61.4 gives 1 and
        // 1. No part is padded with zeros.
        float remaining;
        const char* text;
    } cases[] = {{3000, "0:50:0"}, {59.6f, "0:0:60"}, {1800, "0:30:0"}, {61.4f, "0:1:1"}, {3599.5f, "0:59:60"}};
    for (const Case& c : cases) EXPECT_EQ(MainMenu::CountdownText(c.remaining), c.text) << c.remaining;
}

TEST(MenuSpinTest, AFirstOpeningWithNoStoredKeysGrantsASpinAtTwoButCountsDownAfterMidnight) {
    {
        // With nothing stored the last spin counts as time 0, so the hour was up at 01:00 and
        // 14:00 is well past it.
        MenuStart start("2026-12-24T14:00:00");
        SpinWheel& wheel = start.OpenWheel();
        start.engine.Frame();
        EXPECT_EQ(PlayerPrefs::GetInt("Spin"), 1);
        EXPECT_TRUE(wheel.spinButton->gameObject()->activeSelf());
        EXPECT_FALSE(wheel.timeMainText->activeSelf());
        start.engine.Simulate(3);
        EXPECT_EQ(PlayerPrefs::GetInt("Spin"), 1) << "one spin, not one per second";
    }
    {
        MenuStart start("2026-12-24T00:29:00");
        // Set just before the wheel opens, because simulated time moves the clock on. The first
        // pass then sees exactly 1800 s since the stored 0 and shows 3600 - 1800 = 1800 s, which
        // is 0:30:0.
        start.engine.System<LocalClock>().Set(At("2026-12-24T00:30:00"));
        SpinWheel& wheel = start.OpenWheel();  // its timer's first pass runs at once
        EXPECT_EQ(PlayerPrefs::GetInt("Spin"), 0) << "00:30 is after the stored 0, not before it";
        EXPECT_EQ(wheel.timeLeft->text, "0:30:0");
        EXPECT_TRUE(wheel.timeMainText->activeSelf());
        EXPECT_FALSE(wheel.spinButton->gameObject()->activeSelf());
        start.engine.Simulate(1.05);
        // Only hours and minutes are compared, since the seconds depend on when the last tick
        // fell.
        EXPECT_EQ(start.menu->timeLeft->text.substr(0, 5), "0:29:") << "the main screen counts down too";
        start.engine.System<LocalClock>().Set(At("2026-12-24T00:59:58"));
        // The clock reaches 00:59:59.1, still inside the hour. The next 2 s take it to 01:00:01.1,
        // past the point where the spin is granted.
        start.engine.Simulate(1.1);
        EXPECT_EQ(PlayerPrefs::GetInt("Spin"), 0);
        start.engine.Simulate(2);
        EXPECT_EQ(PlayerPrefs::GetInt("Spin"), 1) << "the hour is up at 01:00";
        EXPECT_TRUE(wheel.spinButton->gameObject()->activeSelf());
    }
}

// Lets a spin run out and returns the prize paid.
int SpinToTheEnd(MenuStart& start, SpinWheel& wheel) {
    // The prize is measured as the change in cash, independent of the wheel's own spinReward. The
    // caller must have a spin available, or the click starts nothing.
    const int before = GameData::Instance()->Cash();
    wheel.spinButton->Click();
    EXPECT_TRUE(wheel.isSpinWheel);
    EXPECT_FALSE(wheel.backButton->activeSelf());
    // The limit keeps a wheel that does not stop from hanging the run. A spin of n degrees losing
    // 0.1 a frame lasts about 10 n frames, so the fastest, 29, needs about 290 of the 600.
    for (int i = 0; i < 600 && !wheel.congratePanel->activeSelf(); ++i) start.engine.Frame();
    EXPECT_TRUE(wheel.congratePanel->activeSelf()) << "the arrow read a segment";
    return GameData::Instance()->Cash() - before;
}

TEST(MenuSpinTest, TheWheelTurnsFrameByFrameAndPaysTheSegmentUnderTheArrow) {
    MenuStart start("2026-12-24T14:00:00");
    SpinWheel& wheel = start.OpenWheel();
    start.engine.Frame();
    ASSERT_EQ(PlayerPrefs::GetInt("Spin"), 1);
    const int prize = SpinToTheEnd(start, wheel);
    EXPECT_EQ(wheel.spinReward, prize);
    EXPECT_EQ(wheel.congrateMsg->text, std::to_string(prize));
    EXPECT_EQ(PlayerPrefs::GetInt("Spin"), 0);
    // TimeSpin holds seconds since midnight, so 14:00 is 50400.
    EXPECT_NEAR(PlayerPrefs::GetFloat("TimeSpin"), 14 * 3600.0f, 0.1f) << "the last tick's time";
    EXPECT_TRUE(wheel.backButton->activeSelf());
    EXPECT_TRUE(wheel.otherPanel->activeSelf());

    // The spin of n degrees per frame, less 0.1 a frame, turns about 5 n^2 degrees...
    const float turned = wheel.turnedDegrees();
    // Adding n, n - 0.1 and so on down to 0.1 gives 5 n^2 + n / 2, at most 14.5 degrees over for n
    // = 29. The slack of 20 covers that, so the bounds for n from 15 to 29 are 1105 and 4225.
    EXPECT_GE(turned, 5 * 15 * 15 - 20);
    EXPECT_LE(turned, 5 * 29 * 29 + 20);
    // ...and the segment that ends under the arrow is the one the player was paid.
    Transform* spin = wheel.spin->transform();
    const Vector3 arrow = wheel.arrow->transform()->position();
    Transform* nearest = nullptr;
    float best = 1e9f;
    // Finds the segment by distance alone, apart from the wheel's own reading of the arrow. Each
    // child of the wheel is named after its prize, so the nearest one's name must match the cash
    // paid.
    for (int i = 0; i < spin->childCount(); ++i) {
        const float d = (spin->GetChild(i)->position() - arrow).magnitude();
        if (d < best) {
            best = d;
            nearest = spin->GetChild(i);
        }
    }
    ASSERT_NE(nearest, nullptr);
    EXPECT_EQ(std::to_string(prize), nearest->gameObject()->name);

    // The doubling pays the prize again and shows twice it.
    const int cash = GameData::Instance()->Cash();
    // Pays spinReward a second time; the label shows the sum of both payments, not the second one.
    wheel.RewardCoins();
    EXPECT_EQ(GameData::Instance()->Cash(), cash + prize);
    EXPECT_EQ(wheel.congrateMsg->text, std::to_string(2 * prize));
}

TEST(MenuSpinTest, ASpinAtHalfPastElevenCountsDownToMidnightWhichGrantsOneSpinOnce) {
    MenuStart start("2026-12-24T23:30:00");
    // Grants the spin directly, so the test does not rest on the timer handing one out first.
    PlayerPrefs::SetInt("Spin", 1);
    SpinWheel& wheel = start.OpenWheel();
    start.engine.Frame();
    SpinToTheEnd(start, wheel);
    EXPECT_NEAR(PlayerPrefs::GetFloat("TimeSpin"), 23.5f * 3600, 1.0f);
    // Just over a second, so the timer ticks again and the label shows the new countdown from the
    // full hour.
    start.engine.Simulate(1.1);
    // The countdown shows the hour, but midnight comes first.
    EXPECT_EQ(wheel.timeLeft->text.substr(0, 5), "0:59:");
    // Five seconds before midnight, then past it.
    start.engine.System<LocalClock>().Set(At("2026-12-24T23:59:55"));
    // Brings the clock to 23:59:56.1, still before midnight. The next 6 s end at about 00:00:02,
    // where the time of day is far below the stored 84600, and a spin is granted although the hour
    // would run until 00:30.
    start.engine.Simulate(1.1);
    EXPECT_EQ(PlayerPrefs::GetInt("Spin"), 0);
    start.engine.Simulate(6);
    EXPECT_EQ(PlayerPrefs::GetInt("Spin"), 1);
    EXPECT_TRUE(SpinWheel::isGetSpin());
    // Reopening the panel does not grant the after-midnight spin again in this run.
    wheel.gameObject()->SetActive(false);
    // Activating the panel again starts its timer afresh while the clock is still below the stored
    // time. isGetSpin is static, so it outlasts the reopening and Spin stays 1 instead of growing.
    wheel.gameObject()->SetActive(true);
    start.engine.Simulate(2);
    EXPECT_EQ(PlayerPrefs::GetInt("Spin"), 1);
}

// --- The menu character and the backdrop -----------------------------------------------------

TEST(MenuCharacterTest, TwoTapsASecondApartCryTwiceButPlayTheClickOnce) {
    MenuStart start("2026-12-24T14:00:00");
    // The daily reward is up at first start and hides the character; close it as a player would.
    GameObject::Find("DailyRewardClose")->GetComponent<Button>()->Click();
    start.engine.Frame();
    GameObject* baby = start.menu->Baby.Get();
    ASSERT_TRUE(baby->activeInHierarchy());
    start.engine.Simulate(0.2);  // the close button's own click has died away
    auto* player = baby->GetComponent<MenuPlayer>();
    auto* animator = baby->GetComponent<Animator>();
    auto* voice = baby->GetComponent<AudioSource>();
    // The cast is unchecked, so it holds only while the engine runs on NullAudioBackend, whose
    // list of voices can be inspected.
    auto& backend = static_cast<NullAudioBackend&>(AudioSystem::Get().backend());
    // A sound is seen in many frames but keeps its voice id, so the size of each set is the number
    // of times the clip was played.
    std::set<uint64_t> clickVoices;
    std::set<uint64_t> normalVoices;
    int cries = 0;
    bool wasCrying = false;
    // Runs frame by frame, counting each as 0.02 s, because a short sound or state could begin and
    // end between two checks spaced further apart.
    auto watch = [&](double seconds) {
        for (double t = 0; t < seconds; t += 0.02) {
            start.engine.Frame();
            for (const AudioVoice& v : backend.voices()) {
                if (v.clip == player->clickSound) clickVoices.insert(v.id);
                if (v.clip == player->normalSound) normalVoices.insert(v.id);
            }
            const bool crying = animator->GetCurrentAnimatorStateInfo(0).IsName("Cry");
            // Counts only the change into Cry, so one cry lasting many frames adds one.
            if (crying && !wasCrying) ++cries;
            wasCrying = crying;
        }
    };
    player->Tap();
    watch(1.0);
    // A tap while crying restarts the cry; count the trigger by leaving the state first.
    EXPECT_EQ(cries, 1);
    EXPECT_EQ(voice->clip, player->clickSound);
    player->Tap();
    start.engine.Frame();
    EXPECT_FALSE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle")) << "the second tap cries too";
    // About 1.8 s after the first tap: the second tap has not started another click, and the
    // normal sound is not back yet.
    watch(0.8);
    EXPECT_EQ(clickVoices.size(), 1u);
    EXPECT_TRUE(normalVoices.empty());
    // Takes the total to about 2.2 s. The normal sound returns at 2 s from the first tap, so the
    // second tap did not restart the wait; counted from that tap it would need 3 s.
    watch(0.4);
    EXPECT_EQ(clickVoices.size(), 1u);
    EXPECT_EQ(normalVoices.size(), 1u) << "the normal sound is back 2 s after the first tap";
    EXPECT_EQ(voice->clip, player->normalSound);
    EXPECT_TRUE(player->isSound);
}

TEST(MenuCharacterTest, TheBackgroundScrollFollowsTheGameClockAndHoldsStillWhilePaused) {
    MenuStart start("2026-12-24T14:00:00");
    RenderSystem::Get().SetFramesDrawn(true);  // visibility is worked out only in drawn frames
    auto* scroll = FindObjectOfType<Utilities::QuadBackgroundScroll>();
    ASSERT_NE(scroll, nullptr);
    auto* renderer = scroll->GetComponent<MeshRenderer>();
    start.engine.Simulate(1);
    // The scroll runs only while its quad can be seen, so this has to hold before the offsets
    // below mean anything.
    ASSERT_TRUE(scroll->canRun());
    const float moving = renderer->material()->mainTextureOffset().x;
    EXPECT_NEAR(moving, Time::time() * scroll->scrollSpeed, 1e-4f);
    EXPECT_GT(moving, 0);

    // Frames still run at time scale 0 but game time stands still, and with it an offset worked
    // out from Time::time().
    Time::SetTimeScale(0);
    start.engine.Simulate(2);
    EXPECT_FLOAT_EQ(renderer->material()->mainTextureOffset().x, moving);
    Time::SetTimeScale(1);
    start.engine.Frame();
    const float resumed = renderer->material()->mainTextureOffset().x;
    EXPECT_GT(resumed, moving);
    // One frame may add less than 0.1 s of scrolling. If the 2 s pause had been counted, the jump
    // would be about twice scrollSpeed and fail here.
    EXPECT_LT(resumed, moving + 0.1f * scroll->scrollSpeed) << "it carries on from where it stopped";
}

// --- Keyboard and pad -------------------------------------------------------------------------

TEST(MenuNavigationTest, KeysReachAButtonPressItAndEscapeBacksOutOfEachPanel) {
    MenuStart start("2026-12-24T14:00:00");
    auto& keys = InputSystem::Get().CreateSource<ScriptedInputSource>();
    auto* nav = FindObjectOfType<MenuNavigator>();
    ASSERT_NE(nav, nullptr);
    auto tap = [&](KeyCode key) {
        keys.TapKey(key);
        start.engine.Frame();
        start.engine.Frame();
    };
    // The daily reward is up at first start: Escape closes it.
    ASSERT_TRUE(start.RewardPanelOpen());
    keys.PressUiButton("Pause");  // Escape
    start.engine.Frame();
    EXPECT_FALSE(start.RewardPanelOpen());
    EXPECT_TRUE(start.menu->mainBaby->activeSelf());

    // Down from the first button walks the column; Space presses the focused one.
    keys.SetAxis("Vertical", -1);
    start.engine.Frame();
    // The axis goes back to centre between moves so that the next push counts as a new step and
    // not as the same one being held.
    keys.SetAxis("Vertical", 0);
    start.engine.Frame();
    // The loop below reads the focused button in its condition, so the first push must have given
    // the focus to something.
    ASSERT_NE(nav->focused(), nullptr);
    // Walks until the name matches instead of counting steps, so the order of the buttons may
    // change; after 8 steps it gives up and the assertion below reports where it stopped.
    for (int i = 0; i < 8 && nav->focused()->gameObject()->name != "SpinButton"; ++i) {
        keys.SetAxis("Vertical", -1);
        start.engine.Frame();
        keys.SetAxis("Vertical", 0);
        start.engine.Frame();
    }
    ASSERT_EQ(nav->focused()->gameObject()->name, "SpinButton");
    tap(KeyCode::Space);
    EXPECT_TRUE(start.menu->spinWheel->gameObject()->activeSelf());
    // The same key closes whichever panel is open: first the reward, now the wheel, and on the
    // bare main screen it opens the exit dialog instead.
    keys.PressUiButton("Pause");
    start.engine.Frame();
    EXPECT_FALSE(start.menu->spinWheel->gameObject()->activeSelf());

    // Escape on the main screen asks before quitting; a second Escape says no.
    keys.PressUiButton("Pause");
    start.engine.Frame();
    GameObject* exit = GameObject::Find("ExitDialog");
    ASSERT_NE(exit, nullptr);
    keys.PressUiButton("Pause");
    start.engine.Frame();
    EXPECT_FALSE(exit->activeSelf());
    // The second Escape only closes the dialog, so the engine must not have been asked to quit.
    EXPECT_FALSE(start.engine.quitRequested());
}

}  // namespace
