#pragma once
#include <vector>

#include "engine/math/Vector2.h"

namespace torvan {

/// The engine's speed and pull, as plain functions of what the wheels and the driver do. It
/// keeps no state, so the controller can ask "what would the engine do" for any wheel speed.
class VehicleEngine {
public:
    /// rpm of a running engine with the throttle closed and the wheels at rest.
    float idleRpm = 1000;
    /// rpm where the limiter cuts the torque; the engine never turns faster.
    float redlineRpm = 6000;
    /// rpm the slipping clutch holds at full throttle while the car is still slower than that.
    float launchRpm = 2800;
    /// Nm at the crank at the top of the torque curve.
    float maxTorque = 320;
    /// (rpm, fraction of maxTorque) points, rpm ascending; straight lines between them, the end
    /// values beyond them.
    std::vector<Vector2> torqueCurve{
        {1000, 0.55f}, {2500, 0.85f}, {4000, 1.0f}, {5000, 0.95f}, {6000, 0.75f}};

    /// Engine rpm with the driven wheels at `wheelRpm` (either sign) through `totalRatio`
    /// (engine turns per wheel turn; 0 in neutral) and the throttle 0..1. 0 while not running;
    /// never below idle nor above the redline. Below the launch speed the clutch slips, so
    /// opening the throttle raises the rpm before the wheels catch up.
    float Rpm(float wheelRpm, float totalRatio, float throttle, bool running) const;
    /// Fraction 0..1 of maxTorque the curve gives at `rpm`.
    float TorqueFraction(float rpm) const;
    /// Nm at the crank at `rpm` with the throttle 0..1; 0 at or past the redline (the limiter).
    float Torque(float rpm, float throttle) const;
};

}  // namespace torvan
