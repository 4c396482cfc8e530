#include "game/player/PlayerHealth.h"

#include "engine/core/Log.h"

namespace torvan {

void PlayerHealth::SetHealth(float damage) {
    if (canDamage) currentHealth -= damage;
    if (currentHealth <= 0) Log::Info("Failed! Dead");
}

}  // namespace torvan
