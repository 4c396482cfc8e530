#include "game/animals/DamagePlayer.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "game/player/takeDamage.h"

namespace torvan {

void DamagePlayer::Awake() { animator = gameObject()->GetComponentInParent<Animator>(); }

void DamagePlayer::OnEnable() { bitten_ = false; }

// The clock of the repeated bite runs by the physics step, contact or not.
void DamagePlayer::FixedUpdate() {
    elapsed += Time::deltaTime();
    bitThisStep_ = false;
}

void DamagePlayer::OnTriggerEnter(Collider* other) { Bite(other, true); }

void DamagePlayer::OnTriggerStay(Collider* other) { Bite(other, false); }

bool DamagePlayer::Attacking() const {
    const Animator* anim = animator.Get();
    return anim && anim->GetCurrentAnimatorStateInfo(0).IsName(ANIM_ATTACK);
}

void DamagePlayer::Bite(Collider* other, bool entering) {
    if (!other) return;
    GameObject* touched = other->gameObject();
    takeDamage* own = touched->GetComponent<takeDamage>();
    damage = own;
    takeDamage* receiver = own;
    if (!receiver) {
        Transform* parent = touched->transform()->parent();
        receiver = parent ? parent->gameObject()->GetComponentInParent<takeDamage>() : nullptr;
    }
    // One jaw, one bite: a mouth touching the body and an arm at once hurts once.
    if (!receiver || bitThisStep_ || !Attacking()) return;
    // An animal standing at its target lunges in and out of reach: each lunge is a new touch,
    // and without the delay on those too it would bite at every lunge, or twice in one.
    if ((!entering || bitten_) && elapsed < delay) return;
    // A first bite restarts the clock too: otherwise the contact's next step would bite again.
    elapsed = ZERO;
    bitThisStep_ = true;
    bitten_ = true;
    receiver->HIT(damageAmount);
}

}  // namespace torvan
