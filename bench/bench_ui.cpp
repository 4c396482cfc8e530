// The UI's share of a frame on the trip HUD: walking the canvases for drawing, hit-testing a
// tap, and a finger dragging the stick. Also counts heap allocations per call once warm, since
// the HUD is walked every frame.
#include <benchmark/benchmark.h>

// The counting operator new below hands out malloc'd memory, so its delete frees it; GCC can't
// see they are one pair once it inlines them.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

#include <atomic>
#include <cstdlib>
#include <new>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/UISystem.h"
#include "game/profile/GameData.h"
#include "game/scenes/TripHud.h"
#include "game/trip/TutorialOverlay.h"

namespace {
std::atomic<long long> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

using namespace torvan;

namespace {

// The trip HUD with every layer showing: the touch controls (driving set) and a tutorial step.
struct Hud {
    Engine engine;
    Hud() {
        Log::SetQuiet(true);
        GameData::Instance()->SetTutorialNumber(10);
        engine.CreateScene("Hud", [](Scene& s) {
            s.CreateGameObject("TutorialOverlay")->AddComponent<TutorialOverlay>();
            BuildTripHud(s);
        });
        UISystem::Get().SetTouchControlsVisible(true);
        TutorialOverlay::SetSkippable(true);
        TutorialOverlay::Start("Wanderlands");
        TutorialOverlay::Instance->Next();  // the step that frames the distance text
        engine.RunFrames(20);
    }
};

void BM_UiCollectDrawItems(benchmark::State& state) {
    Hud hud;
    UISystem& ui = UISystem::Get();
    ui.CollectDrawItems();
    long long allocations = 0;
    std::size_t items = 0;
    for (auto _ : state) {
        const long long before = g_allocations.load(std::memory_order_relaxed);
        items = ui.CollectDrawItems().size();
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
        benchmark::DoNotOptimize(items);
    }
    state.counters["items"] = static_cast<double>(items);
    state.counters["allocs_per_call"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void BM_UiRaycast(benchmark::State& state) {
    Hud hud;
    UISystem& ui = UISystem::Get();
    const Vector2 points[] = {{200, 1000}, {960, 540}, {1700, 150}, {100, 100}};
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(ui.Raycast(points[i++ % 4]));
}

void BM_UiStickDrag(benchmark::State& state) {
    Hud hud;
    UISystem& ui = UISystem::Get();
    // The tutorial would take the finger; put it away and show the on-foot set.
    TutorialOverlay::Instance->Close();
    hud.engine.RunFrames(20);
    ui.PointerDown(1, Vector2(240, 240), true);
    float x = 0;
    long long allocations = 0;
    for (auto _ : state) {
        const long long before = g_allocations.load(std::memory_order_relaxed);
        ui.PointerMove(1, Vector2(240 + x, 240));
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
        x = x > 100 ? 0 : x + 1;
    }
    state.counters["allocs_per_move"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK(BM_UiCollectDrawItems);
BENCHMARK(BM_UiRaycast);
BENCHMARK(BM_UiStickDrag);
BENCHMARK_MAIN();
