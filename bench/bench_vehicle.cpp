// Cost of the player's car: one physics step with the car driving on a ground box, and the
// whole frame around it.
#include <benchmark/benchmark.h>
// Adding physics components needs Bullet's types complete.
#include <btBulletDynamicsCommon.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/vehicle/GroundSurface.h"
#include "engine/vehicle/VehicleSetup.h"

using namespace torvan;

namespace {

/// A ground box and a running car on it, circling with the throttle half open so it stays on
/// the box however long the benchmark runs. `sand` puts loose ground under the tyres, which
/// each wheel then looks up every step.
struct Road {
    Engine engine;
    VehicleController* car = nullptr;

    explicit Road(bool sand = false) {
        auto& input = InputSystem::Get().CreateSource<ScriptedInputSource>();
        engine.CreateScene("Road", [&](Scene& scene) {
            auto* ground = scene.CreateGameObject("Ground")->AddComponent<BoxCollider>();
            ground->size = Vector3(3000, 2, 3000);
            ground->center = Vector3(0, -1, 0);
            if (sand) {
                auto* surface = ground->gameObject()->AddComponent<GroundSurface>();
                surface->grip = 0.65f;
                surface->rollingResistance = 0.1f;
                surface->speedResistance = 0.02f;
            }
            car = VehicleSetup{}.Apply(*scene.CreateGameObject("Car"));
            car->engineRunningAtStart = true;
            car->canControl = true;
        });
        input.SetDriving(0.5f, 0, 0.4f, false);
        engine.Simulate(10);  // up to speed and into the circle
    }
};

/// FixedUpdate (the drive) and the Bullet step with the wheels' rays: what one physics step of
/// the car costs.
void BM_CarPhysicsStep(benchmark::State& state) {
    Log::SetQuiet(true);
    Road road(state.range(0) != 0);
    PhysicsWorld& world = PhysicsWorld::Of(road.engine);
    TimeState& time = road.engine.time();
    for (auto _ : state) {
        time.inFixedTimeStep = true;
        road.car->FixedUpdate();
        world.PhysicsStep(time.fixedDeltaTime);
        world.AfterPhysicsStep();
        time.inFixedTimeStep = false;
    }
    state.counters["km/h"] = road.car->speed();
    state.counters["wheels_on_ground"] = road.car->groundedWheels();
}

/// A whole frame of the same scene: input, one fixed step, Update with the wheel visuals.
void BM_CarFrame(benchmark::State& state) {
    Log::SetQuiet(true);
    Road road;
    for (auto _ : state) road.engine.Frame();
    state.counters["km/h"] = road.car->speed();
    state.counters["wheels_on_ground"] = road.car->groundedWheels();
}

}  // namespace

BENCHMARK(BM_CarPhysicsStep)->ArgName("sand")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CarFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
