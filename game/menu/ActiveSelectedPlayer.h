#pragma once
#include <vector>

#include "engine/anim/AnimatorControllerLayer.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace torvan {

class Transform;

/// Shows one of the menu's character models and lets scene wiring swap its animation set or
/// move it, each change landing at the end of the frame.
class ActiveSelectedPlayer : public Component {
public:
    std::vector<Ref<GameObject>> players;
    /// The model on show; the scene chooses it.
    Ref<GameObject> currentPlayer;

    void OnEnable() override;
    /// Gives the current model's animator `controller` at the end of this frame.
    void ChangeAnimatorController(std::vector<AnimatorControllerLayer> controller);
    /// Moves the current model onto `reference` at the end of this frame.
    void SetPlayerPositionAndRotation(Transform* reference);

private:
    Routine SwapController(std::vector<AnimatorControllerLayer> controller);
    Routine Place(Ref<GameObject> reference);
    WaitForEndOfFrame endOfFrame_;
    Coroutine controllerRoutine_;
    Coroutine placeRoutine_;
};

}  // namespace torvan
