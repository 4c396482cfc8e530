#pragma once
// Helpers for tests that play the trip scene the way a player does.
#include "engine/core/Engine.h"
#include "engine/input/ScriptedInputSource.h"

namespace torvan::testing {

/// From the trip's start beside the driver's door: presses the get-in button and waits out the
/// engine's start, so the car answers the pedals.
inline void TakeTheWheel(Engine& engine, ScriptedInputSource& input) {
    engine.Frame();  // the HUD shows the get-in button next to the car
    input.PressUiButton("EnterCar");
    engine.Frame();
    engine.Simulate(1.1);
}

}  // namespace torvan::testing
