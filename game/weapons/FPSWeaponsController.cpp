/*
 * Deactivates the listed weapons, activates the chosen one and passes Attack to its Weapon
 * component.
 */
#include "game/weapons/FPSWeaponsController.h"

#include "game/weapons/Weapon.h"

namespace torvan {

void FPSWeaponsController::ActiveWeapon(int index) {
    for (const Ref<GameObject>& entry : weapons)
        if (GameObject* w = entry.Get(); w && w->activeSelf()) w->SetActive(false);
    // An index past the end acts like a negative one: all hidden, currentWeapon unchanged.
    if (index < 0 || index >= static_cast<int>(weapons.size())) return;
    if (GameObject* w = weapons[static_cast<std::size_t>(index)].Get()) {
        w->SetActive(true);
        currentWeapon = w->GetComponent<Weapon>();
    }
}

void FPSWeaponsController::Attack() {
    if (Weapon* w = currentWeapon.Get()) w->Attack();
}

}  // namespace torvan
