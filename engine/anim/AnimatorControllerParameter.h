#pragma once
#include <string>

namespace torvan {

enum class AnimatorControllerParameterType { Float = 1, Int = 3, Bool = 4, Trigger = 9 };

/// A named parameter of an animator and its current value (the field matching its type).
struct AnimatorControllerParameter {
    std::string name;
    AnimatorControllerParameterType type = AnimatorControllerParameterType::Float;
    float floatValue = 0;
    int intValue = 0;
    bool boolValue = false;  ///< also a trigger's "set" flag
};

}  // namespace torvan
