#include "engine/render/QualitySettings.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"
#include "engine/render/RenderSystem.h"

namespace torvan {
namespace {

// Each step up buys something a player sees: a farther horizon, the sun's glow, headlight pools
// and more stars at Medium; smooth fog and clean edges at High. Low is for machines with little
// memory and a software rasteriser, where every pixel and every instruction counts. Multisampling
// is High's alone: on a software rasteriser it costs about as much as the rest of the frame. Every
// level draws at the window's resolution: on llvmpipe, drawing at 60 % into a target and scaling
// it up cost more than the pixels it saved.
constexpr QualityLevelSettings kLevels[QualitySettings::kLevelCount] = {
    {"Low", 350.0f, false, 0, false, 1.0f, false, 150},
    {"Medium", 700.0f, false, 0, true, 1.0f, true, 400},
    {"High", 1200.0f, true, 4, true, 1.0f, true, 900},
};

}  // namespace

void QualitySettings::SetQualityLevel(int level) {
    if (level < 0 || level >= kLevelCount) {
        Log::Warning("Quality level " + std::to_string(level) + " does not exist; keeping " +
                     Name(GetQualityLevel()));
        return;
    }
    RenderSystem::Get().SetQualityLevel(level);
}

int QualitySettings::GetQualityLevel() { return RenderSystem::Get().qualityLevel(); }

const QualityLevelSettings& QualitySettings::Current() { return kLevels[GetQualityLevel()]; }

const QualityLevelSettings& QualitySettings::Level(int level) {
    return kLevels[std::clamp(level, 0, kLevelCount - 1)];
}

}  // namespace torvan
