#pragma once
#include <cstdint>

namespace torvan {

class Engine;

/// A fingerprint of the running game: the clock, every live object that is active (its name and
/// world pose, its bodies' velocities, the car's fluids and engine, what the HUD's texts and
/// gauges show), the shared item records, the trip's statics and the quest chain, the profile's
/// values and where the random source stands. Two runs with the same seed and the same inputs
/// must agree on it frame by frame; anything that drifts (an uninitialised value, an order taken
/// from addresses or a hash table, the wall clock) shows up as a different fingerprint.
/// Objects are taken in creation order and identified by name, never by handle or address,
/// so two engines in one process, or two processes, compare.
uint64_t TripStateHash(Engine& engine);

}  // namespace torvan
