#pragma once

namespace torvan {

/// Implemented by components that set IK goals. The animator on the same object calls it in
/// each frame's animation pass, once per layer whose `ikPass` is on, after the state machine
/// has stepped; goals start every pass from the animated pose with zero weight.
class IAnimatorIKHandler {
public:
    virtual void OnAnimatorIK(int layerIndex) = 0;

protected:
    ~IAnimatorIKHandler() = default;
};

}  // namespace torvan
