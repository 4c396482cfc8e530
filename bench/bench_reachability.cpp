// What asking whether the machine has a network costs the game thread: a read of the OS (the
// two route tables and the interface list), and the cached answer the ads code gets on most
// frames.
#include <benchmark/benchmark.h>

#include "engine/platform/Reachability.h"

namespace {

void BM_ReachabilityReadFromOs(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(torvan::Reachability::ReadFromOs());
}
BENCHMARK(BM_ReachabilityReadFromOs);

// One call a frame at 60 frames a second: the OS is read once a second.
void BM_ReachabilityCachedPerFrame(benchmark::State& state) {
    torvan::Reachability r;
    double now = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(r.Reachable(now));
        now += 1.0 / 60;
    }
    state.counters["os_reads"] = static_cast<double>(r.reads());
}
BENCHMARK(BM_ReachabilityCachedPerFrame);

}  // namespace

BENCHMARK_MAIN();
