#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace torvan {

class GameObject;
struct Vector3;
class Light;
class Material;
class Scene;
class VehicleController;

/// The car's head and tail lights. They come on with the night (while the trip says it is night)
/// and the tail lights brighten while the brake is pressed, by day too. Each frame the lights
/// follow VehicleController::vertexLights: set, they are worked out per vertex whatever the
/// quality level.
class CarLights final : public Component {
public:
    std::vector<Ref<Light>> headlights;
    std::vector<Ref<Light>> tailLights;
    /// The lenses' materials, glowing while their lights are on.
    std::shared_ptr<Material> headLens;
    std::shared_ptr<Material> tailLens;
    /// The car whose brake lights the tail lights; may be empty.
    Ref<VehicleController> vehicle;
    /// Whether the lights are on; the trip's day and night sets it each frame when there is a trip.
    bool lightsOn = false;

    /// Lenses at the front and back of `body` (a box `bodySize` metres across, centred on the
    /// object) with their lights, and the component that drives them, on `body`.
    static CarLights* Build(Scene& scene, GameObject* body, const Vector3& bodySize);

    void Update() override;
    bool braking() const;
};

}  // namespace torvan
