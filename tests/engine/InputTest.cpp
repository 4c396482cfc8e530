/*
 * Drives scripted input through whole engine frames and checks what gameplay code reads back. Each
 * test queues presses, axes or driving values on a source, then calls Frame(), which makes them
 * visible to the static Input calls. A Reader component stores one snapshot per Update, so the
 * index into its list is the frame number counted from zero. Input set after a Frame() call shows
 * up in the next snapshot.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/input/ScriptedInputSource.h"

using namespace torvan;

namespace {

// Records what gameplay code would read, once per Update.
struct Reader : Component {
    struct Seen {
        float vertical, mouseX, throttle, steer;
        bool fire, fireDown, fireUp, spaceDown, space, rDown, interact;
    };
    std::vector<Seen> seen;
    void Update() override {
        // Filled by position, so this order must match the fields of Seen; swapping two of the
        // same type would still compile. The last call is not a plain read: it takes the press, so
        // a second Reader in the same frame gets false.
        seen.push_back({Input::GetAxis("Vertical"), Input::GetAxis("Mouse X"), Input::Throttle(), Input::Steer(),
                        Input::GetButton("Fire1"), Input::GetButtonDown("Fire1"), Input::GetButtonUp("Fire1"),
                        Input::GetKeyDown(KeyCode::Space), Input::GetKey(KeyCode::Space), Input::GetKeyDown(KeyCode::R),
                        Input::ConsumeButtonPress("Interact")});
    }
};

TEST(InputTest, EdgesAreRelativeToTheLastFrameAndEveryReaderSeesTheSameFrame) {
    Engine engine;
    auto& in = InputSystem::Get().CreateSource<ScriptedInputSource>();
    auto* r = GameObject::Create("Reader")->AddComponent<Reader>();

    in.SetAxis("Vertical", 2.5f);  // sticks clamp
    in.SetAxis("Mouse X", 7);      // look deltas don't
    in.Press("Fire1");
    in.TapKey(KeyCode::Space);
    // The arguments are throttle, brake, steer and handbrake, in that order.
    in.SetDriving(0.6f, 0, -0.4f, false);
    engine.Frame();
    in.Release("Fire1");
    in.TapKey(KeyCode::R);
    engine.Frame();
    // Nothing is queued for this third frame, so it shows which values lapse and which hold.
    engine.Frame();

    ASSERT_EQ(r->seen.size(), 3u);
    const auto& f0 = r->seen[0];
    EXPECT_FLOAT_EQ(f0.vertical, 1);
    EXPECT_FLOAT_EQ(f0.mouseX, 7);
    EXPECT_FLOAT_EQ(f0.throttle, 0.6f);
    EXPECT_FLOAT_EQ(f0.steer, -0.4f);
    EXPECT_TRUE(f0.fire && f0.fireDown && !f0.fireUp);
    EXPECT_TRUE(f0.spaceDown && f0.space);
    const auto& f1 = r->seen[1];
    EXPECT_TRUE(!f1.fire && !f1.fireDown && f1.fireUp);
    EXPECT_FALSE(f1.spaceDown) << "a tap lasts one frame";
    EXPECT_TRUE(f1.rDown);
    const auto& f2 = r->seen[2];
    EXPECT_FALSE(f2.fireUp || f2.rDown);
    EXPECT_FLOAT_EQ(f2.throttle, 0.6f) << "driving controls hold until changed";
}

TEST(InputTest, AnOnScreenPressIsTakenByOneHandlerAndLapsesUnused) {
    Engine engine;
    auto& in = InputSystem::Get().CreateSource<ScriptedInputSource>();
    auto* a = GameObject::Create("A")->AddComponent<Reader>();
    auto* b = GameObject::Create("B")->AddComponent<Reader>();
    in.PressUiButton("Interact");
    engine.Frame();
    // Unequal bools mean one true and one false, so the check does not depend on which Reader
    // updates first.
    EXPECT_NE(a->seen[0].interact, b->seen[0].interact) << "exactly one of the two gets it";
    EXPECT_FALSE(Input::ConsumeButtonPress("Interact"));
    engine.Frame();
    EXPECT_FALSE(a->seen[1].interact || b->seen[1].interact) << "a press lasts its own frame";
}

TEST(InputTest, SourcesCombineAndUnknownNamesReadIdle) {
    Engine engine;
    auto& pad = InputSystem::Get().CreateSource<ScriptedInputSource>();
    auto& touch = InputSystem::Get().CreateSource<ScriptedInputSource>();
    pad.SetAxis("Horizontal", 0.3f);
    touch.SetAxis("Horizontal", -0.8f);
    pad.SetDriving(0.2f, 0.5f, 0.1f, false);
    touch.SetDriving(0.9f, 0, -0.7f, true);
    pad.Press("Fire1");
    engine.Frame();
    // 0.3 against -0.8 gives -0.8: magnitudes are compared and the sign is kept. Steer does the
    // same with 0.1 and -0.7.
    EXPECT_FLOAT_EQ(Input::GetAxis("Horizontal"), -0.8f) << "the larger magnitude wins";
    EXPECT_FLOAT_EQ(Input::Throttle(), 0.9f);
    EXPECT_FLOAT_EQ(Input::Brake(), 0.5f);
    EXPECT_FLOAT_EQ(Input::Steer(), -0.7f);
    EXPECT_TRUE(Input::Handbrake());
    EXPECT_FLOAT_EQ(Input::GetAxis("NoSuchAxis"), 0);
    EXPECT_FALSE(Input::GetButton("NoSuchButton"));

    // Holding on one source while the other lets go is still a hold, not a new press.
    touch.Press("Fire1");
    // This frame lets both sources hold Fire1 together before the pad releases it.
    engine.Frame();
    pad.Release("Fire1");
    engine.Frame();
    EXPECT_TRUE(Input::GetButton("Fire1"));
    EXPECT_FALSE(Input::GetButtonDown("Fire1"));
    EXPECT_FALSE(Input::GetButtonUp("Fire1"));

    // The pad has already released Fire1, so touch is its last holder and removing it ends the
    // combined hold.
    InputSystem::Get().RemoveSource(&touch);
    engine.Frame();
    EXPECT_TRUE(Input::GetButtonUp("Fire1")) << "a removed source lets go of what it held";
}

}  // namespace
