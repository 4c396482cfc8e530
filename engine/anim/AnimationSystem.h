#pragma once
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"

namespace torvan {

class Animator;

/// Runs the animation pass after LateUpdate: every enabled animator on an active object steps
/// by the frame time (scaled, or unscaled for AnimatorUpdateMode::UnscaledTime).
class AnimationSystem final : public EngineSystem {
public:
    explicit AnimationSystem(Engine& engine);
    static AnimationSystem& Get();

    void AnimationPass() override;
    void Register(Animator* animator);
    void Unregister(Animator* animator);
    /// Live registered animators, in the order they were enabled.
    std::vector<Animator*> animators() const;

private:
    Engine& engine_;
    std::vector<Ref<Animator>> animators_;
};

}  // namespace torvan
