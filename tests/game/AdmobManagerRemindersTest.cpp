/*
 * Starts the ads manager in a real engine and checks two of its jobs: keeping a reminder pending
 * while the game is out of focus, and passing analytics events on to the event file. ManagerRun
 * builds the engine, swaps in the scripted services and runs the first frame. The reminder tests
 * then switch focus, move the wall clock and look at what is pending or was shown. Tests that
 * inspect logged events give the run a scratch directory, let the run end, and only then parse the
 * file it left there.
 */
#include "tests/ScratchDir.h"
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <algorithm>
#include <fstream>
#include <optional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/AdScriptedNetwork.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/LocalClock.h"
#include "engine/platform/Notifications.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/Button.h"
#include "game/ads/AdmobManager.h"
#include "game/menu/MainMenu.h"
#include "game/menu/MenuAds.h"
#include "game/menu/SpinWheel.h"
#include "game/profile/GameData.h"
#include "game/scenes/MenuScene.h"

using namespace torvan;
namespace fs = std::filesystem;

namespace {

struct ScratchDir : torvan::test::ScratchDir {
    ScratchDir() : torvan::test::ScratchDir("torvan-manager") {}
};

// Nine in the evening is late enough for a four or five hour delay to cross midnight, so due times
// also exercise the change of date.
LocalDateTime Evening() {
    LocalDateTime t;
    t.year = 2026;
    t.month = 12;
    t.day = 24;
    t.hour = 21;
    return t;
}

// The ads manager started as the start-up scene makes it, on a scripted ad network, a pinned
// wall clock and a recorder in place of the desktop's notification service.
struct Setup {
    // Two runs given the same directory share stored preferences, which is how a restart of the
    // game is played out.
    std::string dataDir;
    uint64_t seed = 0;
    // When empty, the analytics client keeps the status it already has.
    std::optional<AnalyticsDependencyStatus> analytics;
    bool withMenu = false;
};

struct ManagerRun {
    // The services and the clock are set before the scene is created, so the manager already meets
    // the scripted ones when it starts. A service installed later would miss whatever start-up
    // does.
    explicit ManagerRun(const Setup& setup = Setup()) : engine(Options(setup)) {
        engine.System<AdNetworkHost>().Install(std::make_unique<AdScriptedNetwork>());
        engine.System<LocalClock>().Set(Evening());
        auto s = std::make_unique<ScriptedNotificationService>();
        // The raw pointer is taken before ownership moves away on the next line. It is for looking
        // only and must not outlive the engine.
        shown = s.get();
        engine.System<LocalNotifications>().SetService(std::move(s));
        if (setup.analytics) engine.System<AnalyticsClient>().SetDependencyStatus(*setup.analytics);
        // Has to be read before the scene is built, because starting the manager cancels a
        // reminder left by an earlier run.
        leftFromBefore = engine.System<LocalNotifications>().pending().has_value();
        engine.CreateScene("StartUp", [&](Scene& s) {
            BuildAdmobManager(s);
            if (setup.withMenu) BuildMenuScene(s);
        });
        engine.Frame();
        manager = AdmobManager::instance.Get();
    }
    // Static because it is called from the initialiser list, before any member exists.
    static Engine::Options Options(const Setup& s) {
        Engine::Options o;
        o.dataDir = s.dataDir;
        o.seed = s.seed;
        return o;
    }
    std::optional<LocalNotifications::Pending> Pending() { return engine.System<LocalNotifications>().pending(); }
    // The player leaves the game and comes back: what was pending meanwhile.
    std::optional<LocalNotifications::Pending> LeaveAndReturn() {
        engine.SetFocus(false);
        // Taken while focus is lost, since regaining it clears the pending reminder. The result is
        // a copy and stays valid afterwards.
        auto p = Pending();
        engine.SetFocus(true);
        return p;
    }
    // The clock jumps in one step, and the single frame after it gives the engine its chance to
    // show a reminder that has fallen due.
    void Later(double seconds) {
        engine.System<LocalClock>().Set(engine.System<LocalClock>().Now().Plus(seconds));
        engine.Frame();
    }

    Engine engine;
    ScriptedNotificationService* shown = nullptr;
    AdmobManager* manager = nullptr;
    bool leftFromBefore = false;
};

// Expects one JSON object per line. A missing file gives an empty list, while a malformed line
// throws and fails the test.
std::vector<nlohmann::json> ReadEvents(const std::string& dataDir) {
    std::ifstream in(dataDir + "/" + AnalyticsClient::kFileName);
    std::vector<nlohmann::json> events;
    for (std::string line; std::getline(in, line);) events.push_back(nlohmann::json::parse(line));
    return events;
}

// "event name=value name=value", for comparing whole events at a glance.
std::string Brief(const nlohmann::json& e) {
    std::string s = e.at("event").get<std::string>();
    for (const auto& p : e.at("params")) s += " " + p.at("name").get<std::string>() + "=" + p.at("value").get<std::string>();
    return s;
}

TEST(AdmobManagerRemindersTest, LosingFocusKeepsTheReminderInTheProfileAndGainingItCancelsIt) {
    ManagerRun run;
    ASSERT_NE(run.manager, nullptr);
    ASSERT_FALSE(run.manager->notificationText.empty()) << "the settings ship reminder texts";
    EXPECT_FALSE(run.Pending().has_value());

    run.engine.SetFocus(false);
    const auto p = run.Pending();
    ASSERT_TRUE(p.has_value());
    const LocalNotification& n = p->notification;
    EXPECT_EQ(n.title, "Torvan Road");
    // The text is a random draw, so membership in the manager's list is all that can be expected
    // here.
    EXPECT_NE(std::find(run.manager->notificationText.begin(), run.manager->notificationText.end(), n.text),
              run.manager->notificationText.end());
    EXPECT_TRUE(n.delaySeconds == 4 * 3600 || n.delaySeconds == 5 * 3600) << n.delaySeconds;
    EXPECT_EQ(p->due.day, 25);
    // From 21:00, four hours lead to 01:00 and five hours to 02:00, both on the 25th.
    EXPECT_EQ(p->due.hour, n.delaySeconds == 4 * 3600 ? 1 : 2);
    EXPECT_EQ(n.smallIcon, "icon_1");
    EXPECT_EQ(n.largeIcon, "icon_0");
    EXPECT_EQ(n.customData, "Opened from Notification");

    run.engine.SetFocus(true);
    EXPECT_FALSE(run.Pending().has_value());
    // The reminder is also stored in the preferences. If the key stayed behind, the next start
    // would find a reminder that was already cancelled.
    EXPECT_FALSE(run.engine.prefs().HasKey(LocalNotifications::kPendingKey));
    // Six hours is past the longest delay of five, so a reminder that survived would have shown by
    // now.
    run.Later(6 * 3600);
    EXPECT_TRUE(run.shown->shown.empty()) << "a cancelled reminder never shows";
}

TEST(AdmobManagerRemindersTest, TheNextStartCancelsTheReminderLeftPending) {
    ScratchDir dir;
    {
        ManagerRun run({.dataDir = dir.path});
        run.engine.SetFocus(false);  // and the player quits from the desktop
        ASSERT_TRUE(run.Pending().has_value());
    }
    ManagerRun next({.dataDir = dir.path});
    // Shows that the reminder really outlived the first run. Without this, the next check would
    // also pass if nothing had been stored.
    EXPECT_TRUE(next.leftFromBefore);
    EXPECT_FALSE(next.Pending().has_value());
    EXPECT_FALSE(next.engine.prefs().HasKey(LocalNotifications::kPendingKey));
    next.Later(6 * 3600);
    EXPECT_TRUE(next.shown->shown.empty());
}

TEST(AdmobManagerRemindersTest, AReminderThatFallsDueWhileTheGameRunsIsShownOnce) {
    ManagerRun run;
    run.engine.SetFocus(false);
    const auto p = run.Pending();
    ASSERT_TRUE(p.has_value());
    // Focus stays lost throughout, so nothing cancels the reminder. With a four hour delay the
    // clock moves 14280 seconds, two minutes short, and the next step brings it to 14401, one
    // second past due.
    run.Later(static_cast<double>(p->notification.delaySeconds) - 120);
    EXPECT_TRUE(run.shown->shown.empty());
    run.Later(121);
    ASSERT_EQ(run.shown->shown.size(), 1u);
    EXPECT_EQ(run.shown->shown[0].text, p->notification.text);
    EXPECT_EQ(run.shown->shown[0].title, "Torvan Road");
    EXPECT_FALSE(run.Pending().has_value());
    // A further hour would reveal a reminder that repeats.
    run.Later(3600);
    EXPECT_EQ(run.shown->shown.size(), 1u);
}

TEST(AdmobManagerRemindersTest, ReminderTextsAreDrawnFromTheWholeList) {
    struct Case {
        const char* what;
        std::vector<std::string> texts;
    } cases[] = {
        {"three texts: each can be drawn", {"Drive on", "The tank is full", "Camp is packed"}},
        {"one text: always that one", {"Only this"}},
        {"no texts: nothing scheduled", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixed seed makes the draws repeatable, so 60 rounds either always cover the three
        // texts and both delays or never do.
        ManagerRun run({.seed = 11});
        // Replaced after start-up, so this also relies on the manager reading the list each time
        // focus is lost.
        run.manager->notificationText = c.texts;
        std::set<std::string> drawn;
        std::set<long long> delays;
        for (int i = 0; i < 60; ++i) {
            const auto p = run.LeaveAndReturn();
            if (c.texts.empty()) {
                EXPECT_FALSE(p.has_value());
                continue;
            }
            ASSERT_TRUE(p.has_value());
            drawn.insert(p->notification.text);
            delays.insert(p->notification.delaySeconds);
        }
        // With no texts both sets are empty, so this holds for that case too.
        EXPECT_EQ(drawn, std::set<std::string>(c.texts.begin(), c.texts.end()));
        if (!c.texts.empty()) {
            EXPECT_EQ(delays, (std::set<long long>{4 * 3600, 5 * 3600}));
        }
        EXPECT_TRUE(run.shown->shown.empty());
    }
}

TEST(AdmobManagerRemindersTest, TheSameSeedDrawsTheSameReminders) {
    auto draws = [](uint64_t seed) {
        ManagerRun run({.seed = seed});
        std::vector<std::pair<std::string, long long>> out;
        for (int i = 0; i < 12; ++i) {
            const auto p = run.LeaveAndReturn();
            if (p) out.emplace_back(p->notification.text, p->notification.delaySeconds);
        }
        return out;
    };
    const auto a = draws(5);
    // Rules out two empty lists comparing equal below.
    EXPECT_EQ(a.size(), 12u);
    EXPECT_EQ(a, draws(5));
}

TEST(AdmobManagerAnalyticsTest, TheOperationsLogOneEventWithTheirParametersInOrder) {
    ScratchDir dir;
    {
        ManagerRun run({.dataDir = dir.path});
        AdmobManager& m = *run.manager;
        m.OneParamAnalyticsFunc("MainMenu", "ButtonName", "Play");
        m.TwoParamAnalyticsFunc("LevelSelection", "ButtonName", "PlayLevel", "LevelIndex", "3");
        m.ThreeParamAnalyticsFunc("Trip", "a", "1", "b", "2", "c", "3");
        // The menu's seam reaches the same manager.
        menu::OneParamAnalyticsFunc("ContinueScreen", "ButtonName", "Continue");
        menu::TwoParamAnalyticsFunc("ButtonPressed", "ScreenName", "SpinWheel", "ButtonName", "Spin");
    }
    const auto events = ReadEvents(dir.path);
    std::vector<std::string> got;
    for (const auto& e : events) got.push_back(Brief(e));
    EXPECT_EQ(got, (std::vector<std::string>{"MainMenu ButtonName=Play",
                                             "LevelSelection ButtonName=PlayLevel LevelIndex=3",
                                             "Trip a=1 b=2 c=3", "ContinueScreen ButtonName=Continue",
                                             "ButtonPressed ScreenName=SpinWheel ButtonName=Spin"}));
    ASSERT_FALSE(events.empty());
    // The clock was set to 21:00:00 exactly and the constructor ran one frame, which accounts for
    // the 20 milliseconds.
    EXPECT_EQ(events[0]["time"], "2026-12-24T21:00:00.020");
}

// No scene is built, so there is no manager for the menu functions to reach, and they must cope
// with that quietly.
TEST(AdmobManagerAnalyticsTest, WithoutAManagerTheMenuLogsNothing) {
    Engine engine;
    menu::OneParamAnalyticsFunc("MainMenu", "ButtonName", "Play");
    menu::TwoParamAnalyticsFunc("ButtonPressed", "ScreenName", "SpinWheel", "ButtonName", "Spin");
    EXPECT_EQ(engine.System<AnalyticsClient>().logged(), 0u);
}

TEST(AdmobManagerAnalyticsTest, TheDependencyCheckAnswersAfterStartUpAndEventsAreLoggedEitherWay) {
    struct Case {
        std::optional<AnalyticsDependencyStatus> status;
        bool ready;
        // A null line means that no failure message is expected in the log.
        const char* line;
    } cases[] = {
        {std::nullopt, true, nullptr},
        {AnalyticsDependencyStatus::UnavailableOther, false,
         "Could not resolve all Firebase dependencies: UnavailableOther"},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        // Created before the run so that messages from start-up are captured as well.
        LogCapture log;
        {
            ManagerRun run({.dataDir = dir.path, .analytics = c.status});
            // The constructor has already run one frame, so the answer is expected with the
            // second.
            EXPECT_FALSE(run.manager->analyticsReady()) << "the answer comes on a later frame";
            run.engine.Frame();
            EXPECT_EQ(run.manager->analyticsReady(), c.ready);
            EXPECT_EQ(log.Count("Could not resolve all Firebase dependencies"), c.line ? 1 : 0);
            if (c.line) {
                EXPECT_TRUE(log.Contains(c.line));
            }
            run.manager->OneParamAnalyticsFunc("MainMenu", "ButtonName", "RateUs");
        }
        // One event in both cases: a failed check changes the ready flag and the log, but does not
        // hold events back.
        EXPECT_EQ(ReadEvents(dir.path).size(), 1u);
    }
}

TEST(AdmobManagerAnalyticsTest, TheMenuAndTheWheelLogTheirEventsInOrder) {
    ScratchDir dir;
    // Declared outside the block because the event file is compared after the run has ended.
    int prize = 0;
    {
        ManagerRun run({.dataDir = dir.path, .withMenu = true});
        run.engine.Frame();
        MainMenu* menu = MainMenu::instance.Get();
        ASSERT_NE(menu, nullptr);
        menu->Play();
        menu->spinWheel->gameObject()->SetActive(true);
        // The wheel needs a frame after being activated to grant the first spin, which the click
        // below spends.
        run.engine.Frame();
        SpinWheel& wheel = *menu->spinWheel.Get();
        ASSERT_EQ(PlayerPrefs::GetInt("Spin"), 1) << "the first opening grants a spin";
        const int before = GameData::Instance()->Cash();
        wheel.spinButton->Click();
        // The limit of 600 frames turns a wheel that never finishes into a failed check instead of
        // an endless loop.
        for (int i = 0; i < 600 && !wheel.congratePanel->activeSelf(); ++i) run.engine.Frame();
        ASSERT_TRUE(wheel.congratePanel->activeSelf());
        // The prize is measured as the change in cash, so the test need not know where the wheel
        // stops, and the logged reward must match what was paid out.
        prize = GameData::Instance()->Cash() - before;
    }
    std::vector<std::string> got;
    for (const auto& e : ReadEvents(dir.path)) got.push_back(Brief(e));
    EXPECT_EQ(got, (std::vector<std::string>{"MainMenu ButtonName=Play",
                                             "ButtonPressed ScreenName=SpinWheel ButtonName=Spin",
                                             "SpinComplete ScreenName=SpinWheel SpinReward=" + std::to_string(prize)}));
}

}  // namespace
