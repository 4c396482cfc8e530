#pragma once
#include <cstdint>

namespace torvan {

/// The clock of one engine. Kept in double so long headless runs stay exact; the facade hands
/// out floats as game code expects.
class TimeState {
public:
    double time = 0;              ///< scaled seconds since start (the fixed time inside a physics step)
    double unscaledTime = 0;      ///< unscaled seconds since start
    double frameTime = 0;         ///< scaled time of the current frame
    double fixedTime = 0;         ///< scaled time of the last physics step
    double deltaTime = 0;         ///< scaled seconds of this frame (the fixed step inside a physics step)
    double frameDeltaTime = 0;
    double unscaledDeltaTime = 0;
    double fixedDeltaTime = 0.02;
    double timeScale = 1;
    double maximumDeltaTime = 0.1;  ///< a long frame is cut to this, so a stall never runs a burst of steps
    double realtimeSinceStartup = 0;
    int64_t frameCount = 0;
    int64_t fixedStepCount = 0;
    bool inFixedTimeStep = false;
};

/// Static view of the current engine's clock, as game code reads it.
class Time {
public:
    static float time();
    static float deltaTime();
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    static float timeScale();
    static void SetTimeScale(float scale);
    static float unscaledTime();
    static float unscaledDeltaTime();
    static float realtimeSinceStartup();
    static float fixedTime();
    static int frameCount();
    static bool inFixedTimeStep();
    static const TimeState& State();
};

}  // namespace torvan
