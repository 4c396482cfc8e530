#pragma once
#include "engine/anim/AvatarIKGoal.h"
#include "engine/anim/IAnimatorIKHandler.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace torvan {

class Animator;
class Transform;

/// Pulls one limb (a hand or a foot, steered by its elbow or knee) to target objects in the
/// animator's IK pass, fading its hold in and out instead of snapping. Lives on the animator's
/// object: a first-person hand reaching for a weapon's grip, say.
class SetIK : public Component, public IAnimatorIKHandler {
public:
    bool isActiveIK = true;
    AvatarIKHint hint = AvatarIKHint::RightElbow;
    AvatarIKGoal goal = AvatarIKGoal::RightHand;
    Ref<Transform> hintTarget;  ///< none: the hint is left alone
    Ref<Transform> goalTarget;  ///< none: the goal is left alone
    float changeRate = 0.2f;
    float multiplierValue = 2;
    /// The animator whose IK this sets; found on this object when enabled if not set.
    Ref<Animator> animator;

    /// Target weights (0..1); the setters keep them in range.
    float posWeight = 0;
    float rotWeight = 0;
    // Current, smoothed weights.
    float _posWeight = 0;
    float _rotWeight = 0;

    void SetActiveIK(bool active) { isActiveIK = active; }
    void SetHint(AvatarIKHint h) { hint = h; }
    void SetGoal(AvatarIKGoal g) { goal = g; }
    void SetHintTarget(Transform* target);
    void SetGoalTarget(Transform* target);
    /// Target weights, kept within 0..1.
    void SetPositionWeight(float weight);
    void SetRotationWeight(float weight);

    void OnEnable() override;
    void OnAnimatorIK(int layerIndex) override;
};

}  // namespace torvan
