/*
 * Exercises an object pool together with the component that sends its own object back after a
 * delay and damages what it hits. The fixture puts the pool and the manager on one object and
 * prepares an arrow template. Tests take copies of that template, then return them directly or
 * advance the engine until they return themselves. What waits in the pool is counted by object
 * name.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/physics/Collision.h"
#include "game/player/PlayerHealth.h"
#include "game/player/takeDamage.h"
#include "game/trip/GameManager.h"
#include "game/trip/ObjectPool.h"
#include "game/trip/ReturnToPool.h"

using namespace torvan;

namespace {

class ObjectPoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject* root = GameObject::Create("GameManager");
        pool = root->AddComponent<ObjectPool>();
        manager = root->AddComponent<GameManager>();
        arrow = engine.activeScene().CreatePrefab("Arrow");
        projectile = arrow->AddComponent<ReturnToPool>();
        // Copies start with these values, so the 1.9 s and 2.1 s waits and the health figures in
        // the tests below depend on them.
        projectile->delay = 2;
        projectile->damageAmount = 40;
    }
    // As a member, the engine is already constructed when SetUp creates objects; the raw pointers
    // below do not own theirs.
    Engine engine;
    ObjectPool* pool = nullptr;
    GameManager* manager = nullptr;
    GameObject* arrow = nullptr;
    ReturnToPool* projectile = nullptr;
};

TEST_F(ObjectPoolTest, FirstCopyCarriesTheTemplateNameAndComesBackAfterReturn) {
    EXPECT_EQ(GameManager::ObjectPool.Get(), pool);
    GameObject* a = pool->GetObject(arrow);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->name, "Arrow");
    EXPECT_NE(a, arrow);
    pool->ReturnObject(a);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(a->transform()->parent(), pool->transform());
    EXPECT_EQ(pool->GetObject(arrow), a);
    EXPECT_FALSE(a->activeSelf()) << "callers activate what they get";
}

// The queue holds a, b, a, so three calls drain it in that order and the fourth has to make a new
// copy.
TEST_F(ObjectPoolTest, ReturnsComeBackInOrderAndADoubleReturnQueuesTwice) {
    GameObject* a = pool->GetObject(arrow);
    GameObject* b = pool->GetObject(arrow);
    pool->ReturnObject(a);
    pool->ReturnObject(b);
    pool->ReturnObject(a);
    EXPECT_EQ(pool->Pooled("Arrow"), 3u);
    EXPECT_EQ(pool->GetObject(arrow), a);
    EXPECT_EQ(pool->GetObject(arrow), b);
    EXPECT_EQ(pool->GetObject(arrow), a);
    GameObject* fresh = pool->GetObject(arrow);
    EXPECT_NE(fresh, a);
    EXPECT_NE(fresh, b);
}

TEST_F(ObjectPoolTest, ADestroyedPooledObjectIsSkipped) {
    GameObject* a = pool->GetObject(arrow);
    pool->ReturnObject(a);
    Destroy(a);
    // Destruction takes effect during this frame, so the next request meets a queue entry whose
    // object is gone.
    engine.Frame();
    GameObject* next = pool->GetObject(arrow);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->name, "Arrow");
}

TEST_F(ObjectPoolTest, ReturnsItselfDelaySecondsAfterTheLastEnable) {
    GameObject* a = pool->GetObject(arrow);
    ASSERT_TRUE(a->activeSelf());
    engine.Simulate(1.0);
    a->SetActive(false);
    a->SetActive(true);  // the clock starts again
    // This is 2.9 s after the first enable but 1.9 s after the last, so a clock that had not
    // restarted would already have returned it.
    engine.Simulate(1.9);
    EXPECT_TRUE(a->activeSelf());
    EXPECT_EQ(pool->Pooled("Arrow"), 0u);
    engine.Simulate(0.2);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_EQ(a->transform()->parent(), pool->transform());
    EXPECT_EQ(pool->Pooled("Arrow"), 1u);
}

TEST_F(ObjectPoolTest, DelayIsReadOnceOnTheFirstEnable) {
    GameObject* a = pool->GetObject(arrow);
    a->GetComponent<ReturnToPool>()->delay = 10;  // too late: the wait was made on enable
    a->SetActive(false);
    a->SetActive(true);
    // Just past the template's 2 s and far short of 10, so being inactive shows which delay was
    // used.
    engine.Simulate(2.1);
    EXPECT_FALSE(a->activeSelf());
}

TEST_F(ObjectPoolTest, ProjectileHurtsReceiversButNotThePlayer) {
    auto makeTarget = [](const char* name, takeDamage::collisionType part) {
        GameObject* t = GameObject::Create(name);
        t->AddComponent<PlayerHealth>();
        t->AddComponent<takeDamage>()->damageType = part;
        return t;
    };
    GameObject* deer = makeTarget("Deer", takeDamage::collisionType::body);
    GameObject* player = makeTarget("Player", takeDamage::collisionType::head);
    manager->Player = player;
    GameObject* rock = GameObject::Create("Rock");
    engine.Frame();  // receivers find their health at Start

    GameObject* shot = pool->GetObject(arrow);
    auto* rtp = shot->GetComponent<ReturnToPool>();
    // Health carries over between rows: a body hit of 40 costs the deer 20, so 100 becomes 80,
    // stays there for three rows, then drops to 60.
    struct Case {
        GameObject* other;
        bool canDamage;
        float deerHealth, playerHealth;
    } cases[] = {{deer, true, 80, 100}, {player, true, 80, 100}, {rock, true, 80, 100}, {deer, false, 80, 100},
                 {deer, true, 60, 100}};
    for (const auto& c : cases) {
        rtp->canDamage = c.canDamage;
        Collision hit;
        hit.gameObject = c.other;
        // Called directly with no frame run in the loop, so the return delay cannot elapse between
        // hits.
        rtp->OnCollisionEnter(hit);
        EXPECT_FLOAT_EQ(deer->GetComponent<PlayerHealth>()->CurrentHealth(), c.deerHealth) << c.other->name;
        EXPECT_FLOAT_EQ(player->GetComponent<PlayerHealth>()->CurrentHealth(), c.playerHealth) << c.other->name;
    }
}

}  // namespace
