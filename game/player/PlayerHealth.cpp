#include "game/player/PlayerHealth.h"

#include "engine/core/Log.h"
#include "game/hud/GUIManager.h"
#include "game/trip/GameManager.h"

namespace torvan {

void PlayerHealth::SetHealth(float damage) {
    GUIManager* hud = GUIManager::Instance.Get();
    if (canDamage) {
        currentHealth -= damage;
        if (GameObject* flash = hud && canShowDamage ? hud->damageEffect.Get() : nullptr) {
            // Each hit flashes from the start, so blows in quick succession read as blows.
            flash->SetActive(false);
            flash->SetActive(true);
        }
    }
    if (currentHealth > 0) return;
    Log::Info("Failed! Dead");
    if (!hud) return;
    if (GameManager::WeaponIndex >= 0) hud->SelectWeapon(-1);
    if (GameObject* failed = hud->failedPanel.Get()) failed->SetActive(true);
}

}  // namespace torvan
