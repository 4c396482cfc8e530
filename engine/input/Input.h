#pragma once
#include <string_view>

#include "engine/input/KeyCode.h"

namespace torvan {

/// Static view of the current engine's input, as gameplay code reads it. Unknown axis and
/// button names read as idle rather than failing: the touch layout decides what exists.
///
/// GetAxis returns the raw value. The touch sticks are already analog, and smoothing them the
/// way keyboard axes were smoothed would only add lag to a value that never jumps.
class Input {
public:
    /// -1..1 for sticks; "Mouse X"/"Mouse Y" are this frame's look deltas, unclamped.
    static float GetAxis(std::string_view name);
    static float GetAxisRaw(std::string_view name);
    static bool GetButton(std::string_view name);
    static bool GetButtonDown(std::string_view name);
    static bool GetButtonUp(std::string_view name);
    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    static bool anyKey();
    static bool anyKeyDown();

    /// Driving controls: throttle and brake 0..1, steer -1 (left) .. 1 (right).
    static float Throttle();
    static float Brake();
    static float Steer();
    static bool Handbrake();

    /// True once for an on-screen button pressed this frame; see InputSystem::ConsumeButtonPress.
    static bool ConsumeButtonPress(std::string_view name);
    static bool GetUiButtonDown(std::string_view name);

    /// Asks for the mouse pointer captured (mouse look, on foot) or free (driving, menus); call it
    /// when the mode changes. Does nothing where there is no mouse (headless, touch).
    static void SetPointerCaptured(bool captured);
    /// Wants the pointer captured from the next click in the game view (on foot), or no longer
    /// (which frees it), without grabbing it now.
    static void SetPointerCaptureWanted(bool wanted);
    static bool PointerCaptured();
};

}  // namespace torvan
