// What the ads manager adds to a frame once every slot holds an ad: a headless frame with the
// manager and its overlay beside the same frame with nothing in the scene, and a frame while a
// rewarded ad is on screen (the overlay's countdown and the input layer at work).
//
//   taskset -c 2 build/release/bench/bench_ads
#include <benchmark/benchmark.h>

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/AdScriptedNetwork.h"
#include "game/ads/AdmobManager.h"

using namespace torvan;

namespace {

struct AdsScene {
    explicit AdsScene(bool withManager) {
        Log::SetQuiet(true);
        auto n = std::make_unique<AdScriptedNetwork>();
        net = n.get();
        net->playSeconds = 1e9;  // an ad shown here stays up for the whole bench
        engine.System<AdNetworkHost>().Install(std::move(n));
        engine.CreateScene("Ads", [withManager](Scene& s) {
            if (withManager) BuildAdmobManager(s);
        });
        engine.Frame();
        while (net->waiting() > 0) net->Fill();
        engine.Frame();
        manager = AdmobManager::instance.Get();
    }
    bool AllLoaded() const {
        if (!manager) return false;
        for (int n = 0; n < 3; ++n)
            if (!manager->rewardedAd(n) || !manager->interstitial(n)) return false;
        return manager->rewardedInterstitialAd() != nullptr;
    }
    Engine engine;
    AdScriptedNetwork* net = nullptr;
    AdmobManager* manager = nullptr;
};

void BM_FrameWithNothing(benchmark::State& state) {
    AdsScene scene(false);
    for (auto _ : state) scene.engine.Frame();
}
BENCHMARK(BM_FrameWithNothing)->Unit(benchmark::kMicrosecond);

void BM_FrameWithTheAdsManagerAllSlotsLoaded(benchmark::State& state) {
    AdsScene scene(true);
    if (!scene.AllLoaded()) {
        state.SkipWithError("not every slot holds an ad");
        return;
    }
    for (auto _ : state) scene.engine.Frame();
}
BENCHMARK(BM_FrameWithTheAdsManagerAllSlotsLoaded)->Unit(benchmark::kMicrosecond);

void BM_FrameWithARewardedAdOnScreen(benchmark::State& state) {
    AdsScene scene(true);
    if (!scene.AllLoaded()) {
        state.SkipWithError("not every slot holds an ad");
        return;
    }
    AdmobManager::rewardOption = "Coins";
    scene.manager->ShowRewardBasedVideo();
    scene.engine.Frame();
    if (!scene.net->playing()) {
        state.SkipWithError("no ad on screen");
        return;
    }
    for (auto _ : state) scene.engine.Frame();
}
BENCHMARK(BM_FrameWithARewardedAdOnScreen)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
