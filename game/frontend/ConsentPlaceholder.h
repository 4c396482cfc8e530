#pragma once
#include "engine/core/Component.h"

namespace torvan {

/// Stands where the ad-personalisation consent screen goes: one "Continue" that opens the menu.
/// Enter, Space and the gamepad's A do what the button does.
class ConsentPlaceholder : public Component {
public:
    static constexpr int kMenuScene = 1;

    void Update() override;
    /// Loads the menu, replacing the start-up scene; a second call in the same frame is harmless.
    void Continue();
};

}  // namespace torvan
