#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/ui/Image.h"
#include "game/animals/DamagePlayer.h"
#include "game/player/takeDamage.h"
#include "tests/game/HuntFixture.h"

using namespace torvan;

namespace {

class HealthTest : public torvan::testing::HuntFixture {
protected:
    takeDamage* Receiver(const GameObject* owner, const char* part) const {
        Transform* t = owner->transform()->Find(part);
        EXPECT_NE(t, nullptr) << part;
        return t ? t->gameObject()->GetComponent<takeDamage>() : nullptr;
    }
};

// A hit on each of the player's zones reaches the player's health scaled by its part, and
// flashes the view red; the car's receiver takes half like a body.
TEST_F(HealthTest, HitsAreScaledByTheBodyPartTheyLandOn) {
    const struct {
        const char* zone;
        float after;
    } cases[] = {{"HitBody", 80}, {"HitArmLeft", 90}, {"HitArmRight", 90}, {"HitHead", 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone);
        playerHealth->ResetHealth();
        hud->damageEffect->SetActive(false);
        takeDamage* zone = Receiver(player, c.zone);
        ASSERT_NE(zone, nullptr);
        zone->HIT(40);
        EXPECT_FLOAT_EQ(playerHealth->CurrentHealth(), c.after);
        EXPECT_TRUE(hud->damageEffect->activeSelf()) << "the red flash";
        EXPECT_FLOAT_EQ(carHealth->CurrentHealth(), 100) << "the car is not hurt by the player's wounds";
    }
    car->GetComponent<takeDamage>()->HIT(40);
    EXPECT_FLOAT_EQ(carHealth->CurrentHealth(), 80);
    EXPECT_FALSE(hud->failedPanel->activeSelf());

    // The HUD's bars show what is left: the player's 60 of 100 and the car's 80.
    engine.Frame();
    auto fill = [](const char* name) {
        const GameObject* o = GameObject::Find(name);
        EXPECT_NE(o, nullptr) << name;
        return o ? o->GetComponent<Image>()->fillAmount() : -1.0f;
    };
    EXPECT_FLOAT_EQ(fill("PlayerHealthFill"), 0.6f);
    EXPECT_FLOAT_EQ(fill("CarHealthFill"), 0.8f);
}

// Health at 0, the player's or the car's, fails the trip: the log line, the weapon put away and
// the failure panel; again at every further hit. With damage off no health is lost, but a hit
// taken at 0 still fails the trip. A continue makes both whole.
TEST_F(HealthTest, NoHealthLeftFailsTheTripAndAContinueRestoresBoth) {
    for (const bool carDies : {false, true}) {
        SCOPED_TRACE(carDies ? "the car" : "the player");
        hud->SelectWeapon(0);
        ASSERT_EQ(GameManager::WeaponIndex, 0);
        LogCapture log;
        GameObject* victim = carDies ? car : player;
        PlayerHealth* health = carDies ? carHealth : playerHealth;
        takeDamage* receiver = carDies ? victim->GetComponent<takeDamage>() : Receiver(player, "HitHead");
        // Hits that leave 1 and then 0, whatever the part's factor.
        const float factor = takeDamage::Factor(receiver->damageType);
        receiver->HIT(99 / factor);
        EXPECT_FALSE(hud->failedPanel->activeSelf()) << "1 left";
        receiver->HIT(1 / factor);
        EXPECT_FLOAT_EQ(health->CurrentHealth(), 0);
        EXPECT_TRUE(hud->failedPanel->activeSelf());
        EXPECT_EQ(GameManager::WeaponIndex, -1) << "no weapon in the hands of the dead";
        EXPECT_EQ(log.Count("Failed! Dead"), 1);

        hud->failedPanel->SetActive(false);
        health->canDamage = false;
        receiver->HIT(10);
        EXPECT_FLOAT_EQ(health->CurrentHealth(), 0) << "no damage taken";
        EXPECT_TRUE(hud->failedPanel->activeSelf()) << "but still dead";
        EXPECT_EQ(log.Count("Failed! Dead"), 2);
        health->canDamage = true;

        hud->ContinueGameReward();
        EXPECT_FLOAT_EQ(playerHealth->CurrentHealth(), 100);
        EXPECT_FLOAT_EQ(carHealth->CurrentHealth(), 100);
        EXPECT_FALSE(hud->failedPanel->activeSelf());
    }
}

// A boar held against the player with its mouth in the player's body: it bites only while its
// animation is "attack", once on touching and then every `delay` (2 s) while the touch lasts.
TEST_F(HealthTest, BitesLandOnlyInTheAttackAnimationAndRepeatAfterTheDelay) {
    for (const bool attacking : {false, true}) {
        SCOPED_TRACE(attacking ? "attack" : "walk");
        playerHealth->ResetHealth();
        // Far from the player, so nothing touches until it is moved in.
        AnimalAI* boar = Spawn(AnimalKind::Boar, player->transform()->position() + Vector3(30, -0.9f, 0));
        boar->SetEnabled(false);  // held still, its animation set by hand
        auto* body = boar->GetComponent<Rigidbody>();
        body->isKinematic = true;
        auto* animator = boar->GetComponent<Animator>();
        auto* bite = boar->gameObject()->GetComponentInChildren<DamagePlayer>();
        ASSERT_NE(bite, nullptr);
        engine.Frame();

        // The mouth into the player's body zone from the front, the boar facing the player, so
        // it touches the body and neither arm.
        const Transform* mouth = bite->transform();
        const Transform* self = player->transform();
        const Vector3 zone = self->Find("HitBody")->position() + self->forward() * 0.1f;
        boar->transform()->SetRotation(self->rotation() * Quaternion::Euler(0, 180, 0));
        boar->transform()->SetPosition(boar->transform()->position() + Vector3(zone.x, mouth->position().y, zone.z) -
                                       mouth->position());
        const char* state = attacking ? AnimalAI::ANIM_ATTACK : AnimalAI::ANIM_WALK;
        float hurt = 0;
        std::vector<float> bitesAt;
        for (int frame = 0; frame < 260; ++frame) {  // 5.2 s
            animator->Play(state, 0);  // from its start each frame: never over
            engine.Frame();
            const float lost = playerHealth->Health - playerHealth->CurrentHealth();
            if (lost > hurt) bitesAt.push_back(static_cast<float>(frame + 1) * 0.02f);
            hurt = lost;
        }
        if (!attacking) {
            EXPECT_TRUE(bitesAt.empty()) << "no bite outside the attack animation";
            EXPECT_FLOAT_EQ(playerHealth->CurrentHealth(), 100);
        } else {
            ASSERT_EQ(bitesAt.size(), 3u) << "on touching, then 2 s and 4 s later; first at " << bitesAt[0] << ", then "
                                          << bitesAt[1] << ", " << bitesAt[2] << ", " << bitesAt[3];
            EXPECT_NEAR(bitesAt[1] - bitesAt[0], 2, 0.03f);
            EXPECT_NEAR(bitesAt[2] - bitesAt[1], 2, 0.03f);
            EXPECT_FLOAT_EQ(playerHealth->CurrentHealth(), 100 - 3 * 12.5f) << "25 at the body's half";
        }
        boar->gameObject()->SetActive(false);
    }
}

// A boar biting the car hurts the car, not the player sitting in it.
TEST_F(HealthTest, ABiteOnTheCarHurtsTheCar) {
    hud->EnterCar();
    engine.Frame();
    AnimalAI* boar = Spawn(AnimalKind::Boar, car->transform()->position() + Vector3(30, -car->transform()->position().y, 0));
    boar->SetEnabled(false);
    boar->GetComponent<Rigidbody>()->isKinematic = true;
    auto* animator = boar->GetComponent<Animator>();
    const Transform* mouth = boar->gameObject()->GetComponentInChildren<DamagePlayer>()->transform();
    engine.Frame();
    // Facing the car's left flank, the mouth just inside it.
    const Transform* c = car->transform();
    const Vector3 flank = c->position() - c->right() * 0.85f + Vector3(0, mouth->position().y, 0);
    boar->transform()->SetRotation(Quaternion::LookRotation(c->right()));
    boar->transform()->SetPosition(boar->transform()->position() + flank - mouth->position());
    for (int frame = 0; frame < 10; ++frame) {
        animator->Play(AnimalAI::ANIM_ATTACK, 0);
        engine.Frame();
    }
    EXPECT_FLOAT_EQ(carHealth->CurrentHealth(), 100 - 12.5f) << "one bite at the body's half";
    EXPECT_FLOAT_EQ(playerHealth->CurrentHealth(), 100);
}

}  // namespace
