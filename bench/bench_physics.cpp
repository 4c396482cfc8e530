// Cost of the physics layer on a road-patch-sized scene: 50 static boxes, 20 dynamic bodies and 5
// triggers, stepped and queried the way the trip does; and what a step costs, in time and in heap
// allocations, once things rest against each other.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

using namespace torvan;

// Every heap allocation in this program goes through here, so a benchmark can tell how many one
// step makes. GCC sees malloc'd memory reach free through inlined operators and warns of a
// mismatch that is not there.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<long long> g_allocations{0};
}

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

struct Counter : Component {
    int* hits = nullptr;
    void OnTriggerEnter(Collider*) override { ++*hits; }
    void OnTriggerStay(Collider*) override { ++*hits; }
};

struct Scene {
    std::vector<Transform*> bodies;
    int triggerCallbacks = 0;
};

void BuildPatch(Scene& s) {
    GameObject* ground = GameObject::Create("Ground");
    ground->transform()->SetPosition(Vector3(0, -0.5f, 0));
    ground->AddComponent<BoxCollider>()->size = Vector3(40, 1, 120);
    // Posts, rocks and barriers along the road.
    for (int i = 0; i < 49; ++i) {
        GameObject* post = GameObject::Create("Post");
        post->transform()->SetPosition(
            Vector3((i % 2 ? 6.0f : -6.0f) + (i % 5) * 0.7f, 0.75f, -55.0f + 2.2f * i));
        post->AddComponent<BoxCollider>()->size = Vector3(0.6f, 1.5f, 0.6f);
    }
    for (int i = 0; i < 5; ++i) {
        GameObject* zone = GameObject::Create("Zone");
        zone->transform()->SetPosition(Vector3(0, 1, -40.0f + 20.0f * i));
        auto* box = zone->AddComponent<BoxCollider>();
        box->size = Vector3(12, 2, 3);
        box->isTrigger = true;
        zone->AddComponent<Counter>()->hits = &s.triggerCallbacks;
    }
    for (int i = 0; i < 20; ++i) {
        GameObject* body = GameObject::Create("Body");
        body->transform()->SetPosition(Vector3(-4.0f + (i % 5) * 2.0f, 2.0f + (i % 3), -40.0f + 4.0f * i));
        if (i % 2)
            body->AddComponent<BoxCollider>()->size = Vector3(0.8f, 0.8f, 0.8f);
        else
            body->AddComponent<SphereCollider>()->radius = 0.4f;
        auto* rb = body->AddComponent<Rigidbody>();
        rb->mass = 20;
        s.bodies.push_back(body->transform());
    }
}

void Relaunch(Scene& s, int round) {
    for (std::size_t i = 0; i < s.bodies.size(); ++i) {
        const float x = -4.0f + static_cast<float>((i + round) % 5) * 2.0f;
        s.bodies[i]->SetPosition(Vector3(x, 3.0f, -40.0f + 4.0f * static_cast<float>(i)));
    }
}

/// Lets the world settle for `settle` steps, runs `settled`, then times one step per iteration
/// and reports the heap allocations each made. Returns the steps timed.
template <class Settled>
long long StepSettledWorld(benchmark::State& state, PhysicsWorld& world, int settle, Settled settled) {
    for (int i = 0; i < settle; ++i) {
        world.PhysicsStep(0.02);
        world.AfterPhysicsStep();
    }
    settled();
    const long long before = g_allocations.load();
    long long steps = 0;
    for (auto _ : state) {
        world.PhysicsStep(0.02);
        world.AfterPhysicsStep();
        ++steps;
    }
    state.counters["allocations_per_step"] =
        static_cast<double>(g_allocations.load() - before) / static_cast<double>(steps);
    return steps;
}

/// One fixed step with the bodies falling, tumbling and passing through triggers: the scene is
/// relaunched every 60 steps, so sleeping never makes it cheap.
void BM_PhysicsStepBusy(benchmark::State& state) {
    Log::SetQuiet(true);
    Engine engine;
    Scene s;
    BuildPatch(s);
    PhysicsWorld& world = PhysicsWorld::Of(engine);
    world.SyncTransforms();
    int step = 0;
    for (auto _ : state) {
        if (++step % 60 == 0) Relaunch(s, step / 60);
        world.PhysicsStep(0.02);
        world.AfterPhysicsStep();
    }
    state.counters["trigger_callbacks_per_step"] = static_cast<double>(s.triggerCallbacks) / step;
    state.counters["objects"] = world.bullet().getNumCollisionObjects();
}

/// One fixed step once everything lies still and sleeps.
void BM_PhysicsStepAtRest(benchmark::State& state) {
    Log::SetQuiet(true);
    Engine engine;
    Scene s;
    BuildPatch(s);
    StepSettledWorld(state, PhysicsWorld::Of(engine), 400, [] {});
}

// Things at rest against each other: crates stacked on the ground and leaning on a wall (solid
// pairs that keep their contact points while they sleep), and hose nozzles hanging in their pump's
// housing and reach zone, the way the fuel pumps stand (kinematic triggers overlapping a solid box
// and a trigger, every step).
struct RestingScene {
    int collisionCallbacks = 0;
    int triggerCallbacks = 0;
};

struct RestCounter : Component {
    RestingScene* scene = nullptr;
    void OnCollisionStay(const Collision& c) override { scene->collisionCallbacks += c.collider != nullptr; }
    void OnTriggerStay(Collider*) override { ++scene->triggerCallbacks; }
};

void BuildResting(RestingScene& s) {
    GameObject* ground = GameObject::Create("Ground");
    ground->transform()->SetPosition(Vector3(0, -0.5f, 0));
    ground->AddComponent<BoxCollider>()->size = Vector3(40, 1, 40);
    for (int i = 0; i < 8; ++i) {
        for (int level = 0; level < 2; ++level) {
            GameObject* crate = GameObject::Create("Crate");
            crate->transform()->SetPosition(Vector3(-8.0f + 2.0f * i, 0.5f + level * 1.0f, 0));
            crate->AddComponent<BoxCollider>()->size = Vector3(1, 1, 1);
            crate->AddComponent<Rigidbody>()->mass = 10;
            crate->AddComponent<RestCounter>()->scene = &s;
        }
    }
    for (int p = 0; p < 4; ++p) {
        GameObject* pump = GameObject::Create("Pump");
        pump->transform()->SetPosition(Vector3(-6.0f + 4.0f * p, 0, 8));
        auto* housing = pump->AddComponent<BoxCollider>();
        housing->size = Vector3(0.8f, 1.8f, 1.2f);
        housing->center = Vector3(0, 0.9f, 0);
        for (int i = 0; i < 2; ++i) {
            const float side = i == 0 ? -0.4f : 0.4f;
            GameObject* nozzle = GameObject::Create("Nozzle");
            nozzle->transform()->SetParent(pump->transform(), false);
            nozzle->transform()->SetLocalPosition(Vector3(-0.47f, 1.2f, side));
            nozzle->AddComponent<Rigidbody>()->isKinematic = true;
            auto* reach = nozzle->AddComponent<BoxCollider>();
            reach->size = Vector3(0.3f, 0.4f, 0.3f);
            reach->isTrigger = true;
            nozzle->AddComponent<RestCounter>()->scene = &s;
            GameObject* zone = GameObject::Create("PumpZone");
            zone->transform()->SetParent(pump->transform(), false);
            zone->transform()->SetLocalPosition(Vector3(-1.8f, 1.25f, side * 3.75f));
            auto* box = zone->AddComponent<BoxCollider>();
            box->size = Vector3(3, 2.5f, 3);
            box->isTrigger = true;
        }
    }
}

/// One fixed step of the resting scene; allocations_per_step is what the step asks of the heap.
void BM_PhysicsStepResting(benchmark::State& state) {
    Log::SetQuiet(true);
    Engine engine;
    RestingScene s;
    BuildResting(s);
    PhysicsWorld& world = PhysicsWorld::Of(engine);
    const long long steps =
        StepSettledWorld(state, world, 300, [&s] { s.collisionCallbacks = s.triggerCallbacks = 0; });
    state.counters["collision_stays_per_step"] = static_cast<double>(s.collisionCallbacks) / steps;
    state.counters["trigger_stays_per_step"] = static_cast<double>(s.triggerCallbacks) / steps;
    state.counters["trigger_pairs_left_untested"] = world.restingTriggerPairs();
}

/// A ray down the road that hits a post, and one that hits nothing but the ground far away.
void BM_Raycast(benchmark::State& state) {
    Log::SetQuiet(true);
    Engine engine;
    Scene s;
    BuildPatch(s);
    PhysicsWorld::Of(engine).SyncTransforms();
    const bool hitting = state.range(0) != 0;
    const Vector3 origin(hitting ? 6.0f : 0.0f, 0.75f, -60.0f);
    RaycastHit hit;
    int hits = 0;
    for (auto _ : state) {
        hits += Physics::Raycast(origin, Vector3(0, 0, 1), hit, 200, Physics::DefaultRaycastLayers,
                                 QueryTriggerInteraction::Ignore);
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit"] = hits > 0;
}

/// A short ground probe straight down, the kind a wheel or a foot makes.
void BM_RaycastGroundProbe(benchmark::State& state) {
    Log::SetQuiet(true);
    Engine engine;
    Scene s;
    BuildPatch(s);
    PhysicsWorld::Of(engine).SyncTransforms();
    RaycastHit hit;
    for (auto _ : state) {
        Physics::Raycast(Vector3(1, 1, 3), Vector3::down(), hit, 2);
        benchmark::DoNotOptimize(hit);
    }
}

void BM_SphereCast(benchmark::State& state) {
    Log::SetQuiet(true);
    Engine engine;
    Scene s;
    BuildPatch(s);
    PhysicsWorld::Of(engine).SyncTransforms();
    RaycastHit hit;
    for (auto _ : state) {
        Physics::SphereCast(Vector3(6, 0.75f, -60), 0.3f, Vector3(0, 0, 1), hit, 200);
        benchmark::DoNotOptimize(hit);
    }
}

/// A walking step of the player's controller on the patch.
void BM_CharacterControllerMove(benchmark::State& state) {
    Log::SetQuiet(true);
    Engine engine;
    Scene s;
    BuildPatch(s);
    GameObject* player = GameObject::Create("Player");
    player->transform()->SetPosition(Vector3(2, 1, -50));
    auto* cc = player->AddComponent<CharacterController>();
    int i = 0;
    for (auto _ : state) {
        // Back and forth so it never walks off the patch.
        const float dir = (i++ / 200) % 2 ? -1.0f : 1.0f;
        cc->Move(Vector3(0, -0.1f, 0.1f * dir));
    }
}

}  // namespace

BENCHMARK(BM_PhysicsStepBusy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStepAtRest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStepResting)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Raycast)->Arg(1)->Arg(0)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_RaycastGroundProbe)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_SphereCast)->Unit(benchmark::kNanosecond);
BENCHMARK(BM_CharacterControllerMove)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
