#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/platform/AdScriptedNetwork.h"
#include "engine/platform/Application.h"
#include "engine/platform/ReviewClient.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/DialogKeys.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "game/ads/AdmobManager.h"
#include "game/menu/MenuNavigator.h"

using namespace torvan;

namespace {

Engine::Options InDir(const std::string& dataDir) {
    Engine::Options o;
    o.dataDir = dataDir;
    return o;
}

// The ads manager as the start-up scene makes it, over networks the test answers, with the
// addresses it opens kept. One object is one launch of the app; `dataDir` carries the stored
// preferences over to the next.
struct Launch {
    // The scripted parts go in before the scene is built, so whatever the manager asks for while
    // starting already meets them. The manager is looked up after one frame, once the scene has
    // started.
    explicit Launch(const std::string& dataDir = {}) : engine(InDir(dataDir)) {
        auto n = std::make_unique<AdScriptedNetwork>();
        // The host takes ownership below; this plain pointer stays usable for as long as the
        // engine keeps the network.
        net = n.get();
        engine.System<AdNetworkHost>().Install(std::move(n));
        review = ScriptedReviewClient::Install();
        // The opener captures `this`, so a Launch must stay where it was built and can't be copied
        // or moved once made.
        engine.System<UrlOpener>().SetOpener([this](const std::string& a) {
            opened.push_back(a);
            return true;
        });
        engine.CreateScene("StartUp", [](Scene& s) { BuildAdmobManager(s); });
        engine.Frame();
        manager = AdmobManager::instance.Get();
    }
    // Takes the parents into account: a panel switched on under a hidden parent doesn't count as
    // showing.
    bool PanelShowing() const { return manager->reviewPanel && manager->reviewPanel->activeInHierarchy(); }
    int StarsLit() const {
        int n = 0;
        // Reads the star's own flag, so the count doesn't depend on the panel being up. An empty
        // entry counts as unlit.
        for (const auto& star : manager->starImage) n += star && star->activeSelf() ? 1 : 0;
        return n;
    }
    // What ShowTheReview left on screen for each of `calls` calls: the panel put away by the
    // player after each offer, as "Later" does.
    std::string Offers(int calls) {
        // One letter per call, P for a panel on screen. With the counter at 0 and no rating
        // stored, six calls give "-P-P-P".
        std::string out;
        for (int i = 0; i < calls; ++i) {
            manager->ShowTheReview();
            out += PanelShowing() ? 'P' : '-';
            // Hidden without picking a star, so no rating is stored, and a P for the next call
            // can't come from a panel left up.
            if (PanelShowing()) manager->reviewPanel->SetActive(false);
        }
        return out;
    }
    // Presses and releases at the centre of the named object, turned from canvas into screen
    // coordinates, so the UI system routes the click by position and the button's own wiring is
    // tested. The assertion returns from here alone: with a missing object the calling test is
    // marked failed but runs on.
    void Click(const char* name) {
        GameObject* o = GameObject::Find(name);
        ASSERT_NE(o, nullptr) << name;
        const auto* rt = o->GetComponent<RectTransform>();
        const Vector2 at = rt->canvas()->CanvasToScreen(rt->WorldRect().center());
        UISystem::Get().PointerDown(UISystem::kMousePointer, at);
        UISystem::Get().PointerUp(UISystem::kMousePointer, at);
    }

    // Declared first and so destroyed last; the plain pointers below refer to objects that live
    // inside it.
    Engine engine;
    AdScriptedNetwork* net = nullptr;
    std::shared_ptr<ScriptedReviewClient::Record> review;
    std::vector<std::string> opened;
    AdmobManager* manager = nullptr;
};

// A directory for one test, named from the process id and the test so that parallel runs don't
// share it. Declare it before the launches that use it, so that it is deleted after they have shut
// down.
struct TempDir {
    TempDir() {
        // Null outside a running test, so a TempDir has to be made inside a test body.
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        path = (std::filesystem::temp_directory_path() /
                ("torvan-review-" + std::to_string(::getpid()) + "-" + test->name()))
                   .string();
        // Clears what an earlier run with the same process id may have left, which would otherwise
        // be read as a stored rating.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string path;
};

TEST(AdmobManagerReviewTest, ThePanelIsOfferedOnEverySecondCallWithNoStarLit) {
    Launch app;
    ASSERT_NE(app.manager, nullptr);
    EXPECT_FALSE(app.PanelShowing()) << "shown before it was offered";
    app.manager->ShowTheReview();
    EXPECT_FALSE(app.PanelShowing()) << "the first call offers nothing";
    app.manager->ShowTheReview();
    EXPECT_TRUE(app.PanelShowing());
    EXPECT_EQ(app.StarsLit(), 0);
    // The offer itself resets the counter, so the next one is again two calls away.
    EXPECT_EQ(app.manager->reviewCounter, 0);
    // Stars lit by an earlier pick are all put out when the panel is offered again.
    app.manager->Stars(2);
    // Long enough for the one-second wait after a pick to end. Two stars leave the prompt active,
    // as the offers below show.
    app.engine.Simulate(1.5);
    EXPECT_FALSE(app.PanelShowing());
    EXPECT_EQ(app.Offers(6), "-P-P-P");
    app.manager->ShowTheReview();
    app.manager->ShowTheReview();
    EXPECT_EQ(app.StarsLit(), 0);
}

TEST(AdmobManagerReviewTest, ThreeStarsCloseThePanelAfterARealSecondStoreNothingAndAskAgainTwoCallsLater) {
    Launch app;
    app.manager->ShowTheReview();
    app.manager->ShowTheReview();
    ASSERT_TRUE(app.PanelShowing());
    // The menu may have time stopped behind the panel: the wait is in real time.
    Time::SetTimeScale(0);
    // With the time scale at 0, a wait counted in scaled time would never end.
    app.Click("ReviewStar3");
    EXPECT_EQ(app.manager->startcOUNT, 3);
    EXPECT_EQ(app.StarsLit(), 3);
    EXPECT_TRUE(app.manager->reviewPaneltext->activeSelf());
    // The two steps bracket the second: still up at 0.9 s, gone at 1.1 s.
    app.engine.Simulate(0.9);
    EXPECT_TRUE(app.PanelShowing()) << "closed before the second was up";
    app.engine.Simulate(0.2);
    EXPECT_FALSE(app.PanelShowing());
    Time::SetTimeScale(1);
    EXPECT_FALSE(PlayerPrefs::HasKey(AdmobManager::kReviewStarsKey));
    // Time runs again by now, so a review request delayed in either kind of time would have shown
    // up.
    app.engine.Simulate(3);
    EXPECT_EQ(app.review->made, 0) << "a three asked for the store's review";
    EXPECT_EQ(app.Offers(2), "-P");
}

TEST(AdmobManagerReviewTest, FiveStarsAreStoredAndLeadToTheStoresReviewAndThePromptNeverReturns) {
    TempDir dir;
    {
        // The inner scope shuts the first launch down before the second opens the same directory.
        Launch app(dir.path);
        app.manager->ShowTheReview();
        app.manager->ShowTheReview();
        ASSERT_TRUE(app.PanelShowing());
        app.Click("ReviewStar5");
        EXPECT_EQ(app.StarsLit(), 5);
        // Read straight after the click with no frame between, so the rating must be written by
        // the pick and not when the panel closes.
        EXPECT_EQ(PlayerPrefs::GetInt(AdmobManager::kReviewStarsKey), 5) << "stored at the pick";
        app.engine.Simulate(0.9);
        EXPECT_TRUE(app.PanelShowing());
        EXPECT_EQ(app.review->made, 0) << "the review came before the panel closed";
        app.engine.Simulate(0.2);
        EXPECT_FALSE(app.PanelShowing());
        // Asserted rather than expected, because the context read next means something only once a
        // client has been made.
        ASSERT_EQ(app.review->made, 1);
        EXPECT_EQ(app.review->lastContext.stars, 5);
        EXPECT_EQ(app.review->lastContext.storePage, app.manager->StoreAddress());
        EXPECT_EQ(app.manager->_reviewManager != nullptr, true);
        EXPECT_EQ(app.review->requests, 1);
        app.engine.Simulate(2);
        EXPECT_EQ(app.review->launches, 0) << "launched before the request was answered";
        // Answers the waiting request; the two frames after it give the flow time to notice the
        // answer and launch.
        app.review->Grant();
        app.engine.Frame();
        app.engine.Frame();
        EXPECT_EQ(app.review->launches, 1);
        EXPECT_EQ(app.review->lastLaunchInfo.id, 7u) << "the launch carries the request's information";
        app.review->FinishLaunch();
        app.engine.Simulate(1);
        EXPECT_EQ(app.review->requests, 1);
        EXPECT_EQ(PlayerPrefs::GetInt(AdmobManager::kReviewStarsKey), 5) << "the flow's end stores something";
        EXPECT_EQ(app.Offers(6), "------");
        // The calls go on counting from 0 to 6. Were the stored rating looked at after the reset
        // on every second call, the counter would end at 0.
        EXPECT_EQ(app.manager->reviewCounter, 6) << "a stored rating stops the prompt before the counter restarts";
    }
    Launch again(dir.path);
    // Without the stored five, four calls on a new launch would give "-P-P".
    EXPECT_EQ(again.Offers(4), "----") << "offered again after a relaunch";
}

TEST(AdmobManagerReviewTest, WithNoNetworkWhenDueThePanelStaysHiddenAndTheCountStartsOver) {
    Launch app;
    app.net->SetReachable(false);
    // Starting with the panel up shows that it is put away, which a panel that was never shown
    // could not prove.
    app.manager->reviewPanel->SetActive(true);  // left up from before
    app.manager->ShowTheReview();
    app.manager->ShowTheReview();
    EXPECT_FALSE(app.PanelShowing());
    // The missed offer uses up its turn: back online, it takes two more calls and not one to see
    // the panel.
    EXPECT_EQ(app.manager->reviewCounter, 0);
    app.net->SetReachable(true);
    EXPECT_EQ(app.Offers(2), "-P");
}

TEST(AdmobManagerReviewTest, ARefusedReviewRequestEndsSilentlyWithTheRatingKept) {
    Launch app;
    app.manager->ShowTheReview();
    app.manager->ShowTheReview();
    app.manager->Stars(4);
    // Past the one-second wait, so the panel has closed and the request is out, waiting for its
    // answer.
    app.engine.Simulate(1.1);
    ASSERT_EQ(app.review->requests, 1);
    app.review->Refuse("Review request failed: no network connection.");
    app.engine.Simulate(2);
    EXPECT_EQ(app.review->launches, 0);
    EXPECT_FALSE(app.PanelShowing());
    EXPECT_EQ(PlayerPrefs::GetInt(AdmobManager::kReviewStarsKey), 4);
    // A refusal doesn't bring the prompt back: with no rating kept, this would be "-P-P".
    EXPECT_EQ(app.Offers(4), "----");
}

TEST(AdmobManagerReviewTest, RatingsOutsideOneToFiveLightNothing) {
    // One star lights up but isn't stored, four stars are both; zero and a negative pick light
    // nothing.
    struct Case {
        int star;
        int lit;
        bool stored;
    } cases[] = {{0, 0, false}, {-2, 0, false}, {1, 1, false}, {4, 4, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.star);
        Launch app;
        app.manager->ShowTheReview();
        app.manager->ShowTheReview();
        app.manager->Stars(c.star);
        EXPECT_EQ(app.StarsLit(), c.lit);
        EXPECT_TRUE(app.manager->reviewPaneltext->activeSelf());
        EXPECT_EQ(PlayerPrefs::HasKey(AdmobManager::kReviewStarsKey), c.stored);
        app.engine.Simulate(1.1);
        // After 1.1 s the panel is gone for 1 and 4 but still up for 0 and -2, which start no
        // closing wait.
        EXPECT_EQ(app.PanelShowing(), c.star <= 0) << "a pick of nothing closes nothing";
    }
}

TEST(AdmobManagerReviewTest, TheStoreLinksOpenTheConfiguredAddresses) {
    struct Case {
        const char* name;
        bool quillon, vendrelle;
        // A pointer to member, so the expected address is read from the live manager and follows
        // its configuration.
        std::string AdmobManager::*page;
    } cases[] = {
        {"neither publisher", false, false, &AdmobManager::MoreGamesLink},
        {"the first publisher", true, false, &AdmobManager::quillonDeveloperPage},
        {"the second publisher", false, true, &AdmobManager::vendrelleDeveloperPage},
        {"both: the first wins", true, true, &AdmobManager::quillonDeveloperPage},
    };
    Launch app;
    AdmobManager& m = *app.manager;
    // Checked first, since empty or equal addresses would let the comparisons below pass for the
    // wrong page.
    for (const std::string* a : {&m.MoreGamesLink, &m.quillonDeveloperPage, &m.vendrelleDeveloperPage,
                                 &m.appDetailsAddress, &m.packageName})
        EXPECT_FALSE(a->empty());
    EXPECT_NE(m.quillonDeveloperPage, m.vendrelleDeveloperPage);
    EXPECT_NE(m.quillonDeveloperPage, m.MoreGamesLink);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        app.opened.clear();
        m.isQuillon = c.quillon;
        m.isVendrelle = c.vendrelle;
        m.MoreGames();
        // Comparing the whole list also catches a second address opened by the same call.
        EXPECT_EQ(app.opened, std::vector<std::string>{m.*c.page});
    }
    app.opened.clear();
    m.RateUs();
    ASSERT_EQ(app.opened.size(), 1u);
    // Joined with nothing between, so the address part must end exactly where the package name
    // begins.
    EXPECT_EQ(app.opened[0], m.appDetailsAddress + m.packageName);
    // The menu's own "Rate Us" goes to the same page: one listing, one package.
    auto menu = Resources::LoadJson("config/menu");
    ASSERT_TRUE(menu);
    EXPECT_EQ(app.opened[0], menu.value().at("storeListingAddress").get<std::string>() +
                                 menu.value().at("packageName").get<std::string>());
}

TEST(AdmobManagerReviewTest, EverySecondReturnFromATripToTheMenuOffersThePanel) {
    Launch app;
    app.engine.AddSceneToBuild(1, "Menu", [](Scene&) {});
    app.engine.AddSceneToBuild(2, "Trip", [](Scene&) {});
    // Loads a scene by build index, gives it two frames, then reports and hides the panel so that
    // it can't be counted again at the next stop.
    auto go = [&](int scene) {
        app.engine.LoadScene(scene);
        app.engine.Frame();
        app.engine.Frame();
        const bool shown = app.PanelShowing();
        if (shown) app.manager->reviewPanel->SetActive(false);
        return shown ? 'P' : '-';
    };
    std::string seen;
    // Start-up to the menu, a trip, back; the menu again (settings reload it); a trip, back.
    for (int scene : {1, 2, 1, 1, 2, 1, 2, 1, 2, 1}) seen += go(scene);
    // Trips end at the third, sixth, eighth and tenth stops, and the second and fourth of these
    // offer the panel. The fourth stop goes from menu to menu and doesn't count; if it did, the
    // first P would come there.
    EXPECT_EQ(seen, "-----P---P");
}

TEST(AdmobManagerReviewTest, ThePanelTakesTheKeysFromTheMenuBeneath) {
    Launch app;
    auto& input = InputSystem::Get().CreateSource<ScriptedInputSource>();
    // A menu screen with one focused button under the panel.
    int menuPresses = 0;
    app.engine.CreateScene("Menu", [&menuPresses](Scene& s) {
        GameObject* canvas = s.CreateGameObject("MenuCanvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
        GameObject* b = s.CreateGameObject("Play");
        b->transform()->SetParent(canvas->transform(), false);
        b->AddComponent<RectTransform>()->Place(Vector2(0.5f, 0.5f), Vector2(0, 0), Vector2(200, 100));
        b->AddComponent<Image>();
        b->AddComponent<Button>()->onClick.AddListener([&menuPresses] { ++menuPresses; });
        auto* nav = canvas->AddComponent<MenuNavigator>();
        nav->screens.push_back({canvas, nullptr});
    });
    app.engine.Frame();
    auto* nav = app.engine.FindObjectOfType<MenuNavigator>();
    ASSERT_NE(nav, nullptr);
    nav->Move(0, 0);
    input.TapKey(KeyCode::Space);
    app.engine.Frame();
    // Proves that Space works the menu before the panel is up; otherwise an unchanged count later
    // would mean nothing.
    ASSERT_EQ(menuPresses, 1) << "the menu's own keys";

    app.manager->ShowTheReview();
    app.manager->ShowTheReview();
    ASSERT_TRUE(app.PanelShowing());
    app.engine.Frame();
    // From "Later", where the focus starts, two to the left is the fourth star.
    for (int i = 0; i < 2; ++i) {
        // Pushed for a frame and released for a frame, so this is two separate steps, to the fifth
        // star and then the fourth, and not one held direction.
        input.SetAxis("Horizontal", -1);
        app.engine.Frame();
        input.SetAxis("Horizontal", 0);
        app.engine.Frame();
    }
    input.TapKey(KeyCode::Space);
    app.engine.Frame();
    EXPECT_EQ(menuPresses, 1) << "Space reached the menu behind the panel";
    EXPECT_EQ(app.manager->startcOUNT, 4);
    EXPECT_EQ(app.StarsLit(), 4);
    app.engine.Simulate(1.1);
    EXPECT_FALSE(app.PanelShowing());
    input.TapKey(KeyCode::Space);
    app.engine.Frame();
    EXPECT_EQ(menuPresses, 2) << "the menu has its keys back";

    // Escape (the pad's B) is "Later".
    PlayerPrefs::DeleteKey(AdmobManager::kReviewStarsKey);
    // The four picked above was stored and would have blocked these calls, hence the deletion. The
    // last offer reset the counter, so the second call shows the panel.
    app.manager->ShowTheReview();
    app.manager->ShowTheReview();
    ASSERT_TRUE(app.PanelShowing());
    input.PressUiButton("Pause");
    app.engine.Frame();
    EXPECT_FALSE(app.PanelShowing());
    // Closing the panel from the keys must not press the button under it as well.
    EXPECT_EQ(menuPresses, 2);
}

}  // namespace
