/*
 * Plays the desktop review flow from request to closed dialog, with a scripted network, scripted
 * input and an opener that records addresses instead of starting a browser. A client asks for
 * review information, a frame later the answer is there, launching with that information brings up
 * the dialog, and a press on one of its buttons ends the launch. DesktopReview holds the engine
 * behind all this, so a test creates it before the client. The tests watch three things together:
 * the launch operation, the dialog and the list of opened addresses.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/platform/AdScriptedNetwork.h"
#include "engine/platform/Application.h"
#include "engine/platform/ReviewClient.h"
#include "engine/ui/AdOverlay.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DialogKeys.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ReviewDialog.h"
#include "engine/ui/UISystem.h"

using namespace torvan;

namespace {

// Goes from the rectangle's centre in canvas space to the screen position that the pointer calls
// and Raycast take. The object needs a RectTransform that lies under a canvas.
Vector2 ScreenCentre(const GameObject* o) {
    const auto* rt = o->GetComponent<RectTransform>();
    return rt->canvas()->CanvasToScreen(rt->WorldRect().center());
}

// A mouse click, as the window layer delivers one.
void ClickAt(const Vector2& at) {
    // Down and up come at the same point with no frame between them, and callers check the outcome
    // straight after, so a button has to act within these two calls.
    UISystem::Get().PointerDown(UISystem::kMousePointer, at);
    UISystem::Get().PointerUp(UISystem::kMousePointer, at);
}

// A desktop review over a network the test says is up or down, with the addresses opened kept.
struct DesktopReview {
    DesktopReview() {
        auto n = std::make_unique<AdScriptedNetwork>();
        // The plain pointer is taken before the move, because the host owns the network from then
        // on and the tests still need to script it.
        net = n.get();
        engine.System<AdNetworkHost>().Install(std::move(n));
        // The opener captures this, so a DesktopReview has to stay where it was built. Returning
        // true reports the address as opened.
        engine.System<UrlOpener>().SetOpener([this](const std::string& a) {
            opened.push_back(a);
            return true;
        });
        input = &InputSystem::Get().CreateSource<ScriptedInputSource>();
        engine.Frame();
    }
    // Requests a flow and waits the frame its answer takes.
    std::shared_ptr<const ReviewRequestOperation> Request(ReviewClient& client) {
        // A refusal takes the same frame as a grant, so callers read error only after this helper
        // has returned.
        auto op = client.RequestReviewFlow();
        EXPECT_FALSE(op->done) << "answered inside the call that asked";
        engine.Frame();
        EXPECT_TRUE(op->done);
        return op;
    }

    Engine engine;
    // These two point at objects held by the engine's systems and are good only as long as engine
    // is.
    AdScriptedNetwork* net = nullptr;
    ScriptedInputSource* input = nullptr;
    std::vector<std::string> opened;
    const std::string page = "https://play.google.com/store/apps/details?id=com.example.road";
};

TEST(ReviewClientTest, TheDesktopFlowShowsTheStarsAndOpensTheStorePageOnlyWhenAskedTo) {
    // The star count goes in through ReviewContext and must come out as the dialog's starsShown.
    // The flag picks the button pressed, and with it whether the list of opened addresses ends up
    // holding the page or nothing.
    struct Case {
        const char* name;
        int stars;
        bool store;  // the store button, else "Not now"
    } cases[] = {{"five stars, to the store", 5, true}, {"four stars, not now", 4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new engine for each case, so that no dialog, focus or opened address is left from the
        // one before.
        DesktopReview run;
        DesktopReviewClient client(ReviewContext{c.stars, run.page});
        auto request = run.Request(client);
        ASSERT_FALSE(request->error.has_value());
        auto launch = client.LaunchReviewFlow(request->info);
        ReviewDialog& dialog = ReviewDialog::Ensure();
        run.engine.Frame();
        ASSERT_TRUE(dialog.showing());
        EXPECT_EQ(dialog.starsShown(), c.stars);
        EXPECT_FALSE(launch->done);
        // Thirty seconds of engine time pass with no input, to show that the launch has no
        // timeout.
        run.engine.Simulate(30);
        EXPECT_FALSE(launch->done) << "the dialog waits for the player";
        // No frame runs between the click and the checks below: closing the dialog, finishing the
        // launch, opening the page and giving back the keys all happen within the click.
        ClickAt(ScreenCentre((c.store ? dialog.storeButton() : dialog.notNowButton())->gameObject()));
        EXPECT_FALSE(dialog.showing());
        EXPECT_TRUE(launch->done);
        EXPECT_EQ(run.opened, c.store ? std::vector<std::string>{run.page} : std::vector<std::string>{});
        EXPECT_FALSE(UISystem::Get().dialogHasKeys()) << "the menu's keys stay taken";
    }
}

TEST(ReviewClientTest, TheDialogAnswersTheKeyboardAndPad) {
    // The keys are played first and the on-screen press after them. The last two flags are what is
    // expected: whether the launch ended, and whether the store page was opened.
    struct Case {
        const char* name;
        std::vector<KeyCode> keys;  // tapped one frame apart
        const char* ui = "";        // then this on-screen press (the pad's B, Enter)
        bool closed;
        bool store;
    } cases[] = {
        {"Space presses the store button, which has the focus", {KeyCode::Space}, "", true, true},
        {"Enter presses it too", {}, "TutorialNext", true, true},
        {"right moves to Not now", {KeyCode::RightArrow, KeyCode::Space}, "", true, false},
        {"right then left comes back", {KeyCode::RightArrow, KeyCode::LeftArrow, KeyCode::Space}, "", true, true},
        {"Escape is Not now", {}, "Pause", true, false},
        {"the pad's B is Not now", {}, "Interact", true, false},
        {"left at the first button stays there", {KeyCode::LeftArrow, KeyCode::LeftArrow, KeyCode::Space}, "", true,
         true},
        {"arrows alone close nothing", {KeyCode::RightArrow}, "", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DesktopReview run;
        DesktopReviewClient client(ReviewContext{5, run.page});
        auto launch = client.LaunchReviewFlow(run.Request(client)->info);
        run.engine.Frame();
        ASSERT_TRUE(ReviewDialog::Ensure().showing());
        EXPECT_TRUE(UISystem::Get().dialogHasKeys());
        // The focus starts on the store button, which is why Space with no arrow before it opens
        // the page, and why one step right leads to Not now.
        EXPECT_EQ(ReviewDialog::Ensure().focused(), ReviewDialog::Ensure().storeButton());
        for (KeyCode k : c.keys) {
            // The arrows come to the game as the "Horizontal" axis; held one frame, let go the next.
            const float axis = k == KeyCode::RightArrow ? 1.0f : k == KeyCode::LeftArrow ? -1.0f : 0.0f;
            if (axis != 0) run.input->SetAxis("Horizontal", axis);
            else run.input->TapKey(k);
            run.engine.Frame();
            // The axis returns to zero for a frame so that a second arrow counts as a new press
            // and not as one held down. Left, left, Space therefore reaches the dialog as -1, 0,
            // -1, 0 and then the key.
            run.input->SetAxis("Horizontal", 0);
            run.engine.Frame();
        }
        // An empty name means that the case has no on-screen press.
        if (*c.ui) {
            run.input->PressUiButton(c.ui);
            run.engine.Frame();
        }
        EXPECT_EQ(launch->done, c.closed);
        EXPECT_EQ(ReviewDialog::Ensure().showing(), !c.closed);
        if (!c.closed) {
            // The ring shows the player where the keys act.
            ReviewDialog& dialog = ReviewDialog::Ensure();
            // The one case that stays open has moved one step right, so the focus can be named
            // here outright. Another case that leaves the dialog open would need its own expected
            // button.
            EXPECT_EQ(dialog.focused(), dialog.notNowButton());
            GameObject* ring = GameObject::Find("ReviewFocus");
            ASSERT_NE(ring, nullptr);
            EXPECT_TRUE(ring->activeInHierarchy());
            // The ring is looked for as a child of the focused button, so it has to change parent
            // whenever the focus moves.
            EXPECT_EQ(ring->transform()->parent(), dialog.notNowButton()->transform());
        }
        EXPECT_EQ(run.opened.size(), c.store ? 1u : 0u);
    }
}

TEST(ReviewClientTest, WithNoNetworkOrAStrangersInformationNoDialogShows) {
    DesktopReview run;
    run.net->SetReachable(false);
    DesktopReviewClient client(ReviewContext{5, run.page});
    auto refused = run.Request(client);
    ASSERT_TRUE(refused->error.has_value());
    EXPECT_EQ(*refused->error, DesktopReviewClient::kNoNetworkError);
    // Quiet is a static setting that outlasts this test's engine, so it is switched back at the
    // end.
    Log::SetQuiet(true);
    auto launch = client.LaunchReviewFlow(refused->info);
    // A launch that cannot go ahead still finishes at once, so a caller waiting for it is not left
    // hanging.
    EXPECT_TRUE(launch->done);
    EXPECT_FALSE(ReviewDialog::Ensure().showing());

    // Another client's granted information opens nothing here, nor does one flow launch twice.
    run.net->SetReachable(true);
    // Its context equals the first client's, so the client that did the asking is the one thing
    // that tells the two apart.
    DesktopReviewClient other(ReviewContext{5, run.page});
    auto granted = run.Request(other);
    ASSERT_FALSE(granted->error.has_value());
    EXPECT_TRUE(client.LaunchReviewFlow(granted->info)->done);
    EXPECT_FALSE(ReviewDialog::Ensure().showing());
    // The failed attempt by the wrong client must not use up the grant: its owner can still launch
    // with it, once.
    auto first = other.LaunchReviewFlow(granted->info);
    EXPECT_TRUE(ReviewDialog::Ensure().showing());
    ClickAt(ScreenCentre(ReviewDialog::Ensure().notNowButton()->gameObject()));
    EXPECT_TRUE(first->done);
    EXPECT_TRUE(other.LaunchReviewFlow(granted->info)->done);
    EXPECT_FALSE(ReviewDialog::Ensure().showing());
    Log::SetQuiet(false);
}

TEST(ReviewClientTest, TheDialogIsDrawnOverTheGamesPanelsAndUnderAnAd) {
    DesktopReview run;
    // A full-screen panel as high as the game's own go (the ads manager's notices).
    GameObject* top = GameObject::Create("GamePanel");
    top->AddComponent<RectTransform>();
    top->AddComponent<Canvas>()->sortingOrder = 29000;
    GameObject* shield = GameObject::Create("GameShield");
    shield->transform()->SetParent(top->transform(), false);
    // Stretched over the whole canvas, the shield lies across the store button's position too, so
    // the raycast below has to choose between them by canvas order.
    shield->AddComponent<RectTransform>()->Stretch();
    shield->AddComponent<Image>();
    DesktopReviewClient client(ReviewContext{3, run.page});
    client.LaunchReviewFlow(run.Request(client)->info);
    run.engine.Frame();
    ReviewDialog& dialog = ReviewDialog::Ensure();
    const Vector2 store = ScreenCentre(dialog.storeButton()->gameObject());
    EXPECT_EQ(UISystem::Get().Raycast(store), dialog.storeButton()->gameObject());

    // An ad that starts playing meanwhile covers the dialog and takes its taps.
    AdOverlay::Ensure();
    // The callback shows the ad as soon as it is delivered; a failed load would bring a null ad.
    // Here the delivery waits for Fill.
    run.net->Load(AdFormat::Interstitial, "unit", AdRequest{}, [&run](AdPtr ad, const AdError*) {
        if (ad) run.net->Show(ad);
    });
    run.net->Fill();
    run.engine.Frame();
    run.engine.Frame();
    ASSERT_TRUE(run.net->playing());
    // The same point as before now belongs to the ad. The object hit may be some part inside the
    // overlay, so the overlay is looked for among its parents.
    GameObject* hit = UISystem::Get().Raycast(store);
    ASSERT_NE(hit, nullptr);
    EXPECT_NE(hit->GetComponentInParent<AdOverlay>(), nullptr) << hit->name;
    EXPECT_TRUE(dialog.showing());
}

}  // namespace
