#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

namespace torvan {

/// The trip's HUD. For now it holds only what the car writes when a fluid runs dry; the
/// gauges, advice line, buttons and notices join it with the HUD itself.
class GUIManager : public Component {
public:
    static inline Ref<GUIManager> Instance;

    Ref<Text> fuelTitle;
    Ref<Text> fuelDescription;
    /// The out-of-fluid notice panel, shown by the car.
    Ref<GameObject> notEnoughFuel;

    void Awake() override { Instance = this; }
};

}  // namespace torvan
