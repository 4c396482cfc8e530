/*
 * Forwards each static call to the clock of the current engine, looked up afresh every time, and
 * narrows its doubles to float. An engine must be current before any of these is called.
 */
#include "engine/core/Time.h"

#include <cassert>

#include "engine/core/Engine.h"

namespace torvan {
namespace {
TimeState& T() {
    Engine* e = Engine::Current();
    assert(e && "Time needs an engine");
    return e->time();
}
}  // namespace

// Around 100000 seconds neighbouring floats lie about 0.008 apart; State() gives the full double.
float Time::time() { return static_cast<float>(T().time); }
float Time::deltaTime() { return static_cast<float>(T().deltaTime); }
float Time::fixedDeltaTime() { return static_cast<float>(T().fixedDeltaTime); }
void Time::SetFixedDeltaTime(float seconds) {
    // Zero, negative and NaN steps are ignored, and the old step stays.
    if (seconds > 0) T().fixedDeltaTime = seconds;
}
float Time::timeScale() { return static_cast<float>(T().timeScale); }
// A negative scale becomes 0.
void Time::SetTimeScale(float scale) { T().timeScale = scale < 0 ? 0 : scale; }
float Time::unscaledTime() { return static_cast<float>(T().unscaledTime); }
float Time::unscaledDeltaTime() { return static_cast<float>(T().unscaledDeltaTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(T().realtimeSinceStartup); }
float Time::fixedTime() { return static_cast<float>(T().fixedTime); }
int Time::frameCount() { return static_cast<int>(T().frameCount); }
bool Time::inFixedTimeStep() { return T().inFixedTimeStep; }
const TimeState& Time::State() { return T(); }

}  // namespace torvan
