/*
 * Builds small scenes in front of one camera and checks what the render queue makes of them: which
 * renderers become instances, how instances group into batches, and which batch comes first. A
 * test places its renderers, builds, and then reads batches, instances and the culled count, which
 * describe the latest build. The geometry cache inside the queue carries over from one build to
 * the next, so the upload test builds over and over to watch shapes come and go. The tests at the
 * end drive a cache directly, with no engine or camera.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/GeometryCache.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderQueue.h"
#include "engine/render/RenderSystem.h"

using namespace torvan;

namespace {

// Two calls with the same colour give two separate materials, and the tests compare a batch's
// material by pointer. A test that wants renderers to share a batch must pass the same pointer to
// each.
std::shared_ptr<Material> Solid(Color c) {
    auto m = std::make_shared<Material>("Standard");
    m->SetColor(c);
    return m;
}

// A camera at the origin looking along +Z, and whatever the test puts in front of it.
class RenderQueueTest : public ::testing::Test {
protected:
    // The builder lambda must have run by the time CreateScene returns, because Build dereferences
    // camera without looking.
    void SetUp() override {
        scene = &engine.CreateScene("Queue", [this](Scene& s) {
            GameObject* cam = s.CreateGameObject("Main Camera");
            cam->tag = "MainCamera";
            camera = cam->AddComponent<Camera>();
            // The far plane bounds the other tests too: the fog test's long box ends at 510 and
            // still counts as visible because it starts well before 500.
            camera->farClipPlane = 500;
        });
    }

    // The mesh is moved into the renderer, so for a mesh made in the call the test keeps no
    // reference of its own, and assigning r->mesh later lets go of the old one. The returned
    // pointer is good until its game object is destroyed.
    MeshRenderer* Put(const std::string& name, std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material,
                      const Vector3& at) {
        GameObject* o = scene->CreateGameObject(name);
        o->transform()->SetPosition(at);
        auto* r = o->AddComponent<MeshRenderer>();
        r->mesh = std::move(mesh);
        r->SetSharedMaterial(std::move(material));
        return r;
    }

    void Build() { queue.Build(engine.System<RenderSystem>(), *camera, 16.0f / 9.0f); }

    // Members are destroyed in reverse order, so the queue goes first, while the engine, the
    // camera and the renderers it has looked at still exist.
    Engine engine;
    Scene* scene = nullptr;
    Camera* camera = nullptr;
    RenderQueue queue;
};

TEST_F(RenderQueueTest, RenderersSharingAShapeAndAMaterialDrawAsOneBatch) {
    auto cactus = Solid(Color(0.2f, 0.6f, 0.3f));
    auto rock = Solid(Color(0.5f, 0.5f, 0.5f));
    // Each prop builds its own mesh, as the scene builders do: equal content, different objects.
    for (int i = 0; i < 5; ++i) Put("Cactus", Mesh::Cylinder(0.35f, 3), cactus, Vector3(i * 2.0f - 4, 0, 20));
    // The rock has the cacti's shape but another material, the arm their material but another
    // shape. Neither may join the five, which leaves batches of 5, 1 and 1 instances.
    Put("Rock", Mesh::Cylinder(0.35f, 3), rock, Vector3(0, 0, 30));
    Put("Arm", Mesh::Cylinder(0.2f, 1.2f), cactus, Vector3(0, 2, 20));
    Build();

    ASSERT_EQ(queue.batches().size(), 3u);
    int fiveInstanceBatches = 0;
    for (const RenderBatch& b : queue.batches()) {
        if (b.instanceCount == 5) {
            ++fiveInstanceBatches;
            EXPECT_EQ(b.material, cactus.get());
            // The batch's matrices are the five cacti's placements.
            float sumX = 0;
            for (uint32_t i = 0; i < b.instanceCount; ++i) {
                // A batch owns no matrices: it is a run of instanceCount entries in the queue's
                // one instance array, starting at firstInstance.
                const Vector3 p = queue.instances()[b.firstInstance + i].GetPosition();
                EXPECT_FLOAT_EQ(p.z, 20);
                sumX += p.x;
            }
            // The five x values are -4, -2, 0, 2 and 4. Their sum is 0 in any order, so the test
            // does not depend on how instances are sorted within the batch.
            EXPECT_FLOAT_EQ(sumX, 0);
        } else {
            EXPECT_EQ(b.instanceCount, 1u);
        }
    }
    // Without this count the loop would also pass if no batch held five, since its other branch
    // accepts batches of one.
    EXPECT_EQ(fiveInstanceBatches, 1);
    EXPECT_EQ(queue.instances().size(), 7u);
    EXPECT_EQ(queue.geometry().geometryCount(), 2) << "two shapes, however many meshes";
}

TEST_F(RenderQueueTest, OnlyWhatTheCameraCanSeeIsQueued) {
    auto paint = Solid(Color::red());
    // The two flags separate two ways of not being drawn. Things outside the view count as culled;
    // things that are switched off, empty or on a skipped layer are left out without being
    // counted. The straddling cube has its centre just 0.2 ahead of the eye, so part of it lies
    // behind the camera, yet it must be kept.
    struct Case {
        const char* name;
        Vector3 at;
        std::function<void(MeshRenderer*)> change;
        bool drawn;
        bool countsAsCulled;
    } cases[] = {
        {"InFront", {0, 0, 10}, nullptr, true, false},
        {"Behind", {0, 0, -10}, nullptr, false, true},
        {"PastTheFarPlane", {0, 0, 600}, nullptr, false, true},
        {"FarOffToTheSide", {300, 0, 10}, nullptr, false, true},
        {"StraddlingTheEdgeOfView", {0, 0, 0.2f}, nullptr, true, false},
        {"Inactive", {0, 0, 10}, [](MeshRenderer* r) { r->gameObject()->SetActive(false); }, false, false},
        {"RendererDisabled", {0, 0, 10}, [](MeshRenderer* r) { r->SetEnabled(false); }, false, false},
        {"NoMesh", {0, 0, 10}, [](MeshRenderer* r) { r->mesh = nullptr; }, false, false},
        {"LayerTheCameraSkips",
         {0, 0, 10},
         [](MeshRenderer* r) { r->gameObject()->layer = 5; },
         false,
         false},
        {"EmptyMesh", {0, 0, 10}, [](MeshRenderer* r) { r->mesh = std::make_shared<Mesh>(); }, false, false},
    };
    // Clears bit 5 alone, so the object that is moved to layer 5 is skipped and the other layers
    // stay visible.
    camera->cullingMask = ~(1 << 5);
    for (const Case& c : cases) {
        MeshRenderer* r = Put(c.name, Mesh::Cube(1), paint, c.at);
        if (c.change) c.change(r);
        Build();
        EXPECT_EQ(queue.instances().size(), c.drawn ? 1u : 0u) << c.name;
        EXPECT_EQ(queue.culled(), c.countsAsCulled ? 1 : 0) << c.name;
        // Removed at once, so that the next case's counts start from an empty view. The pointer r
        // is dead after this.
        engine.DestroyImmediate(r->gameObject());
    }
}

// Past where the fog hides everything nothing is drawn: the distance counts to the nearest part
// of a thing, so a long one reaching back towards the eye stays.
TEST_F(RenderQueueTest, WhatTheFogHidesWhollyIsLeftOut) {
    // Both exponential limits noted in the table are the distance at which about 1/512 of a colour
    // still comes through: exp(-(0.01 * 249.8)^2) and exp(-0.05 * 124.8) are each about
    // exp(-6.24), or 0.00195.
    auto paint = Solid(Color::red());
    RenderSettingsState& settings = engine.System<RenderSystem>().settings();
    // The long box is 420 deep and centred at 300, so it reaches from 90 to 510. Its near end is
    // inside the linear fog's end at 100, and that keeps it, though its centre is far beyond.
    struct Case {
        const char* name;
        FogMode mode;
        float density, end;
        float at;     // metres ahead
        float depth;  // the box's length along the view
        bool drawn;
    } cases[] = {
        {"ExpSquaredInside", FogMode::ExponentialSquared, 0.01f, 0, 240, 1, true},   // hidden past 249.8 m
        {"ExpSquaredPast", FogMode::ExponentialSquared, 0.01f, 0, 260, 1, false},
        {"ExpPast", FogMode::Exponential, 0.05f, 0, 130, 1, false},                  // hidden past 124.8 m
        {"ExpInside", FogMode::Exponential, 0.05f, 0, 120, 1, true},
        {"LinearPastTheEnd", FogMode::Linear, 0, 100, 110, 1, false},
        {"LongThingReachingBack", FogMode::Linear, 0, 100, 300, 420, true},
    };
    for (const Case& c : cases) {
        // The settings belong to the engine and outlast a case, so each case writes all of them. A
        // zero in the table stands where the mode has no use for that value.
        settings.fog = true;
        settings.fogMode = c.mode;
        settings.fogDensity = c.density;
        settings.fogStartDistance = 0;
        settings.fogEndDistance = c.end;
        MeshRenderer* r = Put(c.name, Mesh::Box(Vector3(1, 1, c.depth)), paint, Vector3(0, 0, c.at));
        Build();
        EXPECT_EQ(queue.instances().size(), c.drawn ? 1u : 0u) << c.name;
        // The second build, with nothing changed but the fog, proves that the fog hid the box and
        // not the far plane or the edge of view.
        settings.fog = false;
        Build();
        EXPECT_EQ(queue.instances().size(), 1u) << c.name << ": without fog it is drawn";
        engine.DestroyImmediate(r->gameObject());
    }
}

TEST_F(RenderQueueTest, SeeThroughMaterialsDrawAfterTheOpaqueOnes) {
    // The glass is both nearest and added first, so neither distance nor order of creation would
    // put it last. Its alpha of 0.4 is what sets it apart from the body's colour.
    auto glass = Solid(Color(0.5f, 0.6f, 0.7f, 0.4f));
    auto body = Solid(Color(0.7f, 0.1f, 0.1f));
    Put("Glass", Mesh::Cube(1), glass, {0, 0, 10});
    Put("Body", Mesh::Sphere(1), body, {0, 0, 12});
    Put("Wheel", Mesh::Cylinder(0.4f, 0.3f), body, {1, 0, 12});
    Build();
    ASSERT_EQ(queue.batches().size(), 3u);
    EXPECT_FALSE(queue.batches()[0].transparent);
    EXPECT_FALSE(queue.batches()[1].transparent);
    EXPECT_TRUE(queue.batches()[2].transparent);
    EXPECT_EQ(queue.batches()[2].material, glass.get());
}

TEST_F(RenderQueueTest, SmallThingsDrawBeforeTheGroundTheyStandOn) {
    // Made ground first, as the scene builders do; drawn last, so what covers it is already there.
    auto sand = Solid(Color(0.8f, 0.7f, 0.5f));
    // The two planes share a centre at z 100 and differ by 0.1 in height, so their centres hardly
    // tell them apart; their widths, 10 against 400, do. The expected order is the reverse of
    // creation.
    auto asphalt = Solid(Color(0.2f, 0.2f, 0.2f));
    auto paint = Solid(Color(0.8f, 0.1f, 0.1f));
    Put("Ground", Mesh::Plane(400, 3000, 4), sand, {0, -2, 100});
    Put("Road", Mesh::Plane(10, 3000, 1), asphalt, {0, -1.9f, 100});
    Put("Car", Mesh::Box(Vector3(1.8f, 0.7f, 4.3f)), paint, {0, -1, 8});
    Build();
    ASSERT_EQ(queue.batches().size(), 3u);
    EXPECT_EQ(queue.batches()[0].material, paint.get());
    EXPECT_EQ(queue.batches()[1].material, asphalt.get());
    EXPECT_EQ(queue.batches()[2].material, sand.get());
}

TEST_F(RenderQueueTest, EachShapeIsUploadedOnceAndFreedWhenItsLastMeshGoes) {
    auto paint = Solid(Color::white());
    MeshRenderer* a = Put("A", Mesh::Cube(1), paint, {0, 0, 10});
    MeshRenderer* b = Put("B", Mesh::Cube(1), paint, {2, 0, 10});
    Build();
    GeometryCache& cache = queue.geometry();
    ASSERT_EQ(cache.pendingUploads().size(), 1u);
    // The test plays the part of the uploader: it notes the id and empties the list by hand. Were
    // the list not cleared, the check for a second upload below would find this first one.
    const uint32_t cube = cache.pendingUploads().front();
    cache.pendingUploads().clear();
    for (int frame = 0; frame < 3; ++frame) Build();
    EXPECT_TRUE(cache.pendingUploads().empty()) << "a shape already resident is not uploaded again";

    // One of the two meshes goes: the other still draws with the shape.
    a->mesh = Mesh::Sphere(1);
    // Looking after 120 builds leaves room for a release that comes some frames late, so an empty
    // list here is not just a matter of looking too early.
    for (int frame = 0; frame < 120; ++frame) Build();
    EXPECT_TRUE(cache.released().empty());
    EXPECT_EQ(cache.SourceOf(cube).get(), b->mesh.get()) << "the survivor stands in as the upload source";

    // Now the last cube goes too.
    b->mesh = Mesh::Sphere(1);
    for (int frame = 0; frame < 120; ++frame) Build();
    ASSERT_EQ(cache.released().size(), 1u);
    EXPECT_EQ(cache.released().front(), cube);
    EXPECT_EQ(cache.geometryCount(), 1) << "just the sphere";
}

TEST(GeometryCacheTest, AReshapedMeshGetsANewGeometry) {
    GeometryCache cache;
    auto mesh = Mesh::Box(Vector3(1, 2, 3));
    const uint32_t before = cache.Acquire(mesh);
    // Asking again for an unchanged mesh must give the same id.
    EXPECT_EQ(cache.Acquire(mesh), before);
    // The same object rebuilt as another shape must not keep drawing the old one.
    *mesh = *Mesh::Sphere(1, 8);
    // The mesh keeps its address while its content changes, so the cache cannot go by the pointer
    // alone.
    const uint32_t after = cache.Acquire(mesh);
    EXPECT_NE(after, GeometryCache::kNone);
    EXPECT_EQ(cache.geometryCount(), 1);
    ASSERT_EQ(cache.pendingUploads().size(), 1u)
        << "the box was never uploaded, so only the sphere is pending";
    EXPECT_EQ(cache.pendingUploads().front(), after);
    EXPECT_EQ(cache.SourceOf(after)->vertices.size(), mesh->vertices.size());
}

TEST(GeometryCacheTest, MeshesThatDifferOnlyInVertexColourAreKeptApart) {
    GeometryCache cache;
    auto plain = Mesh::Cube(1);
    auto painted = Mesh::Cube(1);
    // Positions and triangles stay equal and just the colours differ. If the cache left colours
    // out of its comparison, one cube would be drawn with the other's.
    painted->colors.assign(painted->vertices.size(), Color::red());
    EXPECT_NE(cache.Acquire(plain), cache.Acquire(painted));
    EXPECT_EQ(cache.Acquire(nullptr), GeometryCache::kNone);
}

}  // namespace
