#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace torvan {

class AnimalAI;
class PlayerHealth;

/// The hit receiver on a hittable collider: scales a hit by the body part it covers and
/// passes it to the player's (or the car's) health or to the animal it belongs to.
class takeDamage : public Component {
public:
    enum class collisionType { head = 0, body = 1, arms = 2 };
    enum class playerType { player = 0, AI = 1 };

    collisionType damageType = collisionType::body;
    playerType pType = playerType::player;
    /// Found at start on this object, else on the nearest object above it that has one: a
    /// receiver on a body part's own collider serves the health of the body it is part of.
    Ref<PlayerHealth> controller;
    Ref<AnimalAI> aiController;

    void Start() override;
    /// Head takes the whole hit, the body half, the arms a quarter.
    void HIT(float value);
    static float Factor(collisionType part);
};

}  // namespace torvan
