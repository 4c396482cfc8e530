#pragma once
#include <string>
#include <vector>

namespace torvan {

class KeyBindings;

/// One line of the controls overlay: what it does and how to do it on each device.
struct ControlsRow {
    std::string section;  ///< "On foot", "Driving", "Anywhere"
    std::string action;
    std::string keyboard;  ///< keyboard and mouse, from the current bindings
    std::string gamepad;
};

/// Every control the desktop game has, keyboard names taken from `bindings` so a rebinding shows.
/// docs/controls.md lists the same rows with the touch controls added.
std::vector<ControlsRow> ControlsReference(const KeyBindings& bindings);

}  // namespace torvan
