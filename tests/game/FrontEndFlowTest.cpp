// The start-up scene's slideshow and consent screen, the loading screen's asynchronous loads and
// the volume a profile starts with, on the real scenes where they matter.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioListener.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/frontend/FirstTimeLoading.h"
#include "game/frontend/LoadingSync.h"
#include "game/frontend/Volume.h"
#include "game/scenes/GameScenes.h"
#include "game/scenes/StartUpScene.h"

using namespace torvan;

namespace {

bool Shown(const Ref<GameObject>& o) { return o.Get() && o->activeInHierarchy(); }

class StartUpSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        AddGameScenes(engine, GameOptions{});
        engine.LoadScene(0);
        engine.Frame();
        loader = FindObjectOfType<FirstTimeLoading>();
        ASSERT_NE(loader, nullptr);
        ASSERT_EQ(loader->screenshots.size(), 5u);
        ASSERT_FLOAT_EQ(loader->loadingTime, 10);
        // Read while the screen still shows: the hand-off hides it, and hidden objects aren't found.
        screen = GameObject::Find("LoadingScreen");
        ASSERT_NE(screen, nullptr);
    }
    // Runs the clock on to `t` seconds after the scene's first frame.
    void RunTo(double t) { engine.Simulate(t - Time::time()); }
    int ShownSlide() const {
        int shown = -1;
        for (std::size_t i = 0; i < loader->screenshots.size(); ++i)
            if (Shown(loader->screenshots[i])) {
                EXPECT_EQ(shown, -1) << "two slides at once";
                shown = static_cast<int>(i);
            }
        return shown;
    }

    LogCapture log;
    Engine engine;
    FirstTimeLoading* loader = nullptr;
    GameObject* screen = nullptr;
};

// Five slides over ten seconds: two seconds each, in order, each with its own caption, the bar
// filling alongside; the last slide stays; two seconds after the full bar the consent screen
// replaces the loading screen, and the loader still writes its line at twice the loading time.
TEST_F(StartUpSceneTest, FiveSlidesOverTenSecondsThenTheConsentScreen) {
    const struct {
        double t;
        int slide;
        float bar;
        bool consent;
        bool logged;
    } steps[] = {
        {0.5, 0, 0.05f, false, false}, {1.9, 0, 0.19f, false, false}, {2.1, 1, 0.21f, false, false},
        {4.1, 2, 0.41f, false, false}, {6.1, 3, 0.61f, false, false}, {8.1, 4, 0.81f, false, false},
        {9.9, 4, 0.99f, false, false}, {10.1, 4, 1.0f, false, false}, {11.9, 4, 1.0f, false, false},
        {12.2, 4, 1.0f, true, false},  {19.9, 4, 1.0f, true, false},  {20.2, 4, 1.0f, true, true},
    };
    Ref<Image> bar = loader->loadingBar;
    Ref<Text> caption = loader->loadingText;
    for (const auto& s : steps) {
        RunTo(s.t);
        SCOPED_TRACE("at " + std::to_string(s.t) + " s");
        if (!s.consent) {
            EXPECT_EQ(ShownSlide(), s.slide);
            EXPECT_EQ(caption->text, loader->loadingBarTexts[s.slide]);
        }
        EXPECT_NEAR(bar->fillAmount(), s.bar, 0.015f);
        EXPECT_EQ(Shown(loader->privacyPolicyCanvas), s.consent);
        EXPECT_EQ(screen->activeSelf(), !s.consent) << "the consent screen takes the loading screen's place";
        // Behind the consent screen the last slide is still the one up.
        if (s.slide == 4) {
            EXPECT_TRUE(loader->screenshots[4]->activeSelf());
        }
        EXPECT_EQ(log.Count(FirstTimeLoading::kLoadedLine), s.logged ? 1 : 0);
    }
}

// The consent screen's Continue opens the menu a second later, replacing the start-up scene.
TEST_F(StartUpSceneTest, ContinueOnTheConsentScreenOpensTheMenu) {
    RunTo(12.2);
    GameObject* next = GameObject::Find("ConsentContinue");
    ASSERT_NE(next, nullptr);
    next->GetComponent<Button>()->Click();
    engine.Simulate(1.05);
    EXPECT_EQ(engine.activeScene().buildIndex(), 1);
    EXPECT_EQ(engine.activeScene().name(), kMenuScene);
    EXPECT_EQ(FindObjectOfType<FirstTimeLoading>(), nullptr);
}

// A scene built in four steps, each leaving a marker, so a load's progress can be watched.
void AddSteppedScene(Engine& engine, int index, const char* name, int steps) {
    std::vector<Engine::SceneBuilder> builders;
    for (int i = 0; i < steps; ++i)
        builders.push_back([name, i](Scene& s) { s.CreateGameObject(std::string(name) + std::to_string(i)); });
    engine.AddSceneToBuild(index, name, std::move(builders));
}

// The loading screen's loader: where it is enabled at scene start it loads at once, showing
// each step's progress on its bar and caption, and the scene switches at the end; left disabled
// it waits until someone enables it.
TEST(LoadingSyncTest, ShowsTheLoadsProgressAndSwitchesAtTheEnd) {
    for (const bool enabledAtStart : {true, false}) {
        SCOPED_TRACE(enabledAtStart ? "enabled in the scene" : "enabled later");
        Engine engine;
        engine.AddSceneToBuild(0, "Here", [enabledAtStart](Scene& s) {
            GameObject* o = s.CreateGameObject("LoadingScreen");
            auto* sync = o->AddComponent<LoadingSync>();
            sync->sceneName = "There";
            sync->progressBar = o->AddComponent<Image>();
            sync->progressText = s.CreateGameObject("Caption")->AddComponent<Text>();
            sync->SetEnabled(enabledAtStart);
        });
        AddSteppedScene(engine, 1, "There", 4);
        engine.LoadScene(0);
        engine.Frame();
        auto* sync = FindObjectOfType<LoadingSync>();
        ASSERT_NE(sync, nullptr);
        Ref<Image> bar = sync->progressBar;
        Ref<Text> caption = sync->progressText;
        if (!enabledAtStart) {
            engine.RunFrames(5);
            EXPECT_EQ(sync->operation(), nullptr);
            EXPECT_EQ(engine.activeScene().name(), "Here");
            sync->SetEnabled(true);
        }
        engine.Frame();  // it starts on the frame after it was made or enabled
        ASSERT_NE(sync->operation(), nullptr);
        EXPECT_EQ(caption->text, "Loading... 0%");
        // Three steps ahead of the switch, one a frame, the last of them with the switch's frame.
        for (const char* shown : {"Loading... 30%", "Loading... 60%"}) {
            engine.Frame();
            EXPECT_EQ(engine.activeScene().name(), "Here");
            EXPECT_EQ(caption->text, shown);
            EXPECT_NEAR(bar->fillAmount(), std::stoi(std::string(shown).substr(11)) / 100.0f, 0.01f);
        }
        engine.Frame();
        EXPECT_EQ(engine.activeScene().name(), "There");
        EXPECT_FALSE(bar.Get()) << "the loading screen went with its scene";
        for (int i = 0; i < 4; ++i) EXPECT_NE(GameObject::Find("There" + std::to_string(i)), nullptr);
    }
}

// Whichever scene the game starts in, a profile with no volume stored plays at the default, and
// a volume the player stored is the one used.
TEST(StartVolumeTest, EveryStartSceneKeepsTheStoredVolumeOrTheDefault) {
    for (int scene : {0, 1, 2}) {
        for (const float stored : {-1.0f, 0.4f, 0.0f}) {
            SCOPED_TRACE("scene " + std::to_string(scene) + ", stored " + std::to_string(stored));
            Engine engine;
            if (stored >= 0) PlayerPrefs::SetFloat("Volume", stored);
            AudioListener::SetVolume(0.77f);  // whatever was heard before: each scene sets its own
            AddGameScenes(engine, GameOptions{});
            engine.LoadScene(scene);
            engine.RunFrames(3);
            EXPECT_FLOAT_EQ(AudioListener::volume(), stored >= 0 ? stored : kDefaultVolume);
        }
    }
}

}  // namespace
