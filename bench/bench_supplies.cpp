// Cost of the carried items: one headless frame with N dropped cans lying on the ground (each
// counting down to the pool and holding its loose pose) and one can carried in a moving hand.
// The cans never leave, so every frame does the same work.
#include <benchmark/benchmark.h>
// Adding physics components needs Bullet's types complete.
#include <btBulletDynamicsCommon.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "game/scenes/SuppliesBuilder.h"
#include "game/supplies/InteractionTrigger.h"
#include "game/supplies/PickableHandler.h"
#include "game/trip/GameManager.h"
#include "game/trip/ObjectPool.h"

using namespace torvan;

namespace {

void ItemsFrame(benchmark::State& state) {
    Log::SetQuiet(true);
    Engine engine;
    const int loose = static_cast<int>(state.range(0));
    GameManager* gm = nullptr;
    GameObject* hand = nullptr;
    ItemTemplates templates;
    engine.CreateScene("Yard", [&](Scene& s) {
        GameObject* ground = s.CreateGameObject("Ground");
        ground->transform()->SetPosition(Vector3(0, -0.5f, 0));
        ground->AddComponent<BoxCollider>()->size = Vector3(200, 1, 200);
        GameObject* manager = s.CreateGameObject("GameManager");
        manager->AddComponent<ObjectPool>();
        gm = manager->AddComponent<GameManager>();
        templates = MakeItemTemplates(s, gm);
        hand = s.CreateGameObject("pickablesParent");
        hand->transform()->SetPosition(Vector3(0, 1.2f, -5));
        MakeInteractionTrigger(hand, gm);
    });
    ObjectPool* pool = GameManager::ObjectPool.Get();
    for (int i = 0; i < loose; ++i) {
        GameObject* can = pool->GetObject(templates.gasolineCan);
        can->transform()->SetPosition(Vector3(-20.0f + (i % 20) * 2.0f, 0.3f, 5.0f + (i / 20) * 2.0f));
        auto* item = can->GetComponent<PickableHandler>();
        item->notPicked = false;          // dropped, so it counts down
        item->waitForInteraction = 1e9f;  // but never reaches the pool during the run
        item->timer = item->waitForInteraction;
    }
    GameObject* carried = pool->GetObject(templates.engineOilCan);
    auto* item = carried->GetComponent<PickableHandler>();
    GameManager::SetPickableHandler(item);
    item->SetPickedPosition(hand->transform());
    item->SetIsPicked(true);
    engine.Simulate(2);  // the loose cans come to rest
    float x = 0;
    for (auto _ : state) {
        x = x > 10 ? -10 : x + 0.05f;
        hand->transform()->SetPosition(Vector3(x, 1.2f, -5));
        engine.Frame();
    }
    state.SetItemsProcessed(state.iterations() * (loose + 1));
}
BENCHMARK(ItemsFrame)->Arg(0)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
