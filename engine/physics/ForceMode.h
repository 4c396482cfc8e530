#pragma once

namespace torvan {

/// How Rigidbody::AddForce and AddTorque read their argument.
enum class ForceMode {
    Force,           ///< newtons (N·m for torque), spread over the next step, scaled by mass
    Acceleration,    ///< m/s² (rad/s² for torque) over the next step, whatever the mass
    Impulse,         ///< N·s, applied at once, scaled by mass
    VelocityChange,  ///< m/s (rad/s), applied at once, whatever the mass
};

}  // namespace torvan
