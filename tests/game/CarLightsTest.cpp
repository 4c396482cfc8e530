/*
 * Checks that the car's lights follow night mode, the brake and the vertex light option, using the
 * car of the built trip. The tests change one of these inputs, run a frame or two and read the
 * lights and lens materials, because the new state is applied as frames run. Night mode and the
 * brake overlap on the tail lights, so these are tested with each alone and with both together.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/vehicle/VehicleController.h"
#include "game/scenes/TripScene.h"
#include "game/trip/CarLights.h"
#include "game/trip/GameManager.h"
#include "tests/game/TripTestSupport.h"

using namespace torvan;

namespace {

// The trip's own car, headless, driven through the controls.
class CarLightsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine.CreateScene("Trip", [](Scene& s) { BuildTripScene(s, GameOptions{.noConsumption = true}); });
        input = &InputSystem::Get().CreateSource<ScriptedInputSource>();
        gm = GameManager::Instance.Get();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use these
        // pointers and index the lists without checking again.
        ASSERT_NE(gm, nullptr);
        ASSERT_NE(gm->PlayerCar.Get(), nullptr);
        lights = gm->PlayerCar->GetComponentInChildren<CarLights>();
        ASSERT_NE(lights, nullptr);
        ASSERT_EQ(lights->headlights.size(), 2u);
        ASSERT_EQ(lights->tailLights.size(), 1u);
    }
    // The option is static and outlives the fixture, so it is put back for the tests that follow.
    void TearDown() override { VehicleController::vertexLights = false; }

    // Gathers headlights first, then tail lights, as plain pointers for the loops below.
    std::vector<Light*> All() const {
        std::vector<Light*> all;
        for (const auto* list : {&lights->headlights, &lights->tailLights})
            for (const Ref<Light>& l : *list) all.push_back(l.Get());
        return all;
    }

    Engine engine;
    ScriptedInputSource* input = nullptr;
    GameManager* gm = nullptr;
    CarLights* lights = nullptr;
};

TEST_F(CarLightsTest, TheLightsComeOnWithTheNightAndTheTailLightsWithTheBrake) {
    engine.Frame();
    for (Light* l : All()) EXPECT_FALSE(l->isActiveAndEnabled()) << l->gameObject()->name << " by day";
    EXPECT_EQ(lights->headLens->GetColor("_EmissionColor"), Color::black());

    gm->IsNightMode = true;
    engine.Frame();
    for (Light* l : All()) EXPECT_TRUE(l->isActiveAndEnabled()) << l->gameObject()->name << " at night";
    EXPECT_GT(lights->headLens->GetColor("_EmissionColor").r, 0.5f);
    // The night values without the brake are kept as the base that braking has to exceed.
    const float tail = lights->tailLights[0]->intensity;
    const Color tailGlow = lights->tailLens->GetColor("_EmissionColor");

    // At the wheel, on the brake: the tail lights brighten, and light up by day too.
    torvan::testing::TakeTheWheel(engine, *input);
    input->SetDriving(0, 1, 0, false);
    engine.Frame();
    engine.Frame();
    EXPECT_GT(lights->tailLights[0]->intensity, tail);
    EXPECT_GT(lights->tailLens->GetColor("_EmissionColor").r, tailGlow.r);
    // The brake is still held when the night ends, so the tail light stays on while the headlight
    // goes out.
    gm->IsNightMode = false;
    engine.Frame();
    EXPECT_TRUE(lights->tailLights[0]->isActiveAndEnabled()) << "brake lights by day";
    EXPECT_FALSE(lights->headlights[0]->isActiveAndEnabled());
    input->SetDriving(0, 0, 0, false);
    engine.Frame();
    engine.Frame();
    EXPECT_FALSE(lights->tailLights[0]->isActiveAndEnabled()) << "off the brake by day";
}

TEST_F(CarLightsTest, TheVertexLightOptionSwitchesEveryCarLightAtOnce) {
    gm->IsNightMode = true;
    engine.Frame();
    for (Light* l : All()) EXPECT_EQ(l->renderMode, LightRenderMode::Auto);
    // Setting the flag is enough: the next frame passes it on to the lights, in both directions.
    VehicleController::vertexLights = true;
    engine.Frame();
    for (Light* l : All()) EXPECT_EQ(l->renderMode, LightRenderMode::ForceVertex) << l->gameObject()->name;
    VehicleController::vertexLights = false;
    engine.Frame();
    for (Light* l : All()) EXPECT_EQ(l->renderMode, LightRenderMode::Auto) << l->gameObject()->name;
}

}  // namespace
