// Frame overhead of the engine core: the cost every later system pays before doing any work.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

using namespace torvan;

namespace {

struct Idle : Component {
    int ticks = 0;
    void Update() override { ++ticks; }
};

struct Looper : Component {
    int laps = 0;
    Routine Loop() {
        const NextFrame next;
        for (;;) {
            co_await next;
            ++laps;
        }
    }
    void Start() override { StartCoroutine(Loop()); }
};

template <class C>
void FrameWith(benchmark::State& state) {
    Log::SetQuiet(true);
    Engine engine;
    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) GameObject::Create("Object")->AddComponent<C>();
    engine.Frame();  // Starts run here
    for (auto _ : state) engine.Frame();
    state.counters["objects"] = count;
    state.counters["live_routines"] = static_cast<double>(engine.scheduler().LiveCount());
}

/// An empty scene of plain objects (transforms only).
void BM_FrameEmptyObjects(benchmark::State& state) {
    Log::SetQuiet(true);
    Engine engine;
    for (int i = 0; i < state.range(0); ++i) GameObject::Create("Object");
    for (auto _ : state) engine.Frame();
    state.counters["objects"] = static_cast<double>(state.range(0));
}

void BM_FrameUpdatingComponents(benchmark::State& state) { FrameWith<Idle>(state); }
void BM_FrameLiveRoutines(benchmark::State& state) { FrameWith<Looper>(state); }

}  // namespace

BENCHMARK(BM_FrameEmptyObjects)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameUpdatingComponents)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameLiveRoutines)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
