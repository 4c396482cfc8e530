// The ads manager's banners: what a frame costs with a banner and an app-open ad held, and how
// many banner requests a minute with no network makes when every request fails at once.
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/MainLoopExecutor.h"
#include "engine/platform/AdLocalNetwork.h"
#include "game/ads/AdmobManager.h"

using namespace torvan;

namespace {

// A network that answers at once: as an SDK does when the device has no connection.
std::unique_ptr<AdLocalNetwork> Network(AdMode mode) {
    AdSettings settings = DefaultAdSettings();
    for (AdFormatSettings& f : settings.formats) f.latencyMin = f.latencyMax = 0;
    return std::make_unique<AdLocalNetwork>(settings, mode, 1);
}

AdmobManager* StartManager(Engine& engine, AdMode mode) {
    engine.System<AdNetworkHost>().Install(Network(mode));
    engine.CreateScene("StartUp", [](Scene& s) { BuildAdmobManager(s); });
    engine.Frame();
    AdmobManager* m = AdmobManager::instance.Get();
    m->RequestBanner();
    engine.RunFrames(3);
    return m;
}

/// A frame with the manager holding a banner on screen (its backdrop following it) and a
/// loaded app-open ad; against BM_FrameWithNoManager, the manager's own cost.
void BM_FrameWithBannerShowing(benchmark::State& state) {
    Log::SetQuiet(true);
    Engine engine;
    AdmobManager* m = StartManager(engine, AdMode::Fill);
    for (auto _ : state) engine.Frame();
    state.counters["banner_visible"] = m->bannerView0 && m->bannerView0->visible() ? 1 : 0;
    state.counters["app_open_ready"] = m->IsAppOpenAdAvailable() ? 1 : 0;
}
BENCHMARK(BM_FrameWithBannerShowing);

void BM_FrameWithNoManager(benchmark::State& state) {
    Log::SetQuiet(true);
    Engine engine;
    engine.CreateScene("Empty");
    engine.Frame();
    for (auto _ : state) engine.Frame();
}
BENCHMARK(BM_FrameWithNoManager);

/// A simulated minute with no network: the banner requests it makes (one a frame, 3000, if a
/// failed banner asked again at once).
void BM_OfflineMinuteOfBannerRetries(benchmark::State& state) {
    Log::SetQuiet(true);
    int requests = 0;
    for (auto _ : state) {
        Engine engine;
        StartManager(engine, AdMode::Offline);
        const int before = AdNetworkHost::Network().loadsAsked(AdFormat::Banner);
        engine.Simulate(60);
        requests = AdNetworkHost::Network().loadsAsked(AdFormat::Banner) - before;
    }
    state.counters["banner_requests_per_minute"] = requests;
}
BENCHMARK(BM_OfflineMinuteOfBannerRetries)->Unit(benchmark::kMillisecond);

/// Queueing and running a status line's action on the main-loop executor.
void BM_ExecutorPostAndRun(benchmark::State& state) {
    Log::SetQuiet(true);
    Engine engine;
    engine.Frame();
    MainLoopExecutor& executor = MainLoopExecutor::Get();
    int ran = 0;
    for (auto _ : state) {
        executor.Post([&ran] { ++ran; });
        executor.BeginFrame();
        engine.time().frameCount += 1;
    }
    benchmark::DoNotOptimize(ran);
}
BENCHMARK(BM_ExecutorPostAndRun);

}  // namespace

BENCHMARK_MAIN();
