#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace torvan {

class RoadBehind;

/// The last line of defence against falling out of the world: the car, the player on foot or a
/// loose item that ever gets below the ground is put back on the road where it left it, with a
/// notice, rather than left falling for ever.
class FallRecovery : public Component {
public:
    /// Metres under the ground that count as fallen through it.
    static constexpr float BELOW_GROUND = -5;

    float laneX = 2;           ///< where across the road the car is put down (the right lane)
    float roadsideX = -6.5f;   ///< where the player and loose items are put down, off the asphalt
    float standHeight = 0.9f;  ///< the player's middle above its feet
    Ref<RoadBehind> behind;    ///< says how far back the road goes
    Ref<GameObject> notice;    ///< shown each time something is put back
    int recoveries = 0;        ///< how many times this trip

    /// Puts `item` (lying loose, not carried or stored) back on the road if it has fallen
    /// through the ground; the items check themselves, each frame they lie loose.
    static void CatchLoose(GameObject* item);

    void Awake() override;
    void FixedUpdate() override;

private:
    static inline Ref<FallRecovery> current_;

    /// The world z nearest `z` that has road, clear of its ends.
    float OnTheRoad(float z) const;
    void Tell(const char* what);
};

}  // namespace torvan
