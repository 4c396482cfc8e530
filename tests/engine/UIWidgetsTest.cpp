/*
 * Runs UI components through a headless engine and checks two things: events that come after a
 * wait, and taps that must reach the right button. The timing tests build objects, step whole
 * frames and compare event times with Time::unscaledTime(). The mask tests stack one button over
 * another that covers the screen, send a press and release through UISystem, and read two counters
 * to see which one was clicked. Objects are created after the Engine, and listeners are attached
 * before the frames or taps that trigger them.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/AutoDisable.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RaycastMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIElement.h"
#include "engine/ui/UISystem.h"

using namespace torvan;

namespace {

constexpr float kFrame = 0.02f;  // the engine's headless frame

GameObject* MakeCanvas() {
    GameObject* o = GameObject::Create("Canvas");
    o->AddComponent<Canvas>();
    return o;
}

GameObject* Box(const char* name, GameObject* parent, Vector2 anchor, Vector2 position, Vector2 size,
                const char* sprite = "") {
    GameObject* o = GameObject::Create(name);
    o->transform()->SetParent(parent->transform(), false);
    // The anchor serves as the pivot too: anchored at (0, 0) with position (600, 0) and size
    // 200x200, a box covers x 600 to 800 and y 0 to 200.
    o->AddComponent<RectTransform>()->Place(anchor, position, size);
    o->AddComponent<Image>()->sprite = sprite;
    return o;
}

// Adding 0.5 before the cast rounds to the nearest frame. A quotient that float error leaves just
// under a whole number would otherwise lose a frame; 1.9 s gives 95 frames.
void RunSeconds(Engine& engine, float seconds) { engine.RunFrames(static_cast<int>(seconds / kFrame + 0.5f)); }

// Headless, the screen is the 1920x1080 reference canvas, so canvas units are screen pixels.
void Tap(Vector2 at) {
    // Press and release are sent back to back with no frame between them, so the release carries
    // the same time stamp as the press.
    UISystem& ui = UISystem::Get();
    ui.PointerDown(UISystem::kMousePointer, at, true);
    ui.PointerUp(UISystem::kMousePointer, at);
}

// ---------------------------------------------------------------------------------------------
// AutoDisable

TEST(AutoDisableTest, FiresOnceDelayAfterTheLastShowingAndNeverForAnObjectHiddenEarly) {
    Engine engine;
    GameObject* notice = GameObject::Create("Notice");
    notice->SetActive(false);
    auto* timer = notice->AddComponent<AutoDisable>();
    timer->delay = 2;
    std::vector<float> fired;
    // The component raises the event and the listener does the hiding. Recording the time as well
    // lets the test measure the wait and count the firings with one vector.
    timer->onDisable.AddListener([&fired, notice] {
        fired.push_back(Time::unscaledTime());
        notice->SetActive(false);
    });

    notice->SetActive(true);
    RunSeconds(engine, 1);
    notice->SetActive(false);  // hidden early: that showing's event must never come
    RunSeconds(engine, 3);
    EXPECT_TRUE(fired.empty()) << "hidden after 1 s of a 2 s delay";

    // The two runs bracket the deadline: 95 frames end at 1.9 s with nothing fired, and 10 more
    // reach 2.1 s, so a 2 s wait must end inside the second run.
    const float shownAgain = Time::unscaledTime();
    notice->SetActive(true);
    RunSeconds(engine, 1.9f);
    EXPECT_TRUE(fired.empty()) << "the second showing starts the wait over";
    RunSeconds(engine, 0.2f);
    ASSERT_EQ(fired.size(), 1u);
    // The event can only come on a frame, so the measured wait may miss 2 s by a little; two
    // frames, 0.04 s, are allowed.
    EXPECT_NEAR(fired[0] - shownAgain, 2.0f, 2 * kFrame);
    EXPECT_FALSE(notice->activeSelf()) << "the scene's listener hid it";
    RunSeconds(engine, 5);
    EXPECT_EQ(fired.size(), 1u) << "once";
}

TEST(AutoDisableTest, ShowingAgainWhileVisibleRestartsTheWaitAndAPauseDoesNotHoldItUp) {
    Engine engine;
    GameObject* notice = GameObject::Create("Notice");
    notice->SetActive(false);  // the delay is read at the first showing, so set it before
    auto* timer = notice->AddComponent<AutoDisable>();
    timer->delay = 1;
    int fired = 0;
    timer->onDisable.AddListener([&fired] { ++fired; });
    notice->SetActive(true);
    RunSeconds(engine, 0.6f);
    timer->SetEnabled(false);  // re-enabling the component is a new showing too
    timer->SetEnabled(true);
    // After this run 1.4 s have passed since the first showing but 0.8 s since the re-enabling, so
    // a wait that had not restarted would have fired already. With the time scale at 0, a wait
    // counted in scaled time would never end in the next run.
    Time::SetTimeScale(0);
    RunSeconds(engine, 0.8f);
    EXPECT_EQ(fired, 0) << "1 s from the second enabling, not the first";
    RunSeconds(engine, 0.3f);
    EXPECT_EQ(fired, 1) << "the wait is real time: a notice shown before a pause still goes";
    // The scale is set through a static call, so it is put back instead of leaving time stopped
    // for whatever runs next in this process.
    Time::SetTimeScale(1);
}

// ---------------------------------------------------------------------------------------------
// UIElement

class UIElementTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The flags are static and outlast a single test. One left set would make the next test's
        // first release look like a later touch, which does not start the timer.
        UIElement::isPointerDown = UIElement::isPointerUp = false;
        GameObject* canvas = MakeCanvas();
        a = Box("StickArea", canvas, Vector2(0, 0), Vector2(0, 0), Vector2(400, 400))->AddComponent<UIElement>();
        b = Box("JumpArea", canvas, Vector2(0, 0), Vector2(600, 0), Vector2(200, 200))->AddComponent<UIElement>();
        // Both elements report into one vector, so an event raised by each of them for the same
        // touch would show up as two entries.
        for (UIElement* e : {a, b})
            e->onDelayAfterLastTouched.AddListener([this] { fired.push_back(Time::unscaledTime()); });
        engine.Frame();
    }
    void TearDown() override { UIElement::isPointerDown = UIElement::isPointerUp = false; }

    Engine engine;
    UIElement* a = nullptr;
    UIElement* b = nullptr;
    std::vector<float> fired;
    static constexpr Vector2 kOnA{200, 200}, kOnB{700, 100};
};

TEST_F(UIElementTest, TheFirstReleaseArmsItAndLaterTouchesNeitherRestartNorCancel) {
    const float t0 = Time::unscaledTime();
    // This release sets the deadline at 120 s. The taps at 100 s fall inside the wait: had they
    // restarted it, the event would come at 220 s, and had they cancelled it, not at all. The
    // checks at 119.9 s and 120.1 s close in on the first release.
    Tap(kOnA);
    RunSeconds(engine, 100);
    Tap(kOnA);
    Tap(kOnB);  // another element sharing the flags: still the first release's timer
    RunSeconds(engine, 19.9f);
    EXPECT_TRUE(fired.empty());
    RunSeconds(engine, 0.2f);
    ASSERT_EQ(fired.size(), 1u) << "one event for all elements";
    EXPECT_NEAR(fired[0] - t0, 120, 2 * kFrame);

    // The event cleared the flags: the next touch arms it again, from its own release.
    RunSeconds(engine, 10);
    const float t1 = Time::unscaledTime();
    Tap(kOnB);
    RunSeconds(engine, 121);
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_NEAR(fired[1] - t1, 120, 2 * kFrame);
}

TEST_F(UIElementTest, AFingerHeldDownDoesNotArmItAndAHiddenElementLeavesTheOthersWorking) {
    UISystem& ui = UISystem::Get();
    // The finger stays down for 130 s, longer than the 120 s wait, so a timer started by the press
    // would have fired by the check. The release below is what arms the element.
    ui.PointerDown(3, kOnA, true);
    RunSeconds(engine, 130);
    EXPECT_TRUE(fired.empty()) << "nothing fires while the finger is still down";
    ui.PointerUp(3, kOnA);

    // The armed element goes away with its timer; the next element touched must be able to arm.
    a->gameObject()->SetActive(false);
    RunSeconds(engine, 130);
    EXPECT_TRUE(fired.empty()) << "a hidden element raises nothing";
    const float t = Time::unscaledTime();
    // The hidden element was armed when it went away. If its share of the static flags stayed set,
    // this release would count as a later touch and no timer would start.
    Tap(kOnB);
    RunSeconds(engine, 121);
    ASSERT_EQ(fired.size(), 1u) << "the other element's idle event still comes";
    EXPECT_NEAR(fired[0] - t, 120, 2 * kFrame);
}

// ---------------------------------------------------------------------------------------------
// RaycastMask

struct MaskCase {
    // Each case taps one point, given as an offset from the lower left corner of the masked box,
    // and hitsFront says which of the two buttons must receive the click.
    const char* what;
    const char* sprite;
    Vector2 size;
    Vector2 tapFromLowerLeft;
    bool hitsFront;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's description in
// failure messages instead of its raw bytes.
void PrintTo(const MaskCase& c, std::ostream* os) { *os << c.what; }

class RaycastMaskTest : public ::testing::TestWithParam<MaskCase> {};

// A masked button in the top-right corner of the screen (so its pivot is its top-right corner)
// over a button that covers the screen.
TEST_P(RaycastMaskTest, TransparentPixelsPassTheTapToWhatLiesBehind) {
    const MaskCase& c = GetParam();
    Engine engine;
    GameObject* canvas = MakeCanvas();
    int back = 0, front = 0;
    GameObject* behind = Box("Behind", canvas, Vector2(0, 0), Vector2(0, 0), Vector2(1920, 1080));
    behind->AddComponent<Button>()->onClick.AddListener([&back] { ++back; });
    GameObject* masked = Box("Masked", canvas, Vector2(1, 1), Vector2(-100, -100), c.size, c.sprite);
    masked->AddComponent<Button>()->onClick.AddListener([&front] { ++front; });
    masked->AddComponent<RaycastMask>();
    // Every case gets the same radius and outline. The rounded and frame cases depend on them: a
    // tap 10 units in from the frame's right edge lies within its 20-unit border.
    masked->GetComponent<Image>()->cornerRadius = 30;
    masked->GetComponent<Image>()->outlineWidth = 20;
    engine.Frame();

    const Rect r = masked->GetComponent<RectTransform>()->WorldRect();
    Tap(Vector2(r.x, r.y) + c.tapFromLowerLeft);
    // Checking both counters catches a tap that is lost and a tap that reaches both buttons, not
    // just one that goes to the wrong place.
    EXPECT_EQ(front, c.hitsFront ? 1 : 0) << c.what;
    EXPECT_EQ(back, c.hitsFront ? 0 : 1) << c.what;
}

// The points sit close to the edges of the shapes. In a 200-unit circle, (6, 6) is about 133 from
// the centre, outside the radius of 100, while (100, 4) is 96 away and inside. In the 400-wide box
// the disc still has radius 100, so it starts at x = 100. For the bar's 30-unit corner, centred at
// (30, 30), (3, 3) is about 38 away and misses, while (25, 3) is about 27.5 away and hits.
INSTANTIATE_TEST_SUITE_P(
    Shapes, RaycastMaskTest,
    ::testing::Values(
        MaskCase{"a round button's corner", "circle", {200, 200}, {6, 6}, false},
        MaskCase{"a round button's far corner", "circle", {200, 200}, {195, 195}, false},
        MaskCase{"a round button's middle", "circle", {200, 200}, {100, 100}, true},
        MaskCase{"just inside a round button's edge", "circle", {200, 200}, {100, 4}, true},
        MaskCase{"a disc in a wide box stays round: beside it", "circle", {400, 200}, {40, 100}, false},
        MaskCase{"a disc in a wide box: its left edge", "circle", {400, 200}, {106, 100}, true},
        MaskCase{"a ring's hole", "ring", {200, 200}, {100, 100}, false},
        MaskCase{"a ring's band", "ring", {200, 200}, {100, 10}, true},
        MaskCase{"a long rounded bar's corner keeps its size", "rounded", {600, 100}, {3, 3}, false},
        MaskCase{"a long rounded bar's corner curve is not stretched along the bar", "rounded", {600, 100},
                 {25, 3}, true},
        MaskCase{"a long rounded bar's bottom edge", "rounded", {600, 100}, {300, 2}, true},
        MaskCase{"a long rounded bar's end, mid-height", "rounded", {600, 100}, {598, 50}, true},
        MaskCase{"a frame's inside", "frame", {300, 200}, {150, 100}, false},
        MaskCase{"a frame's border", "frame", {300, 200}, {290, 100}, true},
        MaskCase{"a plain rectangle is solid", "", {200, 200}, {1, 1}, true}),
    [](const ::testing::TestParamInfo<MaskCase>& info) { return "Case" + std::to_string(info.index); });

TEST(RaycastMaskFailureTest, AnImageWithNoPixelsLogsRemovesTheMaskAndThenTakesTapsOnItsBox) {
    Engine engine;
    GameObject* canvas = MakeCanvas();
    int back = 0, front = 0;
    GameObject* behind = Box("Behind", canvas, Vector2(0, 0), Vector2(0, 0), Vector2(1920, 1080));
    behind->AddComponent<Button>()->onClick.AddListener([&back] { ++back; });
    GameObject* icon = Box("Icon", canvas, Vector2(0.5f, 0.5f), Vector2(0, 0), Vector2(200, 200), "pause");
    icon->AddComponent<Button>()->onClick.AddListener([&front] { ++front; });
    icon->AddComponent<RaycastMask>();
    engine.Frame();

    LogCapture log;
    Tap(Vector2(960, 540));
    EXPECT_EQ(log.Count("Mask texture not readable, set your sprite to Texture Type 'Advanced' and check "
                        "'Read/Write Enabled'"),
              1);
    EXPECT_EQ(front, 0) << "the failed test reports no hit";
    EXPECT_EQ(back, 1);
    // A frame passes before the mask is looked up, and the second tap then lands on the same
    // point, so the mask's absence is the difference between the two results.
    engine.Frame();
    EXPECT_EQ(icon->GetComponent<RaycastMask>(), nullptr) << "the mask removed itself";
    Tap(Vector2(960, 540));
    EXPECT_EQ(front, 1);
    EXPECT_EQ(log.Count("Mask texture not readable"), 1) << "said once";
}

}  // namespace
