/*
 * Checks how two road patches take turns so that the road goes on ahead of the car. Entering a
 * patch sends the one behind it to the next free position, makes the entered patch the previous
 * one and moves the next position on by 3000. The cases call SetNextPatchPosition directly instead
 * of driving, so no car is needed. A recycled patch also puts its props back through ResetObjects.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "game/trip/GameManager.h"
#include "game/trip/ResetObjects.h"

using namespace torvan;

namespace {

class RoadStreamingTest : public ::testing::Test {
protected:
    // The patches start at 0 and 3000, which leaves 6000 as the next free position. Patch1 counts
    // as the one behind, so it is the first to move.
    void SetUp() override {
        gm = GameObject::Create("GameManager")->AddComponent<GameManager>();
        a = GameObject::Create("Patch1");
        b = GameObject::Create("Patch2");
        b->transform()->SetPosition(Vector3(0, 0, 3000));
        engine.Frame();
        gm->SetPreviousPatch(a);
    }
    Engine engine;
    GameManager* gm = nullptr;
    GameObject* a = nullptr;
    GameObject* b = nullptr;
};

TEST_F(RoadStreamingTest, TwoPatchesLeapfrogToWholeMetrePositions) {
    // The car enters b, then a again, then b...: the patch behind goes ahead each time.
    struct Step {
        GameObject** entered;
        GameObject** moved;
        float z;
    } steps[] = {{&b, &a, 6000}, {&a, &b, 9000}, {&b, &a, 12000}, {&a, &b, 15000}};
    for (const Step& s : steps) {
        gm->SetNextPatchPosition(*s.entered);
        EXPECT_EQ((*s.moved)->transform()->position(), Vector3(0, 0, s.z)) << s.z;
        EXPECT_EQ(gm->PreviousPatch.Get(), *s.entered);
    }
    // Four moves of 3000 take the next position from 6000 to 18000.
    EXPECT_EQ(gm->NextPatchPosition(), Vector3Int(0, 0, 18000));
    EXPECT_EQ(gm->patchesRecycled, 4);
    EXPECT_TRUE(gm->OnDesertPatch()) << "on Patch1: a name holding 1 is desert";
    gm->SetNextPatchPosition(b);
    EXPECT_FALSE(gm->OnDesertPatch()) << "on Patch2: forest";
}

TEST_F(RoadStreamingTest, ARecycledPatchsPropsAreBackInPlaceAndActive) {
    auto* reset = a->AddComponent<ResetObjects>();
    GameObject* cactus = GameObject::Create("Cactus");
    cactus->transform()->SetParent(a->transform());
    cactus->transform()->SetLocalPosition(Vector3(12, 0, 400));
    cactus->transform()->SetLocalEulerAngles(Vector3(0, 30, 0));
    GameObject* rock = GameObject::Create("Rock");
    rock->transform()->SetParent(a->transform());
    rock->transform()->SetLocalPosition(Vector3(-20, 0, 900));
    // The list has to be filled before the next frame, or Start would have no poses to record for
    // these props.
    reset->objects = {cactus, rock};
    engine.Frame();  // Start records the poses

    cactus->transform()->SetLocalPosition(Vector3(15, 1, 410));  // knocked over by the car
    cactus->transform()->SetLocalEulerAngles(Vector3(90, 0, 0));
    rock->SetActive(false);
    // Entering b recycles a to 6000, so the cactus at local 400 ends up at 6400 and the rock at
    // local 900 at 6900.
    gm->SetNextPatchPosition(b);

    EXPECT_EQ(cactus->transform()->localPosition(), Vector3(12, 0, 400));
    EXPECT_EQ(cactus->transform()->localRotation(), Quaternion::Euler(0, 30, 0));
    EXPECT_EQ(cactus->transform()->position(), Vector3(12, 0, 6400)) << "moved with its patch";
    EXPECT_TRUE(rock->activeInHierarchy());
    EXPECT_EQ(rock->transform()->position(), Vector3(-20, 0, 6900));
}

// With no patch to move, the position isn't used up: it stays at 6000 for the next call.
TEST_F(RoadStreamingTest, WithoutAPatchBehindNothingMoves) {
    gm->PreviousPatch = nullptr;
    gm->SetNextPatchPosition(b);
    EXPECT_EQ(b->transform()->position(), Vector3(0, 0, 3000));
    EXPECT_EQ(gm->NextPatchPosition(), Vector3Int(0, 0, 6000));
}

}  // namespace
