#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "game/scenes/AnimalFigures.h"
#include "game/scenes/SceneBuilding.h"

using namespace torvan;

namespace {

// Each figure stands on the ground it is put on, reaches the height and length it reports, faces
// +z with its head at the front, and its legs swing about the hip: the hoof moves, the hip stays.
TEST(AnimalFiguresTest, StandOnTheirHoovesAndSwingTheirLegsAtTheHip) {
    Engine engine;
    struct Case {
        AnimalKind kind;
        const char* name;
        float minHeight, maxHeight, minLength, maxLength;  // metres, a real animal's size
    } cases[] = {
        {AnimalKind::Deer, "deer", 1.6f, 2.3f, 1.3f, 1.8f},
        {AnimalKind::Boar, "boar", 0.8f, 1.3f, 1.1f, 1.7f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AnimalFigure f;
        engine.CreateScene("Wild", [&](Scene& s) { f = MakeAnimalFigure(s, c.kind, "Animal"); });
        ASSERT_NE(f.root, nullptr);
        EXPECT_GE(f.height, c.minHeight);
        EXPECT_LE(f.height, c.maxHeight);
        EXPECT_GE(f.length, c.minLength);
        EXPECT_LE(f.length, c.maxLength);
        f.root->transform()->SetPosition(Vector3(3, 2, 7));
        const Bounds box = build::DrawnBounds(f.root);
        EXPECT_NEAR(box.min().y, 2, 0.01f) << "hooves on the ground";
        EXPECT_GT(f.head->transform()->position().z, f.body->transform()->position().z) << "head in front";

        for (GameObject* leg : f.legs) {
            ASSERT_NE(leg, nullptr);
            Transform* hoof = leg->transform()->Find("Knee/Hoof");
            ASSERT_NE(hoof, nullptr);
            const Vector3 hip = leg->transform()->position();
            const Vector3 before = hoof->position();
            const Quaternion rest = leg->transform()->localRotation();
            leg->transform()->SetLocalRotation(rest * Quaternion::Euler(-30, 0, 0));  // forward, as in a stride
            const Vector3 after = hoof->position();
            const float reach = (before - hip).magnitude();
            EXPECT_NEAR(leg->transform()->position().z, hip.z, 1e-5f) << leg->name;
            EXPECT_NEAR(after.z - before.z, reach * std::sin(30 * Mathf::Deg2Rad), 0.01f) << leg->name;
            EXPECT_NEAR((after - hip).magnitude(), reach, 1e-4f) << leg->name << " stays attached";
            leg->transform()->SetLocalRotation(rest);
        }
    }
}

}  // namespace
