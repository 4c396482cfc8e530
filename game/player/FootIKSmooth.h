#pragma once
#include "engine/anim/IAnimatorIKHandler.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Physics.h"

namespace torvan {

class Animator;
class Transform;

/// Plants a character's two feet on the ground under them in the animator's IK pass, fading
/// the hold in and out so a foot stepping over a gap eases off instead of snapping. Lives on the
/// animator's object.
class FootIKSmooth : public Component, public IAnimatorIKHandler {
public:
    bool IkActive = true;
    // Target weights (0..1); a rotation weight of 0 leaves the foot's turn to the animation.
    float WeightPositionRight = 1;
    float WeightPositionLeft = 1;
    float WeightRotationRight = 0;
    float WeightRotationLeft = 0;
    float changeRate = 0.2f;
    float multiplierValue = 2;
    // Current, smoothed weights.
    float _weightPositionRight = 0;
    float _weightRotationRight = 0;
    float _weightPositionLeft = 0;
    float _weightRotationLeft = 0;
    /// Added to the ground point: the sole's height below the ankle, metres.
    Vector3 offsetFoot;
    /// What counts as ground.
    int RayMask = Physics::DefaultRaycastLayers;
    bool DebugEnable = true;
    Ref<Transform> FootRight;
    Ref<Transform> FootLeft;

    /// How far above the foot the ground ray starts, and how far down it reaches (metres).
    static constexpr float RAY_RAISE = 1;
    static constexpr float RAY_LENGTH = 1.2f;

    void Awake() override;
    void OnAnimatorIK(int layerIndex) override;

private:
    void PlantFoot(Animator& anim, bool right, float step);

    Ref<Animator> animator_;
    // Each foot's last move from its animated place to the ground (left, right): a foot whose
    // ground has gone keeps easing out of that move rather than dropping into the animation.
    Vector3 lastCorrection_[2];
};

}  // namespace torvan
