#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace torvan {

class Animator;
class takeDamage;

/// An animal's bite: a trigger (its mouth) that hurts the player or the car it touches while
/// the animal's attack animation plays. A lasting contact bites again at most every `delay`.
class DamagePlayer : public Component {
public:
    static constexpr const char* ANIM_ATTACK = "attack";
    static constexpr float ZERO = 0;

    float damageAmount = 25;  ///< one bite, before the body part's factor
    float delay = 2;          ///< seconds between bites while the contact lasts
    float elapsed = 0;        ///< seconds since the last bite
    Ref<takeDamage> damage;   ///< the receiver on the collider touched last
    Ref<Animator> animator;   ///< the animal's, on this object or above

    void Awake() override;
    void OnEnable() override;
    void FixedUpdate() override;
    void OnTriggerEnter(Collider* other) override;
    void OnTriggerStay(Collider* other) override;

private:
    void Bite(Collider* other, bool entering);
    bool Attacking() const;

    bool bitThisStep_ = false;
    bool bitten_ = false;  ///< a bite has landed since the animal came into play
};

}  // namespace torvan
