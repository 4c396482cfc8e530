// Wild animals: what a patch full of them costs each physics step (their state machines and
// Bullet's step of their bodies) and each frame (with the animation pass: gait and the feet's
// ground rays), and how much they slow the headless trip. Run it on one core:
//
//   taskset -c 2 build/release/bench/bench_animals
#include <benchmark/benchmark.h>
// Adding physics components needs Bullet's types complete.
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/animals/AnimalAI.h"
#include "game/animals/AnimalLayers.h"
#include "game/scenes/TripScene.h"
#include "game/scenes/Wildlife.h"

using namespace torvan;

namespace {

// A stretch of ground with `count` animals walking their routes in two rows, a boar in every
// three, 40 m apart along the road so no two routes cross. No patch puts the far ones out of
// play here: every one of them walks all the time.
std::vector<AnimalAI*> MakeHerd(Engine& engine, int count) {
    std::vector<AnimalAI*> herd;
    engine.CreateScene("Wild", [&](Scene& scene) {
        animal_layers::Configure();
        auto* ground = scene.CreateGameObject("Ground")->AddComponent<BoxCollider>();
        ground->size = Vector3(400, 1, 3000);
        ground->center = Vector3(0, -0.5f, 1500);
        const WildlifeConfig config;
        for (int i = 0; i < count; ++i) {
            const bool boar = i % 3 == 2;
            GameObject* a = MakeAnimal(scene, boar ? AnimalKind::Boar : AnimalKind::Deer,
                                       boar ? config.boar : config.deer, nullptr);
            a->transform()->SetPosition(Vector3(i % 2 ? 30.0f : -30.0f, 0, 60 + 40 * static_cast<float>(i / 2)));
            herd.push_back(a->GetComponent<AnimalAI>());
        }
    });
    engine.Simulate(3);  // settled on the ground, the feet's IK blended in
    return herd;
}

// One physics step: every animal's state machine, then Bullet's step of the world.
void BM_HerdPhysicsStep(benchmark::State& state) {
    Log::SetQuiet(true);
    Engine engine;
    const std::vector<AnimalAI*> herd = MakeHerd(engine, static_cast<int>(state.range(0)));
    PhysicsWorld& world = PhysicsWorld::Of(engine);
    TimeState& time = engine.time();
    for (auto _ : state) {
        time.inFixedTimeStep = true;
        for (AnimalAI* a : herd) a->FixedUpdate();
        world.PhysicsStep(time.fixedDeltaTime);
        world.AfterPhysicsStep();
        time.inFixedTimeStep = false;
    }
    state.counters["animals"] = static_cast<double>(herd.size());
}
BENCHMARK(BM_HerdPhysicsStep)->Arg(0)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);

// A whole headless frame with its one fixed step: the above plus the gait, the animators and
// the feet's ground rays.
void BM_HerdFrame(benchmark::State& state) {
    Log::SetQuiet(true);
    Engine engine;
    MakeHerd(engine, static_cast<int>(state.range(0)));
    for (auto _ : state) engine.Frame();
}
BENCHMARK(BM_HerdFrame)->Arg(0)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Simulated seconds per second of this thread's CPU for a minute of the autopilot's trip, from
// a fresh engine (the build counts), with the road's animals or with every one of them taken out.
double TripSpeed(bool animals) {
    constexpr double kSeconds = 60;
    Engine engine;
    const double c0 = ThreadCpuSeconds();
    engine.CreateScene("Trip", [](Scene& s) { BuildTripScene(s, GameOptions{.autopilot = true, .noConsumption = true}); });
    if (!animals)
        for (AnimalAI* a : engine.FindObjectsOfType<AnimalAI>()) a->gameObject()->SetActive(false);
    engine.Simulate(kSeconds);
    return kSeconds / (ThreadCpuSeconds() - c0);
}

// In turn, so both see the same machine load.
void BM_TripSpeedWithAndWithoutAnimals(benchmark::State& state) {
    Log::SetQuiet(true);
    std::vector<double> with, without;
    for (auto _ : state) {
        without.push_back(TripSpeed(false));
        with.push_back(TripSpeed(true));
    }
    std::sort(with.begin(), with.end());
    std::sort(without.begin(), without.end());
    state.counters["with_sim_s_per_cpu_s_median"] = with[with.size() / 2];
    state.counters["without_sim_s_per_cpu_s_median"] = without[without.size() / 2];
    state.counters["slowdown"] = without[without.size() / 2] / with[with.size() / 2];
}
BENCHMARK(BM_TripSpeedWithAndWithoutAnimals)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
