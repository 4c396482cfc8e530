#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorControllerLayer.h"
#include "engine/anim/AnimatorControllerParameter.h"
#include "engine/anim/AnimatorStateInfo.h"
#include "engine/anim/AvatarIKGoal.h"
#include "engine/anim/HumanBodyBones.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/render/MeshRenderer.h"

namespace torvan {

class Transform;

enum class AnimatorUpdateMode { Normal, UnscaledTime };

/// A state machine of named states per layer, driven by parameters and transitions, plus an IK
/// pass over optional limb bones. It keeps timing only; poses come with the renderer.
///
/// Each frame's animation pass (after LateUpdate) advances every layer's state by the frame time
/// × `speed` × the state's speed, then fires at most one transition per layer, then runs IK.
/// Play and CrossFade switch at once, so the state info reflects them before the next pass;
/// CrossFade does not blend (there is no pose to blend yet).
///
/// Setting a parameter nobody declared declares it with the setter's type: scenes built in code
/// need not list every parameter the gameplay code drives.
class Animator final : public Component {
public:
    Animator();

    // --- Controller setup (scene data) ---------------------------------------------------------
    std::vector<AnimatorControllerLayer> layers;  ///< layer 0 is "Base Layer"
    float speed = 1;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
    /// With a renderer given, the IK pass (handlers and solve) runs only while that renderer is
    /// visible: feet nobody sees needn't be planted, and a headless run sees nothing. The state
    /// machine runs either way.
    Ref<MeshRenderer> cullIKBy;

    /// Returns the new layer's index.
    int AddLayer(const std::string& name);
    /// Adds a state (or updates the one of that name). The first state of a layer is its default.
    AnimatorState& AddState(int layer, const std::string& name, float length = 1, bool loop = true);
    void SetDefaultState(int layer, const std::string& name);
    void AddTransition(int layer, AnimatorStateTransition transition);
    void AddParameter(const std::string& name, AnimatorControllerParameterType type);

    int layerCount() const { return static_cast<int>(layers.size()); }
    /// -1 when there is no such layer.
    int GetLayerIndex(std::string_view name) const;
    bool HasState(int layer, std::string_view name) const;
    const std::vector<AnimatorControllerParameter>& parameters() const { return parameters_; }

    // --- Rig ---------------------------------------------------------------------------------
    /// Tells the animator which transform is `bone`; null forgets it. A limb's IK goal needs its
    /// three bones (upper leg, lower leg, foot; upper arm, lower arm, hand), parent to child; the
    /// look-at goal turns the head.
    void SetBoneTransform(HumanBodyBones bone, Transform* transform);
    /// Finds `bone` by the name of an object in this animator's hierarchy (depth first, this
    /// object included). Logs a warning and returns false when there is none.
    bool SetBoneTransform(HumanBodyBones bone, std::string_view objectName);
    /// Null for a bone the rig doesn't have (or whose object is gone).
    Transform* GetBoneTransform(HumanBodyBones bone) const;

    // --- Playback ----------------------------------------------------------------------------
    /// Switches to the state at `normalizedTime`: on `layer`, or with -1 on the first layer that
    /// has a state of that name. Logs a warning when none has.
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = 0);
    /// Like Play; the fade duration (seconds) is accepted but the switch is immediate.
    void CrossFade(std::string_view stateName, float duration, int layer = -1, float normalizedTime = 0);
    /// An empty info (IsName always false) for a layer that doesn't exist or has no states.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;

    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    /// Stays set until a transition conditioned on it fires, or ResetTrigger.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);

    /// One step of the animation pass; the animation system calls it with the frame time.
    void Evaluate(float deltaTime);

    // --- IK (call from OnAnimatorIK) ---------------------------------------------------------
    void SetIKPosition(AvatarIKGoal goal, const Vector3& position);
    void SetIKRotation(AvatarIKGoal goal, const Quaternion& rotation);
    /// Clamped to 0..1.
    void SetIKPositionWeight(AvatarIKGoal goal, float weight);
    void SetIKRotationWeight(AvatarIKGoal goal, float weight);
    /// Before a handler sets it: the limb end's animated position (the object's without bones).
    Vector3 GetIKPosition(AvatarIKGoal goal) const;
    Quaternion GetIKRotation(AvatarIKGoal goal) const;
    float GetIKPositionWeight(AvatarIKGoal goal) const;
    float GetIKRotationWeight(AvatarIKGoal goal) const;
    void SetIKHintPosition(AvatarIKHint hint, const Vector3& position);
    void SetIKHintPositionWeight(AvatarIKHint hint, float weight);
    Vector3 GetIKHintPosition(AvatarIKHint hint) const;
    float GetIKHintPositionWeight(AvatarIKHint hint) const;
    void SetLookAtPosition(const Vector3& position);
    void SetLookAtWeight(float weight);

    void OnEnable() override;
    void OnDisable() override;

private:
    struct LayerPlayback {
        int state = -1;
        float normalizedTime = 0;
    };
    struct GoalState {
        Vector3 position;
        Quaternion rotation;
        float positionWeight = 0;
        float rotationWeight = 0;
        Vector3 hintPosition;
        float hintWeight = 0;
    };
    // Bone rotations before and after the last IK solve, so the next pass can start again from
    // the animated pose instead of compounding its own corrections.
    struct AppliedPose {
        bool valid = false;
        std::array<Quaternion, 3> before;
        std::array<Quaternion, 3> after;
    };
    // Runtime state: a copy made by Instantiate starts over in the default states, as a freshly
    // loaded controller would.
    struct Playback {
        std::vector<LayerPlayback> layers;
        std::array<GoalState, kAvatarIKGoalCount> goals;
        std::array<AppliedPose, kAvatarIKGoalCount> applied;
        AppliedPose appliedHead;
        Vector3 lookAtPosition;
        float lookAtWeight = 0;
        Playback() = default;
        Playback(const Playback&) {}
        Playback& operator=(const Playback&) = delete;
    };

    void SyncPlayback();
    int StateIndex(int layer) const;
    int FindState(int layer, std::string_view name) const;
    void SwitchTo(int layer, int state, float normalizedTime);
    bool Holds(const AnimatorStateTransition& transition, int layer) const;
    void Fire(const AnimatorStateTransition& transition, int layer);
    void EvaluateTransitions(int layer);
    AnimatorControllerParameter* Param(std::string_view name, AnimatorControllerParameterType type);
    const AnimatorControllerParameter* Find(std::string_view name) const;
    struct LimbBones {
        Transform* upper;
        Transform* lower;
        Transform* end;
    };
    LimbBones Limb(int goal) const;
    void RunIK();
    void RestorePose();
    void ResetGoals();
    void ApplyGoals();

    std::vector<AnimatorControllerParameter> parameters_;
    std::array<Ref<Transform>, kHumanBoneCount> bones_;
    Playback playback_;
};

}  // namespace torvan
