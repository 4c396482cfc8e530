#pragma once
#include <functional>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/input/KeyCode.h"

namespace torvan {

/// Shows the on-screen control set that fits: none while the touch controls are off, the
/// driving set (pedals, steering) while `isDriving`, else the on-foot set (stick, swipe area,
/// fire, jump). The controls come on by themselves at the first finger and `toggleKey` flips
/// them, so a desktop player can try them with the mouse. Keep this on an object that stays
/// active: it must keep watching while both sets are hidden.
class TouchControls : public Component {
public:
    Ref<GameObject> onFoot;
    Ref<GameObject> driving;
    /// Set by the game as the player gets in and out of the car.
    bool isDriving = false;
    /// When set, asked each frame instead of reading `isDriving`.
    std::function<bool()> drivingWhen;
    KeyCode toggleKey = KeyCode::T;

    void OnEnable() override { Refresh(); }
    void Update() override;
    /// Brings the two sets' visibility in line at once (the game calls it after a change).
    void Refresh();
};

}  // namespace torvan
