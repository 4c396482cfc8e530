#pragma once
#include <string>
#include <vector>

namespace torvan {

/// A state of a layer: a clip's timing, without the pose (the renderer samples poses later).
struct AnimatorState {
    std::string name;
    float length = 1;  ///< seconds at speed 1
    bool loop = true;
    float speed = 1;
};

enum class AnimatorConditionMode {
    If = 1,     ///< bool true, or trigger set (the trigger is used up when the transition fires)
    IfNot = 2,  ///< bool false
    Greater = 3,
    Less = 4,
    Equals = 6,  ///< int equals threshold
    NotEqual = 7,
};

struct AnimatorCondition {
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    std::string parameter;
    float threshold = 0;
};

/// Moves a layer from one state (or any state) to another when every condition holds.
struct AnimatorStateTransition {
    std::string from;  ///< empty: from any state
    std::string to;
    std::vector<AnimatorCondition> conditions;
    /// When not negative, the source state must also have reached this normalized time
    /// (ignored for any-state transitions).
    float exitTime = -1;
    /// Normalized time the destination starts at.
    float offset = 0;
    /// Off by default for any-state transitions: a held bool would otherwise restart the
    /// destination every frame.
    bool canTransitionToSelf = false;
};

/// A layer of the state machine as a scene defines it.
struct AnimatorControllerLayer {
    std::string name;
    std::vector<AnimatorState> states;
    int defaultState = 0;  ///< index into states
    std::vector<AnimatorStateTransition> transitions;
    bool ikPass = false;  ///< OnAnimatorIK is called for this layer
    float weight = 1;
};

}  // namespace torvan
