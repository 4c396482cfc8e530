#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/input/InputAction.h"
#include "engine/input/KeyCode.h"

namespace torvan {

/// Which keys and mouse buttons ask for each action. A key drives one action at most, so
/// binding it somewhere takes it off wherever it was.
class KeyBindings {
public:
    /// Empty: nothing is bound.
    KeyBindings() = default;
    /// WASD and the arrows, mouse left button, Space, R, E, G, F, P/Escape, 1-5, Enter, F1.
    static KeyBindings Defaults();

    /// Replaces the keys of `action`; each key leaves any other action it was bound to.
    void Bind(InputAction action, std::vector<KeyCode> keys);
    const std::vector<KeyCode>& KeysFor(InputAction action) const;
    /// The action `key` drives, or InputAction::Count when it drives none.
    InputAction ActionFor(KeyCode key) const;

    /// "W / Up arrow"; "unbound" when the action has no key.
    std::string KeysLabel(InputAction action) const;
    /// A key's name as printed on a keyboard ("Space", "Left mouse button", "F1").
    static std::string_view KeyName(KeyCode key);

private:
    std::array<std::vector<KeyCode>, kInputActionCount> keys_;
};

}  // namespace torvan
