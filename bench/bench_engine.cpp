// Frame overhead of the engine core: the cost every later system pays before doing any work.
#include <benchmark/benchmark.h>
#include <utility>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"

using namespace torvan;

namespace {

struct Idle : Component {
    int ticks = 0;
    void Update() override { ++ticks; }
};

// Most of a scene: components that set things up and then only answer when asked.
struct Settled : Component {
    int ready = 0;
    void Start() override { ready = 1; }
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

/// A scene like a trip's: many objects with components, one in a hundred with an Update.
void BM_FrameFewUpdating(benchmark::State& state) {
    Log::SetQuiet(true);
    Engine engine;
    const auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        GameObject* o = GameObject::Create("Object");
        o->AddComponent<Settled>();
        o->AddComponent<Settled>();
        if (i % 100 == 0) o->AddComponent<Idle>();
    }
    engine.Frame();
    for (auto _ : state) engine.Frame();
    state.counters["objects"] = count;
}

/// A chain `depth` deep; the leaf is what is read.
Transform* Chain(int depth) {
    Transform* t = GameObject::Create("Link")->transform();
    for (int i = 1; i < depth; ++i) {
        Transform* next = GameObject::Create("Link")->transform();
        next->SetParent(t, false);
        next->SetLocalPositionAndRotation(Vector3(0, 0.1f, 1), Quaternion::Euler(0, 5, 0));
        t = next;
    }
    return t;
}

/// World position of a deep child that has not moved: read many times a frame (renderers,
/// physics mirrors, game code).
void BM_DeepChildPosition(benchmark::State& state) {
    Log::SetQuiet(true);
    Engine engine;
    Transform* leaf = Chain(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(leaf->position());
    state.counters["depth"] = static_cast<double>(state.range(0));
}

/// The root moves, then the leaf's world position, rotation and position again are read: the
/// pattern of a moving car's parts.
void BM_DeepChildPoseAfterRootMoves(benchmark::State& state) {
    Log::SetQuiet(true);
    Engine engine;
    Transform* leaf = Chain(static_cast<int>(state.range(0)));
    Transform* root = leaf->root();
    float x = 0;
    for (auto _ : state) {
        x += 0.01f;
        root->SetPosition(Vector3(x, 0, 0));
        benchmark::DoNotOptimize(leaf->position());
        benchmark::DoNotOptimize(leaf->rotation());
        benchmark::DoNotOptimize(leaf->position());
    }
    state.counters["depth"] = static_cast<double>(state.range(0));
}

/// Many small systems stand for the trip's own (physics, input, audio, render, animation, UI
/// and more); the lookup asked for is the last made, the worst case for a search.
template <int N>
struct BenchSystem final : EngineSystem {
    explicit BenchSystem(Engine&) {}
};

template <int... I>
void MakeSystems(Engine& engine, std::integer_sequence<int, I...>) {
    (engine.System<BenchSystem<I>>(), ...);
}

void BM_SystemLookup(benchmark::State& state) {
    Log::SetQuiet(true);
    Engine engine;
    MakeSystems(engine, std::make_integer_sequence<int, 12>{});
    for (auto _ : state) benchmark::DoNotOptimize(&engine.System<BenchSystem<11>>());
}

}  // namespace

BENCHMARK(BM_FrameEmptyObjects)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameUpdatingComponents)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameLiveRoutines)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameFewUpdating)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeepChildPosition)->Arg(4)->Arg(16);
BENCHMARK(BM_DeepChildPoseAfterRootMoves)->Arg(4)->Arg(16);
BENCHMARK(BM_SystemLookup);
BENCHMARK_MAIN();
