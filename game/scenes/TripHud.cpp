#include "game/scenes/TripHud.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TouchButton.h"
#include "engine/ui/TouchControls.h"
#include "engine/ui/TouchLookArea.h"
#include "engine/ui/TouchStick.h"
#include "game/hud/GUIManager.h"
#include "game/hud/TutorialOverlayView.h"
#include "game/trip/CarController.h"
#include "game/trip/GameManager.h"

namespace torvan {
namespace {

// The HUD's look.
constexpr Color kPanel{0, 0, 0, 0.45f};
constexpr Color kNoticePanel{0.08f, 0.08f, 0.1f, 0.94f};
constexpr Color kAccent{0.95f, 0.65f, 0.15f, 1};
constexpr Color kOnAccent{0.1f, 0.08f, 0.05f, 1};
constexpr Color kSpeedColor{1, 0.85f, 0.3f, 1};
constexpr Color kControl{1, 1, 1, 0.3f};
constexpr Color kDim{0, 0, 0, 0.6f};

GameObject* UiObject(Scene& scene, const char* name, GameObject* parent) {
    GameObject* o = scene.CreateGameObject(name);
    o->transform()->SetParent(parent->transform(), false);
    o->AddComponent<RectTransform>();
    return o;
}

RectTransform* Rt(GameObject* o) { return o->GetComponent<RectTransform>(); }

GameObject* Placed(Scene& scene, const char* name, GameObject* parent, Vector2 anchor, Vector2 position,
                   Vector2 size) {
    GameObject* o = UiObject(scene, name, parent);
    Rt(o)->Place(anchor, position, size);
    return o;
}

GameObject* Stretched(Scene& scene, const char* name, GameObject* parent, float inset = 0) {
    GameObject* o = UiObject(scene, name, parent);
    Rt(o)->Stretch(inset);
    return o;
}

Image* Paint(GameObject* o, Color color, const char* sprite = "", bool raycastTarget = true) {
    auto* image = o->AddComponent<Image>();
    image->color = color;
    image->sprite = sprite;
    image->raycastTarget = raycastTarget;
    return image;
}

Text* Label(GameObject* o, std::string text, int size, TextAnchor alignment, Color color, bool bold = false) {
    auto* t = o->AddComponent<Text>();
    t->text = std::move(text);
    t->fontSize = size;
    t->alignment = alignment;
    t->color = color;
    t->bold = bold;
    return t;
}

// An icon filling the middle of its parent; never a tap target itself.
void Icon(Scene& scene, GameObject* parent, const char* sprite, Color color, float inset) {
    Paint(Stretched(scene, (std::string(parent->name) + "Icon").c_str(), parent, inset), color, sprite,
          false);
}

Button* MakeButton(Scene& scene, const char* name, GameObject* parent, Vector2 anchor, Vector2 position,
                   Vector2 size, const char* label, const char* inputName, Color color = kAccent) {
    GameObject* o = Placed(scene, name, parent, anchor, position, size);
    Paint(o, color, "rounded");
    auto* b = o->AddComponent<Button>();
    b->inputName = inputName;
    if (label && *label)
        Label(Stretched(scene, (std::string(name) + "Label").c_str(), o), label, 36, TextAnchor::MiddleCenter,
              kOnAccent, true);
    return b;
}

TouchButton* MakeTouchButton(Scene& scene, const char* name, GameObject* parent, Vector2 anchor,
                             Vector2 position, Vector2 size, const char* shape, Color color,
                             const char* icon) {
    GameObject* o = Placed(scene, name, parent, anchor, position, size);
    Paint(o, color, shape);
    Icon(scene, o, icon, Color(1, 1, 1, 0.85f), size.x * 0.22f);
    return o->AddComponent<TouchButton>();
}

// Both control sets under one switch: the stick, swipe area, fire and jump on foot; pedals and
// steering in the car. Made first so every other HUD element lies over the swipe area.
void MakeTouchControls(Scene& scene, GameObject* hud) {
    GameObject* root = Stretched(scene, "TouchControls", hud);
    GameObject* onFoot = Stretched(scene, "OnFootControls", root);
    GameObject* look = UiObject(scene, "LookArea", onFoot);
    Rt(look)->anchorMin = Vector2(0.4f, 0);
    Rt(look)->anchorMax = Vector2(1, 1);
    Rt(look)->sizeDelta = Vector2(0, 0);
    Paint(look, Color::clear());
    look->AddComponent<TouchLookArea>();

    GameObject* stick = Placed(scene, "MoveStick", onFoot, Vector2(0, 0), Vector2(80, 80), Vector2(320, 320));
    Paint(stick, kControl, "ring")->outlineWidth = 6;
    GameObject* knob =
        Placed(scene, "MoveStickKnob", stick, Vector2(0.5f, 0.5f), Vector2(0, 0), Vector2(140, 140));
    Paint(knob, Color(1, 1, 1, 0.5f), "circle", false);
    auto* move = stick->AddComponent<TouchStick>();
    move->knob = Rt(knob);

    MakeTouchButton(scene, "TouchFire", onFoot, Vector2(1, 0), Vector2(-80, 120), Vector2(200, 200), "circle",
                    Color(0.85f, 0.2f, 0.15f, 0.6f), "crosshair")
        ->buttonName = "Fire1";
    MakeTouchButton(scene, "TouchJump", onFoot, Vector2(1, 0), Vector2(-320, 60), Vector2(150, 150), "circle",
                    kControl, "arrow_up")
        ->key = KeyCode::Space;

    GameObject* driving = Stretched(scene, "DrivingControls", root);
    MakeTouchButton(scene, "SteerLeft", driving, Vector2(0, 0), Vector2(60, 60), Vector2(200, 200), "rounded",
                    kControl, "arrow_left")
        ->driving = DrivingInput::SteerLeft;
    MakeTouchButton(scene, "SteerRight", driving, Vector2(0, 0), Vector2(290, 60), Vector2(200, 200),
                    "rounded", kControl, "arrow_right")
        ->driving = DrivingInput::SteerRight;
    GameObject* pedals = Placed(scene, "Pedals", driving, Vector2(1, 0), Vector2(-60, 60), Vector2(420, 260));
    MakeTouchButton(scene, "BrakePedal", pedals, Vector2(0, 0), Vector2(0, 0), Vector2(180, 220), "rounded",
                    Color(0.9f, 0.3f, 0.25f, 0.55f), "pedal")
        ->driving = DrivingInput::Brake;
    MakeTouchButton(scene, "ThrottlePedal", pedals, Vector2(1, 0), Vector2(0, 0), Vector2(200, 260),
                    "rounded", Color(0.3f, 0.8f, 0.35f, 0.55f), "pedal")
        ->driving = DrivingInput::Throttle;

    auto* controls = root->AddComponent<TouchControls>();
    controls->onFoot = onFoot;
    controls->driving = driving;
    controls->drivingWhen = [] {
        const CarController* car = GameManager::Dravo_CarController.Get();
        return car && car->canControl;
    };
}

void MakeTripPanel(Scene& scene, GameObject* hud, GUIManager& gui) {
    GameObject* panel = Placed(scene, "TripPanel", hud, Vector2(0, 1), Vector2(24, -24), Vector2(400, 140));
    Paint(panel, kPanel, "rounded", false);
    GameObject* distance = UiObject(scene, "DistanceText", panel);
    Rt(distance)->anchorMin = Vector2(0, 0.5f);
    Rt(distance)->anchorMax = Vector2(1, 1);
    Rt(distance)->sizeDelta = Vector2(-40, 0);
    gui.distance = Label(distance, "Distance: 0 Miles", 40, TextAnchor::MiddleLeft, Color::white(), true);
    GameObject* speed = UiObject(scene, "SpeedText", panel);
    Rt(speed)->anchorMin = Vector2(0, 0);
    Rt(speed)->anchorMax = Vector2(1, 0.5f);
    Rt(speed)->sizeDelta = Vector2(-40, 0);
    gui.speed = Label(speed, "0\\KMH", 40, TextAnchor::MiddleLeft, kSpeedColor);
}

void MakeOutOfFluidNotice(Scene& scene, GameObject* hud, GUIManager& gui) {
    GameObject* panel =
        Placed(scene, "NotEnoughFuel", hud, Vector2(0.5f, 0.5f), Vector2(0, 0), Vector2(760, 400));
    Paint(panel, kNoticePanel, "rounded");
    GameObject* title = UiObject(scene, "FuelTitle", panel);
    Rt(title)->anchorMin = Vector2(0, 1);
    Rt(title)->anchorMax = Vector2(1, 1);
    Rt(title)->pivot = Vector2(0.5f, 1);
    Rt(title)->sizeDelta = Vector2(-60, 80);
    Rt(title)->anchoredPosition = Vector2(0, -30);
    gui.fuelTitle = Label(title, "", 52, TextAnchor::MiddleCenter, kAccent, true);
    GameObject* description = UiObject(scene, "FuelDescription", panel);
    Rt(description)->anchorMin = Vector2(0, 0);
    Rt(description)->anchorMax = Vector2(1, 1);
    Rt(description)->sizeDelta = Vector2(-80, -230);
    Rt(description)->anchoredPosition = Vector2(0, 10);
    gui.fuelDescription = Label(description, "", 34, TextAnchor::UpperCenter, Color::white());
    Button* ok = MakeButton(scene, "FuelOkButton", panel, Vector2(0.5f, 0), Vector2(0, 40), Vector2(240, 90),
                            "OK", "");
    const Ref<GameObject> notice = panel;
    ok->onClick.AddListener([notice] {
        if (GameObject* n = notice.Get()) n->SetActive(false);
    });
    gui.notEnoughFuel = panel;
    // Hidden until the car runs a fluid dry.
    panel->SetActive(false);
}

void MakeTutorialView(Scene& scene) {
    GameObject* canvasObject = scene.CreateGameObject("TutorialCanvas");
    canvasObject->AddComponent<Canvas>()->sortingOrder = 10;
    auto* view = canvasObject->AddComponent<TutorialOverlayView>();

    GameObject* root = Stretched(scene, "TutorialView", canvasObject);
    view->view = root;
    view->group = root->AddComponent<CanvasGroup>();
    // Clear but a tap target: while a step shows, the HUD under it takes no taps.
    GameObject* dim = Stretched(scene, "TutorialDim", root);
    Paint(dim, Color::clear());
    const char* names[] = {"DimTop", "DimBottom", "DimLeft", "DimRight"};
    Ref<RectTransform>* slots[] = {&view->dimTop, &view->dimBottom, &view->dimLeft, &view->dimRight};
    for (int i = 0; i < 4; ++i) {
        GameObject* piece = UiObject(scene, names[i], dim);
        Paint(piece, kDim, "", false);
        *slots[i] = Rt(piece);
    }

    GameObject* highlight = UiObject(scene, "TutorialHighlight", root);
    Paint(highlight, Color(1, 0.85f, 0.2f, 1), "frame")->outlineWidth = 6;
    auto* tapThrough = highlight->AddComponent<Button>();
    tapThrough->inputName = "TutorialTarget";
    tapThrough->onClick.AddListener(view, &TutorialOverlayView::OnTargetTapped);
    view->highlight = Rt(highlight);

    GameObject* popup =
        Placed(scene, "TutorialPopup", root, Vector2(0.5f, 0), Vector2(0, 60), Vector2(1000, 260));
    Paint(popup, kNoticePanel, "rounded");
    view->popup = Rt(popup);
    GameObject* text = UiObject(scene, "TutorialText", popup);
    Rt(text)->anchorMin = Vector2(0, 0);
    Rt(text)->anchorMax = Vector2(1, 1);
    // 40 units in from the left, 100 from the right to keep clear of the close button.
    Rt(text)->sizeDelta = Vector2(-140, -120);
    Rt(text)->anchoredPosition = Vector2(-30, 40);
    view->stepText = Label(text, "", 34, TextAnchor::UpperLeft, Color::white());
    view->nextButton = MakeButton(scene, "TutorialNextButton", popup, Vector2(1, 0), Vector2(-30, 24),
                                  Vector2(220, 80), "Next", "TutorialNext");
    Button* close = MakeButton(scene, "TutorialCloseButton", popup, Vector2(1, 1), Vector2(-12, -12),
                               Vector2(64, 64), "", "TutorialClose", Color(0.3f, 0.3f, 0.35f, 1));
    close->GetComponent<Image>()->sprite = "circle";
    Icon(scene, close->gameObject(), "close", Color::white(), 16);
    view->closeButton = close->gameObject();
    root->SetActive(false);
}

}  // namespace

void BuildTripHud(Scene& scene) {
    GameObject* hud = scene.CreateGameObject("HUD");
    hud->AddComponent<Canvas>();
    auto* gui = hud->AddComponent<GUIManager>();
    MakeTouchControls(scene, hud);
    MakeTripPanel(scene, hud, *gui);
    MakeOutOfFluidNotice(scene, hud, *gui);
    MakeTutorialView(scene);
}

}  // namespace torvan
