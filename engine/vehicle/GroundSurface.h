#pragma once
#include "engine/core/Component.h"

namespace torvan {

/// What a stretch of ground does to a car's tyres. It sits on the object whose collider the
/// wheels stand on; ground without one grips and rolls like a paved road, so a car tuned on
/// asphalt drives the same everywhere until the scene says otherwise.
class GroundSurface : public Component {
public:
    /// Share of its grip a tyre keeps here: 1 on asphalt, lower on loose or slippery ground.
    float grip = 1;
    /// Rolling resistance on top of the car's own, as a share of the load the wheel carries:
    /// about 0.01 on asphalt, 0.05 on grass, 0.1 to 0.3 in loose sand.
    float rollingResistance = 0;
    /// Added to `rollingResistance` for every m/s the car moves: loose ground churns the more
    /// the faster the tyres go through it, which is what holds a car's speed down in sand when
    /// the engine has power to spare.
    float speedResistance = 0;
};

}  // namespace torvan
