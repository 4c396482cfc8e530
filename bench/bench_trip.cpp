// The trip scene headless: what one physics step costs on the real road and car, and how fast the
// autopilot's trip runs against the clock (balance runs and the end-to-end test depend on it),
// next to the bare car on a ground box in the same run. Run it on one core:
//
//   taskset -c 2 build/release/bench/bench_trip
#include <benchmark/benchmark.h>
// Adding physics components needs Bullet's types complete.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/vehicle/VehicleSetup.h"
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

// The bare car: a ground box and a running car circling on it with the throttle half open,
// nothing else in the world. What a frame can't cost less than.
void MakeBareCar(Engine& engine) {
    auto& input = InputSystem::Get().CreateSource<ScriptedInputSource>();
    engine.CreateScene("Road", [](Scene& scene) {
        auto* ground = scene.CreateGameObject("Ground")->AddComponent<BoxCollider>();
        ground->size = Vector3(3000, 2, 3000);
        ground->center = Vector3(0, -1, 0);
        VehicleController* car = VehicleSetup{}.Apply(*scene.CreateGameObject("Car"));
        car->engineRunningAtStart = true;
        car->canControl = true;
    });
    input.SetDriving(0.5f, 0, 0.4f, false);
}

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Speed {
    double perWall;  // simulated seconds per second on the clock
    double perCpu;   // per second this thread ran: what one core of its own would give
};

// The bare car's own physics step, nothing else: its FixedUpdate (the drive) and Bullet's step
// with the wheels' rays, the floor under both figures below.
void BM_BareCarPhysicsStep(benchmark::State& state) {
    Log::SetQuiet(true);
    Engine engine;
    MakeBareCar(engine);
    engine.Simulate(10);  // up to speed and into the circle
    auto* car = engine.FindObjectOfType<VehicleController>();
    PhysicsWorld& world = PhysicsWorld::Of(engine);
    TimeState& time = engine.time();
    for (auto _ : state) {
        time.inFixedTimeStep = true;
        car->FixedUpdate();
        world.PhysicsStep(time.fixedDeltaTime);
        world.AfterPhysicsStep();
        time.inFixedTimeStep = false;
    }
    state.counters["km/h"] = car->speed();
}
BENCHMARK(BM_BareCarPhysicsStep)->Unit(benchmark::kMicrosecond);

// Simulated seconds per real second for a minute of driving, from a fresh engine and scene (the
// build and the first frames count, as they do for a balance run).
template <class Build>
Speed SpeedOf(Build build) {
    constexpr double kSeconds = 60;
    Engine engine;
    const auto t0 = std::chrono::steady_clock::now();
    const double c0 = ThreadCpuSeconds();
    build(engine);
    engine.Simulate(kSeconds);
    const double cpu = ThreadCpuSeconds() - c0;
    return {kSeconds / std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), kSeconds / cpu};
}

void MinMedianMax(benchmark::State& state, const char* name, std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::string n(name);
    state.counters[n + "_min"] = v.front();
    state.counters[n + "_median"] = v[v.size() / 2];
    state.counters[n + "_max"] = v.back();
}

// The autopilot's trip against the bare car, a minute of each in turn, so both see the same
// machine load; the ratio of each pair (in the thread's own CPU time, which other work on a
// shared machine doesn't stretch) says how many bare car frames one trip frame costs.
void BM_TripAutopilotSpeed(benchmark::State& state) {
    Log::SetQuiet(true);
    std::vector<double> trip, tripCpu, bare, bareCpu, ratio;
    for (auto _ : state) {
        const Speed b = SpeedOf(MakeBareCar);
        const Speed t = SpeedOf([](Engine& e) { MakeTrip(e, true); });
        bare.push_back(b.perWall);
        bareCpu.push_back(b.perCpu);
        trip.push_back(t.perWall);
        tripCpu.push_back(t.perCpu);
        ratio.push_back(b.perCpu / t.perCpu);
    }
    MinMedianMax(state, "trip_sim_s_per_s", trip);
    MinMedianMax(state, "trip_sim_s_per_cpu_s", tripCpu);
    MinMedianMax(state, "bare_sim_s_per_s", bare);
    MinMedianMax(state, "bare_sim_s_per_cpu_s", bareCpu);
    MinMedianMax(state, "trip_cost_in_bare", ratio);
}
BENCHMARK(BM_TripAutopilotSpeed)->Unit(benchmark::kMillisecond)->Iterations(7);

}  // namespace

BENCHMARK_MAIN();
