#include "game/frontend/Settings.h"

#include <cmath>

#include "engine/audio/AudioListener.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/QualitySettings.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/vehicle/VehicleController.h"
#include "game/frontend/Volume.h"

namespace torvan {
namespace {

constexpr const char* kQualityNames[] = {"Low", "Medium", "High"};

void Show(Image* image, const UiSprite& sprite) {
    if (!image) return;
    image->sprite = sprite.sprite;
    image->color = sprite.color;
    if (auto* rt = image->GetComponent<RectTransform>()) rt->sizeDelta = sprite.nativeSize;
}

}  // namespace

int QualityLevelOf(std::string_view name) {
    for (int i = 0; i < 3; ++i)
        if (name == kQualityNames[i]) return i;
    return -1;
}

bool ApplyStoredQuality() {
    const int level = QualityLevelOf(PlayerPrefs::GetString("Quality"));
    if (level < 0) return false;
    QualitySettings::SetQualityLevel(level);
    return true;
}

const char* FirstStartQuality(int64_t memoryMB) {
    if (memoryMB <= 2048) return "Low";
    if (memoryMB <= 3072) return "Medium";
    return "High";
}

std::string ChooseFirstStartQuality(int64_t memoryMB) {
    const std::string name = FirstStartQuality(memoryMB);
    // Lights per vertex cost far less than per pixel; a small machine needs the saving more than
    // the headlight pools. Not stored: each first start decides on the machine it runs on.
    if (name != "High") VehicleController::vertexLights = true;
    PlayerPrefs::SetString("Quality", name);
    Log::Info("Quality: " + name);
    return name;
}

int VolumePercent(float volume) {
    // Truncated as the slider's value, but a float like 0.29 is a hair under it: nudge it so a
    // stored 0.29 shows 29, not 28.
    return static_cast<int>(std::floor(volume * 100.0f + 1e-3f));
}

void Settings::Start() {
    ApplyQuality();
    const float volume = StoredVolume();
    AudioListener::SetVolume(volume);
    if (Slider* slider = volumeSlider.Get()) {
        slider->SetValueWithoutNotify(volume);
        Ref<Settings> self = this;
        slider->onValueChanged.AddListener([self](float) {
            if (Settings* s = self.Get()) s->UpdateVolume();
        });
    }
    Log::Info("Volume: " + std::to_string(volume));
    if (Text* text = percentageText.Get()) text->text = std::to_string(VolumePercent(volume));
    Show(soundImage.Get(), volume > 0 ? soundOn : soundOff);
}

// The panel also answers the keyboard and a gamepad's arrows (which arrive as keys): left and
// right move the volume a tenth.
void Settings::Update() {
    Slider* slider = volumeSlider.Get();
    if (!slider) return;
    if (Input::GetKeyDown(KeyCode::LeftArrow)) slider->SetValue(slider->value() - 0.1f);
    if (Input::GetKeyDown(KeyCode::RightArrow)) slider->SetValue(slider->value() + 0.1f);
}

void Settings::LowQuality() { StoreQuality("Low"); }
void Settings::MediumQuality() { StoreQuality("Medium"); }
void Settings::HighQuality() { StoreQuality("High"); }

void Settings::StoreQuality(const char* name) {
    PlayerPrefs::SetString("Quality", name);
    ApplyQuality();
}

void Settings::ApplyQuality() {
    const int level = QualityLevelOf(PlayerPrefs::GetString("Quality"));
    if (level < 0) return;
    QualitySettings::SetQualityLevel(level);
    Show(lowQualityText.Get(), level == 0 ? lowHiglight : lowSimple);
    Show(mediumQualityText.Get(), level == 1 ? mediumHilight : mediumSimple);
    Show(highQualityText.Get(), level == 2 ? highHilight : highSimple);
}

void Settings::UpdateVolume() {
    Slider* slider = volumeSlider.Get();
    if (!slider) return;
    const float value = slider->value();
    Show(soundImage.Get(), value > 0 ? soundOn : soundOff);
    PlayerPrefs::SetFloat("Volume", value);
    AudioListener::SetVolume(value);
    if (Text* text = percentageText.Get()) text->text = std::to_string(VolumePercent(value));
}

}  // namespace torvan
