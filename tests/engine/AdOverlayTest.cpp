/*
 * Runs the ad overlay inside a live engine and checks its texts, how it takes taps, and where its
 * banners lie. The fixture installs a scripted ad network, puts a game button under everything and
 * then has the overlay made. Each engine test loads and shows an ad through the network, runs
 * frames so that the overlay can follow, and reads the overlay's state back. Taps go in through
 * the UI system as pointer events, so whichever element lies on top decides who gets them.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/platform/AdNetwork.h"
#include "engine/platform/AdScriptedNetwork.h"
#include "engine/ui/AdOverlay.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

using namespace torvan;

namespace {

// A game screen with a button covering the whole canvas, under an ad network the test answers.
struct Fixture {
    Engine engine;
    // Not owning: the host takes the network over in the constructor, so this is good only while
    // the engine lives.
    AdScriptedNetwork* net = nullptr;
    int gameTaps = 0;

    Fixture() {
        auto n = std::make_unique<AdScriptedNetwork>();
        // Taken before the move below, which leaves `n` empty.
        net = n.get();
        // The countdown texts expected below follow from this length: after 3.5 s, 6.5 s remain,
        // shown as 7.
        net->playSeconds = 10;
        engine.System<AdNetworkHost>().Install(std::move(n));
        engine.CreateScene("Game", [this](Scene& scene) {
            GameObject* root = scene.CreateGameObject("Hud");
            root->AddComponent<RectTransform>();
            // A high order on purpose, so that the overlay has to win over a game canvas that is
            // itself far in front.
            root->AddComponent<Canvas>()->sortingOrder = 10000;
            GameObject* b = scene.CreateGameObject("Everywhere");
            b->transform()->SetParent(root->transform(), false);
            b->AddComponent<RectTransform>()->Stretch();
            b->AddComponent<Image>();
            b->AddComponent<Button>()->onClick.AddListener([this] { ++gameTaps; });
        });
        AdOverlay::Ensure();
    }

    // Asks for an ad, has the network answer, and runs a frame. The callback writes to a local by
    // reference, so it must have run before the return; if it hands over no ad, the result is
    // empty.
    AdPtr Loaded(AdFormat format) {
        AdPtr ad;
        net->Load(format, "unit", {}, [&](AdPtr a, const AdError*) { ad = a; });
        net->Fill();
        engine.Frame();
        return ad;
    }

    // A mouse tap at the middle of `button`'s rectangle, as the window would give it.
    void Tap(const Button* button) {
        const Rect r = button->gameObject()->GetComponent<RectTransform>()->WorldRect();
        const Canvas* c = button->gameObject()->GetComponent<RectTransform>()->canvas();
        // The rectangle is in canvas units while the pointer works in screen ones, hence the
        // conversion of its middle.
        const Vector2 at = c->CanvasToScreen(Vector2(r.x + r.width / 2, r.y + r.height / 2));
        UISystem::Get().PointerDown(UISystem::kMousePointer, at);
        UISystem::Get().PointerUp(UISystem::kMousePointer, at);
    }
    void TapMiddle() {
        // The middle of a 1920x1080 screen, a point that the game's button covers too.
        const Vector2 at(960, 540);
        UISystem::Get().PointerDown(UISystem::kMousePointer, at);
        UISystem::Get().PointerUp(UISystem::kMousePointer, at);
    }
};

TEST(AdOverlayTest, ARewardedAdCountsDownAndItsCloseButtonSaysWhatClosingCosts) {
    struct Case {
        const char* name;
        double watch;
        int rewards;
        const char* countdown;
        const char* close;
    } cases[] = {
        {"closed early", 3.5, 0, "Reward in 7 s", "Skip (no reward)"},
        {"watched to the end", 10.1, 1, "Reward earned", "Close"},
    };
    // A fresh fixture per case keeps the taps and rewards of one case out of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        AdPtr ad = f.Loaded(AdFormat::Rewarded);
        ASSERT_TRUE(ad);
        int rewards = 0;
        f.net->Show(ad, [&](const AdReward&) { ++rewards; });
        f.engine.Simulate(c.watch);
        AdOverlay& overlay = AdOverlay::Ensure();
        EXPECT_TRUE(overlay.fullScreenShowing());
        EXPECT_EQ(overlay.countdownText(), c.countdown);
        EXPECT_EQ(overlay.closeText(), c.close);

        // The ad lies over the game: a tap on it reaches neither the game nor the close.
        f.TapMiddle();
        EXPECT_EQ(f.gameTaps, 0);
        ASSERT_TRUE(f.net->playing());
        f.Tap(overlay.closeButton());
        EXPECT_FALSE(f.net->playing());
        // Longer than the 6.5 s left in the early case, so a reward still paid after closing would
        // show up here.
        f.engine.Simulate(12);
        EXPECT_EQ(rewards, c.rewards);
        EXPECT_FALSE(overlay.fullScreenShowing());
        f.TapMiddle();
        EXPECT_EQ(f.gameTaps, 1) << "the game takes taps again once the ad is gone";
    }
}

// Seconds left are rounded up, so 0.2 reads 1 and 4.5 reads 5, and a running ad does not show 0.
// Only an unfinished rewarded ad warns that closing loses something.
TEST(AdOverlayTest, TheCountdownTextsOfEachKindOfAd) {
    struct Case {
        bool rewarded, finished;
        double remaining;
        const char* countdown;
        const char* close;
    } cases[] = {
        {true, false, 15, "Reward in 15 s", "Skip (no reward)"},
        {true, false, 0.2, "Reward in 1 s", "Skip (no reward)"},
        {true, true, 0, "Reward earned", "Close"},
        {false, false, 4.5, "Ad ends in 5 s", "Close"},
        {false, true, 0, "Ad finished", "Close"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AdOverlay::CountdownText(c.rewarded, c.finished, c.remaining), c.countdown);
        EXPECT_EQ(AdOverlay::CloseText(c.rewarded, c.finished), c.close);
    }
}

TEST(AdOverlayTest, ATapOnTheAdIsAClickAndTheOverlayIsMadeOnce) {
    Fixture f;
    EXPECT_EQ(&AdOverlay::Ensure(), &AdOverlay::Ensure());
    AdPtr ad = f.Loaded(AdFormat::Interstitial);
    int clicks = 0;
    ad->events.clicked = [&] { ++clicks; };
    f.net->Show(ad);
    f.engine.Frame();
    f.Tap(AdOverlay::Ensure().adButton());
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(f.net->playing()) << "a click does not end the ad";
    // One frame has passed, and the little it took off the 10 s is rounded back up.
    EXPECT_EQ(AdOverlay::Ensure().countdownText(), "Ad ends in 10 s");
}

TEST(AdOverlayTest, BannersAreStripsOfTheirSizeAtTheirPositionAndGoWithTheirView) {
    struct Case {
        BannerSize size;
        BannerPosition position;
        // Fixed sizes are scaled by 2.25: 320x50 becomes 720x112.5. The smart banner takes the
        // full 1920 with the height of a 50 strip.
        float width, height;  // canvas units on the 1920x1080 reference
        // Centred strips start at half the spare width, (1920 - 720) / 2 = 600, and top ones at
        // 1080 less their height, 1080 - 202.5 = 877.5.
        float x, y;           // lower-left corner
    } cases[] = {
        {BannerSize::Standard320x50, BannerPosition::Bottom, 720, 112.5f, 600, 0},
        {BannerSize::Leaderboard728x90, BannerPosition::Top, 1638, 202.5f, 141, 877.5f},
        {BannerSize::MediumRectangle300x250, BannerPosition::BottomRight, 675, 562.5f, 1245, 0},
        {BannerSize::IABBanner468x60, BannerPosition::TopLeft, 1053, 135, 0, 945},
        {BannerSize::Smart, BannerPosition::Bottom, 1920, 112.5f, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.size));
        Fixture f;
        AdPtr view = f.net->CreateBanner("b", c.size, c.position);
        f.net->LoadBanner(view, {}, {});
        f.engine.Frame();
        EXPECT_EQ(AdOverlay::Ensure().bannersShowing(), 0) << "an empty view shows nothing";
        f.net->Fill();
        f.engine.Frame();
        f.engine.Frame();
        AdOverlay& overlay = AdOverlay::Ensure();
        ASSERT_EQ(overlay.bannersShowing(), 1);
        float x = 0, y = 0, w = 0, h = 0;
        ASSERT_TRUE(overlay.BannerRect(0, x, y, w, h));
        EXPECT_NEAR(w, c.width, 0.5f);
        EXPECT_NEAR(h, c.height, 0.5f);
        EXPECT_NEAR(x, c.x, 0.5f);
        EXPECT_NEAR(y, c.y, 0.5f);
        // Hiding keeps the loaded ad: the Show below brings it back without another load, while
        // Release takes the view away for good.
        f.net->Hide(view);
        f.engine.Frame();
        EXPECT_EQ(overlay.bannersShowing(), 0);
        f.net->Show(view);
        f.engine.Frame();
        EXPECT_EQ(overlay.bannersShowing(), 1);
        f.net->Release(view);
        f.engine.Frame();
        EXPECT_EQ(overlay.bannersShowing(), 0);
    }
}

TEST(AdOverlayTest, TheOverlaySurvivesASceneLoad) {
    Fixture f;
    f.engine.AddSceneToBuild(0, "Next", [](Scene&) {});
    f.engine.LoadScene(0);
    f.engine.Frame();
    f.engine.Frame();
    AdPtr ad = f.Loaded(AdFormat::AppOpen);
    f.net->Show(ad);
    f.engine.Frame();
    EXPECT_TRUE(AdOverlay::Ensure().fullScreenShowing());
    // The overlay was made before the load, so a count of one means that it was neither lost with
    // the old scene nor doubled by a later Ensure.
    EXPECT_EQ(f.engine.FindObjectsOfType<AdOverlay>().size(), 1u);
}

}  // namespace
