#pragma once
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace torvan {

class ScriptedInputSource;

/// The bot that plays the trip. It sees what a player sees (where the car is on the road and
/// where it points, what the screen shows) and acts only through the input layer's driving
/// controls and on-screen buttons, never by touching game state.
class Autopilot : public Component {
public:
    /// The lane the bot keeps to: metres right of the road's centre line.
    float laneX = 2.0f;
    /// Half the road's width, metres: further out than this the car has left the road.
    float roadHalfWidth = 5.0f;
    /// Name of the car it looks for on screen.
    std::string carName = "PlayerCar";

    /// What it saw, for the end-of-run report.
    float maxLaneOffset = 0;  ///< metres, largest distance from the road's centre line
    bool leftRoad = false;
    float maxSpeedSeen = 0;   ///< km/h, from the car's movement between frames

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    void Drive(Transform* car);

    ScriptedInputSource* input_ = nullptr;
    Ref<Transform> car_;
    Vector3 lastPosition_;
    bool hasLast_ = false;
    float steer_ = 0;
};

}  // namespace torvan
