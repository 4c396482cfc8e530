// A HUD frame with the shop open against one with it closed. Headless: the engine's frame over the
// trip HUD (its Update walk, the flying amounts, the panel slide) plus the UI's walk for drawing,
// which is what the window hands to the renderer. Windowed (needs a display, e.g. under xvfb-run):
// the trip at 1280x720 drawn with the store shown and hidden in alternate frames, so both kinds
// see the same load; the store adds some hundred elements over the HUD, and a software
// rasteriser pays for the pixels they cover.
//
//   xvfb-run -a -s "-screen 0 1280x720x24" build/release/bench/bench_shop
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/sdl/Window.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/imgui/UiWindowLayer.h"
#include "game/hud/GUIManager.h"
#include "game/profile/GameData.h"
#include "game/scenes/TripHud.h"
#include "game/scenes/TripScene.h"

using namespace torvan;

namespace {

enum Shown { kHud = 0, kShop = 1, kShopAndUpgrades = 2 };

void Show(GUIManager& hud, Shown shown) {
    if (shown == kHud)
        hud.CloseShop();
    else
        hud.OpenShop();
    const bool upgrades = hud.upgradesAnim && hud.upgradesAnim->GetBool(GUIManager::UPGRADES_ANIM_BOOL);
    if (upgrades != (shown == kShopAndUpgrades)) hud.OpenCloseUpgrades();
}

void BM_HudFrame(benchmark::State& state) {
    Log::SetQuiet(true);
    Engine engine;
    GameData::Instance()->SetTutorialNumber(10);
    engine.CreateScene("Hud", [](Scene& s) { BuildTripHud(s); });
    UISystem& ui = UISystem::Get();
    ui.SetTouchControlsVisible(true);
    engine.RunFrames(5);
    GUIManager* hud = GUIManager::Instance.Get();
    if (!hud) {
        state.SkipWithError("no HUD");
        return;
    }
    Show(*hud, static_cast<Shown>(state.range(0)));
    engine.RunFrames(60);  // the upgrades panel slides all the way in
    std::size_t items = 0;
    for (auto _ : state) {
        engine.Frame();
        items = ui.CollectDrawItems().size();
        benchmark::DoNotOptimize(items);
    }
    state.counters["draw_items"] = static_cast<double>(items);
}

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return (x && *x) || (driver && *driver && std::strcmp(driver, "dummy") != 0);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Rounds of frames, each round the two kinds alternating, each kind's median kept per round.
constexpr int kRounds = 9, kBlock = 40, kWarmUpFrames = 120;

void BM_ShopAgainstHudWindowed(benchmark::State& state) {
    Log::SetQuiet(true);
    if (!HasDisplay()) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    Engine engine;
    WindowOptions options;
    options.vsync = false;
    options.resizable = false;
    std::string error;
    std::unique_ptr<Window> window = Window::Open(engine, options, error);
    if (!window) {
        state.SkipWithError(error.c_str());
        return;
    }
    UiWindowLayer layer(engine, *window);
    GameData::Instance()->SetTutorialNumber(10);
    engine.CreateScene("Trip", [](Scene& s) { BuildTripScene(s, GameOptions{.noConsumption = true}); });
    GUIManager* hud = GUIManager::Instance.Get();
    if (!hud) {
        state.SkipWithError("no HUD");
        return;
    }
    const auto shop = static_cast<Shown>(state.range(0));
    auto step = [&] {
        window->PumpEvents();
        engine.Frame();
        window->Present();
        glFinish();  // the rasteriser's share in the time, not hidden behind the swap
    };
    for (int i = 0; i < kWarmUpFrames; ++i) {
        Show(*hud, i % 2 ? shop : kHud);
        step();
    }
    std::vector<double> hudMs, shopMs, ratio;
    for (auto _ : state) {
        std::vector<double> ms[2];
        double total = 0;
        for (int i = 0; i < 2 * kBlock; ++i) {
            const int kind = i % 2;
            Show(*hud, kind ? shop : kHud);
            const auto t0 = std::chrono::steady_clock::now();
            step();
            ms[kind].push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            total += ms[kind].back();
        }
        state.SetIterationTime(total / 1e3);
        hudMs.push_back(Median(ms[0]));
        shopMs.push_back(Median(ms[1]));
        ratio.push_back(shopMs.back() / hudMs.back());
    }
    state.counters["hud_ms_median"] = Median(hudMs);
    state.counters["shop_ms_median"] = Median(shopMs);
    state.counters["shop_per_hud_median"] = Median(ratio);
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    state.counters["cores"] = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus)
                                                                             : std::thread::hardware_concurrency();
}

}  // namespace

BENCHMARK(BM_HudFrame)
    ->ArgName("shown")
    ->Arg(kHud)
    ->Arg(kShop)
    ->Arg(kShopAndUpgrades)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShopAgainstHudWindowed)
    ->ArgName("shown")
    ->Arg(kShop)
    ->Arg(kShopAndUpgrades)
    ->Iterations(kRounds)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
