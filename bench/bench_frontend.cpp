// The front end headless: what it costs the machine to get from a cold start to the menu's
// first frame (the slideshow's own twelve seconds are simulated, not waited), and what building
// each front-end scene and switching into the trip behind the loading screen cost.
//
//   taskset -c 2 build/release/bench/bench_frontend
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "game/frontend/LoadingSync.h"
#include "game/scenes/GameScenes.h"

using namespace torvan;

namespace {

// A fresh engine through the slideshow and the consent screen to the first frame of the menu.
void BM_StartToMenuFirstFrame(benchmark::State& state) {
    Log::SetQuiet(true);
    for (auto _ : state) {
        Engine engine;
        AddGameScenes(engine, GameOptions{});
        engine.LoadScene(0);
        engine.Simulate(12.1);
        GameObject* next = GameObject::Find("ConsentContinue");
        if (!next) {
            state.SkipWithError("no consent screen after 12 s");
            break;
        }
        next->GetComponent<Button>()->Click();
        engine.Simulate(1.04);  // the screen's second on the way, the switch and the menu's first frame
        if (engine.activeScene().buildIndex() != 1) {
            state.SkipWithError("the menu did not open");
            break;
        }
    }
}
BENCHMARK(BM_StartToMenuFirstFrame)->Unit(benchmark::kMillisecond);

// Building one scene and running its first frame, from an engine already up.
void BM_SceneFirstFrame(benchmark::State& state) {
    Log::SetQuiet(true);
    Engine engine;
    AddGameScenes(engine, GameOptions{});
    const int scene = static_cast<int>(state.range(0));
    for (auto _ : state) {
        engine.LoadScene(scene);
        engine.Frame();
        engine.Frame();
    }
    state.SetLabel(engine.BuildSceneName(scene));
}
BENCHMARK(BM_SceneFirstFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The trip's Menu button: the loading screen comes up and the menu replaces the trip.
void BM_TripToMenuThroughTheLoadingScreen(benchmark::State& state) {
    Log::SetQuiet(true);
    Engine engine;
    AddGameScenes(engine, GameOptions{});
    for (auto _ : state) {
        state.PauseTiming();
        engine.LoadScene(2);
        engine.Frame();
        engine.Frame();
        state.ResumeTiming();
        // The loading screen is hidden, so it is reached through the HUD rather than found.
        GameObject* hud = GameObject::Find("HUD");
        Transform* screen = hud ? hud->transform()->Find("Loading") : nullptr;
        LoadingSync* sync = screen ? screen->gameObject()->GetComponent<LoadingSync>() : nullptr;
        if (screen) screen->gameObject()->SetActive(true);
        if (!sync) {
            state.SkipWithError("the trip has no loading screen");
            break;
        }
        sync->SetEnabled(true);
        while (engine.activeScene().buildIndex() != 1) engine.Frame();
        engine.Frame();
    }
}
BENCHMARK(BM_TripToMenuThroughTheLoadingScreen)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
