#pragma once
#include "engine/core/Component.h"
#include "engine/math/Color.h"

namespace torvan {

enum class LightType { Spot = 0, Directional = 1, Point = 2 };
enum class LightShadows { None = 0, Hard = 1, Soft = 2 };
/// How a point or spot light is worked out: as the quality level says, or always per pixel or
/// always per vertex.
enum class LightRenderMode { Auto = 0, ForcePixel = 1, ForceVertex = 2 };

/// A light the renderer will draw with. Directional lights shine along the object's forward.
class Light final : public Component {
public:
    LightType type = LightType::Point;
    Color color = Color::white();
    float intensity = 1;
    float range = 10;      ///< metres; point and spot lights
    float spotAngle = 30;  ///< degrees, full cone
    LightShadows shadows = LightShadows::None;
    LightRenderMode renderMode = LightRenderMode::Auto;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace torvan
