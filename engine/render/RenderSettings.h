#pragma once
#include <memory>

#include "engine/core/Ref.h"
#include "engine/math/Color.h"

namespace torvan {

class Light;
class Material;

enum class FogMode { Linear = 1, Exponential = 2, ExponentialSquared = 3 };
/// Where the ambient light comes from: one flat colour (`ambientLight`), or the sky itself, so
/// the light that fills the shadows darkens with the sky at dusk.
enum class AmbientMode { Skybox = 0, Flat = 3 };

/// The scene's look: fog, ambient light, the sky material and the sun. One per engine.
struct RenderSettingsState {
    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    FogMode fogMode = FogMode::ExponentialSquared;
    float fogDensity = 0.01f;    ///< exponential modes
    float fogStartDistance = 0;  ///< linear mode, metres
    float fogEndDistance = 300;  ///< linear mode, metres
    Color ambientLight{0.212f, 0.227f, 0.259f, 1.0f};  ///< flat mode
    AmbientMode ambientMode = AmbientMode::Flat;
    float ambientIntensity = 1;  ///< skybox mode: share of the sky's colour that lights surfaces
    std::shared_ptr<Material> skybox;  ///< a fresh engine starts with RenderSettings::CreateDefaultSkybox()
    Ref<Light> sun;

    /// Metres from the eye past which the fog hides everything (under half a colour step of what
    /// lies behind it shows); infinite with fog off.
    float FogOpaqueDistance() const;
};

/// Static view of the current engine's render settings, as gameplay code reads and writes them.
class RenderSettings {
public:
    static bool fog();
    static void SetFog(bool enabled);
    static Color fogColor();
    static void SetFogColor(const Color& color);
    static FogMode fogMode();
    static void SetFogMode(FogMode mode);
    static float fogDensity();
    static void SetFogDensity(float density);
    static float fogStartDistance();
    static void SetFogStartDistance(float metres);
    static float fogEndDistance();
    static void SetFogEndDistance(float metres);
    static Color ambientLight();
    static void SetAmbientLight(const Color& color);
    static AmbientMode ambientMode();
    static void SetAmbientMode(AmbientMode mode);
    static float ambientIntensity();
    static void SetAmbientIntensity(float intensity);
    /// The sky material (shared: blending it changes the sky at once). May be null.
    static std::shared_ptr<Material> skybox();
    static void SetSkybox(std::shared_ptr<Material> material);
    /// The light the sky follows; null when none was assigned or it is gone.
    static Light* sun();
    static void SetSun(Light* light);

    /// The current engine's whole state.
    static RenderSettingsState& State();
    /// A procedural sky: "_Tint", "_SkyTint" and "_GroundColor" colours, "_Exposure",
    /// "_SunSize" and "_AtmosphereThickness" floats; "_Night" (0 day .. 1 night) fades the sun's
    /// disc out and the stars and the moon in, the moon standing at "_MoonAltitude" and
    /// "_MoonAzimuth" (degrees; azimuth from +Z towards +X) with angular size "_MoonSize".
    static std::shared_ptr<Material> CreateDefaultSkybox();
};

}  // namespace torvan
