/*
 * Collects on-screen input and writes it into the input frame at each poll. Button presses queue
 * up and are delivered once, while registered controls are asked afresh every time for what they
 * hold.
 */
#include "engine/ui/OnScreenInputSource.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/input/InputFrame.h"
#include "engine/ui/OnScreenControl.h"

namespace torvan {

void OnScreenInputSource::Poll(InputFrame& frame, const TimeState& /*time*/) {
    for (const std::string& name : presses_) frame.PressUiButton(name);
    presses_.clear();
    // Drops controls whose component is gone before the loop below uses them.
    std::erase_if(controls_, [](const Ref<Component>& c) { return !c; });
    for (const Ref<Component>& c : controls_)
        if (auto* control = dynamic_cast<IOnScreenControl*>(c.Get())) control->WriteInput(frame);
}

void OnScreenInputSource::PressUiButton(std::string_view name) { presses_.emplace_back(name); }

void OnScreenInputSource::Register(Component* control) {
    if (!control) return;
    // A control listed twice would write into the frame twice per poll.
    if (std::any_of(controls_.begin(), controls_.end(),
                    [control](const Ref<Component>& c) { return c.Get() == control; }))
        return;
    controls_.emplace_back(control);
}

void OnScreenInputSource::Unregister(Component* control) {
    std::erase_if(controls_, [control](const Ref<Component>& c) { return !c || c.Get() == control; });
}

}  // namespace torvan
