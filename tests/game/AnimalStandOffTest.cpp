// A charging boar that has reached its target bites it but no longer pushes it: the car drives
// off and the player on foot stays where they stand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "game/animals/DamagePlayer.h"
#include "game/trip/CarController.h"
#include "tests/game/HuntFixture.h"
#include "tests/game/TripTestSupport.h"

using namespace torvan;

namespace {

float Flat(const Vector3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }
Vector3 Level(const Vector3& v) { return Vector3(v.x, 0, v.z); }

using AnimalStandOffTest = torvan::testing::HuntFixture;

// A boar at the car's front, biting it; then the pedal to the floor. The car moves off forward
// and gathers speed instead of being pushed back, and leaves the boar behind or under it.
TEST_F(AnimalStandOffTest, ACarAtFullThrottleGetsAwayFromABoarBitingItsFront) {
    auto& in = InputSystem::Get().CreateSource<ScriptedInputSource>();
    torvan::testing::TakeTheWheel(engine, in);
    Transform* c = car->transform();
    const auto* body = car->GetComponent<Rigidbody>();
    const Vector3 ahead = Level(c->forward()).normalized();
    const Vector3 start = c->position();
    const float facingCar = std::atan2(-ahead.x, -ahead.z) * Mathf::Rad2Deg;
    AnimalAI* boar = Spawn(AnimalKind::Boar, Vector3(start.x, 0, start.z) + ahead * 5, facingCar);
    engine.Simulate(3.5);  // it charges, reaches the bumper and bites
    ASSERT_EQ(boar->AIState, EAIState::attack);
    ASSERT_LT(carHealth->CurrentHealth(), 100) << "its mouth is on the car";
    EXPECT_LT(Flat(body->velocity()), 0.5f) << "the car at rest, neither pushed nor pushing";

    in.SetDriving(1, 0, 0, false);
    float topKmh = 0;
    for (int frame = 0; frame < 300; ++frame) {  // 6 s
        engine.Frame();
        topKmh = std::max(topKmh, Vector3::Dot(body->velocity(), Level(c->forward()).normalized()) * 3.6f);
    }
    const float gone = Vector3::Dot(c->position() - start, ahead);
    EXPECT_GT(topKmh, 20) << "moved " << gone << " m";
    EXPECT_GT(gone, 10) << "forward, not pushed back";
    EXPECT_GT(carHealth->CurrentHealth(), 0);
    const bool runOver = boar->AIState == EAIState::die || !boar->gameObject()->activeSelf();
    EXPECT_TRUE(runOver || Flat(boar->transform()->position() - c->position()) > 4)
        << "left behind or run over; state " << static_cast<int>(boar->AIState);
}

// A boar charging a player who stands still: once its mouth is on them it stays put and bites
// on its rhythm, each bite at least the mouth's delay after the last, without moving them.
TEST_F(AnimalStandOffTest, AStandingPlayerIsBittenEveryDelayButNotShoved) {
    const Vector3 stand = player->transform()->position();
    AnimalAI* boar = Spawn(AnimalKind::Boar, AtDistanceFrom(player, 3), -90);
    const auto* mouth = boar->gameObject()->GetComponentInChildren<DamagePlayer>();
    ASSERT_NE(mouth, nullptr);
    float shift = 0;
    float hurt = 0;
    std::vector<float> bitesAt;
    for (int frame = 0; frame < 450 && playerHealth->CurrentHealth() > 0; ++frame) {  // 9 s
        engine.Frame();
        shift = std::max(shift, Flat(player->transform()->position() - stand));
        const float lost = playerHealth->Health - playerHealth->CurrentHealth();
        if (lost > hurt) bitesAt.push_back(static_cast<float>(frame + 1) * 0.02f);
        hurt = lost;
    }
    EXPECT_EQ(boar->AIState, EAIState::attack);
    EXPECT_LT(shift, 0.05f) << "metres the player was moved";
    ASSERT_GE(bitesAt.size(), 3u) << "the bites go on";
    for (std::size_t i = 1; i < bitesAt.size(); ++i) {
        const float gap = bitesAt[i] - bitesAt[i - 1];
        EXPECT_GE(gap, mouth->delay - 0.03f) << "bite " << i;
        EXPECT_LE(gap, mouth->delay + boar->attckWaitTime) << "bite " << i << ": the next attack that may bite";
    }
}

}  // namespace
