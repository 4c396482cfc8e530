// The GL renderer drawing small scenes into a real window, read back pixel by pixel: what the
// render settings and materials say must be what reaches the screen. The window opens through
// SDL's offscreen driver (EGL and Mesa's software rasteriser), so no X server is needed either.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/math/Mathf.h"
#include "engine/platform/sdl/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/gl/RenderStats.h"

using namespace torvan;

namespace {

struct Pixel {
    int r, g, b;
};

std::ostream& operator<<(std::ostream& os, const Pixel& p) {
    return os << "(" << p.r << ", " << p.g << ", " << p.b << ")";
}

Pixel ToPixel(const Color& c) {
    auto channel = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    return {channel(c.r), channel(c.g), channel(c.b)};
}

// Within two steps of 255 per channel: what 8-bit output and interpolation leave of exact maths.
::testing::AssertionResult Near(const Pixel& actual, const Color& expected, int tolerance = 2) {
    const Pixel e = ToPixel(expected);
    if (std::abs(actual.r - e.r) <= tolerance && std::abs(actual.g - e.g) <= tolerance &&
        std::abs(actual.b - e.b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel " << actual << ", expected " << e;
}

std::shared_ptr<Material> Solid(Color c) {
    auto m = std::make_shared<Material>("Standard");
    m->SetColor(c);
    return m;
}

// A camera at the origin looking along +Z, a window of 160x90, and nothing else until a test adds it.
class GLRendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        // An X server is not needed; a developer's desktop gets no window flashing up either.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        WindowOptions options;
        options.width = 160;
        options.height = 90;
        options.vsync = false;
        std::string error;
        window = Window::Open(engine, options, error);
        ASSERT_TRUE(window) << error;
        engine.CreateScene("Render", [this](Scene& s) {
            GameObject* cam = s.CreateGameObject("Main Camera");
            cam->tag = "MainCamera";
            camera = cam->AddComponent<Camera>();
        });
        RenderSettings::SetFog(false);
        RenderSettings::SetAmbientLight(Color(0.2f, 0.2f, 0.2f));
    }
    void TearDown() override { window.reset(); }

    MeshRenderer* Put(std::shared_ptr<Mesh> mesh, std::shared_ptr<Material> material, const Vector3& at,
                      const Vector3& euler = Vector3::zero()) {
        GameObject* o = engine.activeScene().CreateGameObject("Thing");
        o->transform()->SetPosition(at);
        o->transform()->SetEulerAngles(euler);
        auto* r = o->AddComponent<MeshRenderer>();
        r->mesh = std::move(mesh);
        r->SetSharedMaterial(std::move(material));
        return r;
    }

    Light* Sun(const Vector3& euler, Color color, float intensity) {
        GameObject* o = engine.activeScene().CreateGameObject("Sun");
        o->transform()->SetEulerAngles(euler);
        auto* l = o->AddComponent<Light>();
        l->type = LightType::Directional;
        l->color = color;
        l->intensity = intensity;
        return l;
    }

    // Draws one frame and reads it back.
    void Draw() {
        window->PumpEvents();
        engine.Frame();
        ASSERT_TRUE(window->ReadPixels(pixels, width, height));
        window->Present();
    }
    Pixel At(float fx, float fy) const {
        const int x = std::min(width - 1, static_cast<int>(fx * static_cast<float>(width)));
        const int y = std::min(height - 1, static_cast<int>(fy * static_cast<float>(height)));
        const uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
        return {p[0], p[1], p[2]};
    }
    Pixel Centre() const { return At(0.5f, 0.5f); }

    // The fog cases, against whatever wall stands 100 m ahead.
    void CheckFog();

    Engine engine;
    std::unique_ptr<Window> window;
    Camera* camera = nullptr;
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
};

TEST_F(GLRendererTest, ASurfaceShowsItsColourLitByTheSunAndTheAmbientLight) {
    const Color paint(0.8f, 0.4f, 0.2f);
    // A wall filling the view, facing the camera.
    Put(Mesh::Quad(40, 40), Solid(paint), {0, 0, 10});
    struct Case {
        const char* name;
        Vector3 sunEuler;  // the sun shines along its forward
        float intensity;
        Color expected;
    } cases[] = {
        {"sun straight at the wall", {0, 0, 0}, 0.5f, paint * 0.7f},
        {"sun at 60 degrees", {0, 60, 0}, 0.5f, paint * (0.2f + 0.5f * 0.5f)},
        {"sun behind the wall", {0, 180, 0}, 1.0f, paint * 0.2f},
        {"sun brighter", {0, 0, 0}, 0.8f, paint * 1.0f},
    };
    Light* sun = Sun({0, 0, 0}, Color::white(), 1);
    RenderSettings::SetSun(sun);
    for (const Case& c : cases) {
        sun->transform()->SetEulerAngles(c.sunEuler);
        sun->intensity = c.intensity;
        Draw();
        EXPECT_TRUE(Near(Centre(), c.expected)) << c.name;
    }
    // With no sun assigned, the first directional light lights the world; with none, only ambient.
    RenderSettings::SetSun(nullptr);
    sun->transform()->SetEulerAngles({0, 0, 0});
    sun->intensity = 0.5f;
    Draw();
    EXPECT_TRUE(Near(Centre(), paint * 0.7f)) << "first directional light";
    sun->SetEnabled(false);
    Draw();
    EXPECT_TRUE(Near(Centre(), paint * 0.2f)) << "ambient only";
}

// Both ways the fog is worked out give the same colour: per pixel across a wall of two huge
// triangles, at the corners of a finely cut one (a grid of 10 m cells, stood up to face the eye).
TEST_F(GLRendererTest, FogBlendsDistantSurfacesIntoTheFogColour) {
    for (bool fine : {false, true}) {
        SCOPED_TRACE(fine ? "fine cells" : "two triangles");
        MeshRenderer* wall = fine ? Put(Mesh::Plane(400, 400, 40, 40), Solid(Color(0.2f, 0.6f, 0.3f)), {0, 0, 100},
                                        {-90, 0, 0})
                                  : Put(Mesh::Quad(400, 400), Solid(Color(0.2f, 0.6f, 0.3f)), {0, 0, 100});
        CheckFog();
        engine.DestroyImmediate(wall->gameObject());
    }
}

void GLRendererTest::CheckFog() {
    const Color paint(0.2f, 0.6f, 0.3f);
    const Color lit = paint * 0.2f;  // ambient only: no light in this scene
    const Color dusk(0.9f, 0.4f, 0.1f);
    RenderSettings::SetFogColor(dusk);
    RenderSettings::SetFogStartDistance(0);
    RenderSettings::SetFogEndDistance(200);
    RenderSettings::SetFogDensity(0.01f);
    struct Case {
        const char* name;
        bool fog;
        FogMode mode;
        float visible;  // share of the surface's own colour left at 100 m
    } cases[] = {
        {"off", false, FogMode::Linear, 1},
        {"linear, half way from start to end", true, FogMode::Linear, 0.5f},
        {"exponential", true, FogMode::Exponential, std::exp(-1.0f)},
        {"exponential squared", true, FogMode::ExponentialSquared, std::exp(-1.0f)},
    };
    for (const Case& c : cases) {
        RenderSettings::SetFog(c.fog);
        RenderSettings::SetFogMode(c.mode);
        Draw();
        EXPECT_TRUE(Near(Centre(), Color::Lerp(dusk, lit, c.visible), 3)) << c.name;
    }
    // The fog colour changing (as it does at dusk) shows in the very next frame.
    RenderSettings::SetFogMode(FogMode::Linear);
    const Color night(0.05f, 0.08f, 0.15f);
    RenderSettings::SetFogColor(night);
    Draw();
    EXPECT_TRUE(Near(Centre(), Color::Lerp(night, lit, 0.5f), 3));
}

// A low sun straight ahead shows as a bright disc with a glow round it that fades with the angle;
// once it has set, neither shows.
TEST_F(GLRendererTest, TheSunShowsAsADiscWithAGlowUntilItSets) {
    auto sky = std::make_shared<Material>("Skybox/Procedural");
    sky->SetColor("_SkyTint", Color(0.2f, 0.3f, 0.6f));
    sky->SetColor("_GroundColor", Color(0.3f, 0.25f, 0.2f));
    sky->SetFloat("_SunSize", 0.2f);  // a disc of about 6 degrees, several pixels across here
    RenderSettings::SetSkybox(sky);
    Light* sun = Sun({-5, 180, 0}, Color(1, 0.9f, 0.7f), 1);
    RenderSettings::SetSun(sun);
    auto brightness = [](const Pixel& p) { return p.r + p.g + p.b; };

    sun->transform()->SetEulerAngles({5, 180, 0});  // shining back at the camera from 5 degrees up
    Draw();
    const float sunY = 0.5f - 0.5f * std::tan(5 * Mathf::Deg2Rad) / std::tan(30 * Mathf::Deg2Rad);
    const Pixel disc = At(0.5f, sunY), near = At(0.6f, sunY), far = At(0.95f, sunY);
    EXPECT_GT(disc.r, 230) << disc;
    EXPECT_GT(brightness(near), brightness(far) + 30) << near << " vs " << far << ": the glow";
    EXPECT_GT(brightness(disc), brightness(near) + 60) << disc << " vs " << near;

    // Below the horizon the picture is the one with no sun at all.
    sun->transform()->SetEulerAngles({-10, 180, 0});
    Draw();
    const float setY = 0.5f + 0.5f * std::tan(10 * Mathf::Deg2Rad) / std::tan(30 * Mathf::Deg2Rad);
    const Pixel set = At(0.5f, setY), setNear = At(0.6f, setY);
    sun->SetEnabled(false);
    Draw();
    EXPECT_NEAR(brightness(set), brightness(At(0.5f, setY)), 3) << "no disc";
    EXPECT_NEAR(brightness(setNear), brightness(At(0.6f, setY)), 3) << "no glow";
}

TEST_F(GLRendererTest, TheSkyIsDrawnFromTheSkyboxMaterial) {
    auto sky = std::make_shared<Material>("Skybox/Procedural");
    sky->SetColor("_SkyTint", Color(0.2f, 0.4f, 0.8f));
    sky->SetColor("_GroundColor", Color(0.6f, 0.5f, 0.3f));
    sky->SetColor("_Tint", Color::white());
    sky->SetFloat("_Exposure", 1);
    RenderSettings::SetSkybox(sky);

    // Straight up is the sky's own colour, straight down the ground colour; the tint and the
    // exposure multiply both.
    struct Case {
        const char* name;
        float pitch;  // degrees; negative looks up
        Color tint;
        float exposure;
        Color expected;
    } cases[] = {
        {"zenith", -90, Color::white(), 1, Color(0.2f, 0.4f, 0.8f)},
        {"below the horizon", 90, Color::white(), 1, Color(0.6f, 0.5f, 0.3f)},
        {"zenith, tinted", -90, Color(0.5f, 1, 0.5f), 1, Color(0.1f, 0.4f, 0.4f)},
        {"zenith, exposed", -90, Color::white(), 1.2f, Color(0.24f, 0.48f, 0.96f)},
    };
    for (const Case& c : cases) {
        camera->transform()->SetEulerAngles({c.pitch, 0, 0});
        sky->SetColor("_Tint", c.tint);
        sky->SetFloat("_Exposure", c.exposure);
        Draw();
        EXPECT_TRUE(Near(Centre(), c.expected)) << c.name;
    }

    // A blend towards a night sky (what the day-night cycle does to the shared material) shows at once.
    auto night = std::make_shared<Material>(*sky);
    night->SetColor("_SkyTint", Color(0.02f, 0.04f, 0.1f));
    night->SetFloat("_Exposure", 1);
    night->SetColor("_Tint", Color::white());
    camera->transform()->SetEulerAngles({-90, 0, 0});
    sky->Lerp(*sky, *night, 1);
    Draw();
    EXPECT_TRUE(Near(Centre(), Color(0.02f, 0.04f, 0.1f)));

    // Looking at the horizon, the sky above is brighter than the zenith's and differs from the ground.
    camera->transform()->SetEulerAngles({0, 0, 0});
    sky->SetColor("_SkyTint", Color(0.2f, 0.4f, 0.8f));
    Draw();
    const Pixel high = At(0.5f, 0.05f), low = At(0.5f, 0.95f);
    EXPECT_GT(high.b, high.r + 40) << high;
    EXPECT_GT(std::abs(high.b - low.b) + std::abs(high.r - low.r), 60) << high << " vs " << low;
}

// What the sky shows looking `degrees` above (negative: below) the horizon, with the fog off: the
// zenith fading down into a paler horizon haze, then the haze into the ground colour within about
// seven degrees below it.
Color SkyAt(float degrees, const Color& zenith, const Color& ground) {
    const Color horizon = zenith * 1.35f + Color::white() * 0.08f;
    const float dy = std::sin(degrees * Mathf::Deg2Rad);
    if (dy >= 0) return Color::Lerp(horizon, zenith, std::pow(dy, 0.45f));
    return Color::Lerp(horizon, ground, std::clamp(-dy * 8, 0.0f, 1.0f));
}

TEST_F(GLRendererTest, TheSkyFadesFromTheZenithThroughTheHorizonIntoTheGround) {
    const Color zenith(0.2f, 0.35f, 0.7f), ground(0.6f, 0.5f, 0.3f);
    auto sky = std::make_shared<Material>("Skybox/Procedural");
    sky->SetColor("_SkyTint", zenith);
    sky->SetColor("_GroundColor", ground);
    RenderSettings::SetSkybox(sky);
    const float tanHalf = std::tan(camera->fieldOfView * 0.5f * Mathf::Deg2Rad);
    struct Case {
        float pitch;      // degrees down
        float elevation;  // degrees above the horizon, up the middle of the view
    };
    for (const Case c : {Case{0, 12}, Case{0, 3}, Case{0, -3}, Case{0, -12}, Case{0, -25}, Case{20, 0.5f},
                         Case{20, -3}, Case{20, -6}, Case{20, -12}, Case{20, -30}, Case{-30, 45}}) {
        camera->transform()->SetEulerAngles({c.pitch, 0, 0});
        Draw();
        // The pixel row nearest that elevation, and the elevation its centre really looks at.
        const float y = std::tan((c.elevation + c.pitch) * Mathf::Deg2Rad) / tanHalf;  // device units
        ASSERT_LT(std::fabs(y), 1.0f);
        const int pixelRow = std::clamp(static_cast<int>((0.5f - y * 0.5f) * height), 0, height - 1);
        const float centre = 1 - 2 * (pixelRow + 0.5f) / height;
        const float seen = std::atan(centre * tanHalf) / Mathf::Deg2Rad - c.pitch;
        EXPECT_TRUE(Near(At(0.5f, (pixelRow + 0.5f) / height), SkyAt(seen, zenith, ground), 3))
            << c.elevation << " degrees up, looking " << c.pitch << " degrees down";
    }

    // Looking down, the screen's edges see the horizon's haze on rows whose middle already sees
    // the plain ground colour: the fade must not be cut off there.
    camera->transform()->SetEulerAngles({20, 0, 0});
    Draw();
    const float row = 0.5f - std::tan(11 * Mathf::Deg2Rad) / tanHalf * 0.5f;  // 9 degrees down in the middle
    EXPECT_TRUE(Near(At(0.5f, row), ground));
    const Pixel edge = At(0.0f, row);
    EXPECT_GT(std::abs(edge.r - ToPixel(ground).r) + std::abs(edge.b - ToPixel(ground).b), 6)
        << edge << ": the fade towards the horizon is missing at the edge";
}

TEST_F(GLRendererTest, FrontFacesShowAndBackFacesAreCulled) {
    const Color paint(0.9f, 0.9f, 0.1f);
    RenderSettings::SetAmbientLight(Color::white());
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = Color::black();
    MeshRenderer* wall = Put(Mesh::Quad(40, 40), Solid(paint), {0, 0, 10});
    Draw();
    EXPECT_TRUE(Near(Centre(), paint)) << "a quad facing the camera";
    wall->transform()->SetEulerAngles({0, 180, 0});
    Draw();
    EXPECT_TRUE(Near(Centre(), Color::black())) << "the same quad turned away";
}

TEST_F(GLRendererTest, WhatADrawnFrameShowsCountsAsVisible) {
    MeshRenderer* sign = Put(Mesh::Quad(2, 2), Solid(Color::white()), {0, 0, 10});
    MeshRenderer* behind = Put(Mesh::Quad(2, 2), Solid(Color::white()), {0, 0, -10});
    Draw();
    EXPECT_TRUE(sign->isVisible());
    EXPECT_FALSE(behind->isVisible());
    window->SetRendering(false);
    sign->transform()->SetPosition({0, 0, -10});
    engine.Frame();
    EXPECT_TRUE(sign->isVisible()) << "a frame left undrawn shows nothing new";
    window->SetRendering(true);
    Draw();
    EXPECT_FALSE(sign->isVisible());
}

TEST_F(GLRendererTest, ManyCopiesOfOneThingDrawInOneCallAndVanishWhenDestroyed) {
    RenderSettings::SetAmbientLight(Color::white());
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = Color::black();
    auto paint = Solid(Color(0.1f, 0.8f, 0.9f));
    std::vector<MeshRenderer*> posts;
    // A grid of posts in front of the camera, each with its own mesh object of the same shape.
    for (int i = 0; i < 40; ++i)
        posts.push_back(
            Put(Mesh::Cylinder(0.3f, 2, 12), paint, {(i % 10 - 4.5f) * 1.5f, (i / 10 - 1.5f) * 2.0f, 20}));
    MeshRenderer* centre = Put(Mesh::Cube(3), paint, {0, 0, 15});
    Draw();
    EXPECT_EQ(window->stats().instances, 41);
    EXPECT_EQ(window->stats().sceneDrawCalls, 2) << "one for the posts, one for the cube";
    EXPECT_EQ(window->stats().geometries, 2);
    EXPECT_TRUE(Near(Centre(), Color(0.1f, 0.8f, 0.9f)));

    engine.Destroy(centre->gameObject());
    engine.Frame();  // the destruction lands at the end of this frame
    Draw();
    EXPECT_EQ(window->stats().instances, 40);
    // The cube is gone: its middle shows what lies behind it, a post or the background.
    const Pixel p = Centre();
    EXPECT_TRUE(Near(p, Color::black()) || Near(p, Color(0.1f, 0.8f, 0.9f))) << p;
    for (int i = 0; i < 130; ++i) engine.Frame();  // long enough for the renderer to notice the dead mesh
    Draw();
    EXPECT_EQ(window->stats().geometries, 1) << "the cube's upload is freed with its last mesh";
}

// A spot light hanging over a floor, seen from above: worked out per pixel it throws a pool on
// the floor's middle even when the floor is two big triangles; per vertex it lights the floor only
// through the corners, so a coarse floor stays dark and a finely cut one shows the pool.
TEST_F(GLRendererTest, PointAndSpotLightsLightTheFloorPerPixelOrAtItsCorners) {
    const Color grey(0.5f, 0.5f, 0.5f);
    camera->transform()->SetPosition({0, 10, 0});
    camera->transform()->SetEulerAngles({90, 0, 0});
    MeshRenderer* coarse = Put(Mesh::Plane(24, 24, 1, 1), Solid(grey), {0, 0, 0});
    MeshRenderer* fine = Put(Mesh::Plane(24, 24, 24, 24), Solid(grey), {0, 0, 0});
    GameObject* o = engine.activeScene().CreateGameObject("Lamp");
    o->transform()->SetPosition({0, 3, 0});
    o->transform()->SetEulerAngles({90, 0, 0});  // shining straight down
    auto* lamp = o->AddComponent<Light>();
    lamp->type = LightType::Spot;
    lamp->range = 6;
    lamp->spotAngle = 60;
    // Under the lamp: 3 m of its 6 m range, so (1 - 9/36)^2 of its light, on top of the ambient.
    const Color pool = grey * (0.2f + 0.5625f), dark = grey * 0.2f;
    struct Case {
        const char* name;
        LightRenderMode mode;
        int quality;
        bool fineFloor;
        Color middle;
        int pixelLights, vertexLights;
    } cases[] = {
        {"per pixel, coarse floor", LightRenderMode::ForcePixel, QualitySettings::kLow, false, pool, 1, 0},
        {"per vertex, coarse floor", LightRenderMode::ForceVertex, QualitySettings::kHigh, false, dark, 0, 1},
        {"per vertex, fine floor", LightRenderMode::ForceVertex, QualitySettings::kHigh, true, pool, 0, 1},
        {"as the level says: high", LightRenderMode::Auto, QualitySettings::kHigh, false, pool, 1, 0},
        {"as the level says: low", LightRenderMode::Auto, QualitySettings::kLow, false, dark, 0, 1},
    };
    for (const Case& c : cases) {
        lamp->renderMode = c.mode;
        QualitySettings::SetQualityLevel(c.quality);
        coarse->SetEnabled(!c.fineFloor);
        fine->SetEnabled(c.fineFloor);
        Draw();
        EXPECT_TRUE(Near(Centre(), c.middle, 4)) << c.name;
        // 2.5 m to the side: within the lamp's reach, outside its cone.
        EXPECT_TRUE(Near(At(0.62f, 0.5f), dark, 2)) << c.name << ": outside the cone";
        EXPECT_EQ(window->stats().pixelLights, c.pixelLights) << c.name;
        EXPECT_EQ(window->stats().vertexLights, c.vertexLights) << c.name;
    }
    // A point light shines all round; out of reach of everything drawn it lights nothing.
    QualitySettings::SetQualityLevel(QualitySettings::kHigh);
    lamp->renderMode = LightRenderMode::Auto;
    lamp->type = LightType::Point;
    Draw();
    EXPECT_TRUE(Near(Centre(), pool, 4)) << "point light";
    EXPECT_GT(At(0.62f, 0.5f).r, ToPixel(dark).r + 10) << "a point light has no cone";
    o->transform()->SetPosition({0, 2000, 0});
    Draw();
    EXPECT_EQ(window->stats().pixelLights, 0);
    EXPECT_TRUE(Near(Centre(), dark)) << "out of range";
}

// Lenses and lamps glow in their emission colour whatever light there is.
TEST_F(GLRendererTest, AnEmissiveSurfaceGlowsInTheDark) {
    RenderSettings::SetAmbientLight(Color::black());
    auto lens = Solid(Color(0.3f, 0.3f, 0.3f));
    Put(Mesh::Quad(40, 40), lens, {0, 0, 10});
    Draw();
    EXPECT_TRUE(Near(Centre(), Color::black()));
    lens->SetColor("_EmissionColor", Color(0.7f, 0.1f, 0.05f));
    Draw();
    EXPECT_TRUE(Near(Centre(), Color(0.7f, 0.1f, 0.05f)));
}

// With the ambient light taken from the sky, a floor is lit by the sky above it and darkens as
// the sky does; a flat ambient light stays what it was set to.
TEST_F(GLRendererTest, AmbientLightFromTheSkyDarkensWithTheSky) {
    camera->transform()->SetPosition({0, 10, 0});
    camera->transform()->SetEulerAngles({90, 0, 0});
    const Color sand(0.8f, 0.7f, 0.5f);
    Put(Mesh::Plane(100, 100, 4, 4), Solid(sand), {0, 0, 0});
    auto sky = std::make_shared<Material>("Skybox/Procedural");
    sky->SetColor("_Tint", Color::white());
    sky->SetFloat("_Exposure", 1);
    RenderSettings::SetSkybox(sky);
    RenderSettings::SetAmbientIntensity(0.5f);
    struct Case {
        const char* name;
        AmbientMode mode;
        Color skyTint;
        Color expected;
    } cases[] = {
        {"day sky", AmbientMode::Skybox, Color(0.6f, 0.8f, 1.0f), sand * Color(0.3f, 0.4f, 0.5f)},
        {"night sky", AmbientMode::Skybox, Color(0.02f, 0.02f, 0.06f), sand * Color(0.01f, 0.01f, 0.03f)},
        {"flat, night sky", AmbientMode::Flat, Color(0.02f, 0.02f, 0.06f), sand * 0.2f},
    };
    for (const Case& c : cases) {
        RenderSettings::SetAmbientMode(c.mode);
        sky->SetColor("_SkyTint", c.skyTint);
        Draw();
        EXPECT_TRUE(Near(Centre(), c.expected)) << c.name;
    }
}

// The night sky: stars that come out with "_Night" (more of them at higher quality) and the moon
// where the sky material puts it.
TEST_F(GLRendererTest, TheNightSkyHasStarsAndAMoon) {
    camera->transform()->SetEulerAngles({-45, 0, 0});  // looking 45 degrees up
    auto sky = std::make_shared<Material>("Skybox/Procedural");
    sky->SetColor("_SkyTint", Color(0.02f, 0.03f, 0.08f));
    sky->SetFloat("_MoonAltitude", 45);
    sky->SetFloat("_MoonAzimuth", 0);
    sky->SetFloat("_MoonSize", 0.08f);
    RenderSettings::SetSkybox(sky);
    auto starsSeen = [this] {
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 3];
                if (p[0] + p[1] + p[2] > 150 && (std::abs(x - width / 2) > 6 || std::abs(y - height / 2) > 6)) ++n;
            }
        return n;
    };
    sky->SetFloat("_Night", 0);
    Draw();
    EXPECT_EQ(starsSeen(), 0) << "no stars by day";
    EXPECT_LT(Centre().r, 60) << "no moon by day";
    sky->SetFloat("_Night", 1);
    int seen[QualitySettings::kLevelCount] = {};
    for (int level = 0; level < QualitySettings::kLevelCount; ++level) {
        QualitySettings::SetQualityLevel(level);
        Draw();
        seen[level] = starsSeen();
        EXPECT_GT(Centre().r, 200) << "the moon, " << QualitySettings::Name(level) << ": " << Centre();
    }
    EXPECT_GT(seen[0], 5);
    EXPECT_GT(seen[1], seen[0]);
    EXPECT_GT(seen[2], seen[1]);
}

// What the quality levels change in the picture: how far the camera sees, the edges and the
// sun's glow.
TEST_F(GLRendererTest, EachQualityLevelDrawsItsOwnWay) {
    camera->clearFlags = CameraClearFlags::SolidColor;
    camera->backgroundColor = Color::black();
    RenderSettings::SetAmbientLight(Color::white());
    const Color paint(0.2f, 0.9f, 0.4f);
    MeshRenderer* wall = Put(Mesh::Quad(4000, 4000), Solid(paint), {0, 0, 500});
    struct Case {
        int level;
        float wallAt;
        bool seen;
    } cases[] = {
        {QualitySettings::kLow, 300, true},   {QualitySettings::kLow, 500, false},
        {QualitySettings::kMedium, 500, true}, {QualitySettings::kMedium, 900, false},
        {QualitySettings::kHigh, 900, true},
    };
    for (const Case& c : cases) {
        QualitySettings::SetQualityLevel(c.level);
        wall->transform()->SetPosition({0, 0, c.wallAt});
        Draw();
        EXPECT_TRUE(Near(Centre(), c.seen ? paint : Color::black())) << QualitySettings::Name(c.level) << " at "
                                                                     << c.wallAt << " m";
    }
    // The fog closes in before the draw distance, so what is cut off has already faded out.
    RenderSettings::SetFog(true);
    RenderSettings::SetFogMode(FogMode::Linear);
    RenderSettings::SetFogColor(Color(0.5f, 0.1f, 0.1f));
    RenderSettings::SetFogStartDistance(150);
    RenderSettings::SetFogEndDistance(900);
    QualitySettings::SetQualityLevel(QualitySettings::kLow);
    wall->transform()->SetPosition({0, 0, 340});
    Draw();
    // Low sees 350 m: the fog now runs from 140 m to there, so 10 m short of it 10/210 of the
    // wall's colour is left.
    EXPECT_TRUE(Near(Centre(), Color::Lerp(Color(0.5f, 0.1f, 0.1f), paint, 10.0f / 210)))
        << "just inside the low draw distance";
    RenderSettings::SetFog(false);

    // A slanted edge: multisampled, some pixels along it are a blend of the wall and the sky.
    wall->transform()->SetPosition({0, 0, 10});
    wall->transform()->SetEulerAngles({0, 0, 30});
    wall->transform()->SetLocalScale({0.001f, 0.001f, 1});  // a 4 m square, its edges in view
    auto blended = [this] {
        int n = 0;
        for (std::size_t i = 0; i + 2 < pixels.size(); i += 3)
            if (pixels[i + 1] > 20 && pixels[i + 1] < 210) ++n;
        return n;
    };
    QualitySettings::SetQualityLevel(QualitySettings::kHigh);
    Draw();
    const int highSamples = window->stats().samples;
    EXPECT_EQ(window->stats().sceneWidth, width);
    if (highSamples > 1)
        EXPECT_GT(blended(), 20) << "anti-aliased edges";
    else
        GTEST_LOG_(INFO) << "the GL driver offers no multisampling";
    QualitySettings::SetQualityLevel(QualitySettings::kLow);
    Draw();
    EXPECT_EQ(window->stats().samples, 0);
    EXPECT_EQ(window->stats().sceneWidth, width);
    EXPECT_EQ(window->stats().sceneHeight, height);
    EXPECT_TRUE(Near(Centre(), paint)) << Centre();

    // The sun's glow: at high quality the sky beside the sun's disc is brighter than at low.
    wall->SetEnabled(false);
    camera->clearFlags = CameraClearFlags::Skybox;
    auto sky = std::make_shared<Material>("Skybox/Procedural");
    sky->SetColor("_SkyTint", Color(0.1f, 0.15f, 0.3f));
    sky->SetFloat("_SunSize", 0.1f);
    RenderSettings::SetSkybox(sky);
    RenderSettings::SetSun(Sun({-5, 180, 0}, Color(1, 0.9f, 0.7f), 1));
    RenderSettings::sun()->transform()->SetEulerAngles({5, 180, 0});
    const float sunY = 0.5f - 0.5f * std::tan(5 * Mathf::Deg2Rad) / std::tan(30 * Mathf::Deg2Rad);
    int beside[2] = {};
    for (int i = 0; i < 2; ++i) {
        QualitySettings::SetQualityLevel(i == 0 ? QualitySettings::kLow : QualitySettings::kHigh);
        Draw();
        const Pixel p = At(0.58f, sunY);
        beside[i] = p.r + p.g + p.b;
    }
    EXPECT_GT(beside[1], beside[0] + 30) << "the glow";
}

}  // namespace

// Particles show their own colour whatever the light (a muzzle flash at night), cover what is
// behind them or add to it by their blend, and stay in front of the sky, which is drawn after
// the scene's solid parts.
TEST_F(GLRendererTest, ParticlesDrawUnlitOverTheSceneAndTheSky) {
    RenderSettings::SetAmbientLight(Color(0.2f, 0.2f, 0.2f));
    const Color wallPaint(0, 0, 1);
    MeshRenderer* wall = Put(Mesh::Quad(40, 40), Solid(wallPaint), {0, 0, 10});
    GameObject* o = engine.activeScene().CreateGameObject("Flash");
    o->transform()->SetPosition({0, 0, 5});
    auto* p = o->AddComponent<ParticleSystem>();
    p->startSpeed = 0;
    p->speedVariation = 0;
    p->startLifetime = 100;
    p->startSize = p->endSize = 3;
    p->Emit(1);
    struct Case {
        const char* name;
        ParticleBlend blend;
        Color colour;
        Color expected;
    } cases[] = {
        {"alpha, opaque", ParticleBlend::Alpha, Color(1, 0.5f, 0, 1), Color(1, 0.5f, 0)},
        {"alpha, half", ParticleBlend::Alpha, Color(1, 0, 0, 0.5f), Color(0.5f, 0, 0.1f)},
        {"additive", ParticleBlend::Additive, Color(0.5f, 0.5f, 0, 1), Color(0.5f, 0.5f, 0.2f)},
    };
    for (const Case& c : cases) {
        p->blend = c.blend;
        p->startColor = c.colour;
        Draw();
        EXPECT_TRUE(Near(Centre(), c.expected)) << c.name;
        EXPECT_TRUE(Near(At(0.05f, 0.05f), wallPaint * 0.2f)) << c.name << ": the wall round it";
    }

    wall->gameObject()->SetActive(false);
    auto sky = std::make_shared<Material>("Skybox/Procedural");
    sky->SetColor("_SkyTint", Color(0.2f, 0.4f, 0.8f));
    sky->SetColor("_GroundColor", Color(0.2f, 0.4f, 0.8f));
    sky->SetColor("_Tint", Color::white());
    sky->SetFloat("_Exposure", 1);
    RenderSettings::SetSkybox(sky);
    camera->clearFlags = CameraClearFlags::Skybox;
    p->blend = ParticleBlend::Alpha;
    p->startColor = Color(1, 0.5f, 0, 1);
    Draw();
    EXPECT_TRUE(Near(Centre(), Color(1, 0.5f, 0))) << "against the sky";
}
