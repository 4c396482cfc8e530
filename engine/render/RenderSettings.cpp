/*
 * Gives static access to the scene's fog, ambient light, skybox and sun, and works out how far one
 * can see through the fog. Each getter and setter goes through State() to the settings held by the
 * current RenderSystem, so nothing is cached here and a write is there for the next reader.
 * RenderQueue uses the fog distance to leave out objects the fog hides completely.
 */
#include "engine/render/RenderSettings.h"

#include <cmath>
#include <limits>

#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"

namespace torvan {

// Infinity means the fog hides nothing at any distance, and RenderQueue then skips its distance
// test unless its own limit is finite.
float RenderSettingsState::FogOpaqueDistance() const {
    constexpr float kNone = std::numeric_limits<float>::infinity();
    if (!fog) return kNone;
    // What shows through is 1/512 of the colour behind: ln 512 = 6.238.
    switch (fogMode) {
        // An end at or before the start gives no usable range, so it counts as no limit.
        case FogMode::Linear: return fogEndDistance > fogStartDistance ? fogEndDistance : kNone;
        // Solves exp(-density * d) = 1/512: a density of 0.01 gives about 624 m.
        case FogMode::Exponential: return fogDensity > 0 ? 6.238f / fogDensity : kNone;
        // Here the exponent is squared, hence the root: a density of 0.01 gives about 250 m.
        case FogMode::ExponentialSquared: return fogDensity > 0 ? std::sqrt(6.238f) / fogDensity : kNone;
    }
    return kNone;
}

RenderSettingsState& RenderSettings::State() { return RenderSystem::Get().settings(); }

bool RenderSettings::fog() { return State().fog; }
void RenderSettings::SetFog(bool enabled) { State().fog = enabled; }
Color RenderSettings::fogColor() { return State().fogColor; }
void RenderSettings::SetFogColor(const Color& color) { State().fogColor = color; }
FogMode RenderSettings::fogMode() { return State().fogMode; }
void RenderSettings::SetFogMode(FogMode mode) { State().fogMode = mode; }
float RenderSettings::fogDensity() { return State().fogDensity; }
// Stored unchecked; FogOpaqueDistance treats zero or less as no limit.
void RenderSettings::SetFogDensity(float density) { State().fogDensity = density; }
float RenderSettings::fogStartDistance() { return State().fogStartDistance; }
void RenderSettings::SetFogStartDistance(float metres) { State().fogStartDistance = metres; }
float RenderSettings::fogEndDistance() { return State().fogEndDistance; }
void RenderSettings::SetFogEndDistance(float metres) { State().fogEndDistance = metres; }
Color RenderSettings::ambientLight() { return State().ambientLight; }
void RenderSettings::SetAmbientLight(const Color& color) { State().ambientLight = color; }
AmbientMode RenderSettings::ambientMode() { return State().ambientMode; }
void RenderSettings::SetAmbientMode(AmbientMode mode) { State().ambientMode = mode; }
float RenderSettings::ambientIntensity() { return State().ambientIntensity; }
void RenderSettings::SetAmbientIntensity(float intensity) { State().ambientIntensity = intensity; }
// Hands out the shared material itself, so edits through it change the sky in use.
std::shared_ptr<Material> RenderSettings::skybox() { return State().skybox; }
void RenderSettings::SetSkybox(std::shared_ptr<Material> material) { State().skybox = std::move(material); }
// Can be null, so check before use.
Light* RenderSettings::sun() { return State().sun.Get(); }
void RenderSettings::SetSun(Light* light) { State().sun = light; }

// Builds a new material on each call and does not install it; pass it to SetSkybox for that.
std::shared_ptr<Material> RenderSettings::CreateDefaultSkybox() {
    auto sky = std::make_shared<Material>("Skybox/Procedural", "Default-Skybox");
    sky->SetColor("_Tint", Color(0.5f, 0.5f, 0.5f, 0.5f));
    sky->SetColor("_SkyTint", Color(0.5f, 0.5f, 0.5f, 1.0f));
    sky->SetColor("_GroundColor", Color(0.369f, 0.349f, 0.341f, 1.0f));
    sky->SetFloat("_Exposure", 1.3f);
    sky->SetFloat("_SunSize", 0.04f);
    sky->SetFloat("_AtmosphereThickness", 1.0f);
    sky->SetFloat("_Night", 0.0f);
    sky->SetFloat("_MoonAltitude", 30.0f);
    sky->SetFloat("_MoonAzimuth", 20.0f);
    sky->SetFloat("_MoonSize", 0.05f);
    return sky;
}

}  // namespace torvan
