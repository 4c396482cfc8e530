/*
 * Checks the data that rendering works from, without drawing: materials and their blends, the sky
 * and light settings, mesh builders, cameras, and which renderers count as seen. Materials and
 * meshes are plain objects tested alone. Settings, cameras and renderers belong to a live Engine,
 * so those tests make one first and then reach its state through statics such as Camera::main and
 * RenderSystem::Get. Destroyed objects and moves in or out of view are checked after
 * engine.Frame(), and visibility changes there only if SetFramesDrawn(true) was called.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"

using namespace torvan;

namespace {

// Compares within 1e-5 because blended channels carry rounding. A failure is reported at these
// lines and not at the caller's, so the text in what has to tell which check it was.
void ExpectColorNear(const Color& actual, const Color& expected, const std::string& what) {
    EXPECT_NEAR(actual.r, expected.r, 1e-5f) << what;
    EXPECT_NEAR(actual.g, expected.g, 1e-5f) << what;
    EXPECT_NEAR(actual.b, expected.b, 1e-5f) << what;
    EXPECT_NEAR(actual.a, expected.a, 1e-5f) << what;
}

// The caller picks the tolerance to suit the size of the numbers: 1e-5 for unit normals, 1e-2 for
// pixel positions near 1000.
void ExpectVectorNear(const Vector3& actual, const Vector3& expected, float tolerance,
                      const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

// Day and night sky materials as the trip scene sets them up: both share the tint, the exposure
// and the sky tint; each has one property the other lacks.
std::shared_ptr<Material> DaySky() {
    auto m = std::make_shared<Material>("Skybox/Procedural", "Day");
    m->SetColor("_Tint", Color(0.8f, 0.9f, 1.0f, 1.0f));
    m->SetColor("_SkyTint", Color(0.2f, 0.4f, 0.8f, 1.0f));
    m->SetFloat("_Exposure", 1.4f);
    m->SetFloat("_SunSize", 0.05f);  // day only
    return m;
}

std::shared_ptr<Material> NightSky() {
    auto m = std::make_shared<Material>("Skybox/Procedural", "Night");
    // The alpha differs from the day tint's 1, so a blend that left alpha alone would fail:
    // halfway it should be 0.75.
    m->SetColor("_Tint", Color(0.1f, 0.1f, 0.3f, 0.5f));
    m->SetColor("_SkyTint", Color(0.0f, 0.0f, 0.1f, 1.0f));
    m->SetFloat("_Exposure", 0.2f);
    m->SetColor("_GroundColor", Color(0.05f, 0.05f, 0.05f, 1.0f));  // night only
    return m;
}

TEST(MaterialTest, LerpBlendsSharedPropertiesAndKeepsTheRest) {
    const auto day = DaySky();
    const auto night = NightSky();
    struct Case {
        float t;
        float expected;  // where the blend should land, t clamped
    };
    for (const Case c : {Case{0, 0}, Case{0.5f, 0.5f}, Case{1, 1}, Case{-1, 0}, Case{3, 1}}) {
        const std::string what = "t = " + std::to_string(c.t);
        Material target = *day;  // a copy: the blend must not touch the day material itself
        // _Mine is in neither source, so it would vanish if Lerp rebuilt the target from its start
        // material instead of writing over the shared properties.
        target.SetColor("_Mine", Color::green());
        target.Lerp(*day, *night, c.t);
        ExpectColorNear(target.GetColor("_Tint"),
                        Color::Lerp(day->GetColor("_Tint"), night->GetColor("_Tint"), c.expected),
                        what + " _Tint");
        ExpectColorNear(target.GetColor("_SkyTint"),
                        Color::Lerp(day->GetColor("_SkyTint"), night->GetColor("_SkyTint"), c.expected),
                        what + " _SkyTint");
        // At t = 0.5 the exposure is (1.4 + 0.2) / 2 = 0.8. At t = 3 it must stop at 0.2; without
        // the clamp it would run on to 1.4 - 3 * 1.2 = -2.2.
        EXPECT_NEAR(target.GetFloat("_Exposure"), Mathf::Lerp(1.4f, 0.2f, c.expected), 1e-5f) << what;
        EXPECT_FLOAT_EQ(target.GetFloat("_SunSize"), 0.05f) << what << ": only in the start material, kept";
        EXPECT_FALSE(target.HasProperty("_GroundColor"))
            << what << ": only in the end material, not brought in";
        ExpectColorNear(target.GetColor("_Mine"), Color::green(), what + " own property");
    }
    EXPECT_FLOAT_EQ(day->GetFloat("_Exposure"), 1.4f) << "the sources are read, never written";
}

TEST(MaterialTest, LerpFromItselfStepsTowardTheEndAndArrivesAtOne) {
    // The day-night blend starts each frame from the sky's already blended values.
    auto sky = DaySky();
    const auto night = NightSky();
    // The target is also the start, so Lerp must cope with reading from the material it writes.
    // The exposure goes from 1.4 to 0.8 and then to (0.8 + 0.2) / 2 = 0.5. A blend that still
    // began from the day values would give 0.8 both times.
    sky->Lerp(*sky, *night, 0.5f);
    EXPECT_NEAR(sky->GetFloat("_Exposure"), 0.8f, 1e-5f);
    sky->Lerp(*sky, *night, 0.5f);
    EXPECT_NEAR(sky->GetFloat("_Exposure"), 0.5f, 1e-5f) << "front-loaded: half of what was left";
    sky->Lerp(*sky, *night, 1.0f);
    ExpectColorNear(sky->GetColor("_Tint"), night->GetColor("_Tint"), "at t = 1 the end's values");
    EXPECT_FLOAT_EQ(sky->GetFloat("_SunSize"), 0.05f);
}

TEST(MaterialTest, PropertiesAndCopies) {
    Material m("Standard", "Paint");
    EXPECT_FALSE(m.HasProperty("_Color"));
    ExpectColorNear(m.color(), Color::clear(), "an absent colour reads clear");
    EXPECT_FLOAT_EQ(m.GetFloat("_Glossiness"), 0.0f);
    m.SetColor(Color::red());
    EXPECT_TRUE(m.HasProperty("_Color")) << "the main colour is _Color";
    ExpectColorNear(m.GetColor("_Color"), Color::red(), "main colour");
    m.SetFloat("_Glossiness", 0.7f);
    // No texture was set, yet placing one creates the _MainTex entry. Its scale must start at 1,
    // since a zero scale would squeeze the texture to a single point.
    m.SetMainTextureOffset({0.25f, 0});
    EXPECT_TRUE(m.HasProperty("_MainTex"));
    EXPECT_FLOAT_EQ(m.GetTextureScale("_MainTex").x, 1.0f) << "a placed texture keeps its unit scale";

    // This copies the material by value, unlike a copied shared_ptr, which would still point at
    // the same properties. Both the colour and the texture offset are changed in the copy to show
    // that neither is shared.
    Material copy = m;
    copy.SetColor(Color::blue());
    copy.SetMainTextureOffset({0.5f, 0});
    ExpectColorNear(m.color(), Color::red(), "a copy is independent");
    EXPECT_FLOAT_EQ(m.mainTextureOffset().x, 0.25f);
    EXPECT_FLOAT_EQ(copy.GetFloat("_Glossiness"), 0.7f);
    EXPECT_EQ(copy.shader, "Standard");
}

TEST(RenderSettingsTest, SkyboxSwapAndTintWritesGoToTheCurrentEnginesSky) {
    Engine engine;
    ASSERT_NE(RenderSettings::skybox(), nullptr) << "a fresh engine has a default sky";
    EXPECT_TRUE(RenderSettings::skybox()->HasProperty("_Tint"));

    const auto day = DaySky();
    const auto night = NightSky();
    RenderSettings::SetSkybox(day);
    RenderSettings::skybox()->SetColor("_Tint", Color::red());
    ExpectColorNear(day->GetColor("_Tint"), Color::red(), "the sky is shared, not copied");

    // The blend is written into day, which is the sky at this moment, and the swap comes after it.
    // Swapping first would blend night with itself and leave the day exposure at 1.4.
    RenderSettings::skybox()->Lerp(*RenderSettings::skybox(), *night, 0.5f);
    RenderSettings::SetSkybox(night);
    EXPECT_EQ(RenderSettings::skybox(), night);
    EXPECT_NEAR(day->GetFloat("_Exposure"), 0.8f, 1e-5f) << "the material that was the sky keeps the blend";
    RenderSettings::skybox()->SetColor("_Tint", Color::blue());
    ExpectColorNear(night->GetColor("_Tint"), Color::blue(), "tint written to the new sky");
    // NightSky() is built afresh because the tint of night has just been overwritten with blue.
    // Day was red when it was blended, so halfway to (0.1, 0.1, 0.3, 0.5) it holds (0.55, 0.05,
    // 0.15, 0.75).
    ExpectColorNear(day->GetColor("_Tint"), Color::Lerp(Color::red(), NightSky()->GetColor("_Tint"), 0.5f),
                    "and not to the old one");

    RenderSettings::SetFog(true);
    RenderSettings::SetFogColor(Color::gray());
    RenderSettings::SetAmbientLight(Color::black());
    GameObject* sunObject = GameObject::Create("Sun");
    auto* sun = sunObject->AddComponent<Light>();
    sun->type = LightType::Directional;
    RenderSettings::SetSun(sun);
    {
        // The second engine is made while the first is still alive. The static settings answer for
        // the inner one until the scope ends, and then for the outer one again with its values
        // intact.
        Engine other;
        EXPECT_FALSE(RenderSettings::fog()) << "settings belong to one engine";
        EXPECT_NE(RenderSettings::skybox(), night);
        EXPECT_EQ(RenderSettings::sun(), nullptr);
    }
    EXPECT_TRUE(RenderSettings::fog());
    ExpectColorNear(RenderSettings::fogColor(), Color::gray(), "fog colour");
    ExpectColorNear(RenderSettings::ambientLight(), Color::black(), "ambient");
    EXPECT_EQ(RenderSettings::sun(), sun);
    // The settings must not go on handing out a light whose object is gone. The check waits for a
    // frame so that the destruction has been carried out, and it compares with null instead of
    // using the local sun pointer again.
    Destroy(sunObject);
    engine.Frame();
    EXPECT_EQ(RenderSettings::sun(), nullptr) << "a destroyed sun reads as none";
}

// Signed volume by the divergence theorem: positive when every triangle faces outwards.
float SignedVolume(const Mesh& m) {
    // Summed in double because the terms have mixed signs and partly cancel, which would cost a
    // float sum some of its precision.
    double v = 0;
    for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
        const Vector3 a = m.vertices[m.indices[i]], b = m.vertices[m.indices[i + 1]],
                      c = m.vertices[m.indices[i + 2]];
        // One sixth of this product is the signed volume of the tetrahedron from the origin to the
        // triangle. Over a closed mesh the parts outside the shape cancel out. A cube of side 3
        // gives 27 when its faces look outwards and -27 when they look inwards.
        v += Vector3::Dot(a, Vector3::Cross(b, c)) / 6.0;
    }
    return static_cast<float>(v);
}

TEST(MeshTest, BuildersMakeValidOutwardFacingMeshesOfTheirSize) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<Mesh>()> make;
        Vector3 size;
        float volume;  // 0 for open surfaces
    };
    const float pi = Mathf::PI;
    // Volumes come from the usual formulas. The first capsule is 3 high with caps of radius 0.5,
    // which leaves a cylinder of 3 - 1 = 2 between two half spheres. The last one asks for a
    // height of 0.2, less than its own diameter, and must come out as a full ball of size 1
    // instead of shrinking or turning inside out.
    const std::vector<Case> cases = {
        {"Box",
         [] {
             return Mesh::Box({2, 1, 4});
         },
         {2, 1, 4},
         8},
        {"Cube", [] { return Mesh::Cube(3); }, {3, 3, 3}, 27},
        {"Plane", [] { return Mesh::Plane(10, 6, 5); }, {10, 0, 6}, 0},
        {"Quad", [] { return Mesh::Quad(2, 3); }, {2, 3, 0}, 0},
        {"Cylinder", [] { return Mesh::Cylinder(0.5f, 2, 24); }, {1, 2, 1}, pi * 0.25f * 2},
        {"Sphere", [] { return Mesh::Sphere(1.5f, 24); }, {3, 3, 3}, 4.0f / 3.0f * pi * 3.375f},
        {"Cone", [] { return Mesh::Cone(1, 3, 24); }, {2, 3, 2}, pi * 3 / 3},
        {"Capsule",
         [] { return Mesh::Capsule(0.5f, 3, 24); },
         {1, 3, 1},
         pi * 0.25f * 2 + 4.0f / 3.0f * pi * 0.125f},
        {"Capsule as a ball",
         [] { return Mesh::Capsule(0.5f, 0.2f, 24); },
         {1, 1, 1},
         4.0f / 3.0f * pi * 0.125f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<Mesh> m = c.make();
        ASSERT_FALSE(m->vertices.empty());
        ASSERT_EQ(m->indices.size() % 3, 0u);
        ASSERT_EQ(m->normals.size(), m->vertices.size());
        EXPECT_EQ(m->uv.size(), m->vertices.size());
        // Fatal on purpose: the triangle loop below uses these numbers to index the vertices and
        // normals, so one past the end would read outside the arrays.
        for (uint32_t i : m->indices) {
            ASSERT_LT(i, m->vertices.size());
        }
        for (const Vector3& n : m->normals) {
            ASSERT_NEAR(n.magnitude(), 1.0f, 1e-4f);
        }
        for (std::size_t i = 0; i < m->indices.size(); i += 3) {
            const uint32_t a = m->indices[i], b = m->indices[i + 1], d = m->indices[i + 2];
            const Vector3 face =
                Vector3::Cross(m->vertices[b] - m->vertices[a], m->vertices[d] - m->vertices[a]);
            // The length of the cross product is twice the triangle's area, so it is zero when two
            // corners coincide, as can easily happen at the tip of a cone or the pole of a sphere.
            // Such a triangle has no direction, and the winding check after it would mean nothing.
            ASSERT_GT(face.magnitude(), 1e-7f) << "triangle " << i / 3 << " is degenerate";
            // The winding and the vertex normals agree on which side is out.
            ASSERT_GT(Vector3::Dot(face, m->normals[a] + m->normals[b] + m->normals[d]), 0.0f)
                << "triangle " << i / 3;
        }
        ExpectVectorNear(m->bounds().center, Vector3::zero(), 1e-4f, "centred");
        ExpectVectorNear(m->bounds().size(), c.size, 1e-3f, "bounds");
        if (c.volume > 0) {
            // Flat facets cut inside the round shape, hence the 3% of slack: a prism with 24 sides
            // holds about 1.1% less than the cylinder around it. Faces turned inwards would make
            // the volume negative and miss by far more.
            EXPECT_NEAR(SignedVolume(*m), c.volume, c.volume * 0.03f) << "closed and facing out";
        }
    }
}

TEST(MeshTest, RecalculateNormalsFollowsTheWinding) {
    auto m = Mesh::Quad(1, 1);
    // The builder's own normals are cleared first, so they can't pass for recalculated ones. The
    // call has to size the array to the four vertices again, and a reversed winding would give +Z
    // here.
    m->normals.clear();
    m->RecalculateNormals();
    ASSERT_EQ(m->normals.size(), 4u);
    for (const Vector3& n : m->normals) ExpectVectorNear(n, Vector3::back(), 1e-5f, "quad faces -Z");
}

// Counts the visibility callbacks. It sits on the same object as the MeshRenderer, so the tests
// also show that the renderer's changes reach the other components beside it.
class Eye : public Component {
public:
    int visible = 0;
    int invisible = 0;
    void OnBecameVisible() override { ++visible; }
    void OnBecameInvisible() override { ++invisible; }
};

// The new camera is enabled, stands at the origin and looks along +Z, which is why the visibility
// tests put things in view at positive z.
GameObject* MakeCamera(const std::string& name, const std::string& tag) {
    GameObject* o = GameObject::Create(name);
    o->tag = tag;
    o->AddComponent<Camera>();
    return o;
}

TEST(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
    Engine engine;
    EXPECT_EQ(Camera::main(), nullptr);
    // The order of creation matters. The minimap comes first but has the wrong tag, and the old
    // main camera has the tag but is disabled, so both must be passed over. The player and sleep
    // cameras both qualify, and the earlier one wins.
    GameObject* other = MakeCamera("Minimap", "Untagged");
    GameObject* off = MakeCamera("Old main", "MainCamera");
    off->GetComponent<Camera>()->SetEnabled(false);
    GameObject* player = MakeCamera("Player camera", "MainCamera");
    GameObject* sleep = MakeCamera("Sleep camera", "MainCamera");
    EXPECT_EQ(Camera::main(), player->GetComponent<Camera>());
    player->SetActive(false);
    EXPECT_EQ(Camera::main(), sleep->GetComponent<Camera>());
    Destroy(sleep);
    // The minimap is still enabled after this frame, but main() does not fall back on a camera
    // without the tag.
    engine.Frame();
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_EQ(RenderSystem::Get().cameras().size(), 1u) << "only the minimap is still enabled";
    EXPECT_EQ(RenderSystem::Get().cameras().front(), other->GetComponent<Camera>());
}

TEST(CameraTest, ProjectsPointsAheadToTheScreenCentreAndBack) {
    Engine engine;
    GameObject* o = MakeCamera("Main Camera", "MainCamera");
    // Moved and turned away from the world axes, so that a mix-up of world and view axes, or a
    // forgotten position, would show in the results.
    o->transform()->SetPositionAndRotation({5, 2, -3}, Quaternion::Euler(10, 90, 0));
    const Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    const Vector3 forward = o->transform()->forward();

    // The result holds pixels in x and y and the depth along the view in z. A point 25 straight
    // ahead lands on (1920 / 2, 1080 / 2) with depth 25.
    const Vector3 centre = cam->WorldToScreenPoint(o->transform()->position() + forward * 25);
    ExpectVectorNear(centre, {960, 540, 25}, 1e-2f, "headless screen is 1920x1080");
    const Vector3 right =
        cam->WorldToScreenPoint(o->transform()->position() + forward * 25 + o->transform()->right());
    const Vector3 up =
        cam->WorldToScreenPoint(o->transform()->position() + forward * 25 + o->transform()->up());
    EXPECT_GT(right.x, 960.0f);
    EXPECT_NEAR(right.y, 540.0f, 1e-2f);
    EXPECT_GT(up.y, 540.0f) << "screen y grows upwards";
    EXPECT_LT(cam->WorldToScreenPoint(o->transform()->position() - forward * 5).z, 0.0f)
        << "behind: negative depth";

    const Ray ray = cam->ScreenPointToRay({960, 540, 0});
    ExpectVectorNear(ray.direction, forward, 1e-4f, "centre ray looks forward");
    // The ray starts on the near plane and not at the eye, so its origin lies nearClipPlane ahead
    // of the camera.
    EXPECT_NEAR(Vector3::Dot(ray.origin - o->transform()->position(), forward), cam->nearClipPlane, 1e-3f);

    const Vector3 world = cam->ViewportToWorldPoint({0.2f, 0.9f, 7});
    // The z passed in is depth measured along forward. The point is off centre, so its straight
    // distance from the eye is more than 7.
    EXPECT_NEAR(Vector3::Dot(world - o->transform()->position(), forward), 7.0f, 1e-3f);
    ExpectVectorNear(cam->WorldToViewportPoint(world), {0.2f, 0.9f, 7}, 1e-3f, "viewport round trip");

    // The same camera must follow the new size at once, with no frame run in between.
    RenderSystem::Get().SetScreenSize(800, 600);
    ExpectVectorNear(cam->WorldToScreenPoint(o->transform()->position() + forward * 3), {400, 300, 3}, 1e-2f,
                     "the platform's screen size");
}

TEST(MeshRendererTest, VisibilityCallbacksFollowTheCameraView) {
    Engine engine;
    RenderSystem::Get().SetFramesDrawn(true);  // as a window's renderer does
    GameObject* camera = MakeCamera("Main Camera", "MainCamera");
    GameObject* quad = GameObject::Create("Background");
    auto* eye = quad->AddComponent<Eye>();
    auto* renderer = quad->AddComponent<MeshRenderer>();
    renderer->mesh = Mesh::Quad(2, 2);
    quad->transform()->SetPosition({0, 0, 10});

    engine.Frame();
    EXPECT_TRUE(renderer->isVisible());
    EXPECT_EQ(eye->visible, 1);
    engine.Frame();
    EXPECT_EQ(eye->visible, 1) << "reported on change, not every frame";

    quad->transform()->SetPosition({0, 0, -10});
    engine.Frame();
    EXPECT_FALSE(renderer->isVisible()) << "behind the camera";
    EXPECT_EQ(eye->invisible, 1);

    // The move back into view and the change of layer happen before the same frame, so the quad
    // stays hidden and no callback is due. That is why visible goes from 1 to 2 later, when the
    // mask lets it in again. The mask ~(1 << 8) clears the bit of layer 8 alone, and -1 has all
    // bits set.
    quad->transform()->SetPosition({0, 0, 10});
    quad->layer = 8;
    camera->GetComponent<Camera>()->cullingMask = ~(1 << 8);
    engine.Frame();
    EXPECT_FALSE(renderer->isVisible()) << "a layer the camera leaves out";
    camera->GetComponent<Camera>()->cullingMask = -1;
    engine.Frame();
    EXPECT_EQ(eye->visible, 2);
    // No frame follows: the renderer must report the change itself, taking invisible from 1 to 2.
    renderer->SetEnabled(false);
    EXPECT_EQ(eye->invisible, 2) << "disabling the renderer hides it at once";
}

TEST(MeshRendererTest, OnlyDrawnFramesChangeVisibility) {
    Engine engine;
    MakeCamera("Main Camera", "MainCamera");
    GameObject* quad = GameObject::Create("Sign");
    auto* eye = quad->AddComponent<Eye>();
    auto* renderer = quad->AddComponent<MeshRenderer>();
    renderer->mesh = Mesh::Quad(2, 2);
    quad->transform()->SetPosition({0, 0, 10});

    engine.RunFrames(3);
    EXPECT_FALSE(renderer->isVisible()) << "nothing is drawn headless, so nothing is seen";
    EXPECT_EQ(eye->visible, 0);

    RenderSystem::Get().SetFramesDrawn(true);
    engine.Frame();
    EXPECT_TRUE(renderer->isVisible());
    EXPECT_EQ(eye->visible, 1);

    RenderSystem::Get().SetFramesDrawn(false);
    // The quad is now behind the camera, but this frame is not drawn, so the last answer stands
    // and no callback comes.
    quad->transform()->SetPosition({0, 0, -10});
    engine.Frame();
    EXPECT_TRUE(renderer->isVisible()) << "as the last drawn frame saw it";
    EXPECT_EQ(eye->invisible, 0);
}

TEST(MeshRendererTest, VisibleWhileAnyPartIsInsideTheView) {
    Engine engine;
    RenderSystem::Get().SetFramesDrawn(true);
    GameObject* camera = MakeCamera("Main Camera", "MainCamera");
    Camera* cam = camera->GetComponent<Camera>();
    cam->farClipPlane = 100;
    GameObject* cube = GameObject::Create("Crate");
    auto* renderer = cube->AddComponent<MeshRenderer>();
    renderer->mesh = Mesh::Cube(2);
    // The 60° view, 16:9, is about 10.3 m either side at 10 m ahead.
    struct Case {
        const char* where;
        Vector3 at;
        bool seen;
    };
    // The cube reaches 1 each way, so its far face is at z = 11, where the view is about 11.3 to
    // either side and 6.35 up or down. At x = 12.5 its near edge is 11.5 and misses; at -10.8 it
    // reaches in to -9.8 and is seen. At y = -7.5 it comes up to -6.5 and misses. A test of the
    // centre alone would get both straddling cases wrong, as well as the one at 100.5, whose near
    // face is at 99.5.
    for (const Case& c : {Case{"straddling the left edge", {-10.8f, 0, 10}, true},
                          Case{"just past the right edge", {12.5f, 0, 10}, false},
                          Case{"straddling the top edge", {0, 6.5f, 10}, true},
                          Case{"just under the bottom edge", {0, -7.5f, 10}, false},
                          Case{"reaching back over the far plane", {0, 0, 100.5f}, true},
                          Case{"past the far plane", {0, 0, 101.5f}, false},
                          Case{"round the eye", {0, 0, 0}, true}}) {
        cube->transform()->SetPosition(c.at);
        engine.Frame();
        EXPECT_EQ(renderer->isVisible(), c.seen) << c.where;
    }
}

TEST(MeshRendererTest, MaterialIsCopiedOnFirstUseAndPerInstance) {
    Engine engine;
    auto paint = std::make_shared<Material>("Standard", "Paint");
    paint->SetColor(Color::white());
    GameObject* tmpl = engine.activeScene().CreatePrefab("Can");
    tmpl->AddComponent<MeshRenderer>()->SetSharedMaterial(paint);
    GameObject* a = Instantiate(tmpl);
    GameObject* b = Instantiate(tmpl);
    auto* ra = a->GetComponent<MeshRenderer>();
    auto* rb = b->GetComponent<MeshRenderer>();
    // Read before the first call to material(), because that call replaces the shared material of
    // this renderer with its own copy.
    EXPECT_EQ(ra->sharedMaterial(), paint);

    const std::shared_ptr<Material> own = ra->material();
    own->SetColor(Color::red());
    EXPECT_NE(own, paint);
    EXPECT_EQ(own->name, "Paint (Instance)");
    EXPECT_EQ(ra->material(), own) << "copied once";
    EXPECT_EQ(ra->sharedMaterial(), own);
    ExpectColorNear(paint->color(), Color::white(), "the shared material is untouched");
    ExpectColorNear(rb->sharedMaterial()->color(), Color::white(), "and so is the other renderer");

    // Cloned after a got its own material. If the clone took that instance over as its own,
    // painting one can would paint the other, so its first call to material() has to copy again.
    GameObject* c = Instantiate(a);
    auto* rc = c->GetComponent<MeshRenderer>();
    EXPECT_NE(rc->material(), own) << "a copy of the object makes its own instance";
    ExpectColorNear(rc->material()->color(), Color::red(), "starting from the original's colours");

    auto given = std::make_shared<Material>("Unlit", "Given");
    rb->SetMaterial(given);
    EXPECT_EQ(rb->material(), given) << "a material given as the renderer's own is not copied";
}

TEST(LineRendererTest, PositionsAreBoundsChecked) {
    Engine engine;
    auto* line = GameObject::Create("Hose")->AddComponent<LineRenderer>();
    line->SetPositionCount(2);
    line->SetPosition(1, {0, 1, 2});
    EXPECT_EQ(line->GetPosition(1), Vector3(0, 1, 2));
    EXPECT_EQ(line->GetPosition(0), Vector3::zero());
    {
        LogCapture log;
        // With two positions the valid indices are 0 and 1, so 2 is the first one out. The write
        // is refused with a log line and does not make the line longer.
        line->SetPosition(2, {9, 9, 9});
        EXPECT_TRUE(log.Contains("out of bounds"));
    }
    line->SetPositionCount(1);
    EXPECT_EQ(line->positionCount(), 1);
    ASSERT_EQ(RenderSystem::Get().lineRenderers().size(), 1u);
    // The list of lines to draw drops the line at once, without waiting for a frame.
    line->gameObject()->SetActive(false);
    EXPECT_TRUE(RenderSystem::Get().lineRenderers().empty());
}

}  // namespace
