/*
 * Checks the engine's UI from rectangle layout through hit testing, widgets and touch controls to
 * SDL events and ImGui vertices, all without a window or GPU. Each test constructs an Engine
 * first, hangs boxes or buttons under a canvas, then feeds pointers to UISystem. A press the UI
 * takes returns true and belongs to that pointer until release, and one it declines is left for
 * the game. Effects on input show up only after engine.Frame(), so tests send pointers, run a
 * frame, then read the input state. The fixtures at the end add SDL's and ImGui's top-down
 * coordinates, which have to be flipped against the canvas's bottom-up y.
 */
#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <limits>
#include <string>
#include <tuple>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/input/KeyboardMouseInputSource.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/platform/sdl/SdlKeyboardMouseSink.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/TouchButton.h"
#include "engine/ui/TouchControls.h"
#include "engine/ui/TouchLookArea.h"
#include "engine/ui/TouchStick.h"
#include "engine/ui/UISystem.h"
#include "engine/ui/imgui/UiDrawer.h"
#include "engine/ui/imgui/UiSdlSink.h"

using namespace torvan;

namespace {

// One finger's id. A press, its moves and its release have to carry the same id to be treated as
// one gesture.
constexpr int64_t kFinger = 7;

GameObject* MakeCanvas(const char* name, int sortingOrder = 0, float match = 0.5f) {
    GameObject* o = GameObject::Create(name);
    auto* c = o->AddComponent<Canvas>();
    c->sortingOrder = sortingOrder;
    c->matchWidthOrHeight = match;
    return o;
}

// A fixed-size box with an Image, placed at `anchor` of its parent.
GameObject* Box(const char* name, GameObject* parent, Vector2 anchor, Vector2 position, Vector2 size) {
    GameObject* o = GameObject::Create(name);
    o->transform()->SetParent(parent->transform(), false);
    // Place uses the anchor as the pivot too, which is why a box at anchor (1, 0) with position
    // (-40, 40) and size 200 ends 40 units inside the right edge: 1920 - 40 - 200 = 1680.
    o->AddComponent<RectTransform>()->Place(anchor, position, size);
    o->AddComponent<Image>();
    return o;
}

// The box hangs from its parent's bottom-left corner, so `position` is the button's own lower-left
// corner in the parent. The listener keeps the raw `clicks` pointer, so the counter has to stay
// alive for as long as the button can be clicked.
Button* MakeButton(const char* name, GameObject* parent, Vector2 position, Vector2 size, int* clicks) {
    GameObject* o = Box(name, parent, Vector2(0, 0), position, size);
    auto* b = o->AddComponent<Button>();
    b->onClick.AddListener([clicks] { ++*clicks; });
    return b;
}

// A tap at a canvas point; headless the screen is the 1920x1080 reference, so canvas units and
// screen pixels agree.
bool Tap(Vector2 at, int64_t pointer = UISystem::kMousePointer) {
    UISystem& ui = UISystem::Get();
    const bool down = ui.PointerDown(pointer, at);
    // The release is sent even when the press was declined, so no pointer is left down for the
    // next step of a test.
    const bool up = ui.PointerUp(pointer, at);
    EXPECT_EQ(down, up) << "a press and its release belong to the same side";
    return down;
}

// ---------------------------------------------------------------------------------------------
// Layout

struct LayoutCase {
    // Serves as both the object's name and the failure message.
    const char* what;
    // sizeDelta is added to the span between the anchors. With equal anchors it is the size
    // itself; with anchors (0, 0) and (1, 1) a delta of -20 gives 1920 - 20 = 1900.
    Vector2 anchorMin, anchorMax, pivot, sizeDelta, anchoredPosition;
    Rect at1280x720;   // canvas 1920x1080 (scale 2/3)
    Rect at2400x1080;  // canvas 2400x1080 (scale 1)
};

// The expected left edge is the anchor point plus anchoredPosition minus pivot times size. For the
// off-centre pivot on a 1920 canvas that is 960 + 0 - 0.25 * 400 = 860, and on a 2400 canvas 1200
// - 100 = 1100. For the top bar the bottom edge is 1080 - 20 - 80 = 980.
TEST(RectTransformTest, AnchorsPivotsAndStretchFollowTheScreen) {
    // The canvas follows the height, so a wider screen adds room at the sides.
    const LayoutCase cases[] = {
        {"centred",
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {0.5f, 0.5f},
         {200, 100},
         {0, 0},
         {860, 490, 200, 100},
         {1100, 490, 200, 100}},
        {"top-left corner",
         {0, 1},
         {0, 1},
         {0, 1},
         {360, 150},
         {24, -24},
         {24, 906, 360, 150},
         {24, 906, 360, 150}},
        {"bottom-right corner",
         {1, 0},
         {1, 0},
         {1, 0},
         {200, 200},
         {-40, 40},
         {1680, 40, 200, 200},
         {2160, 40, 200, 200}},
        {"stretched, inset 10",
         {0, 0},
         {1, 1},
         {0.5f, 0.5f},
         {-20, -20},
         {0, 0},
         {10, 10, 1900, 1060},
         {10, 10, 2380, 1060}},
        {"top bar stretched across",
         {0, 1},
         {1, 1},
         {0.5f, 1},
         {-100, 80},
         {0, -20},
         {50, 980, 1820, 80},
         {50, 980, 2300, 80}},
        {"pivot off the centre",
         {0.5f, 0},
         {0.5f, 0},
         {0.25f, 0},
         {400, 100},
         {0, 10},
         {860, 10, 400, 100},
         {1100, 10, 400, 100}},
    };
    Engine engine;
    GameObject* canvas = MakeCanvas("Canvas", 0, 1);
    for (const LayoutCase& c : cases) {
        GameObject* o = GameObject::Create(c.what);
        o->transform()->SetParent(canvas->transform(), false);
        auto* rt = o->AddComponent<RectTransform>();
        rt->anchorMin = c.anchorMin;
        rt->anchorMax = c.anchorMax;
        rt->pivot = c.pivot;
        rt->sizeDelta = c.sizeDelta;
        rt->anchoredPosition = c.anchoredPosition;

        // No frame runs between the size change and the reads, so scale and rectangles must follow
        // the current screen at once. Matching height gives 720 / 1080 = 2/3, and 1280 / (2/3) =
        // 1920 canvas units across.
        RenderSystem::Get().SetScreenSize(1280, 720);
        EXPECT_FLOAT_EQ(canvas->GetComponent<Canvas>()->scaleFactor(), 2.0f / 3.0f);
        EXPECT_EQ(rt->WorldRect(), c.at1280x720) << c.what << " at 1280x720";
        RenderSystem::Get().SetScreenSize(2400, 1080);
        EXPECT_EQ(rt->WorldRect(), c.at2400x1080) << c.what << " at 2400x1080";
    }
}

TEST(RectTransformTest, ChildrenLayOutInTheirParentsRectangleThroughPlainObjects) {
    Engine engine;
    GameObject* canvas = MakeCanvas("Canvas", 0, 1);
    GameObject* corner = Box("Corner", canvas, Vector2(1, 0), Vector2(-40, 40), Vector2(200, 200));
    GameObject* badge = Box("Badge", corner, Vector2(1, 1), Vector2(0, 0), Vector2(50, 50));
    // Replaces the (1, 1) pivot that Place set, so the badge is centred on the corner's top-right
    // point instead of tucked inside it. That point is 200 units in from the corner's origin, and
    // half of 50 back from it gives the offset of 175.
    badge->GetComponent<RectTransform>()->pivot = Vector2(0.5f, 0.5f);
    // A grouping object with no RectTransform passes its parent's rectangle straight through.
    GameObject* group = GameObject::Create("Group");
    group->transform()->SetParent(corner->transform(), false);
    GameObject* fill = GameObject::Create("Fill");
    fill->transform()->SetParent(group->transform(), false);
    // An inset of 5 on every side turns the 200-unit square into 190, starting 5 units in. It can
    // only match if the plain group between them handed the corner's rectangle down.
    fill->AddComponent<RectTransform>()->Stretch(5);

    // cornerX is the canvas width less the 40-unit margin and the 200-unit box: 1920 - 240 = 1680
    // and 2400 - 240 = 2160.
    for (auto [w, h, cornerX] : {std::tuple{1280, 720, 1680.0f}, std::tuple{2400, 1080, 2160.0f}}) {
        RenderSystem::Get().SetScreenSize(w, h);
        EXPECT_EQ(badge->GetComponent<RectTransform>()->WorldRect(), Rect(cornerX + 175, 215, 50, 50)) << w;
        EXPECT_EQ(fill->GetComponent<RectTransform>()->WorldRect(), Rect(cornerX + 5, 45, 190, 190)) << w;
        EXPECT_EQ(UiRectOf(group), Rect(cornerX, 40, 200, 200)) << w;
    }
}

TEST(CanvasTest, MatchBlendsWidthAndHeightInLogSpace) {
    Engine engine;
    auto* canvas = MakeCanvas("Canvas", 0, 0.5f)->GetComponent<Canvas>();
    RenderSystem::Get().SetScreenSize(3840, 1080);  // twice as wide, as tall
    // The width ratio is 2 and the height ratio 1. Halfway between their logarithms lies sqrt(2 *
    // 1), about 1.414, where a plain average would give 1.5.
    EXPECT_NEAR(canvas->scaleFactor(), std::sqrt(2.0f), 1e-5f);
    EXPECT_NEAR(canvas->size().x, 3840 / std::sqrt(2.0f), 1e-2f);
    // Width alone now decides: 3840 / 1920 = 2, which leaves 1080 / 2 = 540 units of height.
    canvas->matchWidthOrHeight = 0;
    EXPECT_FLOAT_EQ(canvas->scaleFactor(), 2);
    EXPECT_EQ(canvas->size(), Vector2(1920, 540));
    const Vector2 p(123, 456);
    // At a scale of 2 the trip out and back loses nothing: (123, 456) becomes (246, 912) and
    // returns.
    EXPECT_EQ(canvas->ScreenToCanvas(canvas->CanvasToScreen(p)), p);
    EXPECT_EQ(canvas->ScreenToCanvas(Vector2(3840, 1080)), canvas->size());
}

// ---------------------------------------------------------------------------------------------
// Drawing order and hit tests

TEST(UIHitTest, TopMostGraphicWinsAcrossSiblingsChildrenAndCanvases) {
    Engine engine;
    // The overlay canvas is made first but sorts above the HUD.
    GameObject* overlay = MakeCanvas("Overlay", 5);
    // A canvas made later but sorted lower must still lie underneath, which tells sortingOrder
    // apart from creation order.
    GameObject* hud = MakeCanvas("HUD", 0);
    int back = 0, front = 0, child = 0, top = 0;
    Button* backButton = MakeButton("Back", hud, Vector2(0, 0), Vector2(1000, 1000), &back);
    MakeButton("Front", hud, Vector2(100, 100), Vector2(300, 300), &front);
    // Its position is relative to Back, which starts at the canvas origin, so it covers 500 to 600
    // on both axes.
    MakeButton("Child", backButton->gameObject(), Vector2(500, 500), Vector2(100, 100), &child);
    MakeButton("Top", overlay, Vector2(800, 800), Vector2(100, 100), &top);

    // Draw order: canvases by sorting order, each read depth first.
    std::vector<std::string> drawn;
    for (const UiDrawItem& item : UISystem::Get().CollectDrawItems())
        drawn.push_back(item.graphic->gameObject()->name);
    // A parent is listed before its children and a whole subtree before the next sibling, so Front
    // lies over Child as well as over Back. The last item drawn is the topmost one.
    EXPECT_EQ(drawn, (std::vector<std::string>{"Back", "Child", "Front", "Top"}));

    struct Probe {
        Vector2 at;
        const char* hits;
    } probes[] = {{{50, 50}, "Back"},
                  {{150, 150}, "Front"},
                  {{550, 550}, "Child"},
                  {{850, 850}, "Top"},
                  {{1500, 900}, ""}};
    for (const Probe& p : probes) {
        GameObject* hit = UISystem::Get().Raycast(p.at);
        // Raycast returns null where no graphic is hit. Null is turned into an empty name here
        // because a std::string can't be built from a null pointer.
        EXPECT_EQ(hit ? hit->name : std::string(), p.hits) << p.at.x << "," << p.at.y;
    }
    EXPECT_TRUE(Tap({150, 150}));
    EXPECT_TRUE(Tap({850, 850}));
    EXPECT_FALSE(Tap({1500, 900})) << "no UI there: the game's";
    EXPECT_EQ(front, 1);
    EXPECT_EQ(top, 1);
    // Both taps also lay within Back's 1000-unit square, so a count of zero shows that a press
    // stops at the topmost button.
    EXPECT_EQ(back, 0);
}

TEST(UIHitTest, HiddenAndPassThroughGraphicsTakeNoClicks) {
    Engine engine;
    GameObject* hud = MakeCanvas("HUD");
    int back = 0, front = 0;
    MakeButton("Back", hud, Vector2(0, 0), Vector2(1000, 1000), &back);
    Button* frontButton = MakeButton("Front", hud, Vector2(100, 100), Vector2(300, 300), &front);

    frontButton->gameObject()->SetActive(false);
    EXPECT_TRUE(Tap({150, 150}));
    EXPECT_EQ(front, 0) << "hidden";
    EXPECT_EQ(back, 1) << "the click falls to what is drawn below";
    for (const UiDrawItem& item : UISystem::Get().CollectDrawItems())
        EXPECT_NE(item.graphic->gameObject(), frontButton->gameObject()) << "hidden objects don't draw";

    frontButton->gameObject()->SetActive(true);
    // The object is active again and only this flag keeps it out of the hit test, so the second
    // tap reaches Back for a different reason than the first.
    frontButton->GetComponent<Image>()->raycastTarget = false;
    EXPECT_TRUE(Tap({150, 150}));
    EXPECT_EQ(front, 0) << "not a raycast target";
    EXPECT_EQ(back, 2);

    // A label over a button is no target itself, and a target label passes the tap up to it.
    frontButton->GetComponent<Image>()->raycastTarget = true;
    GameObject* label = GameObject::Create("Label");
    label->transform()->SetParent(frontButton->transform(), false);
    label->AddComponent<RectTransform>()->Stretch();
    label->AddComponent<Text>()->text = "Go";
    EXPECT_EQ(UISystem::Get().Raycast({150, 150}), frontButton->gameObject());
    label->GetComponent<Text>()->raycastTarget = true;
    // Raycast names the graphic that was hit, even one that handles no pointers. The search
    // upwards for a handler belongs to the press, which is why the tap still counts for the
    // button.
    EXPECT_EQ(UISystem::Get().Raycast({150, 150}), label);
    EXPECT_TRUE(Tap({150, 150}));
    EXPECT_EQ(front, 1);

    // A hidden canvas takes nothing at all.
    hud->SetActive(false);
    EXPECT_FALSE(Tap({150, 150}));
    // One click from Front and two from Back, all made before the canvas was hidden.
    EXPECT_EQ(front + back, 3);
}

// Stands in for a mask over an image's transparent part: only the right half of the screen hits.
struct RightHalfOnly : Component, IRaycastFilter {
    // 250 is the middle of the Front button in the test below, which spans x 100 to 400. A tap at
    // 150 is filtered out, one at 300 passes, and 250 itself counts as a hit.
    bool IsRaycastLocationValid(const Vector2& screen) const override { return screen.x >= 250; }
};
// Something that tracks presses beside a Button on the same object.
struct PressWatcher : Component, IPointerHandler {
    // Presses and releases are counted apart, so a press whose release never arrives would show.
    int downs = 0, ups = 0;
    void OnPointerDown(const PointerEventData&) override { ++downs; }
    void OnPointerUp(const PointerEventData&) override { ++ups; }
};

TEST(UIHitTest, FiltersCutTheHitAreaAndEveryHandlerOnTheObjectHearsThePointer) {
    Engine engine;
    GameObject* hud = MakeCanvas("HUD");
    int back = 0, front = 0;
    MakeButton("Back", hud, Vector2(0, 0), Vector2(1000, 1000), &back);
    Button* frontButton = MakeButton("Front", hud, Vector2(100, 100), Vector2(300, 300), &front);
    // The filter shares the object with the image it cuts. Where it says no, the hit test goes on
    // to the next graphic down instead of swallowing the tap.
    frontButton->gameObject()->AddComponent<RightHalfOnly>();
    auto* watcher = frontButton->gameObject()->AddComponent<PressWatcher>();

    EXPECT_TRUE(Tap({150, 150}));
    EXPECT_EQ(back, 1) << "masked out: the tap passes to what lies behind";
    EXPECT_EQ(watcher->downs, 0);
    EXPECT_TRUE(Tap({300, 150}));
    EXPECT_EQ(front, 1);
    EXPECT_EQ(watcher->downs, 1) << "the button and its neighbour both hear the pointer";
    EXPECT_EQ(watcher->ups, 1);
    // Only this component is switched off. The object and its button stay active, so the next tap
    // must still click.
    watcher->SetEnabled(false);
    EXPECT_TRUE(Tap({300, 150}));
    EXPECT_EQ(front, 2);
    EXPECT_EQ(watcher->downs, 1) << "a disabled handler hears nothing";
}

TEST(UIButtonTest, DisabledButtonsShieldButDoNotClickAndSlidingOffCancels) {
    Engine engine;
    GameObject* hud = MakeCanvas("HUD");
    int clicks = 0;
    Button* b = MakeButton("Go", hud, Vector2(100, 100), Vector2(200, 100), &clicks);
    UISystem& ui = UISystem::Get();

    // The flag stops the click and not the hit, so the touch doesn't fall through to the game
    // behind the button.
    b->interactable = false;
    EXPECT_TRUE(Tap({150, 150})) << "a disabled button still takes the touch";
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(b->CurrentColor(), b->disabledColor);

    b->interactable = true;
    // The group sits on the canvas object and governs the buttons below it. The button's own flag
    // stays true here, so the lost click can only come from the group.
    auto* group = hud->AddComponent<CanvasGroup>();
    group->interactable = false;
    EXPECT_TRUE(Tap({150, 150}));
    EXPECT_EQ(clicks, 0) << "a non-interactable group disables the buttons under it";
    group->interactable = true;

    // Press, move and release are sent separately so the state between them can be checked, which
    // Tap doesn't allow.
    ASSERT_TRUE(ui.PointerDown(kFinger, {150, 150}, true));
    EXPECT_TRUE(b->IsPressed());
    // The button's image is the only graphic on this canvas, so the first draw item is the one to
    // look at.
    EXPECT_EQ(ui.CollectDrawItems().front().color, b->pressedColor) << "the image shows the pressed tint";
    // (1500, 900) has no UI under it. The move is still taken because ownership was settled by the
    // press and not by where the pointer is now.
    EXPECT_TRUE(ui.PointerMove(kFinger, {1500, 900})) << "a captured pointer stays with the UI";
    EXPECT_TRUE(ui.PointerUp(kFinger, {1500, 900}));
    EXPECT_EQ(clicks, 0) << "released off the button";
    EXPECT_FALSE(b->IsPressed());

    EXPECT_TRUE(Tap({150, 150}));
    EXPECT_EQ(clicks, 1);
    // Tap defaults to the mouse pointer, and its last position is still inside the button after
    // the release. The move that follows is what ends the highlight.
    EXPECT_TRUE(b->IsHighlighted()) << "the mouse is still over it";
    ui.PointerMove(UISystem::kMousePointer, {1500, 900});
    EXPECT_FALSE(b->IsHighlighted());
    b->Select();
    EXPECT_EQ(b->CurrentColor(), b->selectedColor);
    group->alpha = 0.5f;
    // The group's alpha multiplies the colour's own, so an opaque tint comes out as 1 * 0.5.
    EXPECT_FLOAT_EQ(ui.CollectDrawItems().front().color.a, 0.5f) << "groups fade what they hold";
    group->blocksRaycasts = false;
    EXPECT_FALSE(Tap({150, 150})) << "a group that doesn't block lets taps through to the game";
    EXPECT_EQ(clicks, 1);
}

// Gameplay code hears a button through the input layer, once, and the game's own pointer
// controls never see a press the UI took.
struct Reader : Component {
    int enterCar = 0;
    // Summed over frames, so a delta delivered a second time would show as a larger total.
    float lookX = 0;
    void Update() override {
        // Asked twice in one Update: if the first call didn't use the press up, a single click
        // would count as two.
        if (Input::ConsumeButtonPress("EnterCar")) ++enterCar;
        if (Input::ConsumeButtonPress("EnterCar")) ++enterCar;  // already used up
        lookX += Input::GetAxis("Mouse X");
    }
};

TEST(UIInputTest, AClickOnAButtonIsTheButtonsAndAClickElsewhereTheGames) {
    Engine engine;
    GameObject* hud = MakeCanvas("HUD");
    // The swipe area is drawn first, under everything else.
    GameObject* look = Box("LookArea", hud, Vector2(0, 0), Vector2(960, 0), Vector2(960, 1080));
    // A fully transparent image is still a raycast target, so the area catches swipes without
    // being seen.
    look->GetComponent<Image>()->color = Color::clear();
    look->AddComponent<TouchLookArea>()->sensitivity = 0.1f;
    int clicks = 0;
    Button* enter = MakeButton("EnterCar", hud, Vector2(1500, 100), Vector2(200, 200), &clicks);
    // This name links the button to the input layer. Without it a click would reach the onClick
    // listeners but not ConsumeButtonPress("EnterCar").
    enter->inputName = "EnterCar";
    auto* reader = GameObject::Create("Reader")->AddComponent<Reader>();
    UISystem& ui = UISystem::Get();

    // A finger that lands on the button and wiggles: the button's alone.
    ASSERT_TRUE(ui.PointerDown(kFinger, {1600, 200}, true));
    // The move stays inside the button's 1500 to 1700 span, so the release still clicks. The
    // button also lies over the look area, so a leaked drag of 50 units would show up in lookX.
    EXPECT_TRUE(ui.PointerMove(kFinger, {1650, 220}));
    EXPECT_TRUE(ui.PointerUp(kFinger, {1650, 220}));
    // The pointer calls came between frames. The click has counted by now, but gameplay can
    // consume the press only when Update runs in this frame.
    engine.Frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(reader->enterCar, 1) << "the press reaches gameplay once";
    EXPECT_EQ(reader->lookX, 0) << "a drag on a button is no look swipe";
    engine.Frame();
    EXPECT_EQ(reader->enterCar, 1) << "an unconsumed press lapses, a consumed one is gone";

    // The same drag on the swipe area looks around: 200 units right at 0.1 per unit.
    ASSERT_TRUE(ui.PointerDown(kFinger, {1100, 500}, true));
    EXPECT_TRUE(ui.PointerMove(kFinger, {1300, 500}));
    engine.Frame();
    EXPECT_FLOAT_EQ(reader->lookX, 20);
    engine.Frame();
    EXPECT_FLOAT_EQ(reader->lookX, 20) << "a finger held still gives no further delta";
    EXPECT_TRUE(ui.PointerUp(kFinger, {1300, 500}));

    // Off every UI element: the window passes the click on to the mouse bindings.
    EXPECT_FALSE(ui.PointerDown(UISystem::kMousePointer, {300, 500}));
    // x 300 is left of the look area, which begins at 960, so there was nothing to capture the
    // pointer.
    EXPECT_FALSE(ui.IsCaptured(UISystem::kMousePointer));
    // (1600, 200) is right over the button, yet the pointer can't be taken over halfway through a
    // drag that began off the UI.
    EXPECT_FALSE(ui.PointerMove(UISystem::kMousePointer, {1600, 200})) << "a game drag stays the game's";
    EXPECT_FALSE(ui.PointerUp(UISystem::kMousePointer, {1600, 200}));
    EXPECT_EQ(clicks, 1) << "a press that began off the UI is no click";
}

// ---------------------------------------------------------------------------------------------
// Widgets

TEST(UIImageTest, FillAmountClampsAndPicksTheFilledPart) {
    Engine engine;
    auto* image = GameObject::Create("Gauge")->AddComponent<Image>();
    struct Case {
        // NaN fails every ordered comparison, so a plain clamp could let it through. It has to
        // read back as 0, an empty gauge.
        float set, reads;
    } cases[] = {{0.25f, 0.25f}, {-0.5f, 0}, {1.5f, 1}, {std::numeric_limits<float>::quiet_NaN(), 0}, {1, 1}};
    for (const Case& c : cases) {
        image->SetFillAmount(c.set);
        EXPECT_EQ(image->fillAmount(), c.reads) << c.set;
    }
    const Rect full(100, 200, 400, 50);
    image->SetFillAmount(0.25f);
    image->fillMethod = FillMethod::Horizontal;
    EXPECT_EQ(image->FilledRect(full), Rect(100, 200, 100, 50));
    image->fillOrigin = 1;
    // Origin 1 fills from the right: a quarter of 400 is 100, so the part starts at 100 + 400 -
    // 100 = 400.
    EXPECT_EQ(image->FilledRect(full), Rect(400, 200, 100, 50));
    image->fillMethod = FillMethod::Vertical;
    // The origin is still 1, which for a vertical fill means the top: 200 + 50 - 12.5 = 237.5.
    // Origin 0 then fills from the bottom edge.
    EXPECT_EQ(image->FilledRect(full), Rect(100, 237.5f, 400, 12.5f));
    image->fillOrigin = 0;
    EXPECT_EQ(image->FilledRect(full), Rect(100, 200, 400, 12.5f));
}

TEST(UISliderTest, ClampsAndNotifiesOncePerChange) {
    Engine engine;
    GameObject* hud = MakeCanvas("HUD");
    GameObject* o = Box("Volume", hud, Vector2(0, 0), Vector2(100, 100), Vector2(1000, 40));
    auto* slider = o->AddComponent<Slider>();
    std::vector<float> heard;
    slider->onValueChanged.AddListener([&heard](float v) { heard.push_back(v); });
    slider->SetMaxValue(10);
    EXPECT_TRUE(heard.empty()) << "widening the range leaves the value where it was";

    slider->SetValue(4);
    slider->SetValue(4);   // no change
    slider->SetValue(25);  // clamps to 10
    slider->SetValue(30);  // still 10
    slider->SetValue(-3);  // clamps to 0
    // Changes the value silently, so 7 must be missing from the list, while the pull down to 5
    // right after it must be heard.
    slider->SetValueWithoutNotify(7);
    slider->SetMaxValue(5);  // pulls 7 down to 5
    // Seven calls lead to four entries, because a value is compared after clamping: 30 clamps to
    // the 10 already there and stays quiet.
    EXPECT_EQ(heard, (std::vector<float>{4, 10, 0, 5}));
    EXPECT_EQ(slider->value(), 5);

    // Dragging across it, left edge minimum, right edge maximum; off the end pins it.
    heard.clear();
    UISystem& ui = UISystem::Get();
    // The track runs from x 100 to 1100 and the range is now 0 to 5, so (300 - 100) / 1000 * 5 =
    // 1.
    ASSERT_TRUE(ui.PointerDown(kFinger, {300, 120}, true));  // a fifth of the way: 1
    ui.PointerMove(kFinger, {300, 125});                     // the same value again
    ui.PointerMove(kFinger, {2000, 120});                    // past the right end
    ui.PointerUp(kFinger, {2000, 120});
    EXPECT_EQ(heard, (std::vector<float>{1, 5}));

    slider->wholeNumbers = true;
    slider->SetValue(2.6f);
    EXPECT_EQ(slider->value(), 3);
    slider->interactable = false;
    // A press at the left edge would set the minimum, so a value still at 3 shows that the press
    // was ignored.
    ui.PointerDown(kFinger, {100, 120}, true);
    ui.PointerUp(kFinger, {100, 120});
    EXPECT_EQ(slider->value(), 3) << "a disabled slider can't be dragged";
}

// ---------------------------------------------------------------------------------------------
// Touch controls

TEST(TouchStickTest, DragMapsToAxesWithDeadZoneInsideTheUnitCircle) {
    Engine engine;
    GameObject* hud = MakeCanvas("HUD");
    // A 200-unit stick centred at (300, 300): radius 100.
    GameObject* o = Box("MoveStick", hud, Vector2(0, 0), Vector2(200, 200), Vector2(200, 200));
    auto* stick = o->AddComponent<TouchStick>();
    // Deflection below a fifth of the radius reads as zero, and the rest is stretched back over 0
    // to 1 so the axis starts smoothly from rest. For (-36, 48) the length is 60, so (0.6 - 0.2) /
    // 0.8 = 0.5, applied to the direction (-0.6, 0.8).
    stick->deadZone = 0.2f;
    UISystem& ui = UISystem::Get();
    InputSystem& input = InputSystem::Get();

    struct Drag {
        // Measured from the stick's centre, not from the previous drag, so the cases don't depend
        // on their order.
        Vector2 offset;
        Vector2 axes;
    } drags[] = {
        {{0, 0}, {0, 0}},           {{10, 10}, {0, 0}},  // inside the dead zone
        {{60, 0}, {0.5f, 0}},                            // (0.6 - 0.2) / 0.8
        {{0, -100}, {0, -1}},                            // the rim
        {{300, 0}, {1, 0}},                              // past the rim: held at it
        {{300, 400}, {0.6f, 0.8f}},                      // clamped to the circle, not the square
        {{-36, 48}, {-0.3f, 0.4f}},  // 0.6 of the radius: half way from the dead zone to the rim
    };
    ASSERT_TRUE(ui.PointerDown(kFinger, {300, 300}, true));
    for (const Drag& d : drags) {
        ui.PointerMove(kFinger, Vector2(300, 300) + d.offset);
        // The axes are read through the input layer, which picks up the stick's position once a
        // frame.
        engine.Frame();
        const Vector2 read(input.GetAxisRaw("Horizontal"), input.GetAxisRaw("Vertical"));
        EXPECT_NEAR(read.x, d.axes.x, 1e-5f) << d.offset.x << "," << d.offset.y;
        EXPECT_NEAR(read.y, d.axes.y, 1e-5f) << d.offset.x << "," << d.offset.y;
        // Checks the length as well as the parts: a stick that clamped each axis by itself would
        // reach about 1.41 on a diagonal.
        EXPECT_LE(read.magnitude(), 1.0f + 1e-6f);
    }
    // The finger lifts far outside the stick. Because the stick captured it, the release still
    // arrives and centres the axes.
    ui.PointerUp(kFinger, {600, 700});
    engine.Frame();
    EXPECT_EQ(input.GetAxisRaw("Horizontal"), 0) << "letting go centres the stick";

    // A stick that is hidden mid-drag stops at once and its finger moves nothing.
    ui.PointerDown(kFinger, {390, 300}, true);
    engine.Frame();
    // The finger landed 90 units right of the centre without moving, which gives (0.9 - 0.2) / 0.8
    // = 0.875. The offset counts from the stick's centre, not from the point of touch.
    EXPECT_GT(input.GetAxisRaw("Horizontal"), 0.8f);
    o->SetActive(false);
    // The finger hasn't been lifted yet, so this move would steer again if hiding the stick hadn't
    // dropped it.
    ui.PointerMove(kFinger, {400, 300});
    engine.Frame();
    EXPECT_EQ(input.GetAxisRaw("Horizontal"), 0);
    EXPECT_FALSE(stick->IsHeld());
}

TEST(TouchButtonTest, HeldButtonsKeysAndPedalsReachTheInputLayer) {
    Engine engine;
    GameObject* hud = MakeCanvas("HUD");
    auto* fire =
        Box("Fire", hud, Vector2(0, 0), Vector2(0, 0), Vector2(100, 100))->AddComponent<TouchButton>();
    // Three ways into the input layer are covered by the four controls: a named button, a key code
    // and a driving input.
    fire->buttonName = "Fire1";
    auto* jump =
        Box("Jump", hud, Vector2(0, 0), Vector2(200, 0), Vector2(100, 100))->AddComponent<TouchButton>();
    jump->key = KeyCode::Space;
    auto* gas =
        Box("Throttle", hud, Vector2(0, 0), Vector2(400, 0), Vector2(100, 100))->AddComponent<TouchButton>();
    gas->driving = DrivingInput::Throttle;
    auto* left =
        Box("SteerLeft", hud, Vector2(0, 0), Vector2(600, 0), Vector2(100, 100))->AddComponent<TouchButton>();
    left->driving = DrivingInput::SteerLeft;
    UISystem& ui = UISystem::Get();
    InputSystem& input = InputSystem::Get();

    // Two fingers at once: fire held and throttle on.
    ui.PointerDown(1, {50, 50}, true);
    // A separate pointer id per finger lets each control hold its own press, so neither ends the
    // other.
    ui.PointerDown(2, {450, 50}, true);
    engine.Frame();
    EXPECT_TRUE(input.GetButton("Fire1"));
    EXPECT_TRUE(input.GetButtonDown("Fire1"));
    EXPECT_EQ(input.throttle(), 1);
    // The second frame tells the held state from its edge: GetButton stays true while
    // GetButtonDown lasts one frame.
    engine.Frame();
    EXPECT_TRUE(input.GetButton("Fire1"));
    EXPECT_FALSE(input.GetButtonDown("Fire1"));
    ui.PointerUp(1, {50, 50});
    ui.PointerUp(2, {450, 50});
    engine.Frame();
    EXPECT_FALSE(input.GetButton("Fire1"));
    EXPECT_TRUE(input.GetButtonUp("Fire1"));
    EXPECT_EQ(input.throttle(), 0);

    // A jump tapped between two frames is still a key-down for exactly one frame.
    Tap({250, 50}, 3);
    engine.Frame();
    // The finger was already up when the frame began. Sampling the held state alone would miss the
    // tap, so the press has to be kept until a frame has seen it.
    EXPECT_TRUE(input.GetKeyDown(KeyCode::Space));
    engine.Frame();
    EXPECT_FALSE(input.GetKey(KeyCode::Space));

    ui.PointerDown(4, {650, 50}, true);
    engine.Frame();
    EXPECT_EQ(input.steer(), -1);
    // Finger 4 is never lifted. Hiding the control must be enough to release the steering, or the
    // car would go on turning.
    left->gameObject()->SetActive(false);
    engine.Frame();
    EXPECT_EQ(input.steer(), 0) << "a hidden control holds nothing";
}

TEST(TouchControlsTest, ShowAtTheFirstFingerToggleWithTAndFollowTheCar) {
    Engine engine;
    GameObject* hud = MakeCanvas("HUD");
    GameObject* root = GameObject::Create("TouchControls");
    root->transform()->SetParent(hud->transform(), false);
    GameObject* onFoot = Box("OnFoot", root, Vector2(0, 0), Vector2(0, 0), Vector2(100, 100));
    GameObject* driving = Box("Driving", root, Vector2(0, 0), Vector2(0, 0), Vector2(100, 100));
    // The component sits on the parent of both groups, so hiding either group leaves the object
    // that runs it active.
    auto* controls = root->AddComponent<TouchControls>();
    controls->onFoot = onFoot;
    controls->driving = driving;
    auto& keys = InputSystem::Get().CreateSource<ScriptedInputSource>();
    // Visibility is applied during a frame, so a frame has to run before the groups can be
    // checked.
    engine.Frame();
    EXPECT_FALSE(onFoot->activeSelf()) << "off on a desktop until asked for";
    EXPECT_FALSE(driving->activeSelf());

    // (900, 900) is outside both 100-unit boxes, so the UI declines the press. The touch still
    // counts as a sign of a touch screen, and the next frame shows the controls.
    EXPECT_FALSE(UISystem::Get().PointerDown(kFinger, {900, 900}, true));
    UISystem::Get().PointerUp(kFinger, {900, 900});
    engine.Frame();
    EXPECT_TRUE(onFoot->activeSelf()) << "a finger on the screen brings them up";

    controls->isDriving = true;
    engine.Frame();
    EXPECT_FALSE(onFoot->activeSelf());
    EXPECT_TRUE(driving->activeSelf());

    keys.TapKey(KeyCode::T);
    engine.Frame();
    EXPECT_FALSE(driving->activeSelf()) << "T puts them away";
    // isDriving is still set, so the second toggle brings back the driving group and not the one
    // for walking.
    keys.TapKey(KeyCode::T);
    engine.Frame();
    EXPECT_TRUE(driving->activeSelf());
}

// ---------------------------------------------------------------------------------------------
// The window side, without a window: SDL events made by hand, ImGui draw lists built on the CPU.

SDL_Event MouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    // Zeroing the event leaves `which` at 0, so it counts as a real mouse until a test marks it as
    // made from touch.
    SDL_Event e{};
    e.type = type;
    e.button.button = button;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// SDL gives finger positions as fractions of the window from 0 to 1, with y down, while mouse
// events use window coordinates.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// A window half the drawable size in each direction, as on a high-density screen; a button at
// canvas (100, 100)-(300, 200) sits at window (50, 440)-(150, 490) with SDL's y down.
class UiSdlSinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject* hud = MakeCanvas("HUD");
        button = MakeButton("Go", hud, Vector2(100, 100), Vector2(200, 100), &clicks);
        mouse = &InputSystem::Get().CreateSource<KeyboardMouseInputSource>();
        game = std::make_unique<SdlKeyboardMouseSink>(*mouse);
        // Window size first, then drawable size. Mouse (100, 460) becomes x 100 * 2 = 200 and y
        // (540 - 460) * 2 = 160, inside the button.
        sink.SetSizes(960, 540, 1920, 1080);
        // Read through a callback into the fixture, so a test can flip `captured` partway through.
        sink.mouseCaptured = [this] { return captured; };
    }
    // The window's chain: the UI first, the game's bindings only for what it leaves.
    void Send(const SDL_Event& e) {
        // True from the sink means the UI took the event. Passing it on regardless would make a
        // click on a button fire the weapon too.
        if (!sink.OnSdlEvent(e)) game->OnSdlEvent(e);
    }

    // Declared first, so it is built before the sink's initializer asks for UISystem::Get() and
    // destroyed after everything here that refers to its systems.
    Engine engine;
    int clicks = 0;
    Button* button = nullptr;
    // Owned by the input system. This pointer and the reference inside `game` only borrow it.
    KeyboardMouseInputSource* mouse = nullptr;
    std::unique_ptr<SdlKeyboardMouseSink> game;
    UiSdlSink sink{UISystem::Get()};
    bool captured = false;
};

TEST_F(UiSdlSinkTest, AClickOnAButtonNeverFiresAndAClickElsewhereDoes) {
    InputSystem& input = InputSystem::Get();
    Send(MouseButton(SDL_MOUSEBUTTONDOWN, 100, 460));
    engine.Frame();
    EXPECT_FALSE(input.GetButton("Fire1")) << "the button took the press";
    EXPECT_TRUE(button->IsPressed());
    Send(MouseButton(SDL_MOUSEBUTTONUP, 100, 460));
    engine.Frame();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(input.GetButton("Fire1"));

    // The y axis is flipped on the way in: the same x at the top of the window misses it.
    Send(MouseButton(SDL_MOUSEBUTTONDOWN, 100, 60));
    engine.Frame();
    EXPECT_TRUE(input.GetButton("Fire1")) << "off the UI the press is the game's";
    Send(MouseButton(SDL_MOUSEBUTTONUP, 100, 60));
    engine.Frame();
    EXPECT_FALSE(input.GetButton("Fire1"));
    EXPECT_EQ(clicks, 1);

    // With the mouse captured for looking, the cursor is hidden: a click is a shot, wherever.
    captured = true;
    // Sent straight to the sink to check its own answer: while the mouse is captured it must
    // decline both press and release, even over the button.
    EXPECT_FALSE(sink.OnSdlEvent(MouseButton(SDL_MOUSEBUTTONDOWN, 100, 460)));
    EXPECT_FALSE(sink.OnSdlEvent(MouseButton(SDL_MOUSEBUTTONUP, 100, 460)));
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiSdlSinkTest, FingersGoToTheUiAndTheirMadeUpMouseEventsAreSwallowed) {
    // The same spot as the mouse test's (100, 460), written as fractions of the 960x540 window.
    const float x = 100.0f / 960, y = 460.0f / 540;
    EXPECT_TRUE(sink.OnSdlEvent(Finger(SDL_FINGERDOWN, 42, x, y)));
    SDL_Event synthetic = MouseButton(SDL_MOUSEBUTTONDOWN, 100, 460);
    // SDL marks mouse events it generates from touches with this id, which is how the sink tells
    // them from a real mouse.
    synthetic.button.which = SDL_TOUCH_MOUSEID;
    EXPECT_TRUE(sink.OnSdlEvent(synthetic)) << "SDL's copy of the finger must not shoot";
    EXPECT_TRUE(sink.OnSdlEvent(Finger(SDL_FINGERUP, 42, x, y)));
    // The finger and its mouse copy both landed on the button, so counting both would give two
    // clicks.
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(UISystem::Get().touchControlsVisible()) << "a finger means a touch screen";

    EXPECT_FALSE(sink.OnSdlEvent(Finger(SDL_FINGERDOWN, 43, 0.9f, 0.1f))) << "nothing there";
    // The event still points at the button, but the latest finger was not the UI's. The copy
    // follows what happened to its finger, not its own position.
    EXPECT_FALSE(sink.OnSdlEvent(synthetic));
    sink.OnSdlEvent(Finger(SDL_FINGERUP, 43, 0.9f, 0.1f));

    // Losing focus lifts a held finger without a click.
    sink.OnSdlEvent(Finger(SDL_FINGERDOWN, 44, x, y));
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    sink.OnSdlEvent(focus);
    EXPECT_FALSE(button->IsPressed());
    // The lost focus already ended the capture, so the late release belongs to nobody in the UI
    // and can't turn into a click.
    EXPECT_FALSE(sink.OnSdlEvent(Finger(SDL_FINGERUP, 44, x, y)));
    EXPECT_EQ(clicks, 1);
}

// ImGui without a GPU: the draw list is plain vertices.
class UiDrawerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        // ImGui needs a display size and a built font atlas before NewFrame, so both are set up
        // ahead of it.
        io.DisplaySize = ImVec2(960, 540);
        io.Fonts->AddFontDefault();
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        // Called for its side effect of building the atlas. The pixels go unused, as no texture is
        // uploaded.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        ImGui::NewFrame();
        hud = MakeCanvas("HUD");
    }
    void TearDown() override {
        // Closes the frame that SetUp opened, before the context goes. The test reads the vertices
        // itself, so nothing needs rendering.
        ImGui::EndFrame();
        ImGui::DestroyContext();
    }
    // Draws the UI into a fresh list and returns the box around every vertex it added.
    ImVec4 DrawBounds(int* vertices = nullptr) {
        ImDrawList* list = ImGui::GetForegroundDrawList();
        // A test draws several times within one ImGui frame, so the list is emptied each time. The
        // reset also clears the clip and texture stacks, so both are pushed again before drawing.
        list->_ResetForNewFrame();
        list->PushClipRectFullScreen();
        list->PushTextureID(ImGui::GetIO().Fonts->TexID);
        const int before = list->VtxBuffer.Size;
        drawer.Draw(UISystem::Get(), *list, UiViewport{960, 540, 1920, 1080}, nullptr);
        // Starts inside out so the first vertex sets every side. With no vertices it stays that
        // way, so callers that may draw nothing check the count instead.
        ImVec4 box(1e9f, 1e9f, -1e9f, -1e9f);
        for (int i = before; i < list->VtxBuffer.Size; ++i) {
            const ImVec2 p = list->VtxBuffer[i].pos;
            box = ImVec4(std::min(box.x, p.x), std::min(box.y, p.y), std::max(box.z, p.x),
                         std::max(box.w, p.y));
        }
        if (vertices) *vertices = list->VtxBuffer.Size - before;
        return box;
    }
    Engine engine;
    GameObject* hud = nullptr;
    UiDrawer drawer;
};

TEST_F(UiDrawerTest, ShapesLandWhereTheCanvasPutsThemWithYFlipped) {
    // Canvas (100, 100)-(300, 150): drawable pixels the same (screen 1920x1080), window half.
    GameObject* bar = Box("Bar", hud, Vector2(0, 0), Vector2(100, 100), Vector2(200, 50));
    const ImVec4 box = DrawBounds();
    const float fringe = 1.5f;  // anti-aliasing
    // Window x is canvas x halved. The flip gives y from 540 - 150 / 2 = 465 at the top to 540 -
    // 100 / 2 = 490 at the bottom.
    EXPECT_NEAR(box.x, 50, fringe);
    EXPECT_NEAR(box.z, 150, fringe);
    EXPECT_NEAR(box.y, 465, fringe) << "the canvas's y counts up from the bottom";
    EXPECT_NEAR(box.w, 490, fringe);

    bar->GetComponent<Image>()->sprite = "circle";
    const ImVec4 disc = DrawBounds();
    // The bar is 100 by 25 in the window, so the disc is 25 across and centred at x 100. The
    // margin is doubled because both edges may carry a fringe.
    EXPECT_NEAR(disc.z - disc.x, 25, 2 * fringe) << "a disc fits the shorter side";
    EXPECT_NEAR((disc.x + disc.z) * 0.5f, 100, fringe);

    {
        LogCapture log;
        bar->GetComponent<Image>()->sprite = "circel";
        // Drawn twice on purpose, since a warning repeated every frame would flood the log.
        DrawBounds();
        DrawBounds();
        EXPECT_EQ(log.Count("\"circel\""), 1) << "a misspelt sprite is reported, once";
        bar->GetComponent<Image>()->sprite = "circle";
    }

    // Starts at -1 so that a zero must have been written by DrawBounds.
    int vertices = -1;
    bar->GetComponent<Image>()->SetFillAmount(0);
    DrawBounds(&vertices);
    EXPECT_EQ(vertices, 0) << "an empty gauge draws nothing";
    // Refilled before hiding, so the next zero can only come from the inactive object.
    bar->GetComponent<Image>()->SetFillAmount(1);
    bar->SetActive(false);
    DrawBounds(&vertices);
    EXPECT_EQ(vertices, 0) << "hidden";
}

TEST_F(UiDrawerTest, TextKeepsToItsAlignment) {
    GameObject* o = GameObject::Create("Label");
    o->transform()->SetParent(hud->transform(), false);
    o->AddComponent<RectTransform>()->Place(Vector2(0, 0), Vector2(200, 200), Vector2(1000, 200));
    auto* t = o->AddComponent<Text>();
    t->text = "87\\KMH";
    t->fontSize = 40;
    // The rectangle in the window: x 100..600, y 340..440.
    struct Case {
        TextAnchor alignment;
        // Loose limits, since the text's width depends on the font. 350 is the middle of the box,
        // so left-aligned text must end before it and right-aligned text start after it, while
        // centred text keeps to the middle half.
        float left, right;  // where the text may lie horizontally
    } cases[] = {{TextAnchor::UpperLeft, 100, 350},
                 {TextAnchor::MiddleCenter, 225, 475},
                 {TextAnchor::LowerRight, 350, 600}};
    for (const Case& c : cases) {
        t->alignment = c.alignment;
        int vertices = 0;
        const ImVec4 box = DrawBounds(&vertices);
        // Has to come first: with no vertices the box is inside out and would pass all four checks
        // below.
        ASSERT_GT(vertices, 0);
        EXPECT_GE(box.x, c.left - 1) << static_cast<int>(c.alignment);
        EXPECT_LE(box.z, c.right + 1) << static_cast<int>(c.alignment);
        EXPECT_GE(box.y, 340 - 1);
        EXPECT_LE(box.w, 440 + 1);
    }
}

}  // namespace
