#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace torvan {

class LineRenderer;

/// The hose of the nozzle figure at the fuel cap: a two-point line from the nozzle end to the
/// hose end at the pump the player took the nozzle from.
class NozzelLine : public Component {
public:
    Ref<LineRenderer> line;
    Ref<Transform> upper;  ///< the nozzle end
    Ref<Transform> lower;  ///< the hose end at the pump; set when a fill from the pump starts

    void SetLower(Transform* hoseEnd) { lower = hoseEnd; }

    void OnEnable() override;
    void Update() override;

private:
    void Draw();
};

}  // namespace torvan
