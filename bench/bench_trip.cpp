// The trip scene headless: what one physics step costs on the real road and car, and how fast the
// autopilot's trip runs against the clock (balance runs and the end-to-end test depend on it).
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/scenes/TripScene.h"

using namespace torvan;

namespace {

void MakeTrip(Engine& engine, bool autopilot) {
    engine.CreateScene("Trip", [autopilot](Scene& s) {
        BuildTripScene(s, GameOptions{.autopilot = autopilot, .noConsumption = true});
    });
}

// Bullet's step of the whole trip world: two patches of scenery, the triggers and the car at speed.
void BM_TripPhysicsStep(benchmark::State& state) {
    Log::SetQuiet(true);
    Engine engine;
    MakeTrip(engine, true);
    engine.Simulate(20);  // at cruising speed
    PhysicsWorld& world = PhysicsWorld::Of(engine);
    for (auto _ : state) {
        world.PhysicsStep(0.02);
        world.AfterPhysicsStep();
    }
}
BENCHMARK(BM_TripPhysicsStep);

// A whole frame with one fixed step: input, the bot, the car, the recorder, routines, physics.
void BM_TripFrame(benchmark::State& state) {
    Log::SetQuiet(true);
    Engine engine;
    MakeTrip(engine, true);
    engine.Simulate(20);
    for (auto _ : state) engine.Frame();
}
BENCHMARK(BM_TripFrame);

// Simulated seconds per real second of the autopilot's trip, over a minute of driving per run.
void BM_TripAutopilotSpeed(benchmark::State& state) {
    Log::SetQuiet(true);
    double simulated = 0, real = 0;
    for (auto _ : state) {
        Engine engine;
        MakeTrip(engine, true);
        const auto t0 = std::chrono::steady_clock::now();
        engine.Simulate(60);
        real += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        simulated += 60;
    }
    state.counters["sim_s_per_real_s"] = simulated / real;
}
BENCHMARK(BM_TripAutopilotSpeed)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
