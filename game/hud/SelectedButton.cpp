#include "game/hud/SelectedButton.h"

#include "game/trip/GameManager.h"

namespace torvan {

void SelectedButton::OnEnable() {
    if (isNormal) {
        index = 0;
    } else if (isWeapon) {
        index = GameManager::WeaponIndex;
    }
}

void SelectedButton::Update() {
    // The weapon in hand can change without this row (keys, a gamepad, a locked weapon that
    // refuses the tap), so a weapon row shows what is really selected rather than the last tap.
    if (isWeapon && !isNormal) index = GameManager::WeaponIndex;
    const int slot = isWeapon && !isNormal ? index + 1 : index;
    if (slot < 0 || slot >= static_cast<int>(buttons.size())) return;
    if (Button* b = buttons[static_cast<std::size_t>(slot)].Get()) b->Select();
}

}  // namespace torvan
