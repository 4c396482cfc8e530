/*
 * Tests the guns, blades and launchers, from a press of fire to the health a target loses. In most
 * tests a scripted press reaches the weapon through its InputManager; the weapon then either casts
 * a ray at once or launches a pooled body, and a takeDamage receiver passes the hit on to the
 * health. Impacts and bolts come out of the ObjectPool and go back after a delay, so the pool and
 * the GameManager are set up before a weapon is. Time moves only when a test runs frames, which
 * lets the tests look just before and just after a moment that matters. The later tests build the
 * whole trip scene and check the same weapons through the player's slots, the HUD and the hands.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"
#include "game/animals/AnimalAI.h"
#include "game/hud/GUIManager.h"
#include "game/profile/GameData.h"
#include "game/scenes/TripScene.h"
#include "game/scenes/Wildlife.h"
#include "game/player/Controller.h"
#include "game/player/InputManager.h"
#include "game/player/PlayerHealth.h"
#include "game/player/SetIK.h"
#include "game/player/takeDamage.h"
#include "game/trip/GameManager.h"
#include "game/trip/ObjectPool.h"
#include "game/trip/ReturnToPool.h"
#include "game/weapons/FPSWeaponsController.h"
#include "game/weapons/Projectile.h"
#include "game/weapons/Weapon.h"
#include "game/weapons/WeaponTuning.h"
#include "game/weapons/weaponCotroller.h"

using namespace torvan;

namespace {

// A weapon as the scene wires one: its input, its controller with the component's own defaults,
// and a muzzle at 1.5 m, looking down +z.
struct Gun {
    // These pointers own nothing; the objects belong to the engine's scene and go with it.
    GameObject* object = nullptr;
    weaponCotroller* weapon = nullptr;
    GameObject* muzzle = nullptr;
};

class WeaponsTest : public ::testing::Test {
protected:
    void SetUp() override {
        in = &InputSystem::Get().CreateSource<ScriptedInputSource>();
        GameObject* root = GameObject::Create("GameManager");
        pool = root->AddComponent<ObjectPool>();
        root->AddComponent<GameManager>();
        impact = engine.activeScene().CreatePrefab("BulletImpact");
        // Bursts five particles as soon as a copy wakes, so a live particle count proves that the
        // effect really played.
        impact->AddComponent<ParticleSystem>()->playOnAwake = true;
        impact->GetComponent<ParticleSystem>()->burstCount = 5;
        auto* back = impact->AddComponent<ReturnToPool>();
        back->delay = 1;
        // An impact shares the pool's return component with bolts, so its damage is switched off
        // to keep a mere effect from hurting what it touches.
        back->canDamage = false;
    }

    // With start true, one frame runs so the weapon is ready to fire. Pass false when fields such
    // as canSpawnBullet, isCrossBow or bullet must be in place before the weapon's first frame,
    // and run that frame in the test.
    Gun MakeGun(bool start = true) {
        Gun g;
        g.object = GameObject::Create("Gun");
        g.object->transform()->SetPosition(Vector3(0, 1.5f, 0));
        g.object->AddComponent<InputManager>()->controllerType = InputManager::outputType::weaponController;
        g.weapon = g.object->AddComponent<weaponCotroller>();
        g.muzzle = GameObject::Create("FireSpot");
        // Parented without keeping its world position, so the muzzle sits at the gun's own origin
        // and moves with it.
        g.muzzle->transform()->SetParent(g.object->transform(), false);
        g.weapon->fireSpot = g.muzzle;
        g.weapon->bulletEffect = impact;
        g.weapon->damageAmount = 40;
        if (start) engine.Frame();
        return g;
    }

    // A bolt or dart: a small real body that goes back to the pool after `delay`.
    GameObject* MakeArrow(float damage, float delay = 3) {
        // A prefab, so it never flies itself. Shots are copies taken through the pool, which files
        // them under the name "Arrow".
        GameObject* a = engine.activeScene().CreatePrefab("Arrow");
        a->AddComponent<Rigidbody>()->mass = 0.05f;
        a->AddComponent<SphereCollider>()->radius = 0.03f;
        a->AddComponent<Projectile>();
        auto* back = a->AddComponent<ReturnToPool>();
        back->delay = delay;
        back->damageAmount = damage;
        return a;
    }

    // Something that takes hits on its body part, with 100 points of health.
    PlayerHealth* MakeTarget(const Vector3& at, const Vector3& size = Vector3(1, 2, 1)) {
        GameObject* t = GameObject::Create("Target");
        t->transform()->SetPosition(at);
        t->AddComponent<BoxCollider>()->size = size;
        auto* health = t->AddComponent<PlayerHealth>();
        // A hit on the body counts half, so the gun's 40 takes 20 of the 100 points. The expected
        // health values below follow from this.
        t->AddComponent<takeDamage>()->damageType = takeDamage::collisionType::body;
        return health;
    }

    // It has no damage receiver, so a shot can strike it while LastHit stays null. As a trigger it
    // doesn't stop shots either.
    GameObject* MakeWall(const Vector3& at, const Vector3& size, bool trigger = false) {
        GameObject* w = GameObject::Create(trigger ? "Zone" : "Wall");
        w->transform()->SetPosition(at);
        auto* box = w->AddComponent<BoxCollider>();
        box->size = size;
        box->isTrigger = trigger;
        return w;
    }

    // Takes the count from before the shooting, as the weapon itself keeps just the rounds that
    // are left.
    int Fired(const Gun& g, int magazineBefore) const { return magazineBefore - g.weapon->magazine; }

    Engine engine;
    ScriptedInputSource* in = nullptr;
    ObjectPool* pool = nullptr;
    GameObject* impact = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Rate of fire, magazine and reload.

TEST_F(WeaponsTest, HoldingFireWithTheDefaultsFires20ASecondUntilTheMagazineIsEmpty) {
    Gun g = MakeGun();
    ASSERT_EQ(g.weapon->magazine, 30);
    EXPECT_EQ(g.weapon->amo, 90) << "three spare magazines";
    in->Press("Fire1");
    // Shots are 0.05 s apart but frames 0.02 s, so a shot falls due between frames. The weapon has
    // to carry the remainder over: waiting three whole frames after each shot would give 17 shots
    // in these 50 frames, not 20.
    engine.RunFrames(50);  // one second at 50 frames a second
    EXPECT_EQ(Fired(g, 30), 20);
    // Stops one frame short of the last shot. The thirtieth comes 29 gaps after the first, and 29
    // × 0.05 is 1.45 s, so the checks on both sides of the next frame pin the rate down closely.
    engine.RunFrames(24);
    EXPECT_EQ(g.weapon->magazine, 1);
    engine.Frame();
    EXPECT_EQ(g.weapon->magazine, 0) << "the thirtieth shot, 1.45 s after the first";
    EXPECT_EQ(g.weapon->amo, 90) << "no reload without R";
}

TEST_F(WeaponsTest, AnEmptyMagazineWithoutAReloadFiresNothing) {
    Gun g = MakeGun();
    // Stands in the line of fire, so a shot that did go off would leave an impact to be found.
    MakeWall(Vector3(0, 1.5f, 6), Vector3(4, 4, 0.5f));
    g.weapon->magazine = 0;
    in->Press("Fire1");
    engine.Simulate(0.5);
    EXPECT_EQ(g.weapon->magazine, 0);
    // The search passes over the impact prefab, which has this component too, so an empty list
    // means that no copy was spawned.
    EXPECT_TRUE(engine.FindObjectsOfType<ReturnToPool>().empty()) << "no shot, so no impact";
}

// The rounds moved are the smaller of the space in the 30-round magazine and the reserve. From 12
// and 60 there is space for 18, which leaves 30 and 42.
struct ReloadCase {
    int magazine, reserve;
    int magazineAfter, reserveAfter;
};

// Adds the table row to the weapon fixture, so each row runs with its own new engine, pool and
// gun.
class ReloadTableTest : public WeaponsTest, public ::testing::WithParamInterface<ReloadCase> {};

TEST_P(ReloadTableTest, AFinishedReloadTopsTheMagazineUpFromTheReserve) {
    const ReloadCase c = GetParam();
    Gun g = MakeGun();
    g.weapon->magazine = c.magazine;
    g.weapon->amo = c.reserve;
    in->TapKey(KeyCode::R);
    engine.Frame();
    EXPECT_TRUE(g.weapon->IsReloading());
    // 2.5 s on the timer, done when it falls to 1: a reload takes 1.5 s.
    engine.Simulate(1.4);
    EXPECT_TRUE(g.weapon->IsReloading());
    EXPECT_EQ(g.weapon->magazine, c.magazine) << "nothing moves until the reload ends";
    // 1.4 s and 0.2 s together pass the 1.5 s mark, so the reload must end between the two sets of
    // checks.
    engine.Simulate(0.2);
    EXPECT_FALSE(g.weapon->IsReloading());
    EXPECT_EQ(g.weapon->magazine, c.magazineAfter);
    EXPECT_EQ(g.weapon->amo, c.reserveAfter);
}

// The last row starts with a full magazine: the reload still runs its whole time but moves no
// rounds.
INSTANTIATE_TEST_SUITE_P(Weapons, ReloadTableTest,
                         ::testing::Values(ReloadCase{12, 10, 22, 0},  // the reserve runs dry
                                           ReloadCase{12, 60, 30, 42},
                                           ReloadCase{0, 5, 5, 0}, ReloadCase{30, 60, 30, 60}));

TEST_F(WeaponsTest, RWithAnEmptyReserveOrDuringAReloadDoesNothing) {
    Gun g = MakeGun();
    g.weapon->magazine = 3;
    g.weapon->amo = 0;
    in->TapKey(KeyCode::R);
    engine.Frame();
    EXPECT_FALSE(g.weapon->IsReloading()) << "nothing to load";
    EXPECT_EQ(g.weapon->magazine, 3);

    g.weapon->amo = 40;
    in->TapKey(KeyCode::R);
    engine.Frame();
    ASSERT_TRUE(g.weapon->IsReloading());
    engine.Simulate(1.0);
    // A second R about 1 s in. Had it restarted the timer, the reload would end near 2.5 s and
    // still be running at the check below, about 1.5 s after the start.
    in->TapKey(KeyCode::R);  // would start the 1.5 s over
    engine.Frame();
    in->Press("Fire1");
    engine.Simulate(0.3);
    EXPECT_EQ(g.weapon->magazine, 3) << "no shot while reloading";
    // Let go before the reload ends, or the held button would start emptying the new magazine and
    // the count of 30 would be off.
    in->Release("Fire1");
    engine.Simulate(0.2);
    EXPECT_FALSE(g.weapon->IsReloading()) << "the first reload ends on its own time";
    EXPECT_EQ(g.weapon->magazine, 30);
    // The magazine held 3 and took 27, and 40 − 27 leaves 13.
    EXPECT_EQ(g.weapon->amo, 13);
}

TEST_F(WeaponsTest, ABladeSwingsWithoutRoundsAndHasNothingToReload) {
    Gun g = MakeGun();
    g.weapon->isMelee = true;
    // Two swings a second, so the held button strikes every 0.5 s. The four swings in 1.9 s take
    // 20 points each and leave the target with 20.
    g.weapon->fireRate = 2;
    g.weapon->magazine = 1;
    g.weapon->amo = 0;
    // One metre deep and centred at 1.5 m, so its near face is 1 m from the blade.
    PlayerHealth* target = MakeTarget(Vector3(0, 1.5f, 1.5f));
    in->Press("Fire1");
    engine.Simulate(1.9);  // swings at 0, 0.5, 1.0 and 1.5 s
    EXPECT_FLOAT_EQ(target->CurrentHealth(), 100 - 4 * 40 * 0.5f);
    EXPECT_EQ(g.weapon->magazine, 1);
    in->TapKey(KeyCode::R);
    engine.Frame();
    EXPECT_FALSE(g.weapon->IsReloading());
}

// ---------------------------------------------------------------------------------------------
// Hit-scan hits.

TEST_F(WeaponsTest, AShotAtAWallLeavesAnImpactThatGoesBackToThePoolAndDealsNoDamage) {
    Gun g = MakeGun();
    // The wall is 1 m deep and centred at 10 m, so its near face, where the impact belongs, is at
    // 9.5 m.
    MakeWall(Vector3(0, 1.5f, 10), Vector3(4, 4, 1));
    // A trigger volume (a pump's reach) on the way stops nothing.
    MakeWall(Vector3(0, 1.5f, 4), Vector3(3, 3, 3), true);
    g.weapon->fireRate = 1;
    in->Tap("Fire1");
    engine.Frame();
    EXPECT_EQ(g.weapon->LastHit(), nullptr) << "a wall takes no damage";
    std::vector<ReturnToPool*> effects = engine.FindObjectsOfType<ReturnToPool>();
    ASSERT_EQ(effects.size(), 1u);
    GameObject* effect = effects[0]->gameObject();
    EXPECT_NEAR(effect->transform()->position().z, 9.5f, 1e-3f) << "on the wall's face";
    EXPECT_NEAR(Vector3::Dot(effect->transform()->forward(), Vector3(0, 0, -1)), 1, 1e-4f)
        << "facing back along the surface normal";
    EXPECT_GT(effect->GetComponent<ParticleSystem>()->particleCount(), 0);

    // Covers two waits at once: the effect's 1 s before it goes back to the pool, and the 1 s
    // between shots at this fire rate.
    engine.Simulate(1.1);
    EXPECT_FALSE(effect->activeSelf()) << "cleaned up";
    EXPECT_EQ(pool->Pooled("BulletImpact"), 1u);
    in->Tap("Fire1");
    engine.Frame();
    // The pool is empty again because the second shot took the waiting effect out instead of
    // making another.
    EXPECT_EQ(pool->Pooled("BulletImpact"), 0u);
    EXPECT_TRUE(effect->activeSelf()) << "the next impact is the same object";
}

TEST_F(WeaponsTest, AShotAtATargetCallsItsReceiverAndPushesABody) {
    Gun g = MakeGun();
    PlayerHealth* target = MakeTarget(Vector3(0, 1.5f, 20));
    g.weapon->fireRate = 1;
    in->Tap("Fire1");
    engine.Frame();
    ASSERT_NE(g.weapon->LastHit(), nullptr);
    EXPECT_EQ(g.weapon->LastHit()->gameObject(), target->gameObject());
    EXPECT_FLOAT_EQ(target->CurrentHealth(), 80) << "40 at the body is halved";

    // Out of range: the default 50 m.
    target->gameObject()->transform()->SetPosition(Vector3(0, 1.5f, 51));
    // At one shot a second the next tap would be ignored without this wait.
    engine.Simulate(1.0);
    in->Tap("Fire1");
    engine.Frame();
    // The near face is now at 50.5 m, just past the range. A miss also clears LastHit, which would
    // otherwise still name the target from the shot before.
    EXPECT_EQ(g.weapon->LastHit(), nullptr);
    EXPECT_FLOAT_EQ(target->CurrentHealth(), 80);

    GameObject* crate = MakeWall(Vector3(0, 1.5f, 5), Vector3(0.5f, 0.5f, 0.5f));
    auto* body = crate->AddComponent<Rigidbody>();
    // Without this the crate would fall out of the line of fire during the second of waiting that
    // follows.
    body->useGravity = false;
    engine.Simulate(1.0);
    in->Tap("Fire1");
    engine.Frame();
    // The push shows in the body's velocity after physics has stepped, so one more frame runs
    // before it is read.
    engine.Frame();
    EXPECT_GT(body->velocity().z, 0.5f) << "pushed away from the shooter";
}

TEST_F(WeaponsTest, ShotgunPelletsEachHitTheirTarget) {
    Gun g = MakeGun();
    g.weapon->pellets = 6;
    g.weapon->spread = 3;
    g.weapon->damageAmount = 10;
    PlayerHealth* target = MakeTarget(Vector3(0, 1.5f, 5), Vector3(3, 3, 1));  // wider than the spread at 5 m
    in->Tap("Fire1");
    engine.Frame();
    // Each pellet deals its own 10, halved at the body, so six of them take 30 points and leave
    // 70.
    EXPECT_FLOAT_EQ(target->CurrentHealth(), 100 - 6 * 10 * 0.5f);
    EXPECT_EQ(g.weapon->magazine, 29) << "one shell";
}

// ---------------------------------------------------------------------------------------------
// Projectiles.

TEST_F(WeaponsTest, TheCrossbowLaunchesHalfASecondAfterThePressAndNocksAgainHalfASecondLater) {
    // Left unstarted, so the crossbow settings below are in place when the weapon runs its first
    // frame.
    Gun g = MakeGun(false);
    GameObject* arrow = MakeArrow(100);
    g.weapon->canSpawnBullet = true;
    g.weapon->isCrossBow = true;
    g.weapon->bullet = arrow;
    g.weapon->force = 1500;
    engine.Frame();
    in->Tap("Fire1");
    engine.Frame();
    // The round is spent at the press, half a second before the bolt leaves.
    EXPECT_EQ(g.weapon->magazine, 29);
    EXPECT_TRUE(g.weapon->IsDrawing());
    // From here the checks stand close around two moments after the press: launch at 0.5 s, looked
    // at near 0.44 and 0.54, and the next bolt at 1 s, looked at near 0.94 and 1.04.
    engine.Simulate(0.44);
    EXPECT_EQ(g.weapon->LastProjectile(), nullptr) << "still drawing";
    EXPECT_TRUE(g.muzzle->activeSelf());
    engine.Simulate(0.1);
    ASSERT_NE(g.weapon->LastProjectile(), nullptr);
    EXPECT_TRUE(g.weapon->LastProjectile()->activeSelf());
    EXPECT_FALSE(g.muzzle->activeSelf()) << "the bolt left the string";
    engine.Simulate(0.4);
    EXPECT_FALSE(g.muzzle->activeSelf());
    engine.Simulate(0.1);
    EXPECT_TRUE(g.muzzle->activeSelf()) << "the next bolt is nocked";

    // Put away in the middle of a draw, the bow keeps its bolt in sight.
    engine.Simulate(1.0);
    in->Tap("Fire1");
    engine.Frame();
    // 0.6 s after the press lies between launch and the next bolt, when the muzzle is hidden.
    engine.Simulate(0.6);
    ASSERT_FALSE(g.muzzle->activeSelf());
    g.object->SetActive(false);
    // Asks for the muzzle's own flag, as its parent is inactive now. The flag has to be restored
    // when the bow is put away, or the bow would come out again without its bolt.
    EXPECT_TRUE(g.muzzle->activeSelf());
}

TEST_F(WeaponsTest, AProjectileFliesDropsHitsAndReturnsToThePool) {
    Gun g = MakeGun(false);
    GameObject* arrow = MakeArrow(60, 3);
    g.weapon->canSpawnBullet = true;
    g.weapon->bullet = arrow;
    g.weapon->force = 1500;  // 30 m/s
    g.weapon->fireRate = 1;
    // Thin, and far enough that the drop shows: 10 cm is a tenth of what the bolt covers in
    // a step at 50 m/s.
    PlayerHealth* target = MakeTarget(Vector3(0, 1.0f, 15), Vector3(3, 3, 0.1f));
    engine.Frame();
    in->Tap("Fire1");
    engine.Frame();
    GameObject* shot = g.weapon->LastProjectile();
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->name, "Arrow");
    engine.Simulate(0.2);
    const Vector3 flying = shot->transform()->position();
    // About 6 m have been covered after 0.2 s, with a drop of about 0.2 m, so both limits leave
    // room for the way physics steps.
    EXPECT_GT(flying.z, 4.0f) << "on its way";
    EXPECT_LT(flying.y, 1.5f - 0.1f) << "falling";
    EXPECT_LT(Vector3::Dot(shot->transform()->forward(), Vector3::down()), 0.3f);
    EXPECT_GT(Vector3::Dot(shot->transform()->forward(), Vector3::down()), 0.0f) << "nose down as it drops";
    engine.Simulate(0.5);
    EXPECT_FLOAT_EQ(target->CurrentHealth(), 70) << "struck once: 60 at the body";
    EXPECT_LT(shot->transform()->position().z, 15.2f) << "stopped by the target, not through it";

    // Brings the flight to 3.2 s, past the arrow's 3 s delay, so it has gone back to the pool.
    engine.Simulate(2.5);
    EXPECT_FALSE(shot->activeSelf());
    EXPECT_EQ(pool->Pooled("Arrow"), 1u);
    in->Tap("Fire1");
    engine.Frame();
    EXPECT_EQ(g.weapon->LastProjectile(), shot) << "the pooled one flies again";
    // Accepts 0 to 1.2 m from the muzzle, which is up to two steps of 0.6 m at 30 m/s.
    EXPECT_NEAR(shot->transform()->position().z, 0.6f, 0.6f) << "from the muzzle";
}

// A force of 2500 gives 50 m/s, or 1 m in a 0.02 s step, against a target 0.1 m thick. A force of
// 4000 gives 80 m/s and 1.6 m a step, against 0.05 m.
struct BoltCase {
    float force;  // launch speed × 50
    float thickness;
};

class FastBoltTest : public WeaponsTest, public ::testing::WithParamInterface<BoltCase> {};

// At 50 m/s and more a bolt covers a metre or more a step, many times a thin target's depth.
TEST_P(FastBoltTest, StillStrikesAThinTarget) {
    const BoltCase c = GetParam();
    Gun g = MakeGun(false);
    g.weapon->canSpawnBullet = true;
    g.weapon->bullet = MakeArrow(50);
    g.weapon->force = c.force;
    PlayerHealth* target = MakeTarget(Vector3(0, 1.5f, 12), Vector3(2, 2, c.thickness));
    engine.Frame();
    // Calls fire directly, so the result depends on the flight alone and not on input or its
    // timing.
    g.weapon->fire();
    engine.Simulate(1.0);
    // One strike of 50, halved at the body. A bolt that checked for contact only where each step
    // ends could jump over the target and leave it at 100.
    EXPECT_FLOAT_EQ(target->CurrentHealth(), 75);
    EXPECT_LT(g.weapon->LastProjectile()->transform()->position().z, 12.1f) << "not through it";
}

INSTANTIATE_TEST_SUITE_P(Weapons, FastBoltTest, ::testing::Values(BoltCase{2500, 0.1f}, BoltCase{4000, 0.05f}));

TEST_F(WeaponsTest, AProjectileDoesNotHurtThePlayer) {
    GameObject* player = GameObject::Create("Player");
    player->transform()->SetPosition(Vector3(0, 1.5f, 6));
    player->AddComponent<BoxCollider>()->size = Vector3(1, 2, 1);
    auto* health = player->AddComponent<PlayerHealth>();
    player->AddComponent<takeDamage>();
    // Registers the object as the game's player. It has a collider, a receiver and health like any
    // target, so the hit lands and the damage alone is held back.
    GameManager::Instance->Player = player;
    Gun g = MakeGun(false);
    g.weapon->canSpawnBullet = true;
    g.weapon->bullet = MakeArrow(60);
    g.weapon->force = 1500;
    engine.Frame();
    g.weapon->fire();
    engine.Simulate(1.0);
    // Unstopped, the bolt would be about 30 m away after a second, so a position short of 6 m
    // proves that it struck.
    EXPECT_LT(g.weapon->LastProjectile()->transform()->position().z, 6) << "it struck the player";
    EXPECT_FLOAT_EQ(health->CurrentHealth(), 100);
}

// ---------------------------------------------------------------------------------------------
// The body's weapon list and the simple button-driven pair.

TEST_F(WeaponsTest, SwitchingMakesTheShownWeaponCurrentAndNoneKeepsIt) {
    GameObject* bodyObject = GameObject::Create("Body");
    auto* body = bodyObject->AddComponent<Controller>();
    std::vector<Ref<GameObject>> slots;
    std::vector<weaponCotroller*> weapons;
    for (int i = 0; i < 5; ++i) {
        GameObject* slot = GameObject::Create("Slot" + std::to_string(i));
        GameObject* weapon = GameObject::Create("Weapon" + std::to_string(i));
        // The weapon hangs under its slot, and switching turns the slot on or off, so a weapon's
        // own active flag doesn't tell whether it is in hand.
        weapon->transform()->SetParent(slot->transform(), false);
        weapon->AddComponent<InputManager>()->controllerType = InputManager::outputType::weaponController;
        weapons.push_back(weapon->AddComponent<weaponCotroller>());
        // All slots start switched off, which is why no weapon is current until the first switch.
        slot->SetActive(false);
        slots.emplace_back(slot);
    }
    body->weapons = slots;
    engine.Frame();
    EXPECT_EQ(body->CurrentWeapon(), nullptr);
    body->switchWeapons(3);
    EXPECT_EQ(body->CurrentWeapon(), weapons[3]);
    body->switchWeapons(1);
    EXPECT_EQ(body->CurrentWeapon(), weapons[1]);
    body->switchWeapons(-1);
    EXPECT_EQ(body->CurrentWeapon(), weapons[1]) << "put away, still the current one";
    EXPECT_FALSE(weapons[1]->gameObject()->activeInHierarchy());

    // Held fire shoots the weapon in hand, and nothing once it is put away: its input sleeps.
    body->switchWeapons(1);
    in->Press("Fire1");
    engine.Frame();
    engine.Frame();
    const int before = weapons[1]->magazine;
    // Asks only for fewer than 30, since the exact number doesn't matter: it is the starting point
    // for the check after the weapon is put away.
    EXPECT_LT(before, 30);
    body->switchWeapons(-1);
    // Fire1 is still held down. At 20 shots a second, a weapon that still listened would lose
    // about ten rounds in this time.
    engine.Simulate(0.5);
    EXPECT_EQ(weapons[1]->magazine, before);
}

TEST_F(WeaponsTest, FpsWeaponsAttackWithTheActiveWeapon) {
    GameObject* arrow = MakeArrow(10);
    // This controller takes no input of its own here; the test calls ActiveWeapon and Attack the
    // way buttons would.
    auto* controller = GameObject::Create("FPS")->AddComponent<FPSWeaponsController>();
    std::vector<Weapon*> kinds;
    for (int i = 0; i < 3; ++i) {
        GameObject* o = GameObject::Create("W" + std::to_string(i));
        auto* w = o->AddComponent<Weapon>();
        GameObject* spawn = GameObject::Create("Spawn");
        spawn->transform()->SetParent(o->transform(), false);
        w->spawnPoint = spawn->transform();
        w->bullet = arrow;
        controller->weapons.emplace_back(o);
        kinds.push_back(w);
    }
    kinds[0]->isRifle = true;
    kinds[1]->isBlowGun = true;
    kinds[2]->isCrossBow = true;
    engine.Frame();

    controller->ActiveWeapon(0);
    controller->Attack();
    EXPECT_EQ(kinds[0]->LastProjectile(), nullptr) << "a rifle of this kind does nothing";
    controller->ActiveWeapon(1);
    EXPECT_FALSE(controller->weapons[0]->activeSelf());
    controller->Attack();
    ASSERT_NE(kinds[1]->LastProjectile(), nullptr) << "a dart at once";
    engine.Frame();
    engine.Frame();
    // For this Weapon the force is the speed itself, unlike weaponCotroller, where the speed is
    // the force divided by 50.
    EXPECT_NEAR(kinds[1]->LastProjectile()->GetComponent<Rigidbody>()->velocity().z, 20, 0.5f)
        << "at its force in m/s";

    controller->ActiveWeapon(2);
    controller->Attack();
    // The two looks, at 0.2 and 0.3 s, stand on either side of the quarter second the bolt waits.
    engine.Simulate(0.2);
    EXPECT_EQ(kinds[2]->LastProjectile(), nullptr);
    engine.Simulate(0.1);
    EXPECT_NE(kinds[2]->LastProjectile(), nullptr) << "a bolt after a quarter second";
    controller->ActiveWeapon(-1);
    // As with the body's weapon list, −1 puts the weapon away but keeps it as the current one.
    EXPECT_EQ(controller->currentWeapon.Get(), kinds[2]);
}

// ---------------------------------------------------------------------------------------------
// Tuning.

TEST_F(WeaponsTest, TheShippedTuningLoadsCleanAndGivesEveryWeaponItsOwnPart) {
    LogCapture log;
    const auto categories = LoadWeaponTunings();
    EXPECT_FALSE(log.Contains("weapons")) << (log.Lines().empty() ? "" : log.Lines().front());
    // Compares each pair once. Two weapons count as alike only if damage, fire rate, projectile
    // and range all match, so a difference in one of them is enough.
    for (std::size_t i = 0; i < categories.size(); ++i)
        for (std::size_t k = i + 1; k < categories.size(); ++k)
            EXPECT_FALSE(categories[i].damageAmount == categories[k].damageAmount && categories[i].fireRate == categories[k].fireRate &&
                         categories[i].projectile == categories[k].projectile && categories[i].raycastDistance == categories[k].raycastDistance)
                << categories[i].key << " and " << categories[k].key << " play alike";
    auto* w = GameObject::Create("Crossbow")->AddComponent<weaponCotroller>();
    // The tunings come in slot order, from knife to rifle, so index 2 is the crossbow. Changing
    // that order would break this line and the slot test below.
    ApplySpec(categories[2], *w);
    EXPECT_TRUE(w->canSpawnBullet && w->isCrossBow) << "the crossbow draws";
    EXPECT_NE(w->fireAudioClip, nullptr);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The player's weapons in the trip, and the HUD's count of what they have left.

class TripWeaponsTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameData::Instance()->SetTutorialNumber(10);
        engine.CreateScene("Trip", [](Scene& s) { BuildTripScene(s, GameOptions{.noConsumption = true}); });
        input = &InputSystem::Get().CreateSource<ScriptedInputSource>();
        // Building the scene creates the HUD, so its instance can be read only from here on. The
        // body is fetched after a first frame has run.
        hud = GUIManager::Instance.Get();
        ASSERT_NE(hud, nullptr);
        engine.Frame();
        body = GameManager::Instance->Player->GetComponent<Controller>();
        ASSERT_NE(body, nullptr);
    }
    static GameObject* Named(const char* name) {
        // EXPECT and not ASSERT, as gtest allows ASSERT only in functions that return void. A
        // missing object is reported by name and comes back as null.
        GameObject* o = GameObject::Find(name);
        EXPECT_NE(o, nullptr) << name;
        return o;
    }
    bool Showing(const char* name) const {
        GameObject* o = GameObject::Find(name);
        // Looks at the whole chain of parents, so a panel under a hidden one counts as hidden, and
        // so does a name that isn't found.
        return o && o->activeInHierarchy();
    }
    std::string Count() const { return Named("AmmoText")->GetComponent<Text>()->text; }

    Engine engine;
    ScriptedInputSource* input = nullptr;
    GUIManager* hud = nullptr;
    Controller* body = nullptr;
};

TEST_F(TripWeaponsTest, EachSlotHoldsItsWeaponWithGripsForTheHands) {
    const char* keys[] = {"knife", "blowgun", "crossbow", "shotgun", "rifle"};
    const auto categories = LoadWeaponTunings();
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(keys[i]);
        Transform* slot = body->weapons[static_cast<std::size_t>(i)]->transform();
        ASSERT_GT(slot->childCount(), 0);
        GameObject* weapon = slot->GetChild(0)->gameObject();
        EXPECT_EQ(weapon->name, keys[i]);
        auto* controller = weapon->GetComponent<weaponCotroller>();
        ASSERT_NE(controller, nullptr);
        EXPECT_EQ(controller->fireRate, categories[static_cast<std::size_t>(i)].fireRate) << "tuned from the data";
        EXPECT_NE(controller->fireSpot.Get(), nullptr);
        // A weapon that launches bodies needs a bullet to copy, while one that casts rays needs an
        // impact to leave, so each kind is asked for its own part.
        EXPECT_TRUE(controller->canSpawnBullet ? controller->bullet.Get() != nullptr
                                               : controller->bulletEffect.Get() != nullptr);
        EXPECT_NE(weapon->transform()->Find("Model/RightGrip"), nullptr);
        EXPECT_EQ(weapon->transform()->Find("Model/LeftGrip") != nullptr, i != 0) << "two hands but on the knife";
        EXPECT_FALSE(weapon->activeInHierarchy()) << "all put away at the start";
    }
}

TEST_F(TripWeaponsTest, TheHudCountsTheWeaponInHandAndItsReloadButtonReloads) {
    EXPECT_FALSE(Showing("AmmoPanel")) << "empty hands";
    hud->SelectWeapon(4);
    engine.Frame();
    ASSERT_NE(body->CurrentWeapon(), nullptr);
    EXPECT_EQ(body->CurrentWeapon()->gameObject()->name, "rifle");
    ASSERT_TRUE(Showing("AmmoPanel"));
    EXPECT_TRUE(Showing("ReloadButton"));
    // Read from the weapon and not written as numbers, so the test holds when the rifle's tuning
    // changes.
    const int full = body->CurrentWeapon()->magazine;
    const int reserve = body->CurrentWeapon()->amo;
    EXPECT_EQ(Count(), std::to_string(full) + " / " + std::to_string(reserve));

    input->Press("Fire1");
    engine.Frame();
    input->Release("Fire1");
    engine.Frame();
    EXPECT_EQ(Count(), std::to_string(full - 1) + " / " + std::to_string(reserve));

    // The on-screen button stands for R.
    const auto* rt = Named("ReloadButton")->GetComponent<RectTransform>();
    // Finds the button's centre on the screen, so the click goes through the UI's own hit test and
    // would fail if something covered the button.
    const Vector2 at = rt->canvas()->CanvasToScreen(rt->WorldRect().center());
    UISystem::Get().PointerDown(UISystem::kMousePointer, at);
    // The press and the release get a frame each, so the UI sees both halves of the click.
    engine.Frame();
    UISystem::Get().PointerUp(UISystem::kMousePointer, at);
    engine.Frame();
    EXPECT_EQ(Count(), "Reloading");
    engine.Simulate(body->CurrentWeapon()->reloadAnimationTime);
    // One round was fired, so one comes out of the reserve and the magazine is full again.
    EXPECT_EQ(Count(), std::to_string(full) + " / " + std::to_string(reserve - 1));

    hud->SelectWeapon(0);
    engine.Frame();
    EXPECT_FALSE(Showing("AmmoPanel")) << "a knife has no rounds to count";
    hud->SelectWeapon(4);
    engine.Frame();
    EXPECT_TRUE(Showing("AmmoPanel"));
    hud->SelectWeapon(-1);
    engine.Frame();
    EXPECT_FALSE(Showing("AmmoPanel"));
    EXPECT_FALSE(Showing("ReloadButton"));
}

TEST_F(TripWeaponsTest, TheHandsTakeTheGripsOfTheWeaponOutAndLetGoWhenItIsPutAway) {
    SetIK* right = nullptr;
    SetIK* left = nullptr;
    for (SetIK* ik : Named("Hands")->GetComponents<SetIK>())
        (ik->goal == AvatarIKGoal::LeftHand ? left : right) = ik;
    ASSERT_TRUE(right && left);
    auto grip = [this](int slot, const char* name) {
        // The weapon is the slot's first child. Find returns null for a grip that the model lacks.
        return body->weapons[static_cast<std::size_t>(slot)]->transform()->GetChild(0)->Find(std::string("Model/") + name);
    };
    hud->SelectWeapon(4);
    // No frame runs between choosing the weapon and this check: the targets change within the
    // SelectWeapon call itself.
    EXPECT_EQ(right->goalTarget.Get(), grip(4, "RightGrip"));
    EXPECT_EQ(left->goalTarget.Get(), grip(4, "LeftGrip"));
    hud->SelectWeapon(0);
    EXPECT_EQ(right->goalTarget.Get(), grip(0, "RightGrip"));
    EXPECT_EQ(left->goalTarget.Get(), nullptr) << "a knife is held in one hand";
    hud->SelectWeapon(-1);
    EXPECT_EQ(right->goalTarget.Get(), nullptr);
    EXPECT_EQ(left->goalTarget.Get(), nullptr);

    // Held, the right hand closes on the grip within half a second.
    hud->SelectWeapon(3);
    engine.Simulate(0.6);
    const Transform* hand = Named("RightHand")->transform();
    // Allows 2 cm, as the hand is blended towards the grip over time and not placed on it at once.
    EXPECT_LT(Vector3::Distance(hand->position(), grip(3, "RightGrip")->position()), 0.02f);
}

// A deer as the hunt builds one, on the ground 10 m ahead of a hit-scan gun and a blowgun, facing
// them, so its walk keeps it in the line of fire.
TEST_F(WeaponsTest, ShotsAtAnAnimalReachItsReceiverAndItsHealth) {
    GameObject* deer = nullptr;
    engine.CreateScene("Wild", [&](Scene& s) {
        deer = MakeAnimal(s, AnimalKind::Deer, AnimalSettings{}, nullptr);
        // SetUp put its pool and manager in the scene before this one, so the new scene gets its
        // own for the shots to use.
        GameObject* root = s.CreateGameObject("GameManager");
        root->AddComponent<ObjectPool>();
        root->AddComponent<GameManager>();
    });
    ASSERT_NE(deer, nullptr);
    // A floor 1 m thick and centred at −0.5, so its top is at height 0, where the deer is placed.
    MakeWall(Vector3(0, -0.5f, 0), Vector3(100, 1, 100));
    deer->transform()->SetPosition(Vector3(0, 0, 10));
    deer->transform()->SetRotation(Quaternion::LookRotation(Vector3::back()));
    auto* animal = deer->GetComponent<AnimalAI>();
    ASSERT_NE(animal, nullptr);
    Gun g = MakeGun();
    engine.Simulate(0.1);
    // Level with the middle of its trunk.
    const auto* trunk = deer->GetComponent<BoxCollider>();
    // The collider's centre is local to the deer, so it is turned into a world height before the
    // gun is raised or lowered to it.
    g.object->transform()->SetPosition(Vector3(0, deer->transform()->TransformPoint(trunk->center).y, 0));
    g.weapon->fire();
    ASSERT_NE(g.weapon->LastHit(), nullptr) << "the deer took the shot";
    EXPECT_TRUE(g.weapon->LastHit()->transform()->IsChildOf(deer->transform()));
    // The part struck sets the factor, so the expected loss is worked out from the receiver that
    // was hit and not from a fixed body value.
    const float hitScan = 40 * takeDamage::Factor(g.weapon->LastHit()->damageType);
    EXPECT_FLOAT_EQ(animal->currentHealth, 100 - hitScan);

    // Turns the same gun from casting rays to launching darts, so both kinds of hit are tried on
    // one animal from the same spot.
    g.weapon->canSpawnBullet = true;
    g.weapon->bullet = MakeArrow(30);
    g.weapon->force = 4000;  // 80 m/s: it drops 5 cm on the way
    engine.Simulate(0.1);
    g.weapon->fire();
    // The dart covers the 10 m in about 0.13 s, so half a second is ample.
    engine.Simulate(0.5);
    // Asks only for a further loss, as the dart may strike another part than the ray did, with
    // another factor.
    EXPECT_LT(animal->currentHealth, 100 - hitScan) << "the dart struck too";
}
