#pragma once
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/input/InputAction.h"
#include "engine/input/InputDevice.h"
#include "engine/ui/Text.h"

namespace torvan {

/// A button's label that names the control doing the same thing on the player's current kind of
/// control: "Use (E)" at the keyboard, "Use (B)" on a pad, "Use" under a finger that taps it.
class KeyHint : public Component {
public:
    std::string label;
    InputAction action = InputAction::Count;
    Ref<Text> text;

    /// The label as it reads on `device` with the keyboard's `bindings`.
    std::string For(InputDevice device) const;

    void LateUpdate() override;

private:
    bool shown_ = false;
    InputDevice shownDevice_ = InputDevice::KeyboardMouse;
};

}  // namespace torvan
