#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"

namespace torvan {

class Image;
class Slider;
class Text;

/// What an image of the settings panel shows: a sprite (see SpriteShape), its tint, and the
/// size it is drawn at when the image takes its native size.
struct UiSprite {
    std::string sprite;
    Color color = Color::white();
    Vector2 nativeSize{100, 100};
};

/// The settings panel: three graphics quality buttons and the master volume slider, both stored
/// and applied at once.
class Settings : public Component {
public:
    Ref<Slider> volumeSlider;
    Ref<Text> percentageText;
    Ref<Image> lowQualityText;
    Ref<Image> mediumQualityText;
    Ref<Image> highQualityText;
    Ref<Image> soundImage;
    UiSprite lowHiglight, lowSimple;
    UiSprite mediumHilight, mediumSimple;
    UiSprite highHilight, highSimple;
    UiSprite soundOn, soundOff;

    void Start() override;
    void Update() override;

    void LowQuality();
    void MediumQuality();
    void HighQuality();
    /// The slider's value-changed handler.
    void UpdateVolume();

private:
    void StoreQuality(const char* name);
    /// Sets the engine's level from "Quality" and marks the chosen button; an unknown name
    /// leaves both as they are.
    void ApplyQuality();
};

/// "Low" 0, "Medium" 1, "High" 2; -1 for any other name.
int QualityLevelOf(std::string_view name);
/// Sets the engine's quality level from "Quality"; false, changing nothing, for an unknown name.
bool ApplyStoredQuality();
/// The quality a first start picks for a machine with `memoryMB` megabytes of memory.
const char* FirstStartQuality(int64_t memoryMB);
/// The first start's choice: picks the quality for `memoryMB`, stores it under "Quality" and logs
/// it; on the two lower levels the car's lights become vertex lights for this run. Returns the
/// name chosen.
std::string ChooseFirstStartQuality(int64_t memoryMB);
/// `volume` (0..1) as the whole percent the panel shows.
int VolumePercent(float volume);

}  // namespace torvan
