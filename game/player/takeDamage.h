#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace torvan {

class PlayerHealth;

/// The hit receiver on a hittable collider: scales a hit by the body part it covers and
/// passes it to the health on its object.
class takeDamage : public Component {
public:
    enum class collisionType { head = 0, body = 1, arms = 2 };
    enum class playerType { player = 0, AI = 1 };

    collisionType damageType = collisionType::body;
    playerType pType = playerType::player;
    Ref<PlayerHealth> controller;

    void Start() override;
    /// Head takes the whole hit, the body half, the arms a quarter.
    void HIT(float value);
    static float Factor(collisionType part);
};

}  // namespace torvan
