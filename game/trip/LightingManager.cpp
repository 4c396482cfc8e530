/*
 * Drives ambient light, fog and one directional light from a preset by the time of day. Start
 * settles which light is the sun, then each Update advances the clock and hands the day's fraction
 * to UpdateLighting. Without a preset the clock stands still and nothing is written.
 */
#include "game/trip/LightingManager.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/render/RenderSettings.h"

namespace torvan {

void LightingManager::Start() {
    // With no sun given, take the scene's, or else the first directional light there is.
    if (DirectionalLight) return;
    if (Light* sun = RenderSettings::sun()) {
        DirectionalLight = sun;
        return;
    }
    for (Light* light : FindObjectsOfType<Light>()) {
        if (light->type == LightType::Directional) {
            DirectionalLight = light;
            return;
        }
    }
}

void LightingManager::Update() {
    if (!Preset) return;
    TimeOfDay += Time::deltaTime();
    TimeOfDay = std::fmod(TimeOfDay, 24.0f);
    UpdateLighting(TimeOfDay / 24.0f);
}

void LightingManager::UpdateLighting(float timePercent) {
    if (!Preset) return;
    RenderSettings::SetAmbientLight(Preset->AmbientColor.Evaluate(timePercent));
    RenderSettings::SetFogColor(Preset->FogColor.Evaluate(timePercent));
    if (Light* sun = DirectionalLight.Get()) {
        sun->color = Preset->DirectionalColor.Evaluate(timePercent);
        // Noon gives a pitch of 0.5 * 360 - 90 = 90 degrees, straight down; 6 o'clock gives 0,
        // level with the horizon.
        sun->transform()->SetLocalRotation(Quaternion::Euler(timePercent * 360.0f - 90.0f, 170.0f, 0.0f));
    }
}

}  // namespace torvan
