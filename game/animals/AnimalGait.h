#pragma once
#include <array>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace torvan {

class Animator;
class Rigidbody;
class Transform;

/// Poses an animal's figure from its animator's state each frame, before the IK pass: legs
/// swinging at the pace the body moves ("walk" in diagonal pairs, "run" in a bound), the head
/// and shoulders lunging through "attack", the whole figure falling onto its side in "die".
/// On the animal's root, beside its Animator and Rigidbody.
class AnimalGait : public Component {
public:
    Ref<Transform> figure;  ///< turned and moved as a whole
    Ref<Transform> head;    ///< pivots at the neck
    std::array<Ref<Transform>, 4> legs;  ///< front left, front right, back left, back right
    float strideLength = 1.6f;  ///< metres covered by one full cycle of a leg
    float walkSwing = 24;       ///< degrees each way from hanging straight
    float runSwing = 38;
    float lungeReach = 0.35f;  ///< metres the figure pushes forward at the height of a bite
    float lungeDip = 30;       ///< degrees the head dips at that moment
    float fallTime = 0.5f;     ///< seconds from "die" to lying on its side
    float lyingLift = 0.3f;    ///< metres the figure is raised lying down, so its flank rests on the ground
    float flinchTime = 0.3f;   ///< seconds a hit jolts the figure back
    float flinchReach = 0.15f; ///< metres it jolts back at the worst of it

    /// A hit that doesn't kill: the figure jolts back and throws its head up for a moment, so a
    /// shot that landed reads as one.
    void Flinch() { flinchLeft_ = flinchTime; }
    bool flinching() const { return flinchLeft_ > 0; }

    void Awake() override;
    void Start() override;
    void LateUpdate() override;

    /// Leg swing angle (degrees, negative forward) of leg `index` at gait phase `phase` (radians).
    static float LegAngle(int index, float phase, float swing, bool run);

private:
    Ref<Animator> animator_;
    Ref<Rigidbody> body_;
    Vector3 figureRest_;
    std::array<Quaternion, 4> legRest_{};  // each hip's standing pose, which the swing turns from
    float phase_ = 0;
    float dieTime_ = 0;
    float flinchLeft_ = 0;
};

}  // namespace torvan
