// What the particles cost the game thread each frame in a busy firefight: emitters kept full
// (looping at a steady rate), simulated and turned into camera-facing quads, one vertex list per
// material. The GPU side is one draw per material and is in the render benchmark's frame.
//
//   build/release/bench/bench_particles
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"

using namespace torvan;

namespace {

// `emitters` emitters of about `each` live particles each, spread over a 40 m square, in three
// materials (dust, glow, smoke) as the weapons use them.
struct Firefight {
    explicit Firefight(int emitters, int each) {
        Log::SetQuiet(true);
        const std::shared_ptr<Material> materials[] = {std::make_shared<Material>("Particles", "Dust"),
                                                       std::make_shared<Material>("Particles", "Glow"),
                                                       std::make_shared<Material>("Particles", "Smoke")};
        for (int i = 0; i < emitters; ++i) {
            GameObject* o = GameObject::Create("Emitter");
            o->transform()->SetPosition(Vector3(static_cast<float>(i % 8) * 5, 0, static_cast<float>(i / 8) * 5));
            auto* p = o->AddComponent<ParticleSystem>();
            p->looping = true;
            p->startLifetime = 0.5f;
            p->rateOverTime = static_cast<float>(each) / p->startLifetime;
            p->maxParticles = each * 2;
            p->startSpeed = 2;
            p->gravityModifier = 0.3f;
            p->drag = 2;
            p->endSize = 0.3f;
            p->material = materials[i % 3];
            p->blend = i % 3 == 1 ? ParticleBlend::Additive : ParticleBlend::Alpha;
            p->Play();
            systems.push_back(p);
        }
        for (int i = 0; i < 60; ++i) Step();  // a second in: every emitter at its steady count
    }
    void Step() {
        for (ParticleSystem* p : systems) p->Simulate(1.0f / 60);
    }
    int Particles() const {
        int n = 0;
        for (const ParticleSystem* p : systems) n += p->particleCount();
        return n;
    }

    Engine engine;
    std::vector<ParticleSystem*> systems;
};

void BM_ParticlesSimulate(benchmark::State& state) {
    Firefight f(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    for (auto _ : state) f.Step();
    state.counters["particles"] = f.Particles();
}

void BM_ParticlesBatch(benchmark::State& state) {
    Firefight f(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    ParticleRenderList& list = ParticleRenderList::Get();
    for (auto _ : state) {
        list.Build(Vector3(20, 1.6f, -10), Vector3::right(), Vector3::up());
        benchmark::DoNotOptimize(list.batches().data());
    }
    state.counters["quads"] = list.quads();
    state.counters["batches"] = static_cast<double>(list.batches().size());
}

// Both, as a frame of the game pays them.
void BM_ParticlesFrame(benchmark::State& state) {
    Firefight f(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    ParticleRenderList& list = ParticleRenderList::Get();
    for (auto _ : state) {
        f.Step();
        list.Build(Vector3(20, 1.6f, -10), Vector3::right(), Vector3::up());
        benchmark::DoNotOptimize(list.batches().data());
    }
    state.counters["particles"] = f.Particles();
}

// A few shots landing (12 emitters of 20) up to a crowd of impacts and flashes (64 of 60).
#define FIREFIGHTS ->Args({12, 20})->Args({32, 40})->Args({64, 60})->Unit(benchmark::kMicrosecond)
BENCHMARK(BM_ParticlesSimulate) FIREFIGHTS;
BENCHMARK(BM_ParticlesBatch) FIREFIGHTS;
BENCHMARK(BM_ParticlesFrame) FIREFIGHTS;

}  // namespace

BENCHMARK_MAIN();
