/*
 * Points each hand's IK at its grip on enable and, on disable, clears a hand's target only if it
 * is still this weapon's own grip.
 */
#include "game/weapons/WeaponGrips.h"

#include "engine/core/Transform.h"
#include "game/player/SetIK.h"

namespace torvan {

void WeaponGrips::OnEnable() {
    if (SetIK* r = rightHand.Get()) r->SetGoalTarget(rightGrip.Get());
    if (SetIK* l = leftHand.Get()) l->SetGoalTarget(leftGrip.Get());
}

void WeaponGrips::OnDisable() {
    for (auto [hand, grip] : {std::pair{&rightHand, &rightGrip}, std::pair{&leftHand, &leftGrip}})
        if (SetIK* ik = hand->Get(); ik && ik->goalTarget.Get() == grip->Get()) ik->SetGoalTarget(nullptr);
}

}  // namespace torvan
