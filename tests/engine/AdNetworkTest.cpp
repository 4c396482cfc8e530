/*
 * Drives a local, seed-driven ad network and a scripted one inside a small Engine per test, and
 * checks what callers see of loads, shows, rewards and banners. A load is asked for first and
 * answered on a later frame, so tests step the engine with Frame or Simulate before reading
 * results. The scripted network also waits for the test to fill, refuse or close each ad, while
 * the local one decides by mode, fill rate and latency. The last tests cover settings read from
 * JSON, the reachability check, and systems created in the middle of a frame.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/AdLocalNetwork.h"
#include "engine/platform/AdNetwork.h"
#include "engine/platform/AdScriptedNetwork.h"

using namespace torvan;

namespace {

// One answered load, as its caller saw it.
struct Answer {
    // False both before an answer and after a refusal; `at` tells the two apart.
    bool filled = false;
    std::string error;  // empty: none
    double at = -1;     // the unscaled time it arrived; -1: not yet
};

// The callback keeps references to the engine and the Answer, so both must stay in place until the
// load is answered or released.
AdLoadCallback Record(Engine& engine, Answer& into) {
    return [&engine, &into](AdPtr ad, const AdError* error) {
        // Success is judged by the ad pointer alone and the error is kept separately, so an empty
        // answer with neither leaves `filled` false and `error` blank.
        into.filled = ad != nullptr;
        into.error = error ? error->message : "";
        into.at = engine.time().unscaledTime;
    };
}

// Gives all formats one fill rate and latency range, so a test's bounds hold whichever format it
// loads; the other fields keep their defaults.
AdSettings Uniform(double fillRate, double latencyMin, double latencyMax) {
    AdSettings s = DefaultAdSettings();
    for (auto& f : s.formats) f.fillRate = fillRate, f.latencyMin = latencyMin, f.latencyMax = latencyMax;
    return s;
}

AdLocalNetwork& InstallLocal(Engine& engine, AdSettings settings, AdMode mode, uint64_t seed = 7) {
    auto net = std::make_unique<AdLocalNetwork>(std::move(settings), mode, seed);
    // The reference is taken before the move, because `net` is null afterwards. The object itself
    // doesn't move, so the reference holds for as long as the host keeps this network.
    AdLocalNetwork& ref = *net;
    engine.System<AdNetworkHost>().Install(std::move(net));
    return ref;
}

AdScriptedNetwork& InstallScripted(Engine& engine) {
    auto net = std::make_unique<AdScriptedNetwork>();
    AdScriptedNetwork& ref = *net;
    engine.System<AdNetworkHost>().Install(std::move(net));
    return ref;
}

// Runs the four full-screen formats and a banner through each mode. The forced modes are paired
// with the opposite fill rate, so a network that still consulted the rate would fail the case.
TEST(AdNetworkTest, LocalLoadsAnswerWithinTheLatencyByFillRateAndMode) {
    struct Case {
        const char* name;
        double fillRate;
        AdMode mode;
        bool filled;
        const char* error;
        bool reachable;
    } cases[] = {
        {"settings, always fills", 1, AdMode::Settings, true, "", true},
        {"settings, never fills", 0, AdMode::Settings, false, AdLocalNetwork::kNoFillMessage, true},
        {"forced fill over a zero rate", 0, AdMode::Fill, true, "", true},
        {"forced no fill over a full rate", 1, AdMode::NoFill, false, AdLocalNetwork::kNoFillMessage, true},
        {"offline", 1, AdMode::Offline, false, AdLocalNetwork::kOfflineMessage, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        AdLocalNetwork& net = InstallLocal(engine, Uniform(c.fillRate, 0.3, 0.7), c.mode);
        EXPECT_EQ(net.Reachable(), c.reachable);
        // One slot per format except the banner, which is loaded through its own call and has its
        // own Answer.
        Answer answers[kAdFormatCount - 1];
        const AdFormat formats[] = {AdFormat::Interstitial, AdFormat::Rewarded, AdFormat::RewardedInterstitial,
                                    AdFormat::AppOpen};
        for (int i = 0; i < 4; ++i) net.Load(formats[i], "unit", {}, Record(engine, answers[i]));
        Answer banner;
        // A banner's view exists before its load and is filled in place, which is why `view`
        // itself can be checked afterwards.
        AdPtr view = net.CreateBanner("banner-unit", BannerSize::Standard320x50, BannerPosition::Bottom);
        net.LoadBanner(view, {}, Record(engine, banner));

        // Nothing answers from inside the call, nor before the shortest latency.
        engine.Simulate(0.28);
        for (const Answer& a : answers) EXPECT_EQ(a.at, -1);
        EXPECT_EQ(banner.at, -1);
        // Brings the total to 0.78 s, past the longest latency of 0.7, so all five loads must have
        // answered by now.
        engine.Simulate(0.5);
        for (const Answer* a : {&answers[0], &answers[1], &answers[2], &answers[3], &banner}) {
            EXPECT_GE(a->at, 0.3);
            // Answers arrive on a frame, which can fall a little after the moment they were due;
            // 0.02 s over the 0.7 maximum allows for that.
            EXPECT_LE(a->at, 0.72);
            EXPECT_EQ(a->filled, c.filled);
            EXPECT_EQ(a->error, c.error);
        }
        EXPECT_EQ(view->loaded(), c.filled);
        EXPECT_EQ(view->visible(), c.filled);  // a filled banner shows by itself
        EXPECT_EQ(net.CanShow(view.get()), c.filled);
    }
}

TEST(AdNetworkTest, FillRateAndLatencyVaryPerLoadAndRepeatUnderTheSameSeed) {
    auto run = [](uint64_t seed) {
        Engine engine;
        AdLocalNetwork& net = InstallLocal(engine, Uniform(0.5, 0.1, 1.0), AdMode::Settings, seed);
        // Sized up front because each callback refers to its own element; growing the vector after
        // a load would leave those references dangling.
        std::vector<Answer> answers(200);
        for (Answer& a : answers) net.Load(AdFormat::Rewarded, "unit", {}, Record(engine, a));
        // Longer than the 1.0 s maximum latency, so no element is still at -1 when the answers are
        // compared.
        engine.Simulate(1.1);
        return answers;
    };
    const std::vector<Answer> a = run(42), b = run(42), c = run(43);
    int filled = 0;
    double earliest = 10, latest = 0;
    bool differs = false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        filled += a[i].filled;
        earliest = std::min(earliest, a[i].at);
        latest = std::max(latest, a[i].at);
        EXPECT_EQ(a[i].filled, b[i].filled) << i;
        // Exact equality is intended: the same seed must give the same latency and so the same
        // frame time, not merely a close one.
        EXPECT_EQ(a[i].at, b[i].at) << i;
        differs |= a[i].filled != c[i].filled || a[i].at != c[i].at;
    }
    // At a rate of 0.5, 200 loads should fill about 100 times with a standard deviation near 7, so
    // the bounds of 70 and 130 sit about four deviations out. The seed is fixed, so the result
    // doesn't change between runs.
    EXPECT_GT(filled, 70);
    EXPECT_LT(filled, 130);
    EXPECT_LT(earliest, 0.3);  // the latencies spread over the range
    EXPECT_GT(latest, 0.8);
    EXPECT_TRUE(differs) << "another seed gave the same ads";
}

TEST(AdNetworkTest, TheHostMakesItsNetworkFromTheRunsSeedAndItsOwnRandomStream) {
    // Two engines with one seed ask for the same ads and hear back at the same moments; asking
    // leaves the game's own random draws where they were.
    auto run = [](uint64_t seed, float& gameDraw) {
        Engine::Options o;
        o.seed = seed;
        Engine engine(o);
        // No network is installed here, unlike in the other tests: the host builds its own, which
        // is what ties the ads to the engine's seed.
        engine.System<AdNetworkHost>().SetMode(AdMode::Settings);
        std::vector<Answer> answers(20);
        for (Answer& a : answers) AdNetworkHost::Network().Load(AdFormat::Interstitial, "u", {}, Record(engine, a));
        engine.Simulate(3);
        // Drawn after 20 loads and 3 s of frames, so it would differ from a fresh engine's first
        // draw if either had used the game's random stream.
        gameDraw = engine.random().Value();
        return answers;
    };
    float draw1 = 0, draw2 = 0, plain = 0;
    const auto a = run(5, draw1), b = run(5, draw2);
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].at, b[i].at);
        EXPECT_EQ(a[i].filled, b[i].filled);
        // An unanswered load would still hold -1, and two runs of -1 would compare equal; this
        // rules that out.
        EXPECT_GT(a[i].at, 0);
    }
    Engine::Options o;
    o.seed = 5;
    Engine untouched(o);
    plain = untouched.random().Value();
    EXPECT_EQ(draw1, plain);
}

TEST(AdNetworkTest, ARewardedAdPaysOnlyWhenWatchedToTheEnd) {
    // The ad lasts 10 s in every case, so closing after 10.5 or 12 s pays and after 9, 5 or 0 s
    // doesn't. The interstitial runs its full length too, to show that the format decides as well
    // as the time.
    struct Case {
        const char* name;
        AdFormat format;
        double closeAfter;  // seconds of play before the viewer closes
        int rewards;
    } cases[] = {
        {"rewarded, watched to the end", AdFormat::Rewarded, 10.5, 1},
        {"rewarded, closed a second early", AdFormat::Rewarded, 9, 0},
        {"rewarded, closed at once", AdFormat::Rewarded, 0, 0},
        {"rewarded interstitial, watched", AdFormat::RewardedInterstitial, 12, 1},
        {"rewarded interstitial, closed early", AdFormat::RewardedInterstitial, 5, 0},
        {"interstitial never pays", AdFormat::Interstitial, 12, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Engine engine;
        AdScriptedNetwork& net = InstallScripted(engine);
        net.playSeconds = 10;
        AdPtr ad;
        net.Load(c.format, "unit", {}, [&](AdPtr a, const AdError*) { ad = a; });
        // Fill settles the oldest waiting load, but the callback runs on the next frame; hence the
        // check that `ad` is still empty before Frame.
        ASSERT_TRUE(net.Fill());
        EXPECT_FALSE(ad) << "answered from inside the call";
        engine.Frame();
        ASSERT_TRUE(ad);
        ASSERT_TRUE(net.CanShow(ad.get()));

        std::vector<std::string> events;
        // The handlers go on before Show so that the opening events are caught.
        ad->events.opened = [&] { events.push_back("opened"); };
        ad->events.impression = [&] { events.push_back("impression"); };
        ad->events.paid = [&](const AdValue& v) {
            events.push_back("paid " + v.currencyCode + " " + std::to_string(v.valueMicros));
        };
        ad->events.closed = [&] { events.push_back("closed"); };
        int rewards = 0;
        AdReward got;
        net.Show(ad, [&](const AdReward& r) {
            ++rewards;
            got = r;
        });
        ASSERT_TRUE(net.playing());
        engine.Simulate(c.closeAfter);
        // Must be read before ClosePlaying, which takes the ad off the screen and leaves
        // `playing()` empty.
        EXPECT_EQ(net.playing()->finished, c.closeAfter >= 10);
        net.ClosePlaying();
        engine.Simulate(20);  // nothing comes after the close
        EXPECT_EQ(rewards, c.rewards);
        EXPECT_EQ(net.rewardsEarned(), c.rewards);
        if (c.rewards) {
            EXPECT_EQ(got.type, "coins");
            EXPECT_EQ(got.amount, 5);
        }
        // The same four events are expected however long the ad ran: the impression and its
        // revenue don't depend on watching to the end, only the reward does. The amount is too
        // large for 32 bits, so a narrowed value would show up here.
        EXPECT_EQ(events, (std::vector<std::string>{"opened", "impression", "paid EUR 1234567890123", "closed"}));
        EXPECT_FALSE(net.playing());
        EXPECT_FALSE(net.CanShow(ad.get())) << "a full-screen ad plays once";
    }
}

TEST(AdNetworkTest, TheRewardIsEarnedOnTheUnscaledClockWhileTheGameIsPaused) {
    Engine engine;
    AdScriptedNetwork& net = InstallScripted(engine);
    net.playSeconds = 2;
    AdPtr ad;
    net.Load(AdFormat::Rewarded, "unit", {}, [&](AdPtr a, const AdError*) { ad = a; });
    net.Fill();
    engine.Frame();
    ASSERT_TRUE(ad);
    // Stops scaled game time only after the ad has loaded; from here the playback can advance only
    // by unscaled time.
    engine.time().timeScale = 0;
    int rewards = 0;
    net.Show(ad, [&](const AdReward&) { ++rewards; });
    engine.Simulate(1.9);
    EXPECT_EQ(rewards, 0);
    // 1.9 s of a 2 s ad leaves 0.1 s; the 0.03 tolerance absorbs the frame steps.
    EXPECT_NEAR(net.playing()->remaining(), 0.1, 0.03);
    // Reaches 2.1 s, just past the end, so the reward must have come without the ad being closed.
    engine.Simulate(0.2);
    EXPECT_EQ(rewards, 1);
    engine.Simulate(5);
    EXPECT_EQ(rewards, 1) << "the reward came twice";
}

TEST(AdNetworkTest, AdsThatCannotBeShownSayWhyAndReleasedLoadsNeverAnswer) {
    Engine engine;
    AdScriptedNetwork& net = InstallScripted(engine);
    AdPtr first, second;
    int answers = 0;
    net.Load(AdFormat::Interstitial, "a", {}, [&](AdPtr a, const AdError*) { first = a, ++answers; });
    net.Load(AdFormat::Interstitial, "b", {}, [&](AdPtr a, const AdError*) { second = a, ++answers; });
    net.Load(AdFormat::AppOpen, "c", {}, [&](AdPtr, const AdError*) { ++answers; });
    ASSERT_EQ(net.waiting(), 3u);
    // Waiting loads are indexed in the order they were asked for, so the third one is at index 2.
    EXPECT_EQ(net.waitingUnit(2), "c");
    EXPECT_EQ(net.waitingFormat(2), AdFormat::AppOpen);
    // Loads are settled oldest first: the two fills go to "a" and "b", and Empty answers "c".
    net.Fill();
    net.Fill();
    ASSERT_TRUE(net.Empty());  // neither an ad nor an error
    // Nothing is left waiting, so there is no load to fill and the call reports false.
    EXPECT_FALSE(net.Fill());
    engine.Frame();
    ASSERT_TRUE(first && second);
    // Counts the empty answer as well: a caller hears back even when there is neither an ad nor an
    // error.
    EXPECT_EQ(answers, 3);

    std::vector<std::string> failures;
    auto listen = [&](const AdPtr& ad) {
        ad->events.failedToShow = [&](const AdError& e) { failures.push_back(e.message); };
    };
    listen(first);
    listen(second);
    // This one succeeds and holds the screen; the three refused calls below each add one message,
    // in the order compared at the end.
    net.Show(first);
    net.Show(second);  // the first is still on screen
    net.ClosePlaying();
    net.Show(first);   // spent
    net.Release(second);
    EXPECT_FALSE(net.CanShow(second.get()));
    net.Show(second);
    EXPECT_EQ(failures, (std::vector<std::string>{"Another ad is on screen.", "The ad has already been shown.",
                                                  "The ad has been released."}));
    EXPECT_FALSE(net.playing());

    // A load released before its answer never reaches its caller.
    Answer late;
    AdPtr view = net.CreateBanner("banner", BannerSize::Smart, BannerPosition::Top);
    net.LoadBanner(view, {}, Record(engine, late));
    net.Release(view);
    // Releasing the view takes its load out of the queue, so a later Fill can't answer it.
    EXPECT_EQ(net.waiting(), 0u);
    engine.Simulate(1);
    EXPECT_EQ(late.at, -1);
    EXPECT_FALSE(view->visible());
}

TEST(AdNetworkTest, ABannerShowsWhenFilledAndHidesShowsAndReleasesOnRequest) {
    Engine engine;
    AdScriptedNetwork& net = InstallScripted(engine);
    AdPtr view = net.CreateBanner("banner", BannerSize::Leaderboard728x90, BannerPosition::Bottom);
    int impressions = 0;
    std::vector<int64_t> paid;
    view->events.impression = [&] { ++impressions; };
    view->events.paid = [&](const AdValue& v) { paid.push_back(v.valueMicros); };
    EXPECT_FALSE(view->visible());
    EXPECT_TRUE(net.VisibleBanners().empty());
    // Passes no answer callback; the banner still shows itself and raises its own events once
    // filled.
    net.LoadBanner(view, {{"road-trip"}, true}, {});
    EXPECT_EQ(net.lastRequest().keywords, std::vector<std::string>{"road-trip"});
    EXPECT_TRUE(net.lastRequest().nonPersonalized);
    net.Fill();
    engine.Frame();
    EXPECT_TRUE(view->visible());
    EXPECT_EQ(impressions, 1);
    EXPECT_EQ(paid, std::vector<int64_t>{1234567890123LL});  // the whole 64-bit value
    ASSERT_EQ(net.VisibleBanners().size(), 1u);
    // Hiding keeps the loaded ad, so Show brings it back without a new request; the count of one
    // load at the end depends on this.
    net.Hide(view);
    EXPECT_TRUE(net.VisibleBanners().empty());
    net.Show(view);
    EXPECT_TRUE(view->visible());
    net.Release(view);
    EXPECT_FALSE(view->visible());
    net.Show(view);
    EXPECT_FALSE(view->visible()) << "a released banner came back";
    EXPECT_EQ(net.loadsAsked(AdFormat::Banner), 1);
}

TEST(AdNetworkTest, AHandlerMayReleaseAndReloadTheAdItCameFrom) {
    // The manager's closed handler releases the spent ad and asks for the next one at once.
    Engine engine;
    AdScriptedNetwork& net = InstallScripted(engine);
    net.playSeconds = 1;
    AdPtr slot;
    // A std::function held by name, because the closed handler set inside it calls it again. It is
    // captured by reference and so must outlive the ads whose handlers use it.
    std::function<void()> request = [&] {
        // On the first call there is no ad yet. Later this runs inside the closed handler of the
        // very ad being released, so the network has to cope with a release in the middle of its
        // own callback.
        if (slot) net.Release(slot);
        net.Load(AdFormat::Rewarded, "unit", {}, [&](AdPtr a, const AdError*) {
            slot = a;
            slot->events.closed = [&] { request(); };
        });
    };
    request();
    net.Fill();
    engine.Frame();
    // A second owner keeps the spent ad alive after `slot` is replaced, so its released flag can
    // be read and the new ad can't reuse its address.
    AdPtr shown = slot;
    net.Show(shown);
    engine.Simulate(1.1);
    // Runs closed, which calls request: the old ad is released and a new load is queued before
    // this returns, so no frame is needed before the two checks.
    net.ClosePlaying();
    EXPECT_TRUE(shown->released());
    EXPECT_EQ(net.waiting(), 1u);
    net.Fill();
    engine.Frame();
    ASSERT_TRUE(slot);
    EXPECT_NE(slot, shown);
    EXPECT_TRUE(net.CanShow(slot.get()));

    // Released while on screen, an ad plays on and still pays at its end.
    int rewards = 0;
    AdPtr next = slot;
    net.Show(next, [&](const AdReward&) { ++rewards; });
    net.Release(next);
    ASSERT_TRUE(net.playing());
    engine.Simulate(1.1);
    EXPECT_EQ(rewards, 1);
    // The closed handler releases `slot` again, though this ad was released above; a second
    // release must do no harm and the next load must still be queued.
    net.ClosePlaying();
    EXPECT_EQ(net.waiting(), 1u) << "its closed handler ran";
}

TEST(AdNetworkTest, SettingsComeFromTheConfigFileAndABadFieldKeepsItsDefault) {
    // The process id keeps test processes running at the same time out of each other's directory.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                      ("torvan-ads-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "config");
    {
        // The stream lives in its own block so that the file is flushed and closed before the
        // settings are read.
        std::ofstream f(dir / "config/ads.json");
        f << R"({"keyword": "k1", "reward": {"type": "Gold", "amount": 3},
                 "formats": {"banner": {"fillRate": 2, "latencyMin": 0.2, "latencyMax": 0.4},
                             "rewarded": {"playSeconds": 30, "latencyMin": 3, "latencyMax": 1,
                                          "testUnit": "t/rw", "paidMicros": 5000000000}}})";
    }
    Engine::Options o;
    o.assetDir = dir.string();
    Engine engine(o);
    // Must exist before LoadAdSettings runs, or the message about the refused field is missed.
    LogCapture log;
    const AdSettings s = LoadAdSettings();
    const AdSettings d = DefaultAdSettings();
    EXPECT_EQ(s.keyword, "k1");
    EXPECT_EQ(s.reward.type, "Gold");
    EXPECT_EQ(s.reward.amount, 3);
    // A rate of 2 is refused, yet the latency beside it in the same object is still taken: one bad
    // field doesn't discard its neighbours.
    EXPECT_EQ(s.of(AdFormat::Banner).fillRate, d.of(AdFormat::Banner).fillRate);
    EXPECT_TRUE(log.Contains("fillRate")) << "the refused field is not named";
    EXPECT_EQ(s.of(AdFormat::Banner).latencyMax, 0.4);
    EXPECT_EQ(s.of(AdFormat::Rewarded).playSeconds, 30);
    // The file gives a minimum of 3 and a maximum of 1; the maximum is raised to the minimum,
    // giving 3 to 3.
    EXPECT_EQ(s.of(AdFormat::Rewarded).latencyMax, 3) << "a range upside down";
    EXPECT_EQ(s.of(AdFormat::Rewarded).testUnit, "t/rw");
    EXPECT_EQ(s.of(AdFormat::Rewarded).paidMicros, 5000000000LL);
    // A format the file doesn't mention keeps its defaults.
    EXPECT_EQ(s.of(AdFormat::Interstitial).playSeconds, d.of(AdFormat::Interstitial).playSeconds);
    std::filesystem::remove_all(dir);
}

// A system whose first frame makes many more: the walk must reach them without touching freed
// memory (the list of systems grows under it).
template <int N>
struct Late final : EngineSystem {
    explicit Late(Engine&) {}
    // Counts the frames this system was walked in, which shows whether it was reached and that it
    // wasn't reached twice.
    void BeginFrame() override { ++frames; }
    int frames = 0;
};
struct Maker final : EngineSystem {
    explicit Maker(Engine& e) : engine(e) {}
    void BeginFrame() override {
        // Creates the systems on the first frame only, so the list grows once, during a walk
        // already under way.
        if (made) return;
        made = true;
        [this]<int... I>(std::integer_sequence<int, I...>) {
            (engine.System<Late<I>>(), ...);
        }(std::make_integer_sequence<int, 40>{});
    }
    Engine& engine;
    bool made = false;
};

// A machine with no route out (a build box, a plane) still runs the forced modes as told: only
// the settings' mode asks the OS, and "offline" is off whatever the OS says.
TEST(AdNetworkTest, OnlyTheSettingsModeAsksTheOsWhetherTheNetworkIsThere) {
    // The OS answer is set against the mode's own result in the forced cases: Fill is reachable
    // with the OS down, Offline is not with it up. `osReads` also catches a mode that asks and
    // then ignores the reply.
    struct Case {
        AdMode mode;
        bool osSays;
        bool reachable;
        int osReads;
    } cases[] = {
        {AdMode::Settings, false, false, 1}, {AdMode::Settings, true, true, 1}, {AdMode::Fill, false, true, 0},
        {AdMode::NoFill, false, true, 0},    {AdMode::Offline, true, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode == AdMode::Settings ? "settings" : c.mode == AdMode::Fill ? "fill"
                                 : c.mode == AdMode::NoFill                                   ? "nofill"
                                                                                              : "offline") +
                     (c.osSays ? ", OS up" : ", OS down"));
        int reads = 0;
        // Built without an engine, since reachability needs no frames. The probe counts its calls
        // and returns the case's answer in place of the real OS.
        AdLocalNetwork net(Uniform(1, 0.3, 0.7), c.mode, 7, Reachability(1.0, [&] {
                               ++reads;
                               return c.osSays;
                           }));
        EXPECT_EQ(net.Reachable(), c.reachable);
        EXPECT_EQ(reads, c.osReads);
    }
}

TEST(EngineSystemsTest, ASystemMadeFromAnotherSystemsCallbackJoinsTheWalk) {
    // The ad network's answers run game code from the frame's first pass; that code may be the
    // first to use some system.
    Engine engine;
    engine.System<Maker>();
    engine.Frame();
    // System returns the existing instance, or makes a new one with a count of 0, so a count of 1
    // proves that Maker created it and that it ran in that same frame. Checking the first and the
    // last of the 40 covers both ends of the growth.
    EXPECT_EQ(engine.System<Late<0>>().frames, 1);
    EXPECT_EQ(engine.System<Late<39>>().frames, 1);
}

}  // namespace
