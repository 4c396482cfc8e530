#include "game/animals/AnimalGait.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Rigidbody.h"
#include "game/animals/AnimalAI.h"

namespace torvan {

void AnimalGait::Awake() {
    animator_ = GetComponent<Animator>();
    body_ = GetComponent<Rigidbody>();
}

// At start, not at waking: an animal made during play wakes part by part, before its builder
// has handed the gait its bones.
void AnimalGait::Start() {
    if (const Transform* f = figure.Get()) figureRest_ = f->localPosition();
    for (std::size_t i = 0; i < legs.size(); ++i)
        if (const Transform* leg = legs[i].Get()) legRest_[i] = leg->localRotation();
}

float AnimalGait::LegAngle(int index, float phase, float swing, bool run) {
    // Walking, diagonal legs move together (front left with back right); running, the front
    // pair and the back pair reach out in turn, a little apart within each pair.
    static constexpr float kWalk[4] = {0, Mathf::PI, Mathf::PI, 0};
    static constexpr float kRun[4] = {0, 0.35f, Mathf::PI, Mathf::PI + 0.35f};
    return -swing * std::sin(phase + (run ? kRun : kWalk)[index]);
}

void AnimalGait::LateUpdate() {
    const Animator* anim = animator_.Get();
    // A resting animal's animator is off: it stands as it last stood.
    if (!anim || !anim->isActiveAndEnabled()) return;
    const AnimatorStateInfo state = anim->GetCurrentAnimatorStateInfo(0);
    const float dt = Time::deltaTime();
    const bool walk = state.IsName(AnimalAI::ANIM_WALK);
    const bool run = state.IsName(AnimalAI::ANIM_RUN);
    const bool attack = state.IsName(AnimalAI::ANIM_ATTACK);
    const bool die = state.IsName(AnimalAI::ANIM_DIE);

    float swing = 0;
    if (walk || run || attack) {
        Vector3 v = body_ ? body_->velocity() : Vector3::zero();
        v.y = 0;
        phase_ = std::fmod(phase_ + dt * v.magnitude() / Mathf::Max(strideLength, 0.01f) * 2 * Mathf::PI,
                           2 * Mathf::PI);
        swing = walk ? walkSwing : runSwing;
    }
    dieTime_ = die ? dieTime_ + dt : 0;
    const float lunge = attack ? std::sin(Mathf::PI * Mathf::Clamp01(state.normalizedTime)) : 0;
    const float fall = die ? Mathf::SmoothStep(0, 1, dieTime_ / Mathf::Max(fallTime, 0.01f)) : 0;
    flinchLeft_ = die ? 0 : Mathf::Max(0.0f, flinchLeft_ - dt);
    const float jolt = flinchLeft_ > 0 ? std::sin(Mathf::PI * flinchLeft_ / Mathf::Max(flinchTime, 0.01f)) : 0;

    for (int i = 0; i < 4; ++i)
        if (Transform* leg = legs[static_cast<std::size_t>(i)].Get())
            // Lying down the legs stand stiff out from the body.
            leg->SetLocalRotation(
                Quaternion::Euler(die ? (i < 2 ? -20.0f : 20.0f) * fall : LegAngle(i, phase_, swing, run), 0, 0) *
                legRest_[static_cast<std::size_t>(i)]);
    if (Transform* h = head.Get()) h->SetLocalEulerAngles(Vector3(lungeDip * lunge + 15 * fall - 25 * jolt, 0, 0));
    if (Transform* f = figure.Get()) {
        f->SetLocalPosition(figureRest_ + Vector3(0, lyingLift * fall, lungeReach * lunge - flinchReach * jolt));
        f->SetLocalEulerAngles(Vector3(0, 0, 85 * fall));
    }
}

}  // namespace torvan
