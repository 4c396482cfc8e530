// Cost of the on-foot player: one headless frame (its physics step, input copy and look turns) of
// the built player walking in circles among 50 posts, and the grounded test a jump asks for.
#include <benchmark/benchmark.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/physics/BoxCollider.h"
#include "game/player/Controller.h"
#include "game/scenes/PlayerBuilder.h"

using namespace torvan;

namespace {

GameObject* BuildYard(Scene& scene, bool withPlayer = true) {
    GameObject* ground = scene.CreateGameObject("Ground");
    ground->transform()->SetPosition(Vector3(0, -0.5f, 0));
    ground->AddComponent<BoxCollider>()->size = Vector3(200, 1, 200);
    for (int i = 0; i < 50; ++i) {
        GameObject* post = scene.CreateGameObject("Post");
        post->transform()->SetPosition(Vector3(-20.0f + (i % 10) * 4.5f, 0.75f, -20.0f + (i / 10) * 9.0f));
        post->AddComponent<BoxCollider>()->size = Vector3(0.6f, 1.5f, 0.6f);
    }
    return withPlayer ? MakePlayer(scene, Vector3(1, 0, 1)) : nullptr;
}

void WalkingFrame(benchmark::State& state) {
    Log::SetQuiet(true);
    Engine engine;
    GameObject* player = nullptr;
    engine.CreateScene("Yard", [&player](Scene& s) { player = BuildYard(s); });
    auto& in = InputSystem::Get().CreateSource<ScriptedInputSource>();
    engine.RunFrames(10);
    in.SetAxis("Vertical", 1);
    in.SetAxis("Mouse X", 3);
    in.SetAxis("Mouse Y", 0.5f);
    for (auto _ : state) engine.Frame();
    benchmark::DoNotOptimize(player->transform()->position());
}
BENCHMARK(WalkingFrame);

// The same frame without the player, for the difference it makes.
void EmptyYardFrame(benchmark::State& state) {
    Log::SetQuiet(true);
    Engine engine;
    engine.CreateScene("Yard", [](Scene& s) { BuildYard(s, false); });
    engine.RunFrames(10);
    for (auto _ : state) engine.Frame();
}
BENCHMARK(EmptyYardFrame);

void GroundedTest(benchmark::State& state) {
    Log::SetQuiet(true);
    Engine engine;
    GameObject* player = nullptr;
    engine.CreateScene("Yard", [&player](Scene& s) { player = BuildYard(s); });
    engine.RunFrames(10);
    const Controller* controller = player->GetComponent<Controller>();
    for (auto _ : state) benchmark::DoNotOptimize(controller->IsGrounded());
}
BENCHMARK(GroundedTest);

}  // namespace

BENCHMARK_MAIN();
