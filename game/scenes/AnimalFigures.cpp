#include "game/scenes/AnimalFigures.h"

#include <cmath>
#include <memory>

#include "engine/math/Mathf.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "game/scenes/SceneBuilding.h"

namespace torvan {

namespace {

using build::Child;
using build::Draw;
using build::Solid;

// Proportions of one kind, metres; the figure is built from them the same way for each.
struct Build {
    Vector3 body;        // width, height, length of the trunk
    float legLength;     // hip to hoof
    float legThickness;
    Vector3 head;        // width, height, length
    float neckRise;      // how far the head's pivot stands above the body's top front edge
    Color coat, dark;    // body, and hooves, snout and antlers or tusks
};

Build Proportions(AnimalKind kind) {
    if (kind == AnimalKind::Deer)
        return {Vector3(0.38f, 0.45f, 1.15f), 0.85f, 0.09f, Vector3(0.22f, 0.24f, 0.42f), 0.45f,
                Color(0.55f, 0.36f, 0.2f, 1), Color(0.22f, 0.16f, 0.1f, 1)};
    return {Vector3(0.55f, 0.55f, 1.05f), 0.38f, 0.13f, Vector3(0.38f, 0.36f, 0.42f), 0.05f,
            Color(0.3f, 0.24f, 0.2f, 1), Color(0.85f, 0.82f, 0.72f, 1)};
}

}  // namespace

AnimalFigure MakeAnimalFigure(Scene& scene, AnimalKind kind, const std::string& name) {
    const Build b = Proportions(kind);
    const auto coat = Solid(kind == AnimalKind::Deer ? "DeerCoat" : "BoarCoat", b.coat);
    const auto dark = Solid(kind == AnimalKind::Deer ? "DeerDark" : "BoarTusk", b.dark);

    AnimalFigure f;
    f.root = scene.CreateGameObject(name);
    // The knees stand a little bent, the hoof under the hip: the IK pass then has room to
    // straighten a leg down into a dip as well as to fold it over a bump.
    const float hip = b.legLength * std::cos(KNEE_BEND * Mathf::Deg2Rad);
    f.body = Child(scene, f.root, "Body", Vector3(0, hip + b.body.y * 0.5f, 0));
    Draw(f.body, Mesh::Box(b.body), coat);

    // Legs hang from the body's corners; the meshes sit below the hip so turning the leg swings
    // it. Each leg is two bones, hip to knee and knee to hoof, so the IK pass can bend the knee
    // to stand the hoof on uneven ground.
    const char* legNames[] = {"LegFL", "LegFR", "LegBL", "LegBR"};
    const float x = b.body.x * 0.5f - b.legThickness * 0.5f;
    const float z = b.body.z * 0.5f - b.legThickness;
    const Vector3 hips[] = {{-x, hip, z}, {x, hip, z}, {-x, hip, -z}, {x, hip, -z}};
    const float half = b.legLength * 0.5f;
    const auto shank = Mesh::Box(Vector3(b.legThickness, half, b.legThickness));
    // The shin stops at the hoof, so its bent corner doesn't dip below the sole.
    const float shin = half - HOOF_HEIGHT;
    for (std::size_t i = 0; i < 4; ++i) {
        GameObject* leg = f.legs[i] = Child(scene, f.root, legNames[i], hips[i]);
        Draw(Child(scene, leg, "Thigh", Vector3(0, -half * 0.5f, 0)), shank, coat);
        leg->transform()->SetLocalEulerAngles(Vector3(-KNEE_BEND, 0, 0));
        GameObject* knee = f.knees[i] = Child(scene, leg, "Knee", Vector3(0, -half, 0));
        knee->transform()->SetLocalEulerAngles(Vector3(2 * KNEE_BEND, 0, 0));
        Draw(Child(scene, knee, "Shin", Vector3(0, -shin * 0.5f, 0)),
             Mesh::Box(Vector3(b.legThickness, shin, b.legThickness)), coat);
        f.hooves[i] = Child(scene, knee, "Hoof", Vector3(0, -half + HOOF_HEIGHT * 0.5f, 0));
        f.hooves[i]->transform()->SetLocalEulerAngles(Vector3(-KNEE_BEND, 0, 0));  // level with the ground
        Draw(f.hooves[i], Mesh::Box(Vector3(b.legThickness * 1.1f, HOOF_HEIGHT, b.legThickness * 1.2f)), dark);
    }
    f.bodyCenter = f.body->transform()->localPosition();
    f.bodySize = b.body;

    // The head pivots at the top of the neck, above the body's front.
    const float top = hip + b.body.y;
    f.head = Child(scene, f.root, "Head", Vector3(0, top + b.neckRise, b.body.z * 0.5f));
    if (b.neckRise > 0.1f) {
        GameObject* neck = Child(scene, f.root, "Neck", Vector3(0, top + b.neckRise * 0.4f, b.body.z * 0.45f));
        neck->transform()->SetLocalEulerAngles(Vector3(25, 0, 0));
        Draw(neck, Mesh::Box(Vector3(0.16f, b.neckRise * 1.3f, 0.18f)), coat);
    }
    f.skull = Child(scene, f.head, "Skull", Vector3(0, 0, b.head.z * 0.35f));
    Draw(f.skull, Mesh::Box(b.head), coat);
    f.skullSize = b.head;
    if (kind == AnimalKind::Deer) {
        for (float side : {-1.0f, 1.0f}) {
            GameObject* antler = Child(scene, f.head, side < 0 ? "AntlerL" : "AntlerR",
                                       Vector3(side * 0.08f, b.head.y * 0.5f + 0.15f, b.head.z * 0.1f));
            antler->transform()->SetLocalEulerAngles(Vector3(-15, 0, side * -20));
            Draw(antler, Mesh::Cone(0.035f, 0.35f, 6), dark);
        }
        Draw(Child(scene, f.root, "Tail", Vector3(0, top - 0.05f, -b.body.z * 0.5f - 0.04f)),
             Mesh::Box(Vector3(0.1f, 0.14f, 0.08f)), Solid("DeerTail", Color(0.9f, 0.88f, 0.82f, 1)));
    } else {
        f.snout = Child(scene, f.head, "Snout", Vector3(0, -0.04f, b.head.z * 0.6f + 0.06f));
        Draw(f.snout, Mesh::Box(Vector3(0.2f, 0.16f, 0.12f)), Solid("BoarSnout", Color(0.45f, 0.32f, 0.3f, 1)));
        for (float side : {-1.0f, 1.0f}) {
            GameObject* tusk = Child(scene, f.head, side < 0 ? "TuskL" : "TuskR",
                                     Vector3(side * 0.12f, -0.06f, b.head.z * 0.6f + 0.05f));
            tusk->transform()->SetLocalEulerAngles(Vector3(-60, 0, 0));
            Draw(tusk, Mesh::Cone(0.025f, 0.12f, 6), dark);
        }
    }
    // Measured off what was drawn, antlers and snout included.
    const Bounds all = build::DrawnBounds(f.root);
    f.height = all.max().y;
    f.length = all.size().z;
    return f;
}

}  // namespace torvan
