#pragma once
#include <optional>

#include "engine/core/GameObject.h"
#include "engine/core/Routine.h"

namespace torvan {

/// Sends its object back to the trip's pool a fixed time after each enable, and lets a
/// projectile hurt what it hits.
class ReturnToPool : public Component {
public:
    float delay = 3;         ///< seconds from enabling to the return; read once, on the first enable
    float damageAmount = 0;  ///< dealt to a hit damage receiver before its body-part factor
    bool canDamage = true;

    void OnEnable() override;
    void OnCollisionEnter(const Collision& collision) override;

private:
    Routine ReturnLater();

    Coroutine routine;
    std::optional<WaitForSeconds> wait;
};

}  // namespace torvan
