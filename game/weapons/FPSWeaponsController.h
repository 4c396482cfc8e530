#pragma once
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace torvan {

class Weapon;

/// Shows one of its weapons at a time and attacks with it, for scenes whose buttons call it.
class FPSWeaponsController : public Component {
public:
    std::vector<Ref<GameObject>> weapons;  ///< each carries a Weapon
    Ref<Weapon> currentWeapon;

    /// Hides the others; a negative index hides every weapon and keeps the current one.
    void ActiveWeapon(int index);
    void Attack();
};

}  // namespace torvan
