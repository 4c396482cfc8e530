#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace torvan {

class AnimalAI;

/// On a road patch: keeps its animals out of play while the player (or the car) is far from
/// them, and brings them back on the way in. Out of play an animal costs nothing at all, not
/// even its colliders; brought back it starts as an enabled animal does, whole and on a route
/// around where it stood. Animals that are fighting or dying are left alone, and so are the
/// dead: only the ones this put away are brought back.
class AnimalRange : public Component {
public:
    std::vector<Ref<AnimalAI>> animals;
    float wakeDistance = 250;  ///< metres: nearer than this an animal is in play
    float margin = 30;         ///< further than wakeDistance + margin it is put away
    float checkInterval = 0.5f;  ///< seconds between looks

    /// Looks now, whatever the interval.
    void Check();
    void Update() override;

private:
    std::vector<Ref<AnimalAI>> resting_;
    float sinceCheck_ = 0;
};

}  // namespace torvan
