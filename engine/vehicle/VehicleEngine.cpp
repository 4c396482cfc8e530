/*
 * Works out engine speed from the wheels and throttle, and crank torque from that speed. Rpm's
 * result is meant to be fed to Torque, which scales the curve's fraction by maxTorque and
 * throttle.
 */
#include "engine/vehicle/VehicleEngine.h"

#include <cmath>

#include "engine/math/Mathf.h"

namespace torvan {

float VehicleEngine::Rpm(float wheelRpm, float totalRatio, float throttle, bool running) const {
    if (!running) return 0;
    const float open = Mathf::Clamp01(throttle);
    float rpm;
    if (totalRatio == 0) {
        // Neutral: nothing holds the engine back.
        rpm = idleRpm + open * (redlineRpm - idleRpm);
    } else {
        const float coupled = std::fabs(wheelRpm * totalRatio);
        // The faster of wheels and slipping clutch wins. With the default settings at half
        // throttle the clutch holds 1900 rpm, so wheels at 200 rpm through a ratio of 10 take over
        // with 2000.
        const float slipping = idleRpm + open * (launchRpm - idleRpm);
        rpm = Mathf::Max(coupled, slipping);
    }
    return Mathf::Clamp(rpm, idleRpm, redlineRpm);
}

float VehicleEngine::TorqueFraction(float rpm) const {
    if (torqueCurve.empty()) return 1;
    if (rpm <= torqueCurve.front().x) return torqueCurve.front().y;
    for (std::size_t i = 1; i < torqueCurve.size(); ++i) {
        const Vector2& a = torqueCurve[i - 1];
        const Vector2& b = torqueCurve[i];
        if (rpm <= b.x) return Mathf::Lerp(a.y, b.y, Mathf::InverseLerp(a.x, b.x, rpm));
    }
    return torqueCurve.back().y;
}

float VehicleEngine::Torque(float rpm, float throttle) const {
    if (rpm >= redlineRpm) return 0;
    return maxTorque * TorqueFraction(rpm) * Mathf::Clamp01(throttle);
}

}  // namespace torvan
