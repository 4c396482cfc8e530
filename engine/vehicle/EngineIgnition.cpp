#include "engine/vehicle/EngineIgnition.h"

namespace torvan {

namespace {
// Fixed steps are floats summed in double; fifty 0.02 s steps must count as the full second.
constexpr double kStepSlack = 1e-6;
}  // namespace

void EngineIgnition::Toggle() {
    if (running_) {
        running_ = false;
        cranking_ = false;
        return;
    }
    cranking_ = true;
    cranked_ = 0;
}

bool EngineIgnition::Advance(double seconds) {
    if (!cranking_) return false;
    cranked_ += seconds;
    if (cranked_ + kStepSlack < startDelay) return false;
    cranking_ = false;
    running_ = true;
    return true;
}

void EngineIgnition::SetRunning(bool running) {
    running_ = running;
    cranking_ = false;
    cranked_ = 0;
}

}  // namespace torvan
