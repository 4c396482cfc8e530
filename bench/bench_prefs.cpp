// Preference store costs as the game thread feels them, and how long a set takes to reach the
// file. The per-call maximum is reported next to the median: one slow set is a dropped frame.
#include "tests/ScratchDir.h"
#include "engine/core/Log.h"
#include "engine/prefs/PreferenceStore.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct TempDir : torvan::test::ScratchDir {
    TempDir() : ScratchDir("torvan-bench-prefs") {}
};

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Times this thread was preempted so far: a maximum that coincides with these is the machine's,
// not the store's.
long Preemptions() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nivcsw;
}

/// Adds `<prefix>median_<unit>`, `p99_` and `max_` counters; `scale` converts seconds to the unit.
void ReportSpread(benchmark::State& state, std::vector<double> seconds, const char* unit, double scale) {
    if (seconds.empty()) return;
    std::sort(seconds.begin(), seconds.end());
    auto at = [&](double q) { return seconds[static_cast<size_t>(q * static_cast<double>(seconds.size() - 1))]; };
    state.counters[std::string("median_") + unit] = at(0.5) * scale;
    state.counters[std::string("p99_") + unit] = at(0.99) * scale;
    state.counters[std::string("max_") + unit] = seconds.back() * scale;
}

// The distance recorder's pattern: the same few keys, one set after another.
void BM_PrefsSetSameKeys(benchmark::State& state) {
    torvan::Log::SetQuiet(true);
    TempDir dir;
    torvan::PreferenceStore store(dir.path);
    std::vector<double> samples;
    samples.reserve(static_cast<size_t>(state.max_iterations));
    int step = 0;
    const long preemptedBefore = Preemptions();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        switch (step % 3) {
            case 0: store.SetFloat("trip.distance", static_cast<float>(step) * 0.25f); break;
            case 1: store.SetInt("trip.steps", step); break;
            default: store.SetFloat("car.fuel", 1.0f - static_cast<float>(step) * 1e-6f); break;
        }
        const double s = Seconds(Clock::now() - t0);
        state.SetIterationTime(s);
        samples.push_back(s);
        ++step;
    }
    state.counters["preempted"] = static_cast<double>(Preemptions() - preemptedBefore);
    store.Flush();
    ReportSpread(state, std::move(samples), "us", 1e6);
}
BENCHMARK(BM_PrefsSetSameKeys)->Iterations(200000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Sets paced every 20 us over thousands of keys (ints, floats and 64-byte strings), so the writer
// commits large batches and checkpoints while the game thread keeps setting.
void BM_PrefsSetWhileWriterBusy(benchmark::State& state) {
    torvan::Log::SetQuiet(true);
    TempDir dir;
    torvan::PreferenceStore store(dir.path);
    constexpr int kKeys = 4000;
    std::vector<std::string> keys;
    for (int k = 0; k < kKeys; ++k) keys.push_back("scene.Road/Object" + std::to_string(k) + ".state");
    std::string text(64, 'x');
    std::vector<double> samples;
    samples.reserve(static_cast<size_t>(state.max_iterations));
    int step = 0;
    const long preemptedBefore = Preemptions();
    auto next = Clock::now();
    for (auto _ : state) {
        next += std::chrono::microseconds(20);
        while (Clock::now() < next) {
        }
        const std::string& key = keys[static_cast<size_t>(step % kKeys)];
        text[static_cast<size_t>(step % 64)] = static_cast<char>('a' + step % 26);
        const auto t0 = Clock::now();
        switch (step % 3) {
            case 0: store.SetInt(key, step); break;
            case 1: store.SetFloat(key, static_cast<float>(step)); break;
            default: store.SetString(key, text); break;
        }
        const double s = Seconds(Clock::now() - t0);
        state.SetIterationTime(s);
        samples.push_back(s);
        ++step;
    }
    state.counters["preempted"] = static_cast<double>(Preemptions() - preemptedBefore);
    store.Flush();
    ReportSpread(state, std::move(samples), "us", 1e6);
}
BENCHMARK(BM_PrefsSetWhileWriterBusy)->Iterations(50000)->UseManualTime()->Unit(benchmark::kMicrosecond);

// From a set on the game thread to the value being readable by a second connection, that is,
// committed to the file. Arg 1 keeps the game setting other keys every 100 us meanwhile.
void BM_PrefsSetToDisk(benchmark::State& state) {
    torvan::Log::SetQuiet(true);
    TempDir dir;
    torvan::PreferenceStore store(dir.path);
    const bool busy = state.range(0) != 0;
    store.SetInt("probe", -1);
    store.Flush();

    sqlite3* reader = nullptr;
    sqlite3_stmt* query = nullptr;
    if (sqlite3_open_v2(store.Path().c_str(), &reader, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(reader, "SELECT value FROM prefs WHERE key = 'probe'", -1, &query, nullptr) != SQLITE_OK) {
        state.SkipWithError("cannot open a reader on the store");
        sqlite3_close(reader);
        return;
    }
    auto readProbe = [&] {
        int value = -2;
        if (sqlite3_step(query) == SQLITE_ROW) value = sqlite3_column_int(query, 0);
        sqlite3_reset(query);
        return value;
    };

    std::vector<double> samples;
    int probe = 0;
    int step = 0;
    for (auto _ : state) {
        ++probe;
        store.SetInt("probe", probe);
        const auto t0 = Clock::now();
        while (readProbe() != probe) {
            if (busy) store.SetFloat("trip.distance", static_cast<float>(++step));
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        const double s = Seconds(Clock::now() - t0);
        state.SetIterationTime(s);
        samples.push_back(s);
        // Land the next set at a different point of the writer's batching cycle.
        std::this_thread::sleep_for(std::chrono::microseconds(1000 + (probe * 7919) % 25000));
    }
    sqlite3_finalize(query);
    sqlite3_close(reader);
    ReportSpread(state, std::move(samples), "ms", 1e3);
}
BENCHMARK(BM_PrefsSetToDisk)->Arg(0)->Arg(1)->Iterations(150)->UseManualTime()->Unit(benchmark::kMillisecond);

// How long Flush holds the game thread, and how often the values were on disk when it returned.
// Arg 1: another connection holds the file's write lock throughout (a backup tool, an open
// sqlite3 shell), so the writer waits on it and Flush must give up at its budget. Arg 2: an idle
// file, waited on until the values are on disk (what a quit waits for).
void BM_PrefsFlush(benchmark::State& state) {
    torvan::Log::SetQuiet(true);
    TempDir dir;
    torvan::PreferenceStore store(dir.path);
    const bool locked = state.range(0) == 1;
    const auto wait = state.range(0) == 2 ? std::chrono::milliseconds(10000) : torvan::PreferenceStore::kFrameBudget;
    store.SetInt("Cash", 0);
    store.Flush(std::chrono::seconds(10));
    sqlite3* other = nullptr;
    if (locked && (sqlite3_open(store.Path().c_str(), &other) != SQLITE_OK ||
                   sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) != SQLITE_OK)) {
        state.SkipWithError("cannot lock the store");
        sqlite3_close(other);
        return;
    }
    std::vector<double> samples;
    int onDisk = 0;
    int cash = 0;
    for (auto _ : state) {
        store.SetInt("Cash", ++cash);
        const auto t0 = Clock::now();
        onDisk += store.Flush(wait) ? 1 : 0;
        const double s = Seconds(Clock::now() - t0);
        state.SetIterationTime(s);
        samples.push_back(s);
    }
    state.counters["on_disk"] = static_cast<double>(onDisk) / static_cast<double>(samples.size());
    if (other) {
        sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    }
    ReportSpread(state, std::move(samples), "ms", 1e3);
}
BENCHMARK(BM_PrefsFlush)->Arg(0)->Arg(1)->Arg(2)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
