#pragma once
// The real trip scene, headless and past the teaching trips, with helpers to stand animals
// about the player for the health, bite and animal tests.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"
#include "game/animals/AnimalAI.h"
#include "game/hud/GUIManager.h"
#include "game/player/PlayerHealth.h"
#include "game/profile/GameData.h"
#include "game/scenes/GameScenes.h"
#include "game/scenes/TripScene.h"
#include "game/scenes/Wildlife.h"
#include "game/trip/GameManager.h"

namespace torvan::testing {

class HuntFixture : public ::testing::Test {
protected:
    void SetUp() override {
        GameData::Instance()->SetTutorialNumber(10);
        engine.CreateScene("Trip", [this](Scene& s) {
            scene = &s;
            BuildTripScene(s, GameOptions{.noConsumption = true});
        });
        gm = GameManager::Instance.Get();
        hud = GUIManager::Instance.Get();
        ASSERT_TRUE(gm && hud);
        player = gm->Player.Get();
        car = gm->PlayerCar.Get();
        ASSERT_TRUE(player && car);
        playerHealth = player->GetComponent<PlayerHealth>();
        carHealth = car->GetComponent<PlayerHealth>();
        ASSERT_TRUE(playerHealth && carHealth);
        if (const auto* placed = engine.FindObjectOfType<AnimalAI>()) meat = placed->meatTemplate.Get();
        engine.Simulate(0.5);  // the player settles on the ground
    }

    /// An animal with the game's own values, standing at `at` (world metres) turned `yaw`
    /// degrees from +z.
    AnimalAI* Spawn(AnimalKind kind, const Vector3& at, float yaw = 0) {
        GameObject* a = MakeAnimal(*scene, kind, AnimalSettings{}, meat);
        a->transform()->SetPosition(at);
        a->transform()->SetLocalEulerAngles(Vector3(0, yaw, 0));
        // Made during play its parts woke as they were added; enabled again it starts like a
        // placed animal, its route built where it now stands.
        a->SetActive(false);
        a->SetActive(true);
        return a->GetComponent<AnimalAI>();
    }

    /// A point on the ground `distance` metres from the player's (or the car's) origin, which
    /// stands higher than the ground, `sideways` along x.
    Vector3 AtDistanceFrom(const GameObject* target, float distance, float sideways = 1) const {
        const Vector3 from = target->transform()->position();
        const float rise = from.y;  // the ground is at 0
        const float flat = std::sqrt(std::max(distance * distance - rise * rise, 0.0f));
        return Vector3(from.x + sideways * flat, 0, from.z);
    }

    Engine engine;
    Scene* scene = nullptr;
    GameManager* gm = nullptr;
    GUIManager* hud = nullptr;
    GameObject* player = nullptr;
    GameObject* car = nullptr;
    PlayerHealth* playerHealth = nullptr;
    PlayerHealth* carHealth = nullptr;
    GameObject* meat = nullptr;
};

}  // namespace torvan::testing
