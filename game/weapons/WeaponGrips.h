#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace torvan {

class SetIK;
class Transform;

/// Puts the player's hands on a weapon while it is out: its grips become the targets of the
/// hands' IK, which blend over to them; put away, the hands let go (unless the next weapon has
/// already taken them).
class WeaponGrips : public Component {
public:
    Ref<SetIK> rightHand, leftHand;
    Ref<Transform> rightGrip, leftGrip;  ///< none: that hand stays where it hangs

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace torvan
