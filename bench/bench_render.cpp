// What a windowed frame costs: the trip at 1280x720 with the autopilot driving, against a bare
// frame (clear plus the trip's HUD) drawn in the same run as the reference. Run it on a display, or under
// Xvfb for Mesa's software rasteriser (llvmpipe), whose speed follows the core count, so the
// counters carry the cores (and LP_NUM_THREADS, which caps llvmpipe's threads) with each figure.
//
//   xvfb-run -a -s "-screen 0 1280x720x24" build/release/bench/bench_render
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <execinfo.h>
#include <link.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/sdl/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/gl/RenderStats.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/imgui/UiWindowLayer.h"
#include "game/profile/GameData.h"
#include "game/scenes/TripScene.h"
#include "game/trip/CarLights.h"
#include "game/trip/GameManager.h"
#include "engine/render/Light.h"
#include "engine/render/QualitySettings.h"

// Every heap allocation made through operator new in this program, to tell whether a frame in
// steady state allocates (malloc calls inside Mesa and ImGui's own allocator are not counted).
// The game and engine are linked into this executable; Mesa's shader compiler (LLVM) also uses
// operator new, from its own libraries, whenever a new pipeline state turns up mid-drive, so each
// allocation is put down to whoever called: code in this executable (directly, or through
// libstdc++'s out-of-line string and container code) or a library (the GL driver, SDL). Working
// that out costs a stack walk, so it runs only in frames that are counted, never in timed ones.
namespace {
std::atomic<bool> g_attributing{false};
std::atomic<long long> g_ours{0};
std::atomic<long long> g_theirs{0};

extern "C" char __executable_start;
extern "C" char etext;

struct Range {
    const char* begin = nullptr;
    const char* end = nullptr;
    bool Holds(const void* a) const { return a >= begin && a < end; }
};
Range g_libstdcxx;

// Finds libstdc++'s code in memory once, before any counting starts.
void LocateLibstdcxx() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void*) {
            if (!info->dlpi_name || !std::strstr(info->dlpi_name, "libstdc++")) return 0;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& ph = info->dlpi_phdr[i];
                if (ph.p_type == PT_LOAD && (ph.p_flags & PF_X)) {
                    g_libstdcxx.begin = reinterpret_cast<const char*>(info->dlpi_addr + ph.p_vaddr);
                    g_libstdcxx.end = g_libstdcxx.begin + ph.p_memsz;
                }
            }
            return 1;
        },
        nullptr);
}

bool InOurCode(const void* address) {
    const char* a = static_cast<const char*>(address);
    return a >= &__executable_start && a < &etext;
}

__attribute__((noinline)) void Count(const void* caller) {
    if (!g_attributing.load(std::memory_order_relaxed)) return;
    if (InOurCode(caller)) {
        g_ours.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    if (g_libstdcxx.Holds(caller)) {
        // Out-of-line std::string and friends: look a few frames further up.
        void* frames[6];
        const int n = backtrace(frames, 6);
        for (int i = 2; i < n; ++i) {
            if (InOurCode(frames[i])) {
                g_ours.fetch_add(1, std::memory_order_relaxed);
                return;
            }
            if (!g_libstdcxx.Holds(frames[i])) break;
        }
    }
    g_theirs.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace

// These pair malloc with free on purpose; GCC's check sees only the new/free mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    Count(__builtin_return_address(0));
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    Count(__builtin_return_address(0));
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    Count(__builtin_return_address(0));
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    Count(__builtin_return_address(0));
    return std::malloc(size ? size : 1);
}
void* operator new(std::size_t size, std::align_val_t align) {
    Count(__builtin_return_address(0));
    const std::size_t a = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) {
    Count(__builtin_return_address(0));
    const std::size_t a = static_cast<std::size_t>(align);
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

using namespace torvan;

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kWarmUpFrames = 300;  // the car up to speed, every mesh uploaded, every list grown
constexpr int kMeasuredFrames = 600;
// Rounds of the trip against the bare frame, and frames of each kind per round.
constexpr int kRounds = 9, kBlock = 50;

bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return (x && *x) || (driver && *driver && std::strcmp(driver, "dummy") != 0);
}

struct FrameFigures {
    std::vector<double> ms;
    long long allocations = 0;  // by the game and the engine
    long long framesThatAllocated = 0;
    long long driverAllocations = 0;  // by the GL driver's shader compiler, SDL
    double drawCalls = 0, sceneDrawCalls = 0, instances = 0, triangles = 0;
};

void Report(benchmark::State& state, FrameFigures& f) {
    std::sort(f.ms.begin(), f.ms.end());
    const auto n = f.ms.size();
    state.counters["median_ms"] = f.ms[n / 2];
    state.counters["p99_ms"] = f.ms[std::min(n - 1, n * 99 / 100)];
    state.counters["draw_calls"] = f.drawCalls / static_cast<double>(n);
    state.counters["scene_draws"] = f.sceneDrawCalls / static_cast<double>(n);
    state.counters["renderers"] = f.instances / static_cast<double>(n);
    state.counters["triangles"] = f.triangles / static_cast<double>(n);
    state.counters["allocs_per_frame"] = static_cast<double>(f.allocations) / kMeasuredFrames;
    state.counters["frames_allocating"] = static_cast<double>(f.framesThatAllocated);
    state.counters["driver_allocs_per_frame"] = static_cast<double>(f.driverAllocations) / kMeasuredFrames;
    // The cores this process may run on (taskset narrows them), which is what llvmpipe gets.
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    state.counters["cores"] = sched_getaffinity(0, sizeof cpus, &cpus) == 0
                                  ? CPU_COUNT(&cpus)
                                  : std::thread::hardware_concurrency();
    const char* lp = std::getenv("LP_NUM_THREADS");
    state.counters["lp_threads"] = lp ? std::atof(lp) : 0;
}

// One frame: events, the engine's frame (the scene and the HUD drawn), the swap, and a glFinish
// so the GPU's share is in the time rather than hidden behind the swap.
void Step(Engine& engine, Window& window) {
    window.PumpEvents();
    engine.Frame();
    window.Present();
    glFinish();
}

// The timed frames, then as many again with every allocation traced to its caller.
void RunFrames(benchmark::State& state, Engine& engine, Window& window, FrameFigures& f) {
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        Step(engine, window);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(seconds);
        f.ms.push_back(seconds * 1e3);
        f.drawCalls += window.stats().drawCalls();
        f.sceneDrawCalls += window.stats().sceneDrawCalls;
        f.instances += window.stats().instances;
        f.triangles += window.stats().triangles;
    }
    LocateLibstdcxx();
    g_attributing = true;
    for (int i = 0; i < kMeasuredFrames; ++i) {
        const long long ours = g_ours.load(), theirs = g_theirs.load();
        Step(engine, window);
        const long long made = g_ours.load() - ours;
        f.allocations += made;
        f.framesThatAllocated += made > 0;
        f.driverAllocations += g_theirs.load() - theirs;
    }
    g_attributing = false;
}

std::unique_ptr<Window> OpenWindow(benchmark::State& state, Engine& engine) {
    if (!HasDisplay()) {
        state.SkipWithError("no display (run under xvfb-run)");
        return nullptr;
    }
    WindowOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.vsync = false;  // every frame drawn as fast as it can be
    options.resizable = false;
    std::string error;
    auto window = Window::Open(engine, options, error);
    if (!window) state.SkipWithError(error.c_str());
    return window;
}

// What leaving the 3D scene out means for the cameras: each clears to a colour and draws no layer.
struct CameraLook {
    Camera* camera;
    CameraClearFlags clearFlags;
    int cullingMask;
};

std::vector<CameraLook> CameraLooks(Engine& engine) {
    std::vector<CameraLook> looks;
    for (Camera* c : engine.System<RenderSystem>().cameras()) looks.push_back({c, c->clearFlags, c->cullingMask});
    return looks;
}

void ShowWorld(Engine& engine, std::vector<CameraLook>& looks, bool world) {
    // The scene may add a camera mid-drive (none does today); it starts with its own settings.
    for (Camera* c : engine.System<RenderSystem>().cameras()) {
        if (std::none_of(looks.begin(), looks.end(), [c](const CameraLook& l) { return l.camera == c; }))
            looks.push_back({c, c->clearFlags, c->cullingMask});
    }
    for (const CameraLook& l : looks) {
        l.camera->clearFlags = world ? l.clearFlags : CameraClearFlags::SolidColor;
        l.camera->cullingMask = world ? l.cullingMask : 0;
    }
}

void StartTrip(Engine& engine) {
    // A player past the first trips: no tutorial dims the view.
    GameData::Instance()->SetTutorialNumber(10);
    engine.CreateScene(
        "Trip", [](Scene& s) { BuildTripScene(s, GameOptions{.autopilot = true, .noConsumption = true}); });
}

// How a drive is lit: by day, or at night with the car's lights on or (for their cost) off.
enum class Sky { Day, NightWithLights, NightWithoutLights };

// Night falls at once: the trip's own switch, with its sky, light and fog blends made instant.
void MakeNight(Engine& engine) {
    GameManager* gm = GameManager::Instance.Get();
    if (!gm) return;
    gm->IsNightMode = true;
    gm->ChangeSkyBox(0);
    gm->ChangeDirectionalLight(0);
    gm->ChangeFogColor(0, true);
    engine.Frame();
}

// Switches the car's lights on or off and keeps them so (left to themselves they follow the night).
void SetCarLights(Engine& engine, bool on) {
    for (CarLights* lights : engine.FindObjectsOfType<CarLights>()) {
        for (const auto* list : {&lights->headlights, &lights->tailLights})
            for (const Ref<Light>& l : *list)
                if (Light* light = l.Get()) light->SetEnabled(on);
        lights->SetEnabled(false);
    }
}
void DimCarLights(Engine& engine) { SetCarLights(engine, false); }

// The trip with the autopilot at the wheel, its HUD drawn by the UI layer as in the game. The
// bare reference is the same trip and HUD with the 3D scene left out: every camera clears to a
// colour and draws no layer, so the difference between the two is what drawing the world costs.
void RunTrip(benchmark::State& state, bool world, int quality = QualitySettings::kHigh, Sky sky = Sky::Day) {
    Log::SetQuiet(true);
    Engine engine;
    auto window = OpenWindow(state, engine);
    if (!window) return;
    UiWindowLayer ui(engine, *window);
    QualitySettings::SetQualityLevel(quality);
    StartTrip(engine);
    if (sky != Sky::Day) MakeNight(engine);
    if (sky == Sky::NightWithoutLights) DimCarLights(engine);
    std::vector<CameraLook> looks = CameraLooks(engine);
    for (int i = 0; i < kWarmUpFrames; ++i) {
        ShowWorld(engine, looks, world);
        window->PumpEvents();
        engine.Frame();
        window->Present();
    }
    ShowWorld(engine, looks, world);
    FrameFigures f;
    f.ms.reserve(kMeasuredFrames);
    RunFrames(state, engine, *window, f);
    Report(state, f);
}

void BM_TripFrame(benchmark::State& state) { RunTrip(state, true); }
BENCHMARK(BM_TripFrame)->Iterations(kMeasuredFrames)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_BareFrame(benchmark::State& state) { RunTrip(state, false); }
BENCHMARK(BM_BareFrame)->Iterations(kMeasuredFrames)->UseManualTime()->Unit(benchmark::kMillisecond);

// The trip by day at each quality level (0 Low, 1 Medium, 2 High).
void BM_TripFrameAtQuality(benchmark::State& state) { RunTrip(state, true, static_cast<int>(state.range(0))); }
BENCHMARK(BM_TripFrameAtQuality)
    ->DenseRange(0, 2)
    ->Iterations(kMeasuredFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The trip at night at each quality level, the car's lights on (1) or kept off (0): the
// difference is what the lights cost.
void BM_TripNightFrame(benchmark::State& state) {
    RunTrip(state, true, static_cast<int>(state.range(0)),
            state.range(1) ? Sky::NightWithLights : Sky::NightWithoutLights);
}
BENCHMARK(BM_TripNightFrame)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Iterations(kMeasuredFrames)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

double ThreadCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void MinMedianMax(benchmark::State& state, const std::string& name, std::vector<double> v) {
    std::sort(v.begin(), v.end());
    state.counters[name + "_min"] = v.front();
    state.counters[name + "_median"] = v[v.size() / 2];
    state.counters[name + "_max"] = v.back();
}

// The trip frame against the bare frame, robustly on a shared machine: one drive, the world shown
// and left out in alternate frames, so both kinds of frame see the same load and the same stretch
// of road. Each round gives each kind's median frame time and their ratio.
void BM_TripAgainstBare(benchmark::State& state) {
    Log::SetQuiet(true);
    Engine engine;
    auto window = OpenWindow(state, engine);
    if (!window) return;
    UiWindowLayer ui(engine, *window);
    StartTrip(engine);
    std::vector<CameraLook> looks = CameraLooks(engine);
    // Both kinds drawn before timing, so neither pays for a first draw (a shader compile).
    for (int i = 0; i < kWarmUpFrames; ++i) {
        ShowWorld(engine, looks, i % 2 == 0);
        window->PumpEvents();
        engine.Frame();
        window->Present();
    }
    std::vector<double> trip, bare, ratio, tripCpu, bareCpu;
    std::vector<double> ms[2], cpuMs[2];
    for (auto _ : state) {
        double total = 0;
        for (int kind = 0; kind < 2; ++kind) {
            ms[kind].clear();
            cpuMs[kind].clear();
        }
        for (int i = 0; i < 2 * kBlock; ++i) {
            const int kind = i % 2;  // 0: the trip, 1: bare
            ShowWorld(engine, looks, kind == 0);
            const auto t0 = std::chrono::steady_clock::now();
            const double c0 = ThreadCpuMs();
            Step(engine, *window);
            cpuMs[kind].push_back(ThreadCpuMs() - c0);
            ms[kind].push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
            total += ms[kind].back();
        }
        state.SetIterationTime(total / 1e3);
        trip.push_back(Median(ms[0]));
        bare.push_back(Median(ms[1]));
        ratio.push_back(trip.back() / bare.back());
        tripCpu.push_back(Median(cpuMs[0]));
        bareCpu.push_back(Median(cpuMs[1]));
    }
    // The game's thread alone (the engine, the GL driver's front end, the HUD); the rest of a
    // frame is the rasteriser's threads and the wait for them.
    MinMedianMax(state, "trip_main_thread_ms", tripCpu);
    MinMedianMax(state, "bare_main_thread_ms", bareCpu);
    MinMedianMax(state, "trip_ms", trip);
    MinMedianMax(state, "bare_ms", bare);
    MinMedianMax(state, "trip_per_bare", ratio);
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    state.counters["cores"] = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus)
                                                                             : std::thread::hardware_concurrency();
    const char* lp = std::getenv("LP_NUM_THREADS");
    state.counters["lp_threads"] = lp ? std::atof(lp) : 0;
}
BENCHMARK(BM_TripAgainstBare)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);

// One drive, robust on a shared machine like the one above: `kinds` ways of drawing it take turns
// in blocks of `block` frames (the first frames of a block, where a quality switch resizes the
// offscreen target, left out), and each round gives each kind's median frame time.
template <class Apply>
void Interleaved(benchmark::State& state, Sky sky, int kinds, int block, const char* const* names, Apply apply) {
    Log::SetQuiet(true);
    Engine engine;
    auto window = OpenWindow(state, engine);
    if (!window) return;
    UiWindowLayer ui(engine, *window);
    StartTrip(engine);
    if (sky != Sky::Day) MakeNight(engine);
    for (int i = 0; i < kWarmUpFrames; ++i) {
        apply(engine, i % kinds);
        window->PumpEvents();
        engine.Frame();
        window->Present();
    }
    std::vector<std::vector<double>> medians(static_cast<std::size_t>(kinds));
    std::vector<double> ms;
    int drawCalls = 0;
    for (auto _ : state) {
        double total = 0;
        for (int kind = 0; kind < kinds; ++kind) {
            apply(engine, kind);
            ms.clear();
            for (int i = 0; i < block; ++i) {
                const auto t0 = std::chrono::steady_clock::now();
                Step(engine, *window);
                const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
                total += took;
                if (i >= 3) ms.push_back(took);
                drawCalls = std::max(drawCalls, window->stats().drawCalls());
            }
            medians[static_cast<std::size_t>(kind)].push_back(Median(ms));
        }
        state.SetIterationTime(total / 1e3);
    }
    for (int kind = 0; kind < kinds; ++kind) MinMedianMax(state, names[kind], medians[static_cast<std::size_t>(kind)]);
    state.counters["max_draw_calls"] = drawCalls;
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    state.counters["cores"] = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus)
                                                                             : std::thread::hardware_concurrency();
}

// The trip by day at Low, Medium and High, in turns.
void BM_QualityLevels(benchmark::State& state) {
    static const char* const names[] = {"low_ms", "medium_ms", "high_ms"};
    Interleaved(state, Sky::Day, 3, 20, names,
                [](Engine&, int kind) { QualitySettings::SetQualityLevel(kind); });
}
BENCHMARK(BM_QualityLevels)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);

// The trip at night at the quality level given, the car's lights on and off in turns: what the
// lights cost.
void BM_NightLights(benchmark::State& state) {
    static const char* const names[] = {"lights_on_ms", "lights_off_ms"};
    const int level = static_cast<int>(state.range(0));
    Interleaved(state, Sky::NightWithLights, 2, 20, names, [level](Engine& engine, int kind) {
        QualitySettings::SetQualityLevel(level);
        SetCarLights(engine, kind == 0);
    });
}
BENCHMARK(BM_NightLights)->DenseRange(0, 2)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
