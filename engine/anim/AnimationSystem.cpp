/*
 * Keeps a list of registered animators and steps them one after another in each animation pass.
 * Readers skip references that have gone null, and these stay in the list until an Unregister
 * call.
 */
#include "engine/anim/AnimationSystem.h"

#include <algorithm>
#include <cassert>

#include "engine/anim/Animator.h"

namespace torvan {

AnimationSystem::AnimationSystem(Engine& engine) : engine_(engine) {}

AnimationSystem& AnimationSystem::Get() {
    Engine* e = Engine::Current();
    assert(e && "animation needs an engine");
    return e->System<AnimationSystem>();
}

void AnimationSystem::Register(Animator* animator) {
    // A second registration keeps the first entry and its place, so no animator steps twice in a
    // pass.
    for (auto& a : animators_)
        if (a.Get() == animator) return;
    animators_.emplace_back(animator);
}

void AnimationSystem::Unregister(Animator* animator) {
    // Sweeps out null entries too, whichever animator is leaving.
    std::erase_if(animators_, [animator](const Ref<Animator>& a) { return !a || a.Get() == animator; });
}

std::vector<Animator*> AnimationSystem::animators() const {
    std::vector<Animator*> out;
    for (auto& a : animators_)
        if (Animator* p = a.Get()) out.push_back(p);
    return out;
}

void AnimationSystem::AnimationPass() {
    const TimeState& t = engine_.time();
    // IK handlers may enable or disable animators; step the ones registered when the pass began.
    const std::vector<Ref<Animator>> pass = animators_;
    for (const Ref<Animator>& ref : pass) {
        // Checked at its turn, so an animator disabled by an earlier one's step is skipped.
        Animator* a = ref.Get();
        if (!a || !a->isActiveAndEnabled()) continue;
        const double dt =
            a->updateMode == AnimatorUpdateMode::UnscaledTime ? t.unscaledDeltaTime : t.deltaTime;
        a->Evaluate(static_cast<float>(dt));
    }
}

}  // namespace torvan
