#pragma once

namespace torvan {

/// The ignition key. A running engine stops the moment the key is turned; a stopped one cranks
/// for `startDelay` seconds of simulated time and then runs. Time comes in through Advance, so
/// the crank freezes with the game clock and two runs of the same steps agree exactly.
class EngineIgnition {
public:
    /// Seconds between turning the key and the engine running.
    float startDelay = 1;

    bool running() const { return running_; }
    /// True between turning the key of a stopped engine and the engine catching.
    bool cranking() const { return cranking_; }

    /// Running: stops now. Stopped (cranking or not): starts a fresh crank.
    void Toggle();
    /// Moves a crank on by `seconds`; true on the call where the engine catches.
    bool Advance(double seconds);
    /// Stops a running engine without touching a crank in progress: an engine that died can be
    /// marked dead while the driver is already turning the key again.
    void MarkStopped() { running_ = false; }
    /// Puts the engine straight into a state, crank abandoned (scene set-up).
    void SetRunning(bool running);

private:
    bool running_ = false;
    bool cranking_ = false;
    double cranked_ = 0;
};

}  // namespace torvan
