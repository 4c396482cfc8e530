#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/render/Light.h"
#include "game/trip/LightingPreset.h"

namespace torvan {

/// A 24-hour clock of ambient light, fog and sun from a preset, one in-game hour per second.
/// A scene may use it in place of the trip controller's day and night.
class LightingManager : public Component {
public:
    Ref<Light> DirectionalLight;
    const LightingPreset* Preset = nullptr;  ///< a data asset; the engine keeps it alive
    float TimeOfDay = 0;                     ///< hours, 0..24

    void Start() override;
    void Update() override;
    /// Applies the preset at `timePercent` of the day (0..1).
    void UpdateLighting(float timePercent);
};

}  // namespace torvan
