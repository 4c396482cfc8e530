/*
 * Casts a ray down past each foot in every animator IK pass and moves the foot's IK goal to the
 * ground it finds. The four smoothed weights and the last corrections persist between passes, and
 * each pass moves them by one time-scaled step, so a change of ground or of IkActive shows as a
 * fade. Awake has to find the animator first; without one a pass does nothing.
 */
#include "game/player/FootIKSmooth.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/RaycastHit.h"

namespace torvan {

void FootIKSmooth::Awake() { animator_ = GetComponent<Animator>(); }

void FootIKSmooth::OnAnimatorIK(int /*layerIndex*/) {
    Animator* anim = animator_.Get();
    if (!anim) return;
    // 0.4 a second with the defaults: a full fade takes 2.5 s.
    const float step = changeRate * Time::deltaTime() * multiplierValue;
    // Only the weights are written while inactive, and they stop at 0. Switched back on halfway,
    // the fade resumes from the weight it had reached.
    if (!IkActive) {
        _weightPositionRight = Mathf::MoveTowards(_weightPositionRight, 0, step);
        _weightRotationRight = Mathf::MoveTowards(_weightRotationRight, 0, step);
        _weightPositionLeft = Mathf::MoveTowards(_weightPositionLeft, 0, step);
        _weightRotationLeft = Mathf::MoveTowards(_weightRotationLeft, 0, step);
        anim->SetIKPositionWeight(AvatarIKGoal::RightFoot, _weightPositionRight);
        anim->SetIKRotationWeight(AvatarIKGoal::RightFoot, _weightRotationRight);
        anim->SetIKPositionWeight(AvatarIKGoal::LeftFoot, _weightPositionLeft);
        anim->SetIKRotationWeight(AvatarIKGoal::LeftFoot, _weightRotationLeft);
        return;
    }
    PlantFoot(*anim, true, step);
    PlantFoot(*anim, false, step);
}

void FootIKSmooth::PlantFoot(Animator& anim, bool right, float step) {
    const AvatarIKGoal goal = right ? AvatarIKGoal::RightFoot : AvatarIKGoal::LeftFoot;
    float& position = right ? _weightPositionRight : _weightPositionLeft;
    float& rotation = right ? _weightRotationRight : _weightRotationLeft;
    const float positionTarget = Mathf::Clamp01(right ? WeightPositionRight : WeightPositionLeft);
    const float rotationTarget = Mathf::Clamp01(right ? WeightRotationRight : WeightRotationLeft);

    const Vector3 foot = anim.GetIKPosition(goal);
    // The ray starts 1 m above the foot and runs 1.2 m, so it finds ground from 1 m above the foot
    // to 0.2 m below it. Ground 0.3 m down is a miss, and the foot is let go.
    RaycastHit hit;
    // Triggers are never ground: a trip's patch trigger stands across the whole road.
    if (!Physics::Raycast(foot + Vector3::up() * RAY_RAISE, Vector3::down(), hit, RAY_LENGTH, RayMask,
                          QueryTriggerInteraction::Ignore)) {
        position = Mathf::MoveTowards(position, 0, step);
        rotation = Mathf::MoveTowards(rotation, 0, step);
        anim.SetIKPositionWeight(goal, position);
        anim.SetIKRotationWeight(goal, rotation);
        anim.SetIKPosition(goal, foot + lastCorrection_[right ? 1 : 0]);
        return;
    }
    // Relative to the animated foot, so it still fits after the foot has moved on: foot at height
    // 0.10, ground at 0.25 and an offset of 0.05 give a lift of 0.20.
    lastCorrection_[right ? 1 : 0] = hit.point + offsetFoot - foot;
    position = Mathf::MoveTowards(position, positionTarget, step);
    rotation = Mathf::MoveTowards(rotation, rotationTarget, step);
    anim.SetIKPositionWeight(goal, position);
    anim.SetIKRotationWeight(goal, rotation);
    anim.SetIKPosition(goal, hit.point + offsetFoot);
    if (rotationTarget > 0) {
        Vector3 ahead = Vector3::ProjectOnPlane(transform()->forward(), hit.normal);
        // When forward runs along the normal its projection is almost zero and gives no direction
        // to look in; up is then at right angles to the normal and projects well.
        if (ahead.sqrMagnitude() < 1e-8f) ahead = Vector3::ProjectOnPlane(transform()->up(), hit.normal);
        anim.SetIKRotation(goal, Quaternion::LookRotation(ahead, hit.normal));
    }
}

}  // namespace torvan
