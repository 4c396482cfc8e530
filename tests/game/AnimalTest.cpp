#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/core/Log.h"
#include "game/animals/AnimalRange.h"
#include "game/supplies/Interaction.h"
#include "game/player/takeDamage.h"
#include "game/trip/CarController.h"
#include "game/trip/ObjectPool.h"
#include "tests/game/HuntFixture.h"

using namespace torvan;

namespace {

float Flat(const Vector3& v) { return std::sqrt(v.x * v.x + v.z * v.z); }

class AnimalTest : public torvan::testing::HuntFixture {
protected:
    /// Active copies of the meat template within `radius` metres of `at` (flat distance).
    int MeatNear(const Vector3& at, float radius) const {
        int n = 0;
        for (const GameObject* o : Meats())
            if (Flat(o->transform()->position() - at) < radius) ++n;
        return n;
    }
    std::vector<GameObject*> Meats() const {
        std::vector<GameObject*> found;
        for (Transform* t : engine.FindObjectsOfType<Transform>())
            if (t->gameObject()->name == "Meat" && t->gameObject()->activeInHierarchy()) found.push_back(t->gameObject());
        return found;
    }
};

// A deer keeps to its route and runs along it at 1.8 times its walk when the player on foot
// comes within its reach (5 m): 9 m/s at 4 m, a 5 m/s walk at 6 m.
TEST_F(AnimalTest, ADeerRunsAtNineWhenThePlayerIsNearAndWalksAtFiveFurtherOff) {
    const struct {
        float distance, speed;
        const char* animation;
    } cases[] = {{4, 9, "run"}, {6, 5, "walk"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        AnimalAI* deer = Spawn(AnimalKind::Deer, AtDistanceFrom(player, c.distance));
        ASSERT_EQ(deer->AIType, EAIType::none);
        engine.Frame();
        EXPECT_EQ(deer->AIState, EAIState::patrol) << "a deer never attacks";
        EXPECT_FLOAT_EQ(deer->moveSpeed, c.speed);
        EXPECT_NEAR(Flat(deer->move), c.speed, 1e-4f);
        EXPECT_TRUE(deer->GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0).IsName(c.animation));
        engine.Simulate(0.1);
        EXPECT_NEAR(Flat(deer->GetComponent<Rigidbody>()->velocity()), c.speed, c.speed * 0.1f)
            << "the body really moves at that speed";
        deer->gameObject()->SetActive(false);
    }
}

// A charging animal notices the player at its reach on foot, and a player in the car at twice
// it: the car is noticed from 10 m.
TEST_F(AnimalTest, ABoarNoticesThePlayerInTheCarFromTenMetres) {
    hud->EnterCar();
    engine.Frame();
    ASSERT_FALSE(player->activeInHierarchy());
    const struct {
        float distance;
        EAIState state;
    } cases[] = {{9.8f, EAIState::attack}, {10.4f, EAIState::patrol}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        GameManager::CurrentAttackingAnimal = nullptr;
        AnimalAI* boar = Spawn(AnimalKind::Boar, AtDistanceFrom(car, c.distance, -1), 90);
        engine.Frame();
        EXPECT_EQ(boar->AIState, c.state);
        EXPECT_FLOAT_EQ(boar->normalAttackDistance, 10);
        const bool charging = c.state == EAIState::attack;
        EXPECT_EQ(GameManager::CurrentAttackingAnimal.Get(), nullptr) << "recorded from its first attack step on";
        engine.Frame();
        EXPECT_EQ(GameManager::CurrentAttackingAnimal.Get(), charging ? boar->gameObject() : nullptr);
        boar->gameObject()->SetActive(false);
    }
}

// In the attack state the attack animation starts 1.5 s in and every 1.5 s after; once the
// player's health is gone the animal gives up and patrols, and does not charge again.
TEST_F(AnimalTest, AttacksComeEveryOneAndAHalfSecondsUntilThePlayerIsDead) {
    AnimalAI* boar = Spawn(AnimalKind::Boar, AtDistanceFrom(player, 3), -90);
    auto* animator = boar->GetComponent<Animator>();
    playerHealth->canDamage = false;  // bites would end the fight too early to watch
    std::vector<float> attacks;
    float attackBegan = -1;
    bool wasAttacking = false;
    for (int step = 1; step <= 240; ++step) {  // 4.8 s
        engine.Frame();
        const float t = static_cast<float>(step) * 0.02f;
        if (attackBegan < 0 && boar->AIState == EAIState::attack) attackBegan = t;
        const bool attacking = animator->GetCurrentAnimatorStateInfo(0).IsName(AnimalAI::ANIM_ATTACK);
        if (attacking && !wasAttacking) attacks.push_back(t - attackBegan);
        wasAttacking = attacking;
    }
    ASSERT_GE(attackBegan, 0) << "the boar charged";
    ASSERT_EQ(attacks.size(), 3u);
    for (std::size_t i = 0; i < attacks.size(); ++i)
        EXPECT_NEAR(attacks[i], 1.5f * static_cast<float>(i + 1), 0.021f) << "attack " << i;

    playerHealth->canDamage = true;
    playerHealth->SetHealth(1000);
    engine.Frame();
    EXPECT_EQ(boar->AIState, EAIState::patrol) << "a dead player is left alone";
    engine.Simulate(2);
    EXPECT_EQ(boar->AIState, EAIState::patrol);
}

// Three hits of 40 kill a 100-point animal on the third: the notice at once, and 2 s later
// the animal is gone and meat lies where it fell. The body's receiver takes half of a hit, the
// head's all of it.
TEST_F(AnimalTest, ThreeHitsOfFortyKillAndLeaveMeatTwoSecondsLater) {
    AnimalAI* deer = Spawn(AnimalKind::Deer, player->transform()->position() + Vector3(40, -0.9f, 0));
    engine.Frame();
    const Transform* figure = deer->transform()->Find("Figure");
    deer->SetHealth(40);
    engine.Simulate(0.16);
    EXPECT_LT(figure->localPosition().z, -0.1f) << "a hit that doesn't kill jolts it back";
    engine.Simulate(0.3);
    EXPECT_NEAR(figure->localPosition().z, 0, 1e-4f) << "and it steadies again";
    deer->SetHealth(40);
    EXPECT_EQ(deer->AIState, EAIState::patrol);
    EXPECT_FALSE(hud->animalKilled->activeSelf());
    deer->SetHealth(40);
    EXPECT_EQ(deer->AIState, EAIState::die);
    EXPECT_TRUE(hud->animalKilled->activeSelf()) << "the notice at once";
    engine.Simulate(1.9);
    const Vector3 fell = deer->transform()->position();
    EXPECT_TRUE(deer->gameObject()->activeSelf());
    EXPECT_EQ(MeatNear(fell, 1), 0) << "not yet";
    EXPECT_TRUE(deer->GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0).IsName(AnimalAI::ANIM_DIE));
    deer->SetHealth(10);  // dead is dead: a further hit neither revives nor moves it
    EXPECT_EQ(deer->AIState, EAIState::die);
    engine.Simulate(2.05);
    EXPECT_FALSE(deer->gameObject()->activeSelf()) << "gone";
    ASSERT_EQ(MeatNear(fell, 0.2f), 1) << "meat where it fell";

    // Eaten, it fills the player up and goes back to the pool.
    GameObject* cut = Meats().front();
    gm->FoodLevel = 30;
    cut->GetComponent<Interaction>()->Interact();
    EXPECT_FLOAT_EQ(gm->FoodLevel, 100);
    EXPECT_FALSE(cut->activeSelf());

    // Brought back (a recycled patch does this) it is whole and patrols again.
    deer->gameObject()->SetActive(true);
    EXPECT_EQ(deer->AIState, EAIState::patrol);
    EXPECT_FLOAT_EQ(deer->currentHealth, 100);

    // The receivers route to it: the body halves a hit, the skull takes it all.
    deer->GetComponent<takeDamage>()->HIT(40);
    EXPECT_FLOAT_EQ(deer->currentHealth, 80);
    deer->transform()->Find("Figure/Head/Skull")->gameObject()->GetComponent<takeDamage>()->HIT(40);
    EXPECT_FLOAT_EQ(deer->currentHealth, 40);
}

// The car at 29 km/h pushes an animal aside; at 30 it kills it, and leaves no meat.
TEST_F(AnimalTest, TheCarKillsFromThirtyKilometresAnHourAndLeavesNoMeat) {
    const struct {
        float kmh;
        bool dies;
    } cases[] = {{29, false}, {30, true}};
    Transform* carT = car->transform();
    auto* body = car->GetComponent<Rigidbody>();
    const Vector3 start = carT->position();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kmh);
        carT->SetPosition(start);
        body->SetVelocity(Vector3::zero());
        engine.Frame();
        // Crosswise, a step's drive ahead of the bumper; the car held at its speed into it.
        AnimalAI* deer = Spawn(AnimalKind::Deer, carT->position() + carT->forward() * 2.65f - Vector3(0, carT->position().y, 0),
                               90);
        for (int frame = 0; frame < 15; ++frame) {
            body->SetVelocity(carT->forward() * (c.kmh / 3.6f));
            engine.Frame();
        }
        EXPECT_EQ(deer->AIState == EAIState::die, c.dies);
        EXPECT_EQ(hud->animalKilled->activeSelf(), c.dies);
        const Vector3 at = deer->transform()->position();
        engine.Simulate(2.1);
        EXPECT_EQ(deer->gameObject()->activeSelf(), !c.dies);
        EXPECT_EQ(MeatNear(at, 5), 0) << "never meat from the car";
    }
}

// Walking, the legs swing about the hip in diagonal pairs while the feet's IK keeps every hoof
// on the ground; dying, the figure ends on its side. The feet are planted only while the animal
// is seen, and headless nothing is, so the test plants them whether seen or not.
TEST_F(AnimalTest, AWalkSwingsTheLegsWithTheHoovesOnTheGroundAndADeathLaysItDown) {
    AnimalAI* deer = Spawn(AnimalKind::Deer, player->transform()->position() + Vector3(40, -0.9f, 0));
    const std::vector<Animator*> rigs = deer->gameObject()->GetComponentsInChildren<Animator>();
    ASSERT_EQ(rigs.size(), 2u) << "hind legs and forelegs";
    for (Animator* rig : rigs) {
        ASSERT_TRUE(rig->cullIKBy) << "unseen, nothing to plant";
        rig->cullIKBy = nullptr;
    }
    Transform* figure = deer->transform()->Find("Figure");
    Transform* legs[4] = {figure->Find("LegFL"), figure->Find("LegFR"), figure->Find("LegBL"), figure->Find("LegBR")};
    engine.Simulate(2.6);  // the feet's IK fully in
    float lowest = 1, highest = -1, widest = 0;
    for (int frame = 0; frame < 50; ++frame) {
        engine.Frame();
        // Hoof ahead of or behind the hip, in the body's frame.
        auto reach = [&](int i) {
            return deer->transform()->InverseTransformPoint(legs[i]->Find("Knee/Hoof")->position()).z -
                   deer->transform()->InverseTransformPoint(legs[i]->position()).z;
        };
        EXPECT_NEAR(reach(0), reach(3), 0.08f) << "front left with back right";
        EXPECT_NEAR(reach(1), reach(2), 0.08f) << "front right with back left";
        const float swing = std::abs(reach(0));
        widest = std::max(widest, swing);
        for (Transform* leg : legs) {
            const float sole = leg->Find("Knee/Hoof")->position().y - HOOF_HEIGHT * 0.5f;
            lowest = std::min(lowest, sole);
            highest = std::max(highest, sole);
        }
    }
    EXPECT_GT(widest, 0.2f) << "the hooves swing out ahead and behind";
    EXPECT_NEAR(lowest, 0, 0.02f) << "hooves on the ground";
    EXPECT_NEAR(highest, 0, 0.02f) << "and none lifted off it";

    deer->SetHealth(1000);
    engine.Simulate(1);
    EXPECT_GT(Vector3::Angle(figure->up(), Vector3::up()), 70) << "lying on its side";
}

// The road's animals far from the player are out of play and come back on the way in; one that
// was killed stays dead however near the player comes.
TEST_F(AnimalTest, FarAnimalsAreOutOfPlayUntilThePlayerComesNearAndTheDeadStayDead) {
    std::vector<AnimalAI*> road;
    AnimalRange* range = nullptr;
    for (const char* patch : {"Patch2", "Patch1"}) {
        GameObject* p = GameObject::Find(patch);
        ASSERT_NE(p, nullptr) << patch;
        range = p->GetComponent<AnimalRange>();
        ASSERT_NE(range, nullptr) << patch;
        for (const Ref<AnimalAI>& a : range->animals) road.push_back(a.Get());
    }
    ASSERT_GE(road.size(), 20u) << "animals along both patches";
    engine.Simulate(1);
    const Vector3 at = player->transform()->position();
    for (AnimalAI* a : road) {
        const float d = Vector3::Distance(a->transform()->position(), at);
        if (d > range->wakeDistance + range->margin) {
            EXPECT_FALSE(a->gameObject()->activeSelf()) << d;
        } else if (d < range->wakeDistance) {
            EXPECT_TRUE(a->gameObject()->activeSelf()) << d;
        }
    }

    // Two far ones on this patch: one killed first (it dies where it rests), then the player walks up.
    std::vector<AnimalAI*> far;
    for (const Ref<AnimalAI>& a : range->animals)
        if (a && !a->gameObject()->activeSelf() && far.size() < 2) far.push_back(a.Get());
    ASSERT_EQ(far.size(), 2u);
    far[1]->gameObject()->SetActive(true);
    far[1]->SetHealth(1000);
    engine.Simulate(2.5);
    ASSERT_FALSE(far[1]->gameObject()->activeSelf()) << "dead and gone";
    for (AnimalAI* a : far) {
        player->transform()->SetPosition(a->transform()->position() + Vector3(20, 1, 0));
        engine.Simulate(0.6);
    }
    EXPECT_TRUE(far[0]->gameObject()->activeSelf()) << "back in play near the player";
    EXPECT_EQ(far[0]->AIState, EAIState::patrol);
    EXPECT_FALSE(far[1]->gameObject()->activeSelf()) << "the dead stay dead";
}

}  // namespace
