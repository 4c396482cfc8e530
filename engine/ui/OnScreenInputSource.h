#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/input/InputSource.h"

namespace torvan {

class Component;

/// The input source the UI feeds: presses of buttons that carry an `inputName`, and whatever the
/// enabled touch controls hold. The UI system registers it with the input system.
class OnScreenInputSource final : public InputSource {
public:
    void Poll(InputFrame& frame, const TimeState& time) override;

    /// An on-screen button press reported by the next poll.
    void PressUiButton(std::string_view name);
    /// `control` must also be an IOnScreenControl; registered while it is enabled.
    void Register(Component* control);
    void Unregister(Component* control);
    std::size_t controlCount() const { return controls_.size(); }

private:
    std::vector<std::string> presses_;
    std::vector<Ref<Component>> controls_;
};

}  // namespace torvan
