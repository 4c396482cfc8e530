// The settings panel, the first start's quality and the menu texts' languages.
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioListener.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/QualitySettings.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/vehicle/VehicleController.h"
#include "game/frontend/LanguageHelper.h"
#include "game/frontend/Settings.h"
#include "game/scenes/SettingsPanel.h"
#include "game/scenes/TripScene.h"

using namespace torvan;

namespace {

// The sizes sit on both sides of each limit: 2048 MB is still Low and 2049 is Medium, 3072 is
// still Medium and 3073 is High. The choice must be returned, stored under "Quality" and named in
// the log.
TEST(FirstStartQualityTest, MemoryPicksTheLevelAndSmallMachinesGetVertexLights) {
    const struct {
        int64_t megabytes;
        const char* quality;
    } cases[] = {{512, "Low"},     {2048, "Low"},   {2049, "Medium"},
                 {3072, "Medium"}, {3073, "High"}, {16384, "High"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.megabytes) + " MB");
        Engine engine;
        LogCapture log;
        // Cleared before each case, because a true left by a Low or Medium case would otherwise
        // still be there when High is tested.
        VehicleController::vertexLights = false;
        EXPECT_EQ(ChooseFirstStartQuality(c.megabytes), c.quality);
        EXPECT_EQ(PlayerPrefs::GetString("Quality"), c.quality);
        EXPECT_TRUE(log.Contains(c.quality));
        EXPECT_EQ(VehicleController::vertexLights, std::string(c.quality) != "High");
    }
    // The flag is static and outlasts the engines above, so later tests get it back as false.
    VehicleController::vertexLights = false;
}

// The real panel on a canvas, made hidden as the menu and the pause panel hold it.
GameObject* MakePanel(Engine& engine) {
    GameObject* panel = nullptr;
    // The builder lambda writes the panel through its reference capture, and it has run by the
    // time CreateScene returns, so the pointer handed back is already set.
    engine.CreateScene("Settings", [&panel](Scene& s) {
        GameObject* canvas = s.CreateGameObject("Canvas");
        canvas->AddComponent<Canvas>();
        panel = BuildSettingsPanel(s, canvas);
    });
    return panel;
}

// Which of the three quality images shows its highlight (colour and size); -2 for more than one.
int Highlighted(const Settings& settings) {
    int found = -1;
    const Ref<Image>* images[] = {&settings.lowQualityText, &settings.mediumQualityText, &settings.highQualityText};
    const UiSprite* highlights[] = {&settings.lowHiglight, &settings.mediumHilight, &settings.highHilight};
    for (int i = 0; i < 3; ++i) {
        const Image* image = images[i]->Get();
        // Colour and size must both match. An image with only one of them changed counts as not
        // lit.
        const bool lit = image->color == highlights[i]->color &&
                         image->GetComponent<RectTransform>()->sizeDelta == highlights[i]->nativeSize;
        // The first lit image stores its index, and a second turns that into -2. A third keeps -2,
        // since found is then no longer -1.
        if (lit) found = found == -1 ? i : -2;
    }
    return found;
}

class SettingsPanelTest : public ::testing::Test {
protected:
    // Kept out of SetUp so that a test can store preferences first: the panel reads them when it
    // starts. MakePanel returns it hidden, and activating it and running one frame is what gets
    // Settings started.
    void Open() {
        panel = MakePanel(engine);
        panel->SetActive(true);
        engine.Frame();
        settings = panel->GetComponent<Settings>();
        ASSERT_NE(settings, nullptr);
        ASSERT_TRUE(settings->started());
    }
    // Looks the child up from the panel and gives null when there is no such child or it has no
    // Button, so callers can assert on the result.
    Button* ButtonNamed(const char* name) const {
        Transform* t = panel->transform()->Find(name);
        return t ? t->gameObject()->GetComponent<Button>() : nullptr;
    }

    // The panel and settings pointers below refer to objects in this engine's scene and are null
    // until Open has run.
    Engine engine;
    GameObject* panel = nullptr;
    Settings* settings = nullptr;
};

// Names match by exact spelling: "low" and the empty string are as unknown as "Ultra". Each case
// gets its own engine and panel, so no highlight carries over from the case before.
TEST(SettingsQualityTest, TheStoredQualityIsAppliedAndMarkedAndAnUnknownOneChangesNothing) {
    const struct {
        const char* stored;
        int level;  // -1: not a quality name
    } cases[] = {{"Low", 0}, {"Medium", 1}, {"High", 2}, {"Ultra", -1}, {"low", -1}, {"", -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.stored + "\"");
        Engine engine;
        // Starting from level 1 gives the unknown names something to leave alone, and makes Low
        // and High visible as changes. For "Medium" the level can't tell, so there the highlight
        // is the real proof.
        QualitySettings::SetQualityLevel(1);
        PlayerPrefs::SetString("Quality", c.stored);
        GameObject* panel = MakePanel(engine);
        const Settings& settings = *panel->GetComponent<Settings>();
        // The images as built, before the panel first starts.
        const Vector2 size = settings.mediumQualityText->GetComponent<RectTransform>()->sizeDelta;
        // Size and colour are both taken before activation, to compare with after the start when
        // no highlight should have been applied.
        const Color color = settings.mediumQualityText->color;
        panel->SetActive(true);
        engine.Frame();
        ASSERT_TRUE(settings.started());
        if (c.level >= 0) {
            EXPECT_EQ(QualitySettings::GetQualityLevel(), c.level);
            EXPECT_EQ(Highlighted(settings), c.level);
        } else {
            EXPECT_EQ(QualitySettings::GetQualityLevel(), 1);
            EXPECT_EQ(settings.mediumQualityText->GetComponent<RectTransform>()->sizeDelta, size);
            EXPECT_EQ(settings.mediumQualityText->color, color);
            // The stored string itself must also survive: an unknown name is not replaced by a
            // default.
            EXPECT_EQ(PlayerPrefs::GetString("Quality"), c.stored) << "an unknown name is left as it is";
        }
    }
}

// A trip can be the first scene a run builds (--scene trip): it must take the stored quality as
// the menu would, and leave the level alone when none is stored.
TEST(SettingsQualityTest, ATripBuiltFirstTakesTheStoredQuality) {
    // The empty string stands for "nothing stored" here: the key is deleted in that case instead
    // of being set to "".
    for (const char* stored : {"Low", "Medium", ""}) {
        SCOPED_TRACE(std::string("\"") + stored + "\"");
        Engine engine;
        // High is neither of the stored names, so Low and Medium must both move the level, and the
        // case without a key shows that it stays.
        QualitySettings::SetQualityLevel(QualitySettings::kHigh);
        if (*stored) PlayerPrefs::SetString("Quality", stored);
        else PlayerPrefs::DeleteKey("Quality");
        engine.CreateScene("Trip", [](Scene& s) { BuildTripScene(s, GameOptions{.noConsumption = true}); });
        const int expected = *stored ? QualityLevelOf(stored) : QualitySettings::kHigh;
        EXPECT_EQ(QualitySettings::GetQualityLevel(), expected);
    }
}

TEST_F(SettingsPanelTest, EachQualityButtonStoresAppliesAndMarksItsLevel) {
    Open();
    // The order makes each click move to a different level from the click before, so a button that
    // did nothing would be caught.
    const struct {
        const char* button;
        const char* name;
        int level;
    } cases[] = {{"LowQuality", "Low", 0}, {"HighQuality", "High", 2}, {"MediumQuality", "Medium", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        Button* b = ButtonNamed(c.button);
        ASSERT_NE(b, nullptr);
        b->Click();
        EXPECT_EQ(PlayerPrefs::GetString("Quality"), c.name);
        EXPECT_EQ(QualitySettings::GetQualityLevel(), c.level);
        // Expecting the exact level also proves that the previous highlight was taken off: two lit
        // images would give -2.
        EXPECT_EQ(Highlighted(*settings), c.level);
    }
}

TEST_F(SettingsPanelTest, TheSliderStoresAndShowsTheVolume) {
    // Stored before Open, so that the slider, the text and the listener are seen to take it from
    // the preferences at start.
    PlayerPrefs::SetFloat("Volume", 0.5f);
    Open();
    Slider* slider = settings->volumeSlider.Get();
    Text* percent = settings->percentageText.Get();
    EXPECT_FLOAT_EQ(slider->value(), 0.5f);
    EXPECT_EQ(percent->text, "50");
    EXPECT_FLOAT_EQ(AudioListener::volume(), 0.5f);
    // The percentage is cut, not rounded: 0.337 shows 33 and 0.999 shows 99. 0.29f is slightly
    // less than 0.29, so cutting a double-precision product would give 28; in single precision the
    // product rounds to 29. Only zero shows the sound-off icon.
    const struct {
        float value;
        const char* shown;
        bool soundOn;
    } cases[] = {{0.337f, "33", true}, {0.29f, "29", true}, {0.0f, "0", false}, {1.0f, "100", true}, {0.999f, "99", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        slider->SetValue(c.value);
        EXPECT_EQ(percent->text, c.shown);
        // The fallback of -1 tells a stored 0 from a missing key.
        EXPECT_FLOAT_EQ(PlayerPrefs::GetFloat("Volume", -1), c.value);
        EXPECT_FLOAT_EQ(AudioListener::volume(), c.value);
        const UiSprite& icon = c.soundOn ? settings->soundOn : settings->soundOff;
        EXPECT_EQ(settings->soundImage->sprite, icon.sprite);
    }
}

TEST_F(SettingsPanelTest, AFreshProfileShowsTheDefaultVolumeAndStoresNothingUntilMoved) {
    Open();
    EXPECT_FLOAT_EQ(settings->volumeSlider->value(), 1.0f);
    EXPECT_EQ(settings->percentageText->text, "100");
    // Setting the slider to its default during start must not count as the player moving it, or
    // the key would appear here.
    EXPECT_FALSE(PlayerPrefs::HasKey("Volume"));
}

TEST_F(SettingsPanelTest, TheChooserStepsThroughTheLanguagesAndTheTextsFollow) {
    Open();
    Transform* title = panel->transform()->Find("SettingsPanelTitle");
    ASSERT_NE(title, nullptr);
    Text* text = title->gameObject()->GetComponent<Text>();
    EXPECT_EQ(text->text, "Settings") << "no language stored: the scene's own text";
    // With nothing stored, the chooser counts from the first language, so one step forward gives
    // Chinese. The title changes within the click, with no frame in between.
    ButtonNamed("LanguageNext")->Click();
    EXPECT_EQ(PlayerPrefs::GetString("Language"), "Chinese");
    EXPECT_EQ(text->text, "设置");
    // The first step back returns to the first language and the second wraps round to the last.
    // "Veitnamese" is the spelling used as the key, so it must stay the same here, in the
    // preferences and in the helper's field.
    ButtonNamed("LanguagePrevious")->Click();
    ButtonNamed("LanguagePrevious")->Click();
    EXPECT_EQ(PlayerPrefs::GetString("Language"), "Veitnamese") << "before the first comes the last";
    EXPECT_EQ(text->text, "Cài đặt");
}

TEST(LanguageHelperTest, ShowsTheStoredLanguagesFieldOrKeepsTheScenesText) {
    // An unknown language and a wrongly cased one ("english") behave like none stored: the text
    // stays as the scene wrote it.
    const struct {
        const char* stored;  // null: none stored
        const char* shown;
    } cases[] = {{nullptr, "Scene text"}, {"Japanese", "ja"},        {"Veitnamese", "vi"},
                 {"Klingon", "Scene text"}, {"english", "Scene text"}, {"English", "en"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "(none)");
        Engine engine;
        if (c.stored) PlayerPrefs::SetString("Language", c.stored);
        Text* text = nullptr;
        // The fields are filled in after the helper is added, and the text is checked without
        // running a frame, so the helper must have applied its language by the time CreateScene
        // returns.
        engine.CreateScene("Texts", [&](Scene& s) {
            GameObject* o = s.CreateGameObject("Label");
            text = o->AddComponent<Text>();
            text->text = "Scene text";
            auto* helper = o->AddComponent<LanguageHelper>();
            helper->English = "en";
            helper->Japanese = "ja";
            helper->Veitnamese = "vi";
        });
        EXPECT_EQ(text->text, c.shown);
    }
}

// A text given its table row keeps its own English spelling and takes the row's other languages;
// a key the table lacks keeps the scene's text whatever the language.
TEST(LanguageHelperTest, TranslateKeepsTheScenesEnglishAndFillsTheRest) {
    // The first row keeps the scene's capitals over the table's "Settings". The second has no
    // scene text, so English comes from the table. The third has no table row, so the scene's text
    // serves for Chinese too.
    const struct {
        const char* sceneText;
        const char* key;
        const char* english;
        const char* chinese;
    } cases[] = {{"SETTINGS", "Settings", "SETTINGS", "设置"},
                 {"", "Settings", "Settings", "设置"},
                 {"Odd label", "No such row", "Odd label", "Odd label"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        Engine engine;
        LogCapture log;
        LanguageHelper* helper = nullptr;
        engine.CreateScene("Texts", [&](Scene& s) {
            GameObject* o = s.CreateGameObject("Label");
            o->AddComponent<Text>()->text = c.sceneText;
            helper = Translate(o, c.key);
        });
        ASSERT_NE(helper, nullptr);
        EXPECT_EQ(helper->English, c.english);
        EXPECT_EQ(helper->Chinese, c.chinese);
        // TextFor must give a non-empty text for each entry of kLanguages, including when the key
        // has no row.
        for (const char* language : kLanguages) EXPECT_FALSE(helper->TextFor(language)->empty()) << language;
    }
}

// Every text of the table is there in all nine languages, so no language shows a blank.
TEST(LanguageTableTest, EveryRowHasAllNineLanguages) {
    Engine engine;
    auto loaded = Resources::LoadJson("config/languages");
    ASSERT_TRUE(loaded) << loaded.error();
    const auto& texts = loaded.value().at("texts");
    // Guards the loops below: with an empty or badly cut table they would check little or nothing
    // and still pass.
    ASSERT_GT(texts.size(), 20u);
    for (const auto& [key, row] : texts.items())
        for (const char* language : kLanguages) {
            // An assert, because the next line reads the entry with at(), which needs the key to
            // exist. The message names the row and the language to fill in.
            ASSERT_TRUE(row.contains(language)) << key << " lacks " << language;
            EXPECT_FALSE(row.at(language).get<std::string>().empty()) << key << " in " << language;
        }
}

}  // namespace
