/*
 * Eases one limb's IK hint and goal towards their target objects in each animator IK pass. The
 * setters only record what is wanted; OnAnimatorIK moves the smoothed weights towards it and
 * writes them to the animator. Hint and goal share one smoothed position weight, while rotation
 * belongs to the goal alone.
 */
#include "game/player/SetIK.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"

namespace torvan {

void SetIK::SetHintTarget(Transform* target) { hintTarget = target; }
void SetIK::SetGoalTarget(Transform* target) { goalTarget = target; }
void SetIK::SetPositionWeight(float weight) { posWeight = Mathf::Clamp01(weight); }
void SetIK::SetRotationWeight(float weight) { rotWeight = Mathf::Clamp01(weight); }

void SetIK::OnEnable() {
    if (!animator) animator = GetComponent<Animator>();
}

void SetIK::OnAnimatorIK(int /*layerIndex*/) {
    Animator* anim = animator.Get();
    if (!anim) return;
    // 0.4 a second with the defaults: a full fade takes 2.5 s.
    const float step = changeRate * Time::deltaTime() * multiplierValue;
    // Fading out ignores the targets and writes no positions, so it also works after both targets
    // have been cleared.
    if (!isActiveIK) {
        _posWeight = Mathf::MoveTowards(_posWeight, 0, step);
        _rotWeight = Mathf::MoveTowards(_rotWeight, 0, step);
        anim->SetIKHintPositionWeight(hint, _posWeight);
        anim->SetIKPositionWeight(goal, _posWeight);
        anim->SetIKRotationWeight(goal, _rotWeight);
        return;
    }
    if (const Transform* h = hintTarget.Get()) {
        // Clamped again because posWeight is a public field and can be set without its setter.
        _posWeight = Mathf::MoveTowards(_posWeight, Mathf::Clamp01(posWeight), step);
        anim->SetIKHintPositionWeight(hint, _posWeight);
        anim->SetIKHintPosition(hint, h->position());
    }
    if (const Transform* g = goalTarget.Get()) {
        // With a hint target too, the position weight takes a second step in the same pass.
        _posWeight = Mathf::MoveTowards(_posWeight, Mathf::Clamp01(posWeight), step);
        // Rotation steps once per pass. At 0.02 s a pass the step is 0.008, so with both targets
        // set position gains 0.016 while rotation gains 0.008.
        _rotWeight = Mathf::MoveTowards(_rotWeight, Mathf::Clamp01(rotWeight), step);
        anim->SetIKPositionWeight(goal, _posWeight);
        anim->SetIKRotationWeight(goal, _rotWeight);
        anim->SetIKPosition(goal, g->position());
        anim->SetIKRotation(goal, g->rotation());
    }
}

}  // namespace torvan
