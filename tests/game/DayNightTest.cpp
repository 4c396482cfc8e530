/*
 * Steps the engine to chosen moments on its own clock and reads the shown sky, the fog, the sun
 * and the stored settings to check a trip's day and night. The fixture wires one GameManager to
 * two sky materials, a directional light and two patches. Its tests then either let the timed
 * switches happen or call a blend directly, and look shortly after each blend should end. Time
 * only moves forward within a test, so the order of the steps matters. Two tests do without the
 * fixture: one for the stored volume, one for the clock of LightingManager.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/audio/AudioListener.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/prefs/PlayerPrefs.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"
#include "game/frontend/Volume.h"
#include "game/trip/GameManager.h"
#include "game/trip/LightingManager.h"

using namespace torvan;

namespace {

// The two skies differ in both tint and exposure, so either value read back tells which sky is
// showing or how far a blend has got.
std::shared_ptr<Material> Sky(const char* name, Color tint, float exposure) {
    auto m = std::make_shared<Material>("Skybox/Procedural", name);
    m->SetColor("_Tint", tint);
    m->SetColor("_SkyTint", tint * 0.5f);
    m->SetFloat("_Exposure", exposure);
    return m;
}

// A trip controller with the atmosphere wired as the trip scene wires it, and nothing else.
class DayNightTest : public ::testing::Test {
protected:
    void SetUp() override {
        daySky = Sky("Day", Color(0.5f, 0.7f, 1.0f, 1), 1.3f);
        nightSky = Sky("Night", Color(0.05f, 0.05f, 0.15f, 1), 0.2f);
        RenderSettings::SetSkybox(daySky);
        // This starting fog equals none of the three fogs wired below, so a fog check cannot pass
        // on the value left here.
        RenderSettings::SetFogColor(Color(0.9f, 0.8f, 0.6f, 1));
        GameObject* sunObject = GameObject::Create("Sun");
        sun = sunObject->AddComponent<Light>();
        sun->type = LightType::Directional;
        sun->color = dayLight;
        desertPatch = GameObject::Create("Patch1");
        forestPatch = GameObject::Create("Patch2");

        GameObject* object = GameObject::Create("GameManager");
        object->SetActive(false);  // wired before it wakes, as a scene file would be
        gm = object->AddComponent<GameManager>();
        gm->desertFog = desertFog;
        gm->forestFog = forestFog;
        gm->nightFog = nightFog;
        gm->dayLight = dayLight;
        gm->nightLight = nightLight;
        gm->daySkyboxColor = dayTint;
        gm->nightSkyboxColor = nightTint;
        gm->daySkybox = daySky;
        gm->nightSkybox = nightSky;
        gm->directionalLight = sun;
        gm->PreviousPatch = desertPatch;
        object->SetActive(true);
        engine.Frame();  // Start
    }

    // The time is absolute, counted from the engine's start, so a `t` already reached runs no
    // frame. The 1e-9 keeps a rounding error just below `t` from costing one frame more.
    void RunUntil(double t) {
        while (engine.time().time + 1e-9 < t) engine.Frame();
    }
    static void ExpectColor(const Color& got, const Color& want, const char* what) {
        EXPECT_NEAR(got.r, want.r, 1e-5) << what;
        EXPECT_NEAR(got.g, want.g, 1e-5) << what;
        EXPECT_NEAR(got.b, want.b, 1e-5) << what;
        EXPECT_NEAR(got.a, want.a, 1e-5) << what;
    }
    // Both read the sky on show, not `daySky` or `nightSky`, whose own values must not change
    // during a blend.
    Color tint() const { return RenderSettings::skybox()->GetColor("_Tint"); }
    float exposure() const { return RenderSettings::skybox()->GetFloat("_Exposure"); }

    // Declared first, so it is built before the other members and destroyed after them.
    Engine engine;
    const Color desertFog{0.8f, 0.6f, 0.3f, 1}, forestFog{0.3f, 0.5f, 0.3f, 1}, nightFog{0.02f, 0.02f, 0.05f, 1};
    const Color dayLight{1, 0.95f, 0.85f, 1}, nightLight{0.2f, 0.25f, 0.4f, 1};
    const Color dayTint{0.6f, 0.6f, 0.6f, 1}, nightTint{0.1f, 0.1f, 0.2f, 1};
    std::shared_ptr<Material> daySky, nightSky;
    Light* sun = nullptr;
    GameObject* desertPatch = nullptr;
    GameObject* forestPatch = nullptr;
    GameManager* gm = nullptr;
};

TEST_F(DayNightTest, TripStartsByDayWithTheDayTintAndTheFirstPatchPosition) {
    EXPECT_FALSE(gm->IsNightMode);
    EXPECT_EQ(gm->NextPatchPosition(), Vector3Int(0, 0, 6000));
    EXPECT_EQ(GameManager::WeaponIndex, -1);
    EXPECT_FLOAT_EQ(gm->FoodLevel, 100);
    // The day material's own tint is (0.5, 0.7, 1.0), so finding 0.6 in each channel shows that
    // the manager applied its own colour.
    ExpectColor(tint(), dayTint, "the day tint shows from the first frame");
    EXPECT_FLOAT_EQ(exposure(), 1.3f) << "the rest of the day sky is untouched";
}

TEST(TripVolumeTest, StoredVolumeIsRestoredAndAnAbsentKeyMeansTheDefault) {
    // -1 stands for no stored key. 0 is a real stored value, so a muted game must come back muted
    // and not at the default.
    for (float stored : {-1.0f, 0.0f, 0.35f, 1.0f}) {
        Engine engine;
        AudioListener::SetVolume(0.5f);
        if (stored >= 0) PlayerPrefs::SetFloat("Volume", stored);
        GameObject::Create("GameManager")->AddComponent<GameManager>();
        engine.Frame();
        EXPECT_FLOAT_EQ(AudioListener::volume(), stored >= 0 ? stored : kDefaultVolume) << "stored " << stored;
    }
}

TEST_F(DayNightTest, NightFallsAt600SecondsSkyFirstThenTheTint) {
    RunUntil(599.9);
    EXPECT_FALSE(gm->IsNightMode);
    EXPECT_EQ(gm->dayNightSwitches, 0);
    RunUntil(600.05);
    EXPECT_TRUE(gm->IsNightMode);

    // Halfway through the sky blend the sky has moved more than halfway: it blends from its own,
    // already changed values.
    RunUntil(601.0);
    // The share of the way from day (0) to night (1). A straight 2 s blend would be at 0.5 here,
    // an exposure of 0.75; the sky must already be darker than that.
    const float moved = (1.3f - exposure()) / (1.3f - 0.2f);
    EXPECT_GT(moved, 0.5f);
    EXPECT_LT(moved, 1.0f);

    RunUntil(602.1);
    EXPECT_FLOAT_EQ(exposure(), 0.2f) << "the night sky within 2 s";
    ExpectColor(sun->color, nightLight, "sun");
    ExpectColor(RenderSettings::fogColor(), nightFog, "fog at night, whatever the patch");

    // The sky switch brought the night material's own tint; only then does the tint blend start.
    EXPECT_NEAR(tint().r, nightSky->GetColor("_Tint").r, 0.005) << "the night material's tint";
    RunUntil(603.1);
    // Red goes from the material's 0.05 to the wired 0.1, so 0.075 gives 0.5. The wide band allows
    // for the tint blend starting only when the sky's has ended, about 1 s before this.
    const float half = (tint().r - 0.05f) / (nightTint.r - 0.05f);
    EXPECT_GT(half, 0.3f);
    EXPECT_LT(half, 0.7f);
    RunUntil(604.2);
    ExpectColor(tint(), nightTint, "the night tint 2 s after the sky");

    RunUntil(1200.05);
    EXPECT_FALSE(gm->IsNightMode) << "the next switch comes one period later";
    EXPECT_EQ(gm->dayNightSwitches, 2);
}

TEST_F(DayNightTest, DaytimeFogFollowsThePatchTheCarIsOn) {
    struct Case {
        bool desert;
        Color want;
    };
    for (const Case& c : {Case{true, desertFog}, Case{false, forestFog}}) {
        // Night mode would choose the night fog whichever patch is passed, so the flag is cleared
        // before each call.
        gm->IsNightMode = false;
        gm->ChangeFogColor(c.desert);
        engine.Simulate(2.1);
        ExpectColor(RenderSettings::fogColor(), c.want, c.desert ? "desert" : "forest");
    }
    // At the morning switch the fog is chosen from the patch's name.
    RunUntil(600.05);
    // Changed after nightfall and before the switch at 1200 s, which is when the name is read; the
    // last 2.5 s leave time for the blend.
    gm->PreviousPatch = forestPatch;
    RunUntil(1202.5);
    ExpectColor(RenderSettings::fogColor(), forestFog, "morning on a forest patch");
}

TEST_F(DayNightTest, WakingUpBringsTheDayBackAndStartsAFullDay) {
    RunUntil(700);
    ASSERT_TRUE(gm->IsNightMode);
    // Waking at 700 s takes 1 s for sky, sun and fog and 1 s for the tint, half of what a timed
    // switch takes.
    gm->DayNightCircle(true);
    EXPECT_FALSE(gm->IsNightMode);
    RunUntil(701.05);
    EXPECT_FLOAT_EQ(exposure(), 1.3f) << "the day sky within 1 s";
    ExpectColor(sun->color, dayLight, "sun within 1 s");
    ExpectColor(RenderSettings::fogColor(), desertFog, "day fog on the desert patch");
    RunUntil(702.1);
    ExpectColor(tint(), dayTint, "then the tint within a further second");

    // The period begun at 600 s would have ended at 1200 s. Still being day at 1299.9 s shows that
    // the count restarted at 700 s.
    RunUntil(1299.9);
    EXPECT_FALSE(gm->IsNightMode) << "the old period's timer was stopped";
    RunUntil(1300.05);
    EXPECT_TRUE(gm->IsNightMode) << "night 600 s after waking";
}

TEST_F(DayNightTest, ANewBlendOfAKindTakesOverFromThePresentValueAndTheSkyMaterialsStayIntact) {
    // Setting the flag by hand picks the blend's target without waiting for the timer.
    gm->IsNightMode = true;
    gm->ChangeDirectionalLight(2);
    engine.Simulate(1.0);
    const Color midway = sun->color;
    gm->IsNightMode = false;
    gm->ChangeDirectionalLight(2);
    engine.Frame();
    EXPECT_LT(std::abs(sun->color.r - midway.r), 0.05f) << "no jump back to either end";
    // Longer than the second blend's 2 s. Were the first still running, it would keep pulling the
    // sun towards the night colour.
    engine.Simulate(2.1);
    ExpectColor(sun->color, dayLight, "the second blend ran alone to its end");

    // A whole night and morning later both sky materials still hold their own looks.
    RunUntil(1205);
    // Read from the materials themselves: a blend writing into them would leave the day sky dark
    // for the next morning.
    EXPECT_FLOAT_EQ(daySky->GetFloat("_Exposure"), 1.3f);
    EXPECT_FLOAT_EQ(nightSky->GetFloat("_Exposure"), 0.2f);
    EXPECT_FLOAT_EQ(exposure(), 1.3f) << "and the morning sky is the day sky again";
}

TEST(LightingManagerTest, SunFollowsTheClockAndNoPresetChangesNothing) {
    Engine engine;
    LightingPreset preset;
    // Each gradient runs between two keys at 0 and 1, with different channels rising and falling,
    // so a mixed-up gradient gives a wrong colour.
    preset.AmbientColor.SetKeys({{Color(0, 0, 0, 1), 0}, {Color(1, 1, 1, 1), 1}}, {});
    preset.FogColor.SetKeys({{Color(0, 0, 1, 1), 0}, {Color(1, 0, 0, 1), 1}}, {});
    preset.DirectionalColor.SetKeys({{Color(1, 1, 0, 1), 0}, {Color(0, 1, 1, 1), 1}}, {});
    GameObject* sunObject = GameObject::Create("Sun");
    auto* sun = sunObject->AddComponent<Light>();
    auto* lm = GameObject::Create("Lighting")->AddComponent<LightingManager>();
    lm->DirectionalLight = sun;

    const Color fogBefore = RenderSettings::fogColor();
    lm->TimeOfDay = 5;
    engine.Frame();
    EXPECT_FLOAT_EQ(lm->TimeOfDay, 5) << "no preset: the clock stands still";
    EXPECT_EQ(RenderSettings::fogColor(), fogBefore);

    lm->Preset = &preset;
    // 18 h is 0.75 of the day: ambient is 0.75 grey, fog has red 0.75 and blue 1 - 0.75 = 0.25,
    // and the sun has red 0.25 and blue 0.75.
    lm->UpdateLighting(18.0f / 24.0f);
    EXPECT_EQ(sunObject->transform()->localRotation(), Quaternion::Euler(180, 170, 0));
    EXPECT_EQ(RenderSettings::ambientLight(), Color(0.75f, 0.75f, 0.75f, 1));
    EXPECT_EQ(RenderSettings::fogColor(), Color(0.75f, 0, 0.25f, 1));
    EXPECT_EQ(sun->color, Color(0.25f, 1, 0.75f, 1));

    // A frame of 0.02 s takes the clock to 24.01, which wraps to 0.01.
    lm->TimeOfDay = 23.99f;
    engine.Frame();
    EXPECT_NEAR(lm->TimeOfDay, 0.01f, 1e-3) << "one hour a second, wrapping at 24";
}

}  // namespace
