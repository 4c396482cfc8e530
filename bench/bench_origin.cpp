// What it costs to move the whole trip world back to the origin: the trip does it once a patch
// (about every two minutes at full speed), inside one frame, so it must stay well under a frame.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/WorldOrigin.h"
#include "game/scenes/TripScene.h"

using namespace torvan;

namespace {

void BM_TripOriginShift(benchmark::State& state) {
    Log::SetQuiet(true);
    Engine engine;
    engine.CreateScene("Trip", [](Scene& s) { BuildTripScene(s, GameOptions{.autopilot = true, .noConsumption = true}); });
    engine.Simulate(20);  // under way, every body built
    WorldOrigin& origin = WorldOrigin::Of(engine);
    float way = 3000;
    for (auto _ : state) {
        origin.Shift(Vector3(0, 0, way));
        way = -way;  // back and forth, so the world stays where the trip has it
    }
    state.counters["objects"] = static_cast<double>(engine.objects().size());
}
BENCHMARK(BM_TripOriginShift)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
