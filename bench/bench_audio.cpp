// The sound path's costs: mixing one device buffer on the audio thread (it must stay far below
// the buffer's own 10.7 ms, or the sound breaks up), the game thread's per-frame hand-over, and
// making the synthesised clips at start-up.
#include <benchmark/benchmark.h>

// The counting operator new below hands out malloc'd memory, so its delete frees it; GCC can't
// see they are one pair once it inlines them.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

#include <cstdlib>
#include <new>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/SynthClips.h"

using namespace torvan;

namespace {

// Heap allocations, counted by the replaced global operator new below.
std::size_t g_allocations = 0;

std::vector<AudioVoice> Voices(int count) {
    const std::shared_ptr<AudioClip> clips[] = {SynthClips::EngineLoop(), SynthClips::Pour(),
                                                SynthClips::Shot()};
    std::vector<AudioVoice> voices;
    for (int i = 0; i < count; ++i) {
        AudioVoice v;
        v.id = static_cast<uint64_t>(i + 1);
        v.clip = clips[i % 3];
        v.pitch = 0.7f + 0.1f * static_cast<float>(i % 7);  // resampled, as the engine note always is
        v.loop = true;
        v.volume = 0.5f;
        v.spatialBlend = i % 2 ? 1.0f : 0.0f;
        v.position = Vector3(static_cast<float>(i), 0, 5);
        voices.push_back(v);
    }
    return voices;
}

void MixBuffer(benchmark::State& state) {
    const int voices = static_cast<int>(state.range(0));
    constexpr int kFrames = 512;
    AudioMixer mixer(48000);
    mixer.Submit(Voices(voices), {});
    std::vector<float> out(2 * kFrames);
    for (auto _ : state) {
        mixer.Mix(out.data(), kFrames);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["voices"] = voices;
    state.counters["buffer_ms"] = kFrames * 1000.0 / 48000;
}
BENCHMARK(MixBuffer)->Arg(1)->Arg(8)->Arg(32);

void SubmitFrame(benchmark::State& state) {
    const std::vector<AudioVoice> voices = Voices(static_cast<int>(state.range(0)));
    AudioMixer mixer(48000);
    mixer.Submit(voices, {});
    const std::size_t before = g_allocations;
    for (auto _ : state) mixer.Submit(voices, {});
    state.counters["allocs_per_submit"] =
        static_cast<double>(g_allocations - before) / static_cast<double>(state.iterations());
}
BENCHMARK(SubmitFrame)->Arg(8)->Arg(32);

void SynthesiseAllClips(benchmark::State& state) {
    for (auto _ : state) {
        for (const char* name : {"EngineLoop", "Click", "Pour", "Shot", "Thud", "Bite"})
            benchmark::DoNotOptimize(SynthClips::Synthesize(name));
    }
}
BENCHMARK(SynthesiseAllClips)->Unit(benchmark::kMillisecond);

}  // namespace

void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

BENCHMARK_MAIN();
