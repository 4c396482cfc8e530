// Analytics as the game thread feels it: a thousand events logged in one frame (far more than a
// menu ever logs) must cost well under a frame, and no single call may stall on the disk. The
// writer's throughput says how fast the file keeps up behind it.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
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

class TempDir {
public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "torvan-bench-analytics-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Times this thread was preempted so far.
long Preemptions() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nivcsw;
}

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// Each iteration is one frame that logs a thousand events (the wheel's two-parameter kind) and
// then waits for the writer to have them all in the file.
void BM_ThousandEventsInOneFrame(benchmark::State& state) {
    torvan::Log::SetQuiet(true);
    TempDir dir;
    torvan::Engine::Options options;
    options.dataDir = dir.Path();
    torvan::Engine engine(options);
    torvan::AnalyticsClient& client = engine.System<torvan::AnalyticsClient>();
    constexpr int kEvents = 1000;
    std::vector<std::string> rewards;
    for (int i = 0; i < kEvents; ++i) rewards.push_back(std::to_string(i * 10));

    double worstUnpreempted = 0;
    int preemptedCalls = 0;
    double worstCall = 0, worstFrame = 0, frameSum = 0, writeSum = 0;
    std::vector<double> calls;
    calls.reserve(static_cast<std::size_t>(kEvents) * 64);
    int frames = 0;
    for (auto _ : state) {
        const auto frameStart = Clock::now();
        for (int i = 0; i < kEvents; ++i) {
            const long before = Preemptions();
            const auto t0 = Clock::now();
            client.LogEvent("SpinComplete", {{"ScreenName", "SpinWheel"}, {"SpinReward", rewards[static_cast<std::size_t>(i)]}});
            const double us = Micros(Clock::now() - t0);
            const long preempted = Preemptions() - before;
            worstCall = std::max(worstCall, us);
            if (preempted == 0) worstUnpreempted = std::max(worstUnpreempted, us);
            else ++preemptedCalls;
            if (calls.size() < calls.capacity()) calls.push_back(us);
        }
        const auto frameEnd = Clock::now();
        if (!client.Flush(std::chrono::seconds(10))) state.SkipWithError("the writer did not catch up in 10 s");
        const auto written = Clock::now();
        const double frame = Micros(frameEnd - frameStart);
        worstFrame = std::max(worstFrame, frame);
        frameSum += frame;
        writeSum += Micros(written - frameStart);
        ++frames;
    }
    std::sort(calls.begin(), calls.end());
    state.counters["frame_us_mean"] = frameSum / frames;
    state.counters["frame_us_worst"] = worstFrame;
    state.counters["call_us_median"] = calls.empty() ? 0 : calls[calls.size() / 2];
    state.counters["call_us_p99"] = calls.empty() ? 0 : calls[calls.size() * 99 / 100];
    state.counters["call_us_worst"] = worstCall;
    // A machine shared with other work takes the thread away now and then, mid-call; the worst
    // call that kept its core is the logging's own cost.
    state.counters["call_us_worst_unpreempted"] = worstUnpreempted;
    state.counters["calls_preempted"] = preemptedCalls;
    // Lines per second from the first event of a frame to the last one in the file.
    state.counters["writer_lines_per_s"] = kEvents * frames / (writeSum / 1e6);
    state.counters["frame_budget_us"] = 1e6 / 60;
    state.SetItemsProcessed(static_cast<int64_t>(frames) * kEvents);
}
BENCHMARK(BM_ThousandEventsInOneFrame)->Unit(benchmark::kMillisecond)->Iterations(50);

}  // namespace

BENCHMARK_MAIN();
