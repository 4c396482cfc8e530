#include <gtest/gtest.h>

#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "game/scenes/TripScene.h"
#include "game/supplies/Interaction.h"
#include "game/supplies/PickableHandler.h"
#include "game/trip/GameManager.h"
#include "game/trip/CarController.h"
#include "tests/game/TripTestSupport.h"

using namespace torvan;

namespace {

TEST(AutopilotSurvivalProbe, Geometry) {
    Engine engine;
    engine.CreateScene("Trip", [](Scene& s) { BuildTripScene(s, GameOptions{.noConsumption = true}); });
    auto* input = &InputSystem::Get().CreateSource<ScriptedInputSource>();
    engine.Simulate(2);
    GameManager* gm = GameManager::Instance.Get();
    GameObject* player = gm->Player.Get();
    Transform* car = gm->PlayerCar->transform();
    std::printf("car at %f %f %f\n", car->position().x, car->position().y, car->position().z);
    std::printf("player at %f %f %f\n", player->transform()->position().x, player->transform()->position().y, player->transform()->position().z);
    Transform* hand = gm->pickablesParent.Get();
    std::printf("hand at %f %f %f\n", hand->position().x, hand->position().y, hand->position().z);
    auto report = [&](const char* what) {
        Vector3 h = car->InverseTransformPoint(hand->position());
        std::printf("%-12s hand car-local %.2f %.2f %.2f  interaction=%s pickable=%s\n", what, h.x, h.y, h.z,
                    GameManager::Interaction ? GameManager::Interaction->gameObject()->name.c_str() : "-",
                    GameManager::PickableHandler ? GameManager::PickableHandler->gameObject()->name.c_str() : "-");
    };
    (void)input;
    Interaction* lid = car->Find("Body/TrunkLid")->gameObject()->GetComponent<Interaction>();
    for (int open = 0; open < 2; ++open) {
        for (float pz : {-3.2f, -3.0f, -2.8f, -2.6f}) {
            for (float px : {-0.75f, -0.3f, 0.0f}) {
                player->transform()->SetPosition(car->TransformPoint(Vector3(px, 0.9f, pz)));
                player->transform()->SetRotation(car->rotation());
                engine.RunFrames(3);
                char buf[64];
                std::snprintf(buf, sizeof buf, "%s %.1f %.1f", open ? "open" : "closed", px, pz);
                report(buf);
                player->transform()->SetPosition(car->TransformPoint(Vector3(-8, 0.9f, -8)));
                engine.RunFrames(3);
            }
        }
        lid->Interact();
        engine.Simulate(1);
        std::printf("lid open %d\n", lid->isAlreadyOpened);
    }
}

}  // namespace
