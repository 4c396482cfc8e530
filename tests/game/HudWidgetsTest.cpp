/*
 * Checks how the built trip HUD looks and takes input, by sending pointer presses at screen
 * positions and reading button, raycast and fade state. The fixture builds the scene with the
 * profile past its teaching trips; helpers then find widgets by name and turn their rectangles
 * into the screen coordinates the UI system expects. Pointer flags and time scale are static state
 * that outlives a test, so they are reset around each one.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIElement.h"
#include "engine/ui/UISystem.h"
#include "game/hud/GUIManager.h"
#include "game/profile/GameData.h"
#include "game/scenes/TripScene.h"
#include "game/trip/GameManager.h"

using namespace torvan;

namespace {

// Press and release share this id, so the UI system can pair them as one finger.
constexpr int64_t kFinger = 11;

// The real trip HUD, headless, with the player on foot beside the car.
class HudWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        UIElement::isPointerDown = UIElement::isPointerUp = false;
        // Has to come before the scene is built: a trip with a number up to 3 would open its
        // teaching overlay over the HUD.
        GameData::Instance()->SetTutorialNumber(10);
        engine.CreateScene("Trip", [](Scene& s) { BuildTripScene(s, GameOptions{.noConsumption = true}); });
        hud = GUIManager::Instance.Get();
        ASSERT_NE(hud, nullptr);
        engine.Frame();
    }
    void TearDown() override {
        // Runs even when an assertion ended the test early, so a test that paused the clock can't
        // leave the next one paused.
        Time::SetTimeScale(1);
        UIElement::isPointerDown = UIElement::isPointerUp = false;
    }

    // A missing widget is reported by name, but null is still returned, so callers must expect the
    // object to exist.
    static GameObject* Named(const char* name) {
        GameObject* o = GameObject::Find(name);
        EXPECT_NE(o, nullptr) << name;
        return o;
    }
    // Both corners are converted, not just one corner and the size, so the canvas's scale is
    // applied to the extent too.
    static Rect ScreenRect(GameObject* o) {
        const auto* rt = o->GetComponent<RectTransform>();
        const Rect r = rt->WorldRect();
        const Vector2 min = rt->canvas()->CanvasToScreen(Vector2(r.x, r.y));
        const Vector2 max = rt->canvas()->CanvasToScreen(Vector2(r.xMax(), r.yMax()));
        return Rect::MinMax(min.x, min.y, max.x, max.y);
    }
    static void Touch(Vector2 at) {
        UISystem::Get().PointerDown(kFinger, at, true);
        UISystem::Get().PointerUp(kFinger, at);
    }

    Engine engine;
    GUIManager* hud = nullptr;
};

TEST_F(HudWidgetsTest, TheWeaponRowMarksHandsForNoWeaponAndTheCrossbowsButtonWhenItIsInHand) {
    ASSERT_TRUE(Named("WeaponBar")->activeInHierarchy()) << "on foot, the weapon row shows";
    auto* none = Named("NoWeaponButton")->GetComponent<Button>();
    auto* crossbow = Named("CrossbowButton")->GetComponent<Button>();
    EXPECT_TRUE(none->IsSelected()) << "a trip starts with no weapon in hand";

    hud->SelectWeapon(2);
    engine.Frame();
    EXPECT_TRUE(crossbow->IsSelected());
    EXPECT_FALSE(none->IsSelected());

    // Hands put the weapon away, through a real tap.
    const Rect r = ScreenRect(none->gameObject());
    UISystem::Get().PointerDown(UISystem::kMousePointer, r.center());
    UISystem::Get().PointerUp(UISystem::kMousePointer, r.center());
    engine.Frame();
    EXPECT_EQ(GameManager::WeaponIndex, -1);
    EXPECT_TRUE(none->IsSelected());
}

TEST_F(HudWidgetsTest, ACornerOfARoundButtonReachesWhatLiesBehindIt) {
    Touch(Vector2(5, 5));  // the first finger brings up the touch controls
    engine.Frame();
    for (const char* name : {"TouchJump", "TouchFire"}) {
        GameObject* round = Named(name);
        ASSERT_TRUE(round->activeInHierarchy()) << name;
        const Rect r = ScreenRect(round);
        EXPECT_EQ(UISystem::Get().Raycast(r.center()), round) << name << ": its disc takes the tap";
        // Three pixels in from the corner is inside the rectangle but outside the inscribed disc
        // for any button wider than about 21 pixels.
        EXPECT_EQ(UISystem::Get().Raycast(Vector2(r.x + 3, r.y + 3)), Named("LookArea"))
            << name << ": its corner is see-through, and behind it the player looks around";
    }
}

TEST_F(HudWidgetsTest, TouchControlsDimTwoMinutesAfterTheLastTouchAndComeBackAtTheNext) {
    Touch(Vector2(5, 5));  // the first finger brings up the touch controls
    engine.Frame();
    GameObject* jump = Named("TouchJump");
    ASSERT_NE(jump, nullptr);
    const Vector2 onJump = ScreenRect(jump).center();
    // The group over both control sets, on foot and driving.
    CanvasGroup* group = nullptr;
    // Climbs from the button towards the root and stops at the first ancestor of that name that
    // has a group.
    for (Transform* t = jump->transform(); t && !group; t = t->parent())
        if (t->gameObject()->name == "TouchControls") group = t->gameObject()->GetComponent<CanvasGroup>();
    ASSERT_NE(group, nullptr);
    Touch(onJump);
    // A paused game keeps real time running, and frames without physics keep this test short.
    Time::SetTimeScale(0);
    // About 5975 frames of 0.02 s bring the wait to 119.5 s; the 50 frames after the check carry
    // it to 120.5 s, past the two-minute mark.
    engine.RunFrames(static_cast<int>(119.5f / 0.02f));
    EXPECT_EQ(group->alpha, 1.0f) << "not yet";
    engine.RunFrames(static_cast<int>(1.0f / 0.02f));
    EXPECT_LT(group->alpha, 0.5f) << "two minutes after the first release in that time";
    // No frame runs before the check, so the touch itself must restore the alpha.
    Touch(onJump);
    EXPECT_EQ(group->alpha, 1.0f) << "the next touch brings them back";
}

}  // namespace
