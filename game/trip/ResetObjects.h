#pragma once
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"

namespace torvan {

/// On a road patch's root: puts the patch's props back the way they stood when the trip began,
/// so a recycled patch arrives ahead of the car as good as new.
class ResetObjects : public Component {
public:
    std::vector<Ref<GameObject>> objects;

    void Start() override;
    /// Restores each prop's local pose and reactivates any that were hidden.
    void ResetPatchObjects();

private:
    std::vector<Vector3> positions_;
    std::vector<Vector3> rotations_;  ///< local Euler degrees
};

}  // namespace torvan
