// The start-up scene's consent screen over a profile's launches: the ad choice on the first, the
// routing on the later ones, the launch rating panel and the way on to the menu. Each launch is a
// fresh engine on the same data directory, as a real start is.
#include "tests/ScratchDir.h"
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/platform/Application.h"
#include "engine/platform/Screen.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/frontend/AdsPersonlize.h"
#include "game/menu/MenuNavigator.h"
#include "game/scenes/GameScenes.h"

using namespace torvan;

namespace {

bool Shown(const Ref<GameObject>& o) { return o.Get() && o->activeInHierarchy(); }

// Lines the screen wrote, exactly: "Iff" is part of "Iffff", so a fragment count would mislead.
int Exactly(const LogCapture& log, const std::string& line) {
    const std::vector<std::string> lines = log.Lines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

struct TempDir : torvan::test::ScratchDir {
    TempDir() : ScratchDir("torvan-consent") {}
};

// One start of the game on `dataDir`, run to the moment the consent screen has started.
class Launch {
public:
    explicit Launch(const std::string& dataDir) : engine(Options(dataDir)) {
        AddGameScenes(engine, GameOptions{});
        engine.LoadScene(0);
        engine.Frame();
        // The slideshow's 10 s and the 2 s hand-off, then the screen's first frame.
        for (int i = 0; i < 1000 && !Started(); ++i) engine.Frame();
        consent = FindObjectOfType<AdsPersonlize>();
        startedAt = Time::time();
    }
    static Engine::Options Options(const std::string& dataDir) {
        Engine::Options o;
        o.dataDir = dataDir;
        return o;
    }
    bool Started() const {
        auto* c = FindObjectOfType<AdsPersonlize>();
        return c && c->started();
    }
    bool InMenu() { return engine.activeScene().buildIndex() == 1; }
    // Runs until the menu replaces the start-up scene, at most `limit` seconds; the time it took.
    std::optional<double> SecondsToMenu(double limit = 6) {
        const double from = Time::time();
        while (Time::time() - from < limit) {
            engine.Frame();
            if (InMenu()) return Time::time() - from;
        }
        return std::nullopt;
    }
    void Tap(const char* name) {
        GameObject* o = GameObject::Find(name);
        ASSERT_NE(o, nullptr) << name;
        ASSERT_TRUE(o->activeInHierarchy()) << name;
        o->GetComponent<Button>()->Click();
    }

    LogCapture log;
    Engine engine;
    Ref<AdsPersonlize> consent;
    double startedAt = 0;
};

// A profile as two launches leave it: consent given, the launch counter at 1.
void PastTheSecondLaunch(const std::string& dir) {
    Engine engine(Launch::Options(dir));
    PlayerPrefs::SetInt("PolicyCheck", 1);
    PlayerPrefs::SetInt("npa", 1);
    PlayerPrefs::SetInt("RateUsCounter", 1);
}

// The first launch asks; each way through the choices stores the last one picked, with its mark,
// its text and the continue button's colour on screen, and the menu follows 1 s after Continue
// with no rating panel on the way.
TEST(ConsentScreenTest, TheFirstLaunchStoresTheLastChoiceAndOpensTheMenuASecondLater) {
    const struct {
        std::vector<const char*> taps;
        int npa;
    } cases[] = {
        {{}, 1},
        {{"PersonalisedChoice"}, 0},
        {{"PersonalisedChoice", "UnpersonalisedChoice"}, 1},
        {{"UnpersonalisedChoice", "PersonalisedChoice"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.taps.size()) + " taps, npa " + std::to_string(c.npa));
        TempDir dir;
        Launch launch(dir.path);
        AdsPersonlize* s = launch.consent.Get();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(Screen::sleepTimeout(), SleepTimeout::NeverSleep);
        EXPECT_EQ(Exactly(launch.log, "0"), 1) << "the stored PolicyCheck, absent as 0";
        ASSERT_TRUE(Shown(s->AdPanel));
        EXPECT_FALSE(Shown(s->rateUsPanel));
        for (const char* tap : c.taps) launch.Tap(tap);
        const bool personalised = c.npa == 0;
        EXPECT_EQ(s->npaTempValue, c.npa);
        EXPECT_EQ(Shown(s->Personlisedbar), personalised);
        EXPECT_EQ(Shown(s->Unpersonlisedbar), !personalised);
        EXPECT_EQ(Shown(s->AcceptText), personalised);
        EXPECT_EQ(Shown(s->DeclineText), !personalised);
        const Color bg = s->continueBg->GetComponent<Image>()->color;
        const Color want = personalised ? s->continueBgGenuineClr : Color(1, 0, 0, 1);
        EXPECT_TRUE(bg.r == want.r && bg.g == want.g && bg.b == want.b && bg.a == want.a);
        EXPECT_FALSE(PlayerPrefs::HasKey("npa")) << "nothing is stored before Continue";

        launch.Tap("ConsentContinue");
        EXPECT_EQ(PlayerPrefs::GetInt("npa", -1), c.npa);
        EXPECT_EQ(PlayerPrefs::GetInt("PolicyCheck", -1), 1);
        EXPECT_FALSE(s->gameObject()->activeSelf());
        EXPECT_TRUE(Shown(s->loadingBar));
        const std::optional<double> took = launch.SecondsToMenu();
        ASSERT_TRUE(took);
        EXPECT_NEAR(*took, 1.0, 0.05);
        EXPECT_FALSE(PlayerPrefs::HasKey("RateUsCounter")) << "the consent launch skips the rating step";
        EXPECT_EQ(Exactly(launch.log, "Iff") + Exactly(launch.log, "Iffff") + Exactly(launch.log, "Iffffff"), 0);
    }
}

// Launches two, three and four after a quick consent with two stars on the third: straight on,
// then the panel, the low rating's yellow stars, locks and thanks, and the panel again next time.
TEST(ConsentScreenTest, LaterLaunchesCountOnAndALowRatingBringsThePanelBack) {
    TempDir dir;
    {
        Launch first(dir.path);
        first.Tap("ConsentContinue");
        ASSERT_TRUE(first.SecondsToMenu());
    }
    {
        Launch second(dir.path);
        AdsPersonlize* s = second.consent.Get();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(Exactly(second.log, "1"), 1) << "PolicyCheck";
        EXPECT_FALSE(Shown(s->AdPanel));
        EXPECT_FALSE(Shown(s->rateUsPanel));
        EXPECT_EQ(PlayerPrefs::GetInt("RateUsCounter", -1), 1);
        EXPECT_EQ(Exactly(second.log, "Iff"), 1);
        EXPECT_TRUE(AdsPersonlize::mainMenuCallingCounterl());
        const std::optional<double> took = second.SecondsToMenu();
        ASSERT_TRUE(took);
        EXPECT_NEAR(*took, 1.0, 0.05);
    }
    {
        Launch third(dir.path);
        AdsPersonlize* s = third.consent.Get();
        ASSERT_NE(s, nullptr);
        EXPECT_FALSE(Shown(s->AdPanel));
        ASSERT_TRUE(Shown(s->rateUsPanel));
        EXPECT_EQ(PlayerPrefs::GetInt("RateUsCounter", -1), 2);
        EXPECT_EQ(Exactly(third.log, "Iffff"), 1);
        EXPECT_FALSE(third.SecondsToMenu(3)) << "the panel waits for a rating";
        ASSERT_EQ(s->rateUsSTarBtnz.size(), 5u);

        third.Tap("RateUsStar2");
        for (std::size_t i = 0; i < 5; ++i) {
            SCOPED_TRACE("star " + std::to_string(i + 1));
            const Image* image = s->rateUsSTarBtnz[i]->GetComponent<Image>();
            const bool yellow = image->sprite == s->yellowStarSprite.sprite && image->color.r == s->yellowStarSprite.color.r &&
                                image->color.g == s->yellowStarSprite.color.g && image->color.b == s->yellowStarSprite.color.b;
            EXPECT_EQ(yellow, i < 2);
            EXPECT_FALSE(s->rateUsSTarBtnz[i]->IsInteractable());
        }
        EXPECT_TRUE(Shown(s->thankxForFeedBackText));
        third.engine.Simulate(1.4);
        EXPECT_TRUE(Shown(s->rateUsPanel)) << "the thanks stay up 1.5 s";
        third.engine.Simulate(0.2);
        EXPECT_FALSE(Shown(s->rateUsPanel));
        EXPECT_TRUE(Shown(s->loadingBar));
        const std::optional<double> rest = third.SecondsToMenu();
        ASSERT_TRUE(rest);
        EXPECT_NEAR(1.6 + *rest, 2.5, 0.06);
        EXPECT_NE(PlayerPrefs::GetString("TorvanRoadRateUs"), "Done");
    }
    {
        Launch fourth(dir.path);
        ASSERT_NE(fourth.consent.Get(), nullptr);
        EXPECT_TRUE(Shown(fourth.consent->rateUsPanel));
        EXPECT_EQ(PlayerPrefs::GetInt("RateUsCounter", -1), 3);
    }
}

// Each star on the launch panel: three or fewer thank the player and come back next launch; more
// than three store "Done", go on after 1 s and leave the panel out of every later launch.
TEST(ConsentScreenTest, OnlyARatingAboveThreeEndsTheLaunchPanel) {
    for (int stars = 1; stars <= 5; ++stars) {
        SCOPED_TRACE(std::to_string(stars) + " stars");
        TempDir dir;
        PastTheSecondLaunch(dir.path);
        const bool done = stars > 3;
        {
            Launch third(dir.path);
            ASSERT_TRUE(Shown(third.consent->rateUsPanel));
            third.Tap(("RateUsStar" + std::to_string(stars)).c_str());
            EXPECT_EQ(PlayerPrefs::GetString("TorvanRoadRateUs") == "Done", done);
            EXPECT_EQ(Shown(third.consent->thankxForFeedBackText), !done);
            EXPECT_EQ(Shown(third.consent->rateUsPanel), !done);
            const std::optional<double> took = third.SecondsToMenu();
            ASSERT_TRUE(took);
            EXPECT_NEAR(*took, done ? 1.0 : 2.5, 0.06);
        }
        Launch next(dir.path);
        EXPECT_EQ(Shown(next.consent->rateUsPanel), !done);
        EXPECT_EQ(Exactly(next.log, "Iffffff"), done ? 1 : 0);
        EXPECT_EQ(PlayerPrefs::GetInt("RateUsCounter", -1), done ? 2 : 3) << "a rated profile stops counting";
        if (done) {
            EXPECT_TRUE(Shown(next.consent->loadingBar));
            const std::optional<double> took = next.SecondsToMenu();
            ASSERT_TRUE(took);
            EXPECT_NEAR(*took, 1.0, 0.05);
        }
    }
}

// The start-up scene loaded a second time in one launch routes no more: no counting, no panel and
// no second trip to the menu, whether the first routing went straight on or showed the panel.
TEST(ConsentScreenTest, TheRoutingHappensOnceALaunch) {
    for (const bool panelLaunch : {false, true}) {
        SCOPED_TRACE(panelLaunch ? "third launch" : "second launch");
        TempDir dir;
        PastTheSecondLaunch(dir.path);
        if (!panelLaunch) {
            Engine engine(Launch::Options(dir.path));
            PlayerPrefs::DeleteKey("RateUsCounter");
        }
        Launch launch(dir.path);
        const int counter = PlayerPrefs::GetInt("RateUsCounter", -1);
        EXPECT_EQ(counter, panelLaunch ? 2 : 1);
        EXPECT_EQ(Shown(launch.consent->rateUsPanel), panelLaunch);
        EXPECT_TRUE(AdsPersonlize::mainMenuCallingCounterl());

        launch.engine.LoadScene(0);
        launch.engine.Frame();
        for (int i = 0; i < 1000 && !launch.Started(); ++i) launch.engine.Frame();
        AdsPersonlize* again = FindObjectOfType<AdsPersonlize>();
        ASSERT_NE(again, nullptr);
        ASSERT_TRUE(again->started());
        EXPECT_EQ(PlayerPrefs::GetInt("RateUsCounter", -1), counter);
        EXPECT_FALSE(Shown(again->rateUsPanel));
        EXPECT_FALSE(Shown(again->AdPanel));
        EXPECT_FALSE(launch.SecondsToMenu(3));
    }
}

// The keyboard and pad reach every button of the screen: the arrows move the focus, Space
// presses, and Continue goes to the menu as a tap does.
TEST(ConsentScreenTest, KeysChooseAndContinue) {
    TempDir dir;
    Launch launch(dir.path);
    auto& keys = InputSystem::Get().CreateSource<ScriptedInputSource>();
    auto* nav = FindObjectOfType<MenuNavigator>();
    ASSERT_NE(nav, nullptr);
    auto step = [&](const char* axis, float value) {
        keys.SetAxis(axis, value);
        launch.engine.Frame();
        keys.SetAxis(axis, 0);
        launch.engine.Frame();
    };
    auto focused = [&] { return nav->focused() ? nav->focused()->gameObject()->name : std::string(); };
    std::vector<std::string> names;
    for (Button* b : nav->Buttons()) names.push_back(b->gameObject()->name);
    for (const char* name : {"PersonalisedChoice", "UnpersonalisedChoice", "ConsentContinue", "PrivacyPolicyLink"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;

    step("Horizontal", -1);  // the first press only puts the focus on the screen
    for (int i = 0; i < 4 && focused() != "PersonalisedChoice"; ++i) step("Vertical", 1);
    step("Horizontal", -1);
    ASSERT_EQ(focused(), "PersonalisedChoice");
    keys.TapKey(KeyCode::Space);
    launch.engine.Frame();
    launch.engine.Frame();
    EXPECT_EQ(launch.consent->npaTempValue, 0);
    for (int i = 0; i < 4 && focused() != "ConsentContinue"; ++i) step("Vertical", -1);
    ASSERT_EQ(focused(), "ConsentContinue");
    keys.TapKey(KeyCode::Space);
    launch.engine.Frame();
    EXPECT_EQ(PlayerPrefs::GetInt("npa", -1), 0);
    EXPECT_TRUE(launch.SecondsToMenu());
}

// The privacy link opens the page of the publisher `IsThisQuillon` names, from the settings.
TEST(ConsentScreenTest, ThePrivacyLinkOpensTheChosenPublishersPage) {
    for (const bool quillon : {true, false}) {
        TempDir dir;
        Launch launch(dir.path);
        std::vector<std::string> opened;
        UrlOpener::Get().SetOpener([&](const std::string& a) {
            opened.push_back(a);
            return true;
        });
        AdsPersonlize* s = launch.consent.Get();
        ASSERT_FALSE(s->quillonPrivacyPolicyAddress.empty());
        ASSERT_NE(s->quillonPrivacyPolicyAddress, s->otherPrivacyPolicyAddress);
        s->IsThisQuillon = quillon;
        launch.Tap("PrivacyPolicyLink");
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0], quillon ? s->quillonPrivacyPolicyAddress : s->otherPrivacyPolicyAddress);
        EXPECT_TRUE(Shown(s->AdPanel)) << "the screen stays";
        EXPECT_FALSE(PlayerPrefs::HasKey("PolicyCheck"));
    }
}

}  // namespace
