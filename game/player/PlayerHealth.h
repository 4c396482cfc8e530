#pragma once
#include "engine/core/GameObject.h"

namespace torvan {

/// Hit points of the player on foot, and of the car, which has its own.
class PlayerHealth : public Component {
public:
    float Health = 100;  ///< full health
    bool canDamage = true;
    bool canShowDamage = false;
    float currentHealth = 100;

    float CurrentHealth() const { return currentHealth; }
    void OnEnable() override { currentHealth = Health; }
    /// Lowers the health by `damage` (when damage is allowed); at or below 0 the trip fails,
    /// and every further hit fails it again.
    void SetHealth(float damage);
    void ResetHealth() { currentHealth = Health; }
};

}  // namespace torvan
