// Analytics as the game thread feels it: a thousand events logged in one frame (far more than a
// menu ever logs) must cost well under a frame, and no single call may stall on the disk. The
// writer's throughput says how fast the file keeps up behind it.
#include "tests/ScratchDir.h"
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/LocalClock.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct TempDir : torvan::test::ScratchDir {
    TempDir() : ScratchDir("torvan-bench-analytics") {}
};

// Times this thread was preempted so far.
long Preemptions() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nivcsw;
}

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

struct Fixture {
    Fixture() {
        torvan::Log::SetQuiet(true);
        torvan::Engine::Options options;
        options.dataDir = dir.path;
        engine = std::make_unique<torvan::Engine>(options);
        for (int i = 0; i < kEvents; ++i) rewards.push_back(std::to_string(i * 10));
    }
    torvan::AnalyticsClient& client() { return engine->System<torvan::AnalyticsClient>(); }
    void Log(int i) {
        client().LogEvent("SpinComplete", {{"ScreenName", "SpinWheel"}, {"SpinReward", rewards[static_cast<std::size_t>(i)]}});
    }
    static constexpr int kEvents = 1000;
    TempDir dir;
    std::unique_ptr<torvan::Engine> engine;
    std::vector<std::string> rewards;
};

// Each iteration is one frame that logs a thousand events (the wheel's two-parameter kind, far
// more than a menu ever logs in a frame), then waits for the writer to have them all in the file.
void BM_ThousandEventsInOneFrame(benchmark::State& state) {
    Fixture f;
    double worstFrame = 0, frameSum = 0, writeSum = 0;
    int frames = 0;
    for (auto _ : state) {
        const auto frameStart = Clock::now();
        for (int i = 0; i < Fixture::kEvents; ++i) f.Log(i);
        const auto frameEnd = Clock::now();
        if (!f.client().Flush(std::chrono::seconds(10))) state.SkipWithError("the writer did not catch up in 10 s");
        const double frame = Micros(frameEnd - frameStart);
        worstFrame = std::max(worstFrame, frame);
        frameSum += frame;
        writeSum += Micros(Clock::now() - frameStart);
        ++frames;
    }
    state.counters["frame_us_mean"] = frameSum / frames;
    state.counters["frame_us_worst"] = worstFrame;
    state.counters["frame_budget_us"] = 1e6 / 60;
    // Lines per second from a frame's first event until its last one is in the file.
    state.counters["writer_lines_per_s"] = Fixture::kEvents * frames / (writeSum / 1e6);
    state.SetItemsProcessed(static_cast<int64_t>(frames) * Fixture::kEvents);
}
BENCHMARK(BM_ThousandEventsInOneFrame)->Unit(benchmark::kMillisecond)->Iterations(50);

// The same frames, each call timed on its own: the worst call is what one event can add to a
// frame. A machine shared with other work takes the thread away now and then, mid-call; the
// worst call that kept its core is the logging's own cost.
void BM_EachLogEventCall(benchmark::State& state) {
    Fixture f;
    std::vector<double> calls;
    calls.reserve(static_cast<std::size_t>(Fixture::kEvents) * 50);
    double worst = 0, worstUnpreempted = 0;
    int preempted = 0;
    for (auto _ : state) {
        for (int i = 0; i < Fixture::kEvents; ++i) {
            const long before = Preemptions();
            const auto t0 = Clock::now();
            f.Log(i);
            const double us = Micros(Clock::now() - t0);
            worst = std::max(worst, us);
            if (Preemptions() == before) worstUnpreempted = std::max(worstUnpreempted, us);
            else ++preempted;
            if (calls.size() < calls.capacity()) calls.push_back(us);
        }
        f.client().Flush(std::chrono::seconds(10));
    }
    std::sort(calls.begin(), calls.end());
    state.counters["call_us_median"] = calls.empty() ? 0 : calls[calls.size() / 2];
    state.counters["call_us_p99"] = calls.empty() ? 0 : calls[calls.size() * 99 / 100];
    state.counters["call_us_worst"] = worst;
    state.counters["call_us_worst_unpreempted"] = worstUnpreempted;
    state.counters["calls_preempted"] = preempted;
}
BENCHMARK(BM_EachLogEventCall)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

BENCHMARK_MAIN();
