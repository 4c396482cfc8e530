#pragma once
#include <string>
#include <vector>

#include "engine/input/KeyCode.h"

namespace torvan {

class KeyBindings;

/// One line of the controls overlay: what it does and how to do it on each device.
struct ControlsRow {
    std::string section;  ///< "On foot", "Driving", "Anywhere"
    std::string action;
    std::string keyboard;  ///< keyboard and mouse, from the current bindings
    std::string gamepad;
};

/// Every control the desktop game has, keyboard names taken from `bindings` so a rebinding shows,
/// with the window's own keys (fullscreen) and `touchToggle`, which shows the on-screen touch
/// controls, and `questToggle`, which opens and folds the trip's quest list. docs/controls.md lists
/// the same rows with the touch controls added.
std::vector<ControlsRow> ControlsReference(const KeyBindings& bindings, KeyCode touchToggle = KeyCode::T,
                                           KeyCode questToggle = KeyCode::Q);

}  // namespace torvan
