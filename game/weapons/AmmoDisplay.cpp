/*
 * Each LateUpdate asks WeaponInHand for the weapon and shows or hides the HUD objects to match.
 * The lookup goes from the game manager through the player and its Controller to the weapon,
 * giving null at the first missing link. The count is written last, only for a weapon that isn't
 * melee.
 */
#include "game/weapons/AmmoDisplay.h"

#include <string>

#include "engine/ui/Text.h"
#include "game/player/Controller.h"
#include "game/trip/GameManager.h"
#include "game/weapons/weaponCotroller.h"

namespace torvan {

weaponCotroller* AmmoDisplay::WeaponInHand() {
    const GameManager* manager = GameManager::Instance.Get();
    GameObject* player = manager ? manager->Player.Get() : nullptr;
    const Controller* body = player ? player->GetComponent<Controller>() : nullptr;
    weaponCotroller* weapon = body ? body->CurrentWeapon() : nullptr;
    // Put away (no weapon chosen, or the body is in the car): the controller stays current but
    // is not in hand.
    return weapon && weapon->gameObject()->activeInHierarchy() ? weapon : nullptr;
}

void AmmoDisplay::LateUpdate() {
    const weaponCotroller* weapon = WeaponInHand();
    // Comparing with activeSelf first means SetActive runs only on a change; an empty reference is
    // skipped.
    if (GameObject* c = crosshair.Get(); c && c->activeSelf() != (weapon != nullptr)) c->SetActive(weapon != nullptr);
    const bool shown = weapon && !weapon->isMelee;
    if (GameObject* p = panel.Get(); p && p->activeSelf() != shown) p->SetActive(shown);
    if (GameObject* b = reloadButton.Get(); b && b->activeSelf() != shown) b->SetActive(shown);
    if (!shown) return;
    if (Text* t = count.Get()) {
        std::string text = weapon->IsReloading() ? std::string("Reloading")
                                                 : std::to_string(weapon->magazine) + " / " + std::to_string(weapon->amo);
        if (t->text != text) t->text = std::move(text);
    }
}

}  // namespace torvan
