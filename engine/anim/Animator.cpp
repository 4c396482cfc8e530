/*
 * Runs a layered state machine that tracks state timing, then bends registered limb bones and the
 * head toward goals set by handler components. Evaluate is the per-frame entry: it advances a
 * layer's time, lets that layer's transitions switch state, and after the last layer starts the IK
 * pass. Parameters written by the setters feed transition conditions, while `playback_` holds the
 * current states, the IK goals and the rotations of the last solve. The IK steps depend on their
 * order: undo the previous solve, reset goals from the animated pose, call handlers, then solve.
 */
#include "engine/anim/Animator.h"

#include <cassert>
#include <cmath>
#include <string>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/IAnimatorIKHandler.h"
#include "engine/anim/TwoBoneIK.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

namespace torvan {

namespace {

// Floor for the state length used as a divisor in Evaluate, so a zero-length state gives a large
// finite step instead of a division by zero.
constexpr float kMinLength = 1e-4f;

const char* TypeName(AnimatorControllerParameterType t) {
    switch (t) {
        case AnimatorControllerParameterType::Float: return "Float";
        case AnimatorControllerParameterType::Int: return "Int";
        case AnimatorControllerParameterType::Bool: return "Bool";
        case AnimatorControllerParameterType::Trigger: return "Trigger";
    }
    return "?";
}

// Goals and hints share one numbering, so a knee or elbow hint lands in the same GoalState slot as
// the foot or hand it steers.
int Index(AvatarIKGoal g) { return static_cast<int>(g); }
int Index(AvatarIKHint h) { return static_cast<int>(h); }
// Guards enum values cast from arbitrary integers. With an index outside 0..3 the IK setters do
// nothing and the getters return zero or identity.
bool Valid(int i) { return i >= 0 && i < kAvatarIKGoalCount; }

}  // namespace

Animator::Animator() { layers.push_back(AnimatorControllerLayer{.name = "Base Layer"}); }

// --- Setup ------------------------------------------------------------------------------------

int Animator::AddLayer(const std::string& name) {
    layers.push_back(AnimatorControllerLayer{.name = name});
    return layerCount() - 1;
}

// Updating an existing state keeps its index and its `speed`, so default-state and playback
// indices still point at it. The returned reference lasts until another new state is added to the
// layer, since growing the vector can move its elements.
AnimatorState& Animator::AddState(int layer, const std::string& name, float length, bool loop) {
    assert(layer >= 0 && layer < layerCount() && "AddState: no such layer");
    auto& states = layers[layer].states;
    const int existing = FindState(layer, name);
    AnimatorState& s = existing >= 0 ? states[existing] : states.emplace_back();
    s.name = name;
    s.length = length;
    s.loop = loop;
    return s;
}

// A bad layer index also ends in the warning, because FindState reports -1 for it. The previous
// default stays in place, and a layer that is already playing is not switched.
void Animator::SetDefaultState(int layer, const std::string& name) {
    const int s = FindState(layer, name);
    if (s < 0) {
        Log::Warning("Animator.SetDefaultState: state '" + name + "' could not be found");
        return;
    }
    layers[layer].defaultState = s;
}

// Insertion order matters: EvaluateTransitions takes the first match in this list. State names are
// not checked here; an unknown destination shows up as a warning when the transition fires.
void Animator::AddTransition(int layer, AnimatorStateTransition transition) {
    assert(layer >= 0 && layer < layerCount() && "AddTransition: no such layer");
    layers[layer].transitions.push_back(std::move(transition));
}

void Animator::AddParameter(const std::string& name, AnimatorControllerParameterType type) {
    // The first declaration wins. Repeating a name, even with another type, leaves the existing
    // type and value alone.
    if (Find(name)) return;
    parameters_.push_back(AnimatorControllerParameter{.name = name, .type = type});
}

int Animator::GetLayerIndex(std::string_view name) const {
    for (int i = 0; i < layerCount(); ++i)
        if (layers[i].name == name) return i;
    return -1;
}

bool Animator::HasState(int layer, std::string_view name) const { return FindState(layer, name) >= 0; }

int Animator::FindState(int layer, std::string_view name) const {
    if (layer < 0 || layer >= layerCount()) return -1;
    const auto& states = layers[layer].states;
    for (int i = 0; i < static_cast<int>(states.size()); ++i)
        if (states[i].name == name) return i;
    return -1;
}

// --- Playback ---------------------------------------------------------------------------------

void Animator::SyncPlayback() {
    // `layers` is public and can change between passes, so the playback list is brought to the
    // same size before anything indexes the two in parallel.
    playback_.layers.resize(layers.size());
    for (int i = 0; i < layerCount(); ++i) {
        LayerPlayback& p = playback_.layers[i];
        const int count = static_cast<int>(layers[i].states.size());
        // A layer whose index still fits keeps its state and time. Others, such as new layers or
        // those whose state list shrank, start over in the default state.
        if (p.state >= 0 && p.state < count) continue;
        // The clamp tolerates a stale default index: 5 with three states gives 2. An empty layer
        // gets -1, which Evaluate skips.
        p.state = count == 0 ? -1 : Mathf::Clamp(layers[i].defaultState, 0, count - 1);
        p.normalizedTime = 0;
    }
}

// Const counterpart of SyncPlayback: it works out which state the layer is in, or would start in,
// without changing playback. Queries made before the first pass therefore already report the
// default state.
int Animator::StateIndex(int layer) const {
    if (layer < 0 || layer >= layerCount()) return -1;
    const int count = static_cast<int>(layers[layer].states.size());
    if (count == 0) return -1;
    if (layer < static_cast<int>(playback_.layers.size())) {
        const int s = playback_.layers[layer].state;
        if (s >= 0 && s < count) return s;
    }
    return Mathf::Clamp(layers[layer].defaultState, 0, count - 1);
}

// Callers pass indices obtained from FindState, so both must be valid. Syncing first matters
// because Play can run before the first Evaluate, when the playback list may still be empty.
void Animator::SwitchTo(int layer, int state, float normalizedTime) {
    SyncPlayback();
    playback_.layers[layer].state = state;
    const AnimatorState& s = layers[layer].states[state];
    // A one-shot state cannot start past its end, so 1.5 becomes 1. A looping state keeps 1.5,
    // meaning one completed loop and halfway through the next.
    playback_.layers[layer].normalizedTime = s.loop ? normalizedTime : Mathf::Clamp01(normalizedTime);
}

// Playing the state a layer is already in restarts it at `normalizedTime`. The search stops at the
// first layer with a match, even if later layers have a state of the same name.
void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    for (int i = 0; i < layerCount(); ++i) {
        if (layer != -1 && i != layer) continue;
        const int s = FindState(i, stateName);
        if (s < 0) continue;
        SwitchTo(i, s, normalizedTime);
        return;
    }
    Log::Warning("Animator.Play: state '" + std::string(stateName) + "' could not be found");
}

void Animator::CrossFade(std::string_view stateName, float /*duration*/, int layer, float normalizedTime) {
    Play(stateName, layer, normalizedTime);
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    AnimatorStateInfo info;
    const int s = StateIndex(layer);
    if (s < 0) return info;
    const AnimatorState& st = layers[layer].states[s];
    info.name = st.name;
    info.layerName = layers[layer].name;
    info.length = st.length;
    info.speed = st.speed;
    info.loop = st.loop;
    // When StateIndex fell back to the default, the stored time does not belong to the state being
    // reported, so time 0 is used.
    const bool current =
        layer < static_cast<int>(playback_.layers.size()) && playback_.layers[layer].state == s;
    info.normalizedTime = current ? playback_.layers[layer].normalizedTime : 0;
    return info;
}

void Animator::Evaluate(float deltaTime) {
    SyncPlayback();
    for (int i = 0; i < layerCount(); ++i) {
        LayerPlayback& p = playback_.layers[i];
        if (p.state < 0) continue;
        const AnimatorState& s = layers[i].states[p.state];
        // Time is counted in state lengths. With length 2, both speeds 1 and a step of 0.5 s, it
        // grows by 0.25, so an exitTime of 0.75 is reached on the third step from 0.
        p.normalizedTime += deltaTime * speed * s.speed / Mathf::Max(s.length, kMinLength);
        if (!s.loop) p.normalizedTime = Mathf::Clamp01(p.normalizedTime);
        // Runs after the time step so exit times see this frame's progress. A state entered here
        // stays at its offset until the next pass.
        EvaluateTransitions(i);
    }
    RunIK();
}

// --- Transitions ------------------------------------------------------------------------------

bool Animator::Holds(const AnimatorStateTransition& t, int layer) const {
    const LayerPlayback& p = playback_.layers[layer];
    if (t.from.empty()) {
        // The self check applies to any-state transitions alone. One that names its source may
        // lead back to that same state, whatever `canTransitionToSelf` says.
        if (!t.canTransitionToSelf && layers[layer].states[p.state].name == t.to) return false;
    } else if (t.exitTime >= 0 && p.normalizedTime < t.exitTime) {
        return false;
    }
    for (const AnimatorCondition& c : t.conditions) {
        const AnimatorControllerParameter* param = Find(c.parameter);
        // An undeclared parameter fails its condition in every mode, IfNot included. It starts to
        // count once it is declared or first set.
        if (!param) return false;
        const bool isNumber = param->type == AnimatorControllerParameterType::Float ||
                              param->type == AnimatorControllerParameterType::Int;
        const float value = param->type == AnimatorControllerParameterType::Int
                                ? static_cast<float>(param->intValue)
                                : param->floatValue;
        bool ok = false;
        switch (c.mode) {
            // The mode must suit the parameter type: If and IfNot reject numbers, and the
            // comparisons reject bools and triggers. A mismatch fails the whole transition.
            case AnimatorConditionMode::If: ok = !isNumber && param->boolValue; break;
            case AnimatorConditionMode::IfNot: ok = !isNumber && !param->boolValue; break;
            case AnimatorConditionMode::Greater: ok = isNumber && value > c.threshold; break;
            case AnimatorConditionMode::Less: ok = isNumber && value < c.threshold; break;
            case AnimatorConditionMode::Equals: ok = isNumber && value == c.threshold; break;
            case AnimatorConditionMode::NotEqual: ok = isNumber && value != c.threshold; break;
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::Fire(const AnimatorStateTransition& t, int layer) {
    // The destination is looked up before triggers are cleared, so a transition to an unknown
    // state leaves its triggers set.
    const int to = FindState(layer, t.to);
    if (to < 0) {
        Log::Warning("Animator: transition to unknown state '" + t.to + "' on layer '" + layers[layer].name +
                     "'");
        return;
    }
    // Uses up the triggers named in this transition's conditions and no others. Bools keep their
    // value, so a held bool can satisfy the next transition too.
    for (const AnimatorCondition& c : t.conditions) {
        for (auto& p : parameters_)
            if (p.name == c.parameter && p.type == AnimatorControllerParameterType::Trigger)
                p.boolValue = false;
    }
    SwitchTo(layer, to, t.offset);
}

void Animator::EvaluateTransitions(int layer) {
    // This reference is read only until a transition fires; the method returns right after Fire,
    // so it is not compared against the new state.
    const std::string& current = layers[layer].states[playback_.layers[layer].state].name;
    // Any-state transitions take precedence over the current state's own, in table order.
    for (int pass = 0; pass < 2; ++pass) {
        // Pass 0 looks at any-state entries, pass 1 at those leaving the current state. Returning
        // after the first match means a chain A to B to C takes two frames, even if both
        // conditions already hold.
        for (const AnimatorStateTransition& t : layers[layer].transitions) {
            const bool anyState = t.from.empty();
            if (anyState != (pass == 0) || (!anyState && t.from != current)) continue;
            if (!Holds(t, layer)) continue;
            Fire(t, layer);
            return;
        }
    }
}

// --- Parameters -------------------------------------------------------------------------------

const AnimatorControllerParameter* Animator::Find(std::string_view name) const {
    for (auto& p : parameters_)
        if (p.name == name) return &p;
    return nullptr;
}

// Lookup behind the setters. A new name is declared on the spot, while a name of another type logs
// a warning and yields null, which makes the setter do nothing. The pointer is for immediate use,
// since a later declaration can move the vector's elements.
AnimatorControllerParameter* Animator::Param(std::string_view name, AnimatorControllerParameterType type) {
    for (auto& p : parameters_) {
        if (p.name != name) continue;
        if (p.type == type) return &p;
        Log::Warning("Animator: parameter '" + p.name + "' is a " + TypeName(p.type) + ", not a " +
                     TypeName(type));
        return nullptr;
    }
    parameters_.push_back(AnimatorControllerParameter{.name = std::string(name), .type = type});
    return &parameters_.back();
}

void Animator::SetFloat(std::string_view name, float value) {
    if (auto* p = Param(name, AnimatorControllerParameterType::Float)) p->floatValue = value;
}

// Getters go through Find, not Param, so reading an unknown name neither declares it nor warns. An
// unknown name or a different type reads as 0, or false for GetBool.
float Animator::GetFloat(std::string_view name) const {
    const auto* p = Find(name);
    return p && p->type == AnimatorControllerParameterType::Float ? p->floatValue : 0.0f;
}

void Animator::SetInteger(std::string_view name, int value) {
    if (auto* p = Param(name, AnimatorControllerParameterType::Int)) p->intValue = value;
}

int Animator::GetInteger(std::string_view name) const {
    const auto* p = Find(name);
    return p && p->type == AnimatorControllerParameterType::Int ? p->intValue : 0;
}

void Animator::SetBool(std::string_view name, bool value) {
    if (auto* p = Param(name, AnimatorControllerParameterType::Bool)) p->boolValue = value;
}

// Reads triggers as well as bools, although SetBool refuses a trigger.
bool Animator::GetBool(std::string_view name) const {
    const auto* p = Find(name);
    return p &&
           (p->type == AnimatorControllerParameterType::Bool ||
            p->type == AnimatorControllerParameterType::Trigger) &&
           p->boolValue;
}

void Animator::SetTrigger(std::string_view name) {
    if (auto* p = Param(name, AnimatorControllerParameterType::Trigger)) p->boolValue = true;
}

void Animator::ResetTrigger(std::string_view name) {
    if (auto* p = Param(name, AnimatorControllerParameterType::Trigger)) p->boolValue = false;
}

// --- Rig ------------------------------------------------------------------------------------

namespace {

// Tests an object before its children, so with duplicate names the first in depth-first order is
// chosen. `t` must not be null.
Transform* FindInHierarchy(Transform* t, std::string_view name) {
    if (t->gameObject()->name == name) return t;
    for (int i = 0; i < t->childCount(); ++i)
        if (Transform* found = FindInHierarchy(t->GetChild(i), name)) return found;
    return nullptr;
}

bool ValidBone(HumanBodyBones bone) {
    const int i = static_cast<int>(bone);
    // LastBone is a count, not a bone: indices 0..54 are accepted and 55 is rejected.
    return i >= 0 && i < kHumanBoneCount;
}

}  // namespace

void Animator::SetBoneTransform(HumanBodyBones bone, Transform* t) {
    if (ValidBone(bone)) bones_[static_cast<int>(bone)] = t;
}

bool Animator::SetBoneTransform(HumanBodyBones bone, std::string_view objectName) {
    Transform* found = gameObject() ? FindInHierarchy(transform(), objectName) : nullptr;
    // On failure the bone keeps whatever transform it had before.
    if (!found) {
        Log::Warning("Animator: no object named '" + std::string(objectName) + "' under '" +
                     (gameObject() ? name() : std::string("?")) + "' for bone " +
                     std::to_string(static_cast<int>(bone)));
        return false;
    }
    SetBoneTransform(bone, found);
    return true;
}

Transform* Animator::GetBoneTransform(HumanBodyBones bone) const {
    return ValidBone(bone) ? bones_[static_cast<int>(bone)].Get() : nullptr;
}

Animator::LimbBones Animator::Limb(int goal) const {
    using B = HumanBodyBones;
    // Rows follow AvatarIKGoal's numbering and run from the limb's root to its end. Reordering
    // either one alone would send goals to the wrong limb.
    static constexpr B kChains[kAvatarIKGoalCount][3] = {
        {B::LeftUpperLeg, B::LeftLowerLeg, B::LeftFoot},
        {B::RightUpperLeg, B::RightLowerLeg, B::RightFoot},
        {B::LeftUpperArm, B::LeftLowerArm, B::LeftHand},
        {B::RightUpperArm, B::RightLowerArm, B::RightHand},
    };
    if (!Valid(goal)) return {nullptr, nullptr, nullptr};
    return {GetBoneTransform(kChains[goal][0]), GetBoneTransform(kChains[goal][1]),
            GetBoneTransform(kChains[goal][2])};
}

// --- IK ---------------------------------------------------------------------------------------

void Animator::SetIKPosition(AvatarIKGoal goal, const Vector3& position) {
    if (Valid(Index(goal))) playback_.goals[Index(goal)].position = position;
}

void Animator::SetIKRotation(AvatarIKGoal goal, const Quaternion& rotation) {
    if (Valid(Index(goal))) playback_.goals[Index(goal)].rotation = rotation;
}

void Animator::SetIKPositionWeight(AvatarIKGoal goal, float weight) {
    if (Valid(Index(goal))) playback_.goals[Index(goal)].positionWeight = Mathf::Clamp01(weight);
}

void Animator::SetIKRotationWeight(AvatarIKGoal goal, float weight) {
    if (Valid(Index(goal))) playback_.goals[Index(goal)].rotationWeight = Mathf::Clamp01(weight);
}

Vector3 Animator::GetIKPosition(AvatarIKGoal goal) const {
    return Valid(Index(goal)) ? playback_.goals[Index(goal)].position : Vector3::zero();
}

Quaternion Animator::GetIKRotation(AvatarIKGoal goal) const {
    return Valid(Index(goal)) ? playback_.goals[Index(goal)].rotation : Quaternion::identity();
}

float Animator::GetIKPositionWeight(AvatarIKGoal goal) const {
    return Valid(Index(goal)) ? playback_.goals[Index(goal)].positionWeight : 0.0f;
}

float Animator::GetIKRotationWeight(AvatarIKGoal goal) const {
    return Valid(Index(goal)) ? playback_.goals[Index(goal)].rotationWeight : 0.0f;
}

void Animator::SetIKHintPosition(AvatarIKHint hint, const Vector3& position) {
    if (Valid(Index(hint))) playback_.goals[Index(hint)].hintPosition = position;
}

void Animator::SetIKHintPositionWeight(AvatarIKHint hint, float weight) {
    if (Valid(Index(hint))) playback_.goals[Index(hint)].hintWeight = Mathf::Clamp01(weight);
}

Vector3 Animator::GetIKHintPosition(AvatarIKHint hint) const {
    return Valid(Index(hint)) ? playback_.goals[Index(hint)].hintPosition : Vector3::zero();
}

float Animator::GetIKHintPositionWeight(AvatarIKHint hint) const {
    return Valid(Index(hint)) ? playback_.goals[Index(hint)].hintWeight : 0.0f;
}

void Animator::SetLookAtPosition(const Vector3& position) { playback_.lookAtPosition = position; }

void Animator::SetLookAtWeight(float weight) { playback_.lookAtWeight = Mathf::Clamp01(weight); }

void Animator::RunIK() {
    // Comes before the early returns so that turning IK off or culling it puts the bones back to
    // their animated pose instead of freezing the last correction.
    RestorePose();
    bool anyPass = false;
    for (auto& l : layers) anyPass = anyPass || l.ikPass;
    if (!anyPass || !gameObject()) return;
    if (cullIKBy && !cullIKBy->isVisible()) return;
    // Goal values written outside OnAnimatorIK are overwritten here before the solve, which is why
    // handlers have to set them anew in each pass.
    ResetGoals();

    // Handlers may add or remove components while they run; hold them by reference.
    std::vector<Ref<Component>> handlers;
    for (auto& c : gameObject()->components())
        if (dynamic_cast<IAnimatorIKHandler*>(c.get())) handlers.emplace_back(c.get());
    // Layers share one set of goals, solved once after the loop. If handlers for two such layers
    // set the same goal, the later layer's value is used.
    for (int i = 0; i < layerCount(); ++i) {
        if (!layers[i].ikPass) continue;
        for (auto& h : handlers) {
            Component* c = h.Get();
            // Checked per call, because an earlier handler may have removed or disabled this one.
            if (!c || !c->isActiveAndEnabled()) continue;
            dynamic_cast<IAnimatorIKHandler*>(c)->OnAnimatorIK(i);
        }
    }
    ApplyGoals();
}

void Animator::RestorePose() {
    auto restore = [](AppliedPose& pose, std::array<Transform*, 3> bones) {
        if (!pose.valid) return;
        // Cleared even if no bone gets restored, so one solve is undone at most once.
        pose.valid = false;
        for (int k = 0; k < 3; ++k) {
            // A bone something else has turned since keeps that turn as its new animated pose.
            if (bones[k] && bones[k]->localRotation() == pose.after[k])
                bones[k]->SetLocalRotation(pose.before[k]);
        }
    };
    // Bones are looked up afresh, as the rig may have changed since the solve. A missing bone is
    // null and is skipped.
    for (int g = 0; g < kAvatarIKGoalCount; ++g)
        restore(playback_.applied[g], {Limb(g).upper, Limb(g).lower, Limb(g).end});
    restore(playback_.appliedHead, {GetBoneTransform(HumanBodyBones::Head), nullptr, nullptr});
}

void Animator::ResetGoals() {
    const Transform* self = transform();
    for (int g = 0; g < kAvatarIKGoalCount; ++g) {
        GoalState& s = playback_.goals[g];
        const Transform* end = Limb(g).end;
        const Transform* mid = Limb(g).lower;
        // The hint starts at the middle joint's own position, so a handler that raises just the
        // hint weight steers toward the current bend.
        s.position = end ? end->position() : self->position();
        s.rotation = end ? end->rotation() : self->rotation();
        s.hintPosition = mid ? mid->position() : self->position();
        s.positionWeight = s.rotationWeight = s.hintWeight = 0;
    }
    const Transform* head = GetBoneTransform(HumanBodyBones::Head);
    const Transform* h = head ? head : self;
    // By default the look target lies straight ahead of the head, or of this object if no head is
    // set.
    playback_.lookAtPosition = h->position() + h->forward();
    playback_.lookAtWeight = 0;
}

void Animator::ApplyGoals() {
    for (int g = 0; g < kAvatarIKGoalCount; ++g) {
        const auto [upper, lower, end] = Limb(g);
        const GoalState& s = playback_.goals[g];
        // A limb needs all three bones and at least one positive weight. Skipped limbs keep
        // `valid` false from RestorePose, so the next pass has nothing to undo for them.
        if (!upper || !lower || !end || (s.positionWeight <= 0 && s.rotationWeight <= 0)) continue;
        AppliedPose& pose = playback_.applied[g];
        // Local rotations are stored so that moving the whole character between passes does not
        // look like a change to the bones.
        pose.before = {upper->localRotation(), lower->localRotation(), end->localRotation()};
        // With no hint a straight leg folds forward and a straight arm backward.
        const bool hand = g == Index(AvatarIKGoal::LeftHand) || g == Index(AvatarIKGoal::RightHand);
        const Vector3 forward = transform()->forward();
        TwoBoneIK::Apply(*upper, *lower, *end,
                         TwoBoneIK::Goal{.target = s.position,
                                         .weight = s.positionWeight,
                                         .hint = s.hintPosition,
                                         .hintWeight = s.hintWeight,
                                         .fallbackBend = hand ? -forward : forward});
        // Must follow the position solve: turning the upper bones also carries the end bone along,
        // so its world rotation is blended from where the solve left it.
        if (s.rotationWeight > 0)
            end->SetRotation(Quaternion::Slerp(end->rotation(), s.rotation, s.rotationWeight));
        // Read back after the solve and rotation blend, because RestorePose compares against these
        // values to tell its own result from someone else's change.
        pose.after = {upper->localRotation(), lower->localRotation(), end->localRotation()};
        pose.valid = true;
    }
    Transform* h = GetBoneTransform(HumanBodyBones::Head);
    const Vector3 toTarget = h ? playback_.lookAtPosition - h->position() : Vector3::zero();
    // A target exactly at the head gives no direction to turn to, so the head is left alone.
    if (h && playback_.lookAtWeight > 0 && toTarget.sqrMagnitude() > 0) {
        AppliedPose& pose = playback_.appliedHead;
        pose.before[0] = h->localRotation();
        const Quaternion turn = Quaternion::FromToRotation(h->forward(), toTarget);
        // Scales the turn by the weight and applies it in world space on top of the animated
        // rotation. With a target 60 degrees off and weight 0.5, the head turns 30 degrees.
        h->SetRotation(Quaternion::Slerp(Quaternion::identity(), turn, playback_.lookAtWeight) *
                       h->rotation());
        pose.after[0] = h->localRotation();
        pose.valid = true;
    }
}

// --- Registration -----------------------------------------------------------------------------

void Animator::OnEnable() { AnimationSystem::Get().Register(this); }

// Mirrors OnEnable, so a disabled animator is no longer registered for the animation pass.
void Animator::OnDisable() { AnimationSystem::Get().Unregister(this); }

}  // namespace torvan
