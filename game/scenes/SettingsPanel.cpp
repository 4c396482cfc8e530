/*
 * Builds the settings screen out of hud pieces and adds the small components that keep it working
 * afterwards. A Settings component on the panel is given the looks, images, slider and text it
 * works on; the quality buttons call its methods, while the arrows step the language chooser. The
 * chosen language lives in PlayerPrefs, not in the panel, so the chooser reads it back for each
 * step and each display. Closing just deactivates the panel object, whether by the close button,
 * Escape or a follower of an owner object, so it can be shown again without rebuilding.
 */
#include "game/scenes/SettingsPanel.h"

#include <string>

#include "engine/input/Input.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/ui/Slider.h"
#include "game/frontend/LanguageHelper.h"
#include "game/frontend/Settings.h"
#include "game/scenes/TripHudParts.h"

namespace torvan {
namespace {

using hud::Label;
using hud::Paint;
using hud::Placed;
using hud::Stretched;

constexpr Color kSimple{0.62f, 0.63f, 0.68f, 1};
// The quality buttons stand 330 apart, so even two at this width of 300 would keep a gap of 30. A
// wider highlight needs wider spacing in BuildSettingsPanel.
constexpr Vector2 kHighlightSize{300, 110};
constexpr Vector2 kSimpleSize{260, 90};

// Steps through the nine languages with its two arrows (and the keyboard's A and D, so the
// arrow keys stay with the volume), storing the choice at once.
class LanguageChooser : public Component {
public:
    Ref<Text> name;
    void Start() override { Show(); }
    void Update() override {
        if (Input::GetKeyDown(KeyCode::A)) Step(-1);
        if (Input::GetKeyDown(KeyCode::D)) Step(1);
    }
    // Finds the stored language's place in kLanguages and moves `by` places round the list. A
    // stored name that isn't in the list counts as index 0, so a step forward from it lands on the
    // second entry.
    void Step(int by) {
        const std::string current = PlayerPrefs::GetString("Language", "English");
        int index = 0;
        for (std::size_t i = 0; i < kLanguages.size(); ++i)
            if (current == kLanguages[i]) index = static_cast<int>(i);
        const int count = static_cast<int>(kLanguages.size());
        // The remainder of a negative number is negative in C++, hence the added count: with nine
        // languages, index 0 and by -1 give -1, then 8, the last one; index 8 and by 1 give 9 % 9
        // = 0, the first. An empty kLanguages would divide by zero here.
        SetLanguage(kLanguages[static_cast<std::size_t>(((index + by) % count + count) % count)]);
        Show();
    }

private:
    // Reads the preference again instead of taking the name from Step, so the label tells what is
    // really stored.
    void Show() {
        if (Text* t = name.Get()) t->text = LanguageDisplayName(PlayerPrefs::GetString("Language", "English"));
    }
};

// Escape puts the panel away, as its close button does.
class CloseOnEscape : public Component {
public:
    void Update() override {
        if (Input::GetKeyDown(KeyCode::Escape)) gameObject()->SetActive(false);
    }
};

// Hides its own object once the owner is gone or switched off. It never shows it again; that stays
// with whoever opens the panel.
class FollowsOwner : public Component {
public:
    Ref<GameObject> owner;
    void LateUpdate() override {
        GameObject* o = owner.Get();
        // The owner's own flag: in the trip's modal layer it stays shown, only waiting, while
        // this panel lies over it.
        if (!o || !o->activeSelf()) gameObject()->SetActive(false);
    }
};

// `key` serves twice: as the text the label is made with and as the key given to Translate.
Text* Caption(Scene& scene, const char* name, GameObject* panel, float y, const char* key) {
    Text* t = Label(Placed(scene, name, panel, Vector2(0.5f, 1), Vector2(0, y), Vector2(900, 60)), key, 40,
                    TextAnchor::MiddleCenter, hud::kAccent, true);
    Translate(t->gameObject(), key);
    return t;
}

// Returns the button's Image, which the caller stores in Settings. `choose` points to a Settings
// method, so one listener body serves the three levels.
Image* QualityButton(Scene& scene, const char* name, GameObject* panel, float x, const char* key, Ref<Settings> s,
                     void (Settings::*choose)()) {
    Button* b = hud::MakeButton(scene, name, panel, Vector2(0.5f, 1), Vector2(x, -240), kSimpleSize, key, "", kSimple);
    // The label is taken to be the button's first child; a button without children is left
    // untranslated.
    if (Transform* label = b->transform()->childCount() > 0 ? b->transform()->GetChild(0) : nullptr)
        Translate(label->gameObject(), key);
    b->onClick.AddListener([s, choose] {
        if (Settings* settings = s.Get()) (settings->*choose)();
    });
    return b->GetComponent<Image>();
}

}  // namespace

GameObject* BuildSettingsPanel(Scene& scene, GameObject* parent) {
    GameObject* panel = hud::Panel(scene, parent, "SettingsPanel", "Settings", Vector2(1100, 790));
    if (Transform* title = panel->transform()->Find("SettingsPanelTitle")) Translate(title->gameObject(), "Settings");
    // Opaque: whatever it was opened over stays out of sight.
    if (auto* back = panel->GetComponent<Image>()) back->color.a = 1;
    auto* settings = panel->AddComponent<Settings>();
    panel->AddComponent<CloseOnEscape>();
    // The listeners keep Refs and test them at each press, so a press does nothing once the
    // component is gone.
    Ref<Settings> s = settings;

    settings->lowHiglight = {"rounded", hud::kAccent, kHighlightSize};
    settings->mediumHilight = settings->lowHiglight;
    settings->highHilight = settings->lowHiglight;
    settings->lowSimple = {"rounded", kSimple, kSimpleSize};
    settings->mediumSimple = settings->lowSimple;
    settings->highSimple = settings->lowSimple;
    settings->soundOn = {"circle", Color(0.35f, 0.75f, 0.4f, 1), Vector2(70, 70)};
    settings->soundOff = {"close", Color(0.85f, 0.25f, 0.2f, 1), Vector2(70, 70)};

    Caption(scene, "QualityCaption", panel, -130, "Quality");
    settings->lowQualityText = QualityButton(scene, "LowQuality", panel, -330, "Low", s, &Settings::LowQuality);
    settings->mediumQualityText = QualityButton(scene, "MediumQuality", panel, 0, "Medium", s, &Settings::MediumQuality);
    settings->highQualityText = QualityButton(scene, "HighQuality", panel, 330, "High", s, &Settings::HighQuality);

    Caption(scene, "VolumeCaption", panel, -390, "Volume");
    GameObject* icon = Placed(scene, "SoundImage", panel, Vector2(0.5f, 1), Vector2(-430, -490), Vector2(70, 70));
    settings->soundImage = Paint(icon, Color::white(), "circle", false);
    GameObject* track = Placed(scene, "VolumeSlider", panel, Vector2(0.5f, 1), Vector2(20, -505), Vector2(700, 40));
    // Half the track's height of 40, which makes the ends round; change the two together.
    Paint(track, Color(1, 1, 1, 0.15f), "rounded")->cornerRadius = 20;
    auto* slider = track->AddComponent<Slider>();
    GameObject* fill = Stretched(scene, "VolumeFill", track);
    Paint(fill, hud::kAccent, "rounded", false)->cornerRadius = 20;
    slider->fillRect = hud::Rt(fill);
    GameObject* handle = hud::UiObject(scene, "VolumeHandle", track);
    hud::Rt(handle)->sizeDelta = Vector2(56, 16);
    Paint(handle, Color::white(), "circle", false);
    slider->handleRect = hud::Rt(handle);
    settings->volumeSlider = slider;
    settings->percentageText = Label(Placed(scene, "VolumePercentage", panel, Vector2(0.5f, 1), Vector2(450, -490),
                                            Vector2(140, 70)),
                                     "", 44, TextAnchor::MiddleCenter, Color::white(), true);

    Caption(scene, "LanguageCaption", panel, -590, "Language");
    auto* chooser = panel->AddComponent<LanguageChooser>();
    chooser->name = Label(Placed(scene, "LanguageName", panel, Vector2(0.5f, 1), Vector2(0, -690), Vector2(500, 90)), "",
                          44, TextAnchor::MiddleCenter, Color::white(), true);
    Ref<LanguageChooser> c = chooser;
    for (const auto& [name, sprite, x, by] : {std::tuple{"LanguagePrevious", "arrow_left", -330.0f, -1},
                                              std::tuple{"LanguageNext", "arrow_right", 330.0f, 1}}) {
        Button* arrow = hud::MakeButton(scene, name, panel, Vector2(0.5f, 1), Vector2(x, -690), Vector2(100, 90), "", "",
                                        kSimple);
        hud::Icon(scene, arrow->gameObject(), sprite, Color::white(), 18);
        // A lambda can't capture a structured binding before C++20, so the step is copied into a
        // plain variable first.
        const int step = by;
        arrow->onClick.AddListener([c, step] {
            if (LanguageChooser* ch = c.Get()) ch->Step(step);
        });
    }

    Ref<GameObject> self = panel;
    Button* close = hud::MakeButton(scene, "SettingsClose", panel, Vector2(1, 1), Vector2(-24, -24), Vector2(90, 90), "",
                                    "", Color(0.85f, 0.25f, 0.2f, 1));
    hud::Icon(scene, close->gameObject(), "close", Color::white(), 22);
    close->onClick.AddListener([self] {
        if (GameObject* p = self.Get()) p->SetActive(false);
    });
    return panel;
}

// A null on either side leaves the panel as it is. A second call adds another follower, and the
// panel then hides with whichever owner goes first.
void CloseWith(GameObject* panel, GameObject* owner) {
    if (panel && owner) panel->AddComponent<FollowsOwner>()->owner = owner;
}

}  // namespace torvan
