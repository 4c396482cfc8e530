/*
 * Scales a hit by the body part's factor and passes it to the animal or the player health, as
 * pType selects, dropping it if that receiver was neither set beforehand nor found by Start.
 */
#include "game/player/takeDamage.h"

#include "game/animals/AnimalAI.h"
#include "game/player/PlayerHealth.h"

namespace torvan {

void takeDamage::Start() {
    if (!controller) controller = gameObject()->GetComponentInParent<PlayerHealth>();
    if (!aiController) aiController = gameObject()->GetComponentInParent<AnimalAI>();
}

float takeDamage::Factor(collisionType part) {
    switch (part) {
        case collisionType::head: return 1.0f;
        case collisionType::body: return 0.5f;
        case collisionType::arms: return 0.25f;
    }
    return 0.0f;
}

void takeDamage::HIT(float value) {
    const float factor = Factor(damageType);
    if (factor == 0.0f) return;  // a part outside the three swallows the hit
    // A hit of 40 passes on 40 for the head, 20 for the body and 10 for the arms.
    const float scaled = value * factor;
    if (pType == playerType::AI) {
        if (AnimalAI* animal = aiController.Get()) animal->SetHealth(scaled);
    } else if (PlayerHealth* health = controller.Get()) {
        health->SetHealth(scaled);
    }
}

}  // namespace torvan
