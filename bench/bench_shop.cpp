// A HUD frame with the shop open against one with it closed: the engine's frame over the trip HUD
// (its Update walk, the flying amounts, the panel slide) plus the UI's walk for drawing, which is
// what the window hands to the renderer. The store adds some hundred elements over the HUD, so
// this says whether opening it costs a frame anything worth noticing.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/ui/UISystem.h"
#include "game/hud/GUIManager.h"
#include "game/profile/GameData.h"
#include "game/scenes/TripHud.h"

using namespace torvan;

namespace {

enum Shown { kHud = 0, kShop = 1, kShopAndUpgrades = 2 };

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
    const auto shown = static_cast<Shown>(state.range(0));
    if (shown != kHud) hud->OpenShop();
    if (shown == kShopAndUpgrades) hud->OpenCloseUpgrades();
    engine.RunFrames(60);  // the upgrades panel slides all the way in
    std::size_t items = 0;
    for (auto _ : state) {
        engine.Frame();
        items = ui.CollectDrawItems().size();
        benchmark::DoNotOptimize(items);
    }
    state.counters["draw_items"] = static_cast<double>(items);
}

}  // namespace

BENCHMARK(BM_HudFrame)
    ->ArgName("shown")
    ->Arg(kHud)
    ->Arg(kShop)
    ->Arg(kShopAndUpgrades)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
