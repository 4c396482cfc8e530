/*
 * Builds the HUD of a trip in code: a canvas named "HUD" with the touch controls and the regions
 * that hold the panels, and a second canvas above it for the tutorial. BuildTripHud is the entry
 * point; it makes the GUIManager and the regions, then hands both to the Make functions, which
 * fill the regions and store in the manager the objects it has to update, show or hide later.
 * Order counts, because objects made later lie over earlier ones and several parts share a region.
 * Click handlers hold a Ref and test it when they run, so they do nothing once their target is
 * gone. Panels that wait for an event are made whole here and left inactive.
 */
#include "game/scenes/TripHud.h"

#include <string>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RaycastMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TouchButton.h"
#include "engine/ui/TouchControls.h"
#include "engine/ui/TouchLookArea.h"
#include "engine/ui/TouchStick.h"
#include "engine/ui/StackLayout.h"
#include "engine/ui/UIElement.h"
#include "engine/ui/UISystem.h"
#include "game/frontend/LoadingSync.h"
#include "game/frontend/QuestManager.h"
#include "game/hud/AutoHide.h"
#include "game/hud/Cash.h"
#include "game/hud/GUIManager.h"
#include "game/hud/GiveWay.h"
#include "game/hud/HudRegion.h"
#include "game/hud/KeyHint.h"
#include "game/hud/QuestPanel.h"
#include "game/hud/TextBacking.h"
#include "game/hud/IdleFade.h"
#include "game/hud/PanelSlide.h"
#include "game/profile/Numbers.h"
#include "game/hud/SaveNotice.h"
#include "game/hud/SelectedButton.h"
#include "game/hud/TutorialOverlayView.h"
#include "game/supplies/PickableHandler.h"
#include "game/trip/CarController.h"
#include "game/trip/GameManager.h"

#include "game/scenes/GameScenes.h"
#include "game/scenes/LoadingScreen.h"
#include "game/scenes/TripHudHealth.h"
#include "game/scenes/SettingsPanel.h"
#include "game/scenes/TripHudParts.h"

namespace torvan {
namespace {
using namespace hud;

// Both control sets under one switch: the stick, swipe area, fire and jump on foot; pedals and
// steering in the car. Made first so every other HUD element lies over the swipe area. They keep
// to the bottom corners, below the regions that come down the sides.
void MakeTouchControls(Scene& scene, GameObject* hud) {
    // The two sets are siblings that both fill the HUD, so their controls overlap on screen. The
    // TouchControls component at the end gets both roots and the condition that picks between
    // them.
    GameObject* root = Stretched(scene, "TouchControls", hud);
    GameObject* onFoot = Stretched(scene, "OnFootControls", root);
    onFoot->AddComponent<HudRegion>()->seeThrough = true;
    // The anchors alone give the area its size: the right 60 percent of the screen at full height.
    // On a canvas 1920 wide it begins at x = 768, well clear of the stick, which ends at 60 + 240
    // = 300.
    GameObject* look = UiObject(scene, "LookArea", onFoot);
    Rt(look)->anchorMin = Vector2(0.4f, 0);
    Rt(look)->anchorMax = Vector2(1, 1);
    Rt(look)->sizeDelta = Vector2(0, 0);
    // Nothing is seen of this image; it is there to give the area something a finger can land on.
    Paint(look, Color::clear());
    look->AddComponent<TouchLookArea>();

    GameObject* stick = Placed(scene, "MoveStick", onFoot, Vector2(0, 0), Vector2(60, 50), Vector2(240, 240));
    Paint(stick, kControl, "ring")->outlineWidth = 6;
    GameObject* knob =
        Placed(scene, "MoveStickKnob", stick, Vector2(0.5f, 0.5f), Vector2(0, 0), Vector2(110, 110));
    Paint(knob, Color(1, 1, 1, 0.5f), "circle", false);
    auto* move = stick->AddComponent<TouchStick>();
    move->knob = Rt(knob);

    // Jump above fire rather than beside it: the item in the hands shows just left of them.
    TouchButton* touchFire = MakeTouchButton(scene, "TouchFire", onFoot, Vector2(1, 0), Vector2(-60, 50),
                                             Vector2(190, 190), "circle", Color(0.85f, 0.2f, 0.15f, 0.6f),
                                             "crosshair");
    touchFire->buttonName = "Fire1";
    // Fire reaches from 50 to 240 units above the bottom edge, so jump at 260 leaves a gap of 20.
    // Their centres line up: 60 + 95 and 90 + 65 both come to 155 units from the right edge.
    TouchButton* touchJump = MakeTouchButton(scene, "TouchJump", onFoot, Vector2(1, 0), Vector2(-90, 260),
                                             Vector2(130, 130), "circle", kControl, "arrow_up");
    touchJump->key = KeyCode::Space;
    // Round buttons take taps on their disc only; a tap in a corner of the box looks around.
    for (TouchButton* round : {touchFire, touchJump}) round->gameObject()->AddComponent<RaycastMask>();

    GameObject* driving = Stretched(scene, "DrivingControls", root);
    driving->AddComponent<HudRegion>()->seeThrough = true;
    // The left button spans 60 to 250 and the right one starts at 274, which leaves 24 units
    // between them for the thumb to cross.
    TouchButton* steerLeft = MakeTouchButton(scene, "SteerLeft", driving, Vector2(0, 0), Vector2(60, 50),
                                             Vector2(190, 190), "rounded", kControl, "arrow_left");
    steerLeft->driving = DrivingInput::SteerLeft;
    TouchButton* steerRight = MakeTouchButton(scene, "SteerRight", driving, Vector2(0, 0), Vector2(274, 50),
                                              Vector2(190, 190), "rounded", kControl, "arrow_right");
    steerRight->driving = DrivingInput::SteerRight;
    // An unpainted box that holds the two pedals by its bottom corners. Of its 400 units the
    // throttle takes 190 and the brake 170, so 40 stay free between them; widening a pedal eats
    // into that gap.
    GameObject* pedals = Placed(scene, "Pedals", driving, Vector2(1, 0), Vector2(-60, 50), Vector2(400, 240));
    TouchButton* brake = MakeTouchButton(scene, "BrakePedal", pedals, Vector2(0, 0), Vector2(0, 0),
                                         Vector2(170, 200), "rounded", Color(0.9f, 0.3f, 0.25f, 0.55f), "pedal");
    brake->driving = DrivingInput::Brake;
    TouchButton* throttle = MakeTouchButton(scene, "ThrottlePedal", pedals, Vector2(1, 0), Vector2(0, 0),
                                            Vector2(190, 240), "rounded", Color(0.3f, 0.8f, 0.35f, 0.55f), "pedal");
    throttle->driving = DrivingInput::Throttle;

    // Two minutes without a touch, the controls dim, so a player who went back to keys or a pad
    // sees the road through them; the next touch on any of them brings them back.
    auto* group = root->AddComponent<CanvasGroup>();
    // All eight controls share the one group on the root, so they dim and come back together,
    // whichever set is in use. A new control must be added to this list, or touches on it won't
    // count as use. The knob needs no entry, being part of the stick.
    for (GameObject* control : {look, stick, touchFire->gameObject(), touchJump->gameObject(),
                                steerLeft->gameObject(), steerRight->gameObject(), brake->gameObject(),
                                throttle->gameObject()}) {
        auto* fade = control->AddComponent<IdleFade>();
        fade->group = group;
        control->AddComponent<UIElement>()->onDelayAfterLastTouched.AddListener(fade, &IdleFade::Fade);
    }

    auto* controls = root->AddComponent<TouchControls>();
    controls->onFoot = onFoot;
    controls->driving = driving;
    // The car is looked up afresh at each call and not captured, so the HUD can be built before
    // there is a car. With no car, or one the player doesn't control, the answer is false and the
    // on-foot set applies.
    controls->drivingWhen = [] {
        const CarController* car = GameManager::Dravo_CarController.Get();
        return car && car->canControl;
    };
}

// The button's label also names the key or pad button that does the same.
void Hint(Button* button, const char* label, InputAction action) {
    // The label is found by name: for "DropButton" it is the child "DropButtonLabel". A button
    // without such a child silently gets no hint, so renaming the button object before this call
    // loses it.
    Transform* words = button->transform()->Find(button->gameObject()->name + "Label");
    if (!words) return;
    auto* hint = words->gameObject()->AddComponent<KeyHint>();
    hint->label = label;
    hint->action = action;
    hint->text = words->gameObject()->GetComponent<Text>();
}

// Distance takes the upper half of the panel and speed the lower half, each 40 units narrower than
// the panel so the text keeps off its edges. The texts set here only stand until they are written
// through the manager's fields.
void MakeTripPanel(Scene& scene, const HudRegions& regions, GUIManager& gui) {
    GameObject* panel = InRegion(scene, regions.status, "TripPanel", Vector2(400, 124));
    PanelLook(scene, panel);
    GameObject* distance = UiObject(scene, "DistanceText", panel);
    Rt(distance)->anchorMin = Vector2(0, 0.5f);
    Rt(distance)->anchorMax = Vector2(1, 1);
    Rt(distance)->sizeDelta = Vector2(-40, 0);
    gui.distance = Label(distance, "Distance: 0 Miles", 38, TextAnchor::MiddleLeft, Color::white(), true);
    GameObject* speed = UiObject(scene, "SpeedText", panel);
    Rt(speed)->anchorMin = Vector2(0, 0);
    Rt(speed)->anchorMax = Vector2(1, 0.5f);
    Rt(speed)->sizeDelta = Vector2(-40, 0);
    gui.speed = Label(speed, "0\\KMH", 38, TextAnchor::MiddleLeft, kSpeedColor);
}

// One panel serves every fluid. Its title and description start empty and are reached through the
// manager, so both have to be filled in before the panel is switched on.
void MakeOutOfFluidNotice(Scene& scene, const HudRegions& regions, GUIManager& gui) {
    GameObject* slot = ModalSlot(scene, regions, "NotEnoughFuel");
    GameObject* panel = Placed(scene, "NotEnoughFuel", slot, Vector2(0.5f, 0.5f), Vector2(0, 0), Vector2(760, 400));
    Paint(panel, kNoticePanel, "rounded");
    GameObject* title = UiObject(scene, "FuelTitle", panel);
    Rt(title)->anchorMin = Vector2(0, 1);
    Rt(title)->anchorMax = Vector2(1, 1);
    Rt(title)->pivot = Vector2(0.5f, 1);
    Rt(title)->sizeDelta = Vector2(-60, 80);
    Rt(title)->anchoredPosition = Vector2(0, -30);
    gui.fuelTitle = Label(title, "", 52, TextAnchor::MiddleCenter, kAccent, true);
    GameObject* description = UiObject(scene, "FuelDescription", panel);
    // Stretched over the panel and then shrunk by 80 and 230 units: on the 760 by 400 panel that
    // leaves 680 by 170 for the text, between the title and the OK button. A change to the panel's
    // height goes to this box in full.
    Rt(description)->anchorMin = Vector2(0, 0);
    Rt(description)->anchorMax = Vector2(1, 1);
    Rt(description)->sizeDelta = Vector2(-80, -230);
    Rt(description)->anchoredPosition = Vector2(0, 10);
    gui.fuelDescription = Label(description, "", 34, TextAnchor::UpperCenter, Color::white());
    Button* ok = MakeButton(scene, "FuelOkButton", panel, Vector2(0.5f, 0), Vector2(0, 40), Vector2(240, 90),
                            "OK", "");
    // The handler outlives this function, so it keeps a Ref and asks for the panel at the click.
    const Ref<GameObject> notice = panel;
    ok->onClick.AddListener([notice] {
        if (GameObject* n = notice.Get()) n->SetActive(false);
    });
    gui.notEnoughFuel = panel;
    // Hidden until the car runs a fluid dry.
    panel->SetActive(false);
    // The slot is the frame the panel sits in; the panel inside it is what gets switched on and
    // off. Both are registered, with the priority that ranks this panel among the other modals.
    AddModal(regions, slot, panel, kNoticeModal);
}

// Makes the tutorial on a canvas of its own, so it can cover the whole HUD. The view component
// goes on the canvas object and gets references to the pieces; what they show and where they stand
// in each step is left to it.
void MakeTutorialView(Scene& scene, const HudRegions& regions) {
    GameObject* canvasObject = scene.CreateGameObject("TutorialCanvas");
    auto* canvas = canvasObject->AddComponent<Canvas>();
    // Puts this canvas over the HUD's, whose sorting order is left at its default.
    canvas->sortingOrder = 10;
    canvas->scaleMode = CanvasScaleMode::Expand;
    auto* view = canvasObject->AddComponent<TutorialOverlayView>();
    // This rectangle belongs to the other canvas, so the regions have to exist before the tutorial
    // is made.
    view->floor = Rt(regions.weapons);

    GameObject* root = Stretched(scene, "TutorialView", canvasObject);
    view->view = root;
    view->group = root->AddComponent<CanvasGroup>();
    // The dim and the frame lie over the HUD by design.
    root->AddComponent<HudRegion>()->layer = HudRegion::Layer::Effects;
    // Clear but a tap target: while a step shows, the HUD under it takes no taps.
    GameObject* dim = Stretched(scene, "TutorialDim", root);
    Paint(dim, Color::clear());
    const char* names[] = {"DimTop", "DimBottom", "DimLeft", "DimRight"};
    // Pointers to the view's own fields, in the same order as the names above, so the loop can
    // fill them in: entry 2 makes "DimLeft" and stores it in dimLeft. The two arrays must be kept
    // in step.
    Ref<RectTransform>* slots[] = {&view->dimTop, &view->dimBottom, &view->dimLeft, &view->dimRight};
    for (int i = 0; i < 4; ++i) {
        // The pieces get no size or place here. Four of them, one for each side, can leave a clear
        // window round the highlight, which a single dim sheet could not.
        GameObject* piece = UiObject(scene, names[i], dim);
        Paint(piece, kDim, "", false);
        *slots[i] = Rt(piece);
    }

    // Made after the dim, so it lies over it and gets the taps inside the frame, while taps
    // elsewhere end at the dim. A tap on it goes to the view's OnTargetTapped.
    GameObject* highlight = UiObject(scene, "TutorialHighlight", root);
    Paint(highlight, Color(1, 0.85f, 0.2f, 1), "frame")->outlineWidth = 6;
    auto* tapThrough = highlight->AddComponent<Button>();
    tapThrough->inputName = "TutorialTarget";
    tapThrough->onClick.AddListener(view, &TutorialOverlayView::OnTargetTapped);
    view->highlight = Rt(highlight);

    // The text box is an element of the HUD's layout like any other: it must find room between
    // the regions rather than lie on the banner, the badges or the weapon bar.
    GameObject* coach = Stretched(scene, "TutorialCoach", root);
    coach->AddComponent<HudRegion>();
    GameObject* popup =
        Placed(scene, "TutorialPopup", coach, Vector2(0.5f, 0), Vector2(0, 0), Vector2(960, 180));
    Paint(popup, kNoticePanel, "rounded");
    view->popup = Rt(popup);
    // Two lines across the top, 40 units in from the left and 100 from the right to keep clear
    // of the close button; Next under them on the right.
    GameObject* text = Placed(scene, "TutorialText", popup, Vector2(0, 1), Vector2(40, -14), Vector2(820, 76));
    view->stepText = Label(text, "", 30, TextAnchor::UpperLeft, Color::white());
    // The text box ends 14 + 76 = 90 units below the popup's top and this button begins at 180 -
    // 14 - 72 = 94, so only 4 units part them. A third line of text needs a taller popup.
    view->nextButton = MakeButton(scene, "TutorialNextButton", popup, Vector2(1, 0), Vector2(-30, 14),
                                  Vector2(260, 72), "Next", "TutorialNext");
    Hint(view->nextButton.Get(), "Next", InputAction::TutorialNext);
    Button* close = MakeButton(scene, "TutorialCloseButton", popup, Vector2(1, 1), Vector2(-12, -12),
                               Vector2(64, 64), "", "TutorialClose", Color(0.3f, 0.3f, 0.35f, 1));
    close->GetComponent<Image>()->sprite = "circle";
    Icon(scene, close->gameObject(), "close", Color::white(), 16);
    view->closeButton = close->gameObject();
    // Only the inner root is switched off. The canvas object with the view on it stays active, so
    // the view can still run and bring the root back.
    root->SetActive(false);
}

// Gauges and hunger under the trip panel.
void MakeStatus(Scene& scene, const HudRegions& regions, GUIManager& gui) {
    // The gauges hang 43 units apart, at 14, 57 and 100 below the top of a panel 150 high. A
    // fourth would start at 143, so it needs a taller panel.
    GameObject* gauges = InRegion(scene, regions.status, "FuelGauge", Vector2(400, 150));
    PanelLook(scene, gauges);
    gui.fuelBar = Gauge(scene, gauges, "GasolineGauge", "fuel", Color(0.95f, 0.75f, 0.2f, 1), -14);
    gui.engineOilBar = Gauge(scene, gauges, "EngineOilGauge", "oil", Color(0.55f, 0.4f, 0.2f, 1), -57);
    gui.coolantBar = Gauge(scene, gauges, "CoolantGauge", "coolant", Color(0.3f, 0.7f, 0.95f, 1), -100);

    // Hunger and health side by side, under the gauges.
    regions.vitals->transform()->SetSiblingIndex(regions.status->transform()->childCount() - 1);
    // The health bars join this same region from MakeHealthBars, which has to run after this
    // function for hunger to come first in the row.
    GameObject* food = InRegion(scene, regions.vitals, "HungerPanel", Vector2(260, 64));
    PanelLook(scene, food);
    Paint(Placed(scene, "HungerIcon", food, Vector2(0, 0.5f), Vector2(14, 0), Vector2(40, 40)), Color::white(), "food",
          false);
    gui.hungerText = Label(Placed(scene, "HungerText", food, Vector2(1, 0.5f), Vector2(-14, 0), Vector2(180, 56)),
                           "100 / 100", 34, TextAnchor::MiddleRight, Color::white(), true);
}

// The advice line, and the passing notices under it.
void MakeBanner(Scene& scene, const HudRegions& regions, GUIManager& gui) {
    GameObject* info = InRegion(scene, regions.banner, "InfoPopup", Vector2(960, 80));
    PanelLook(scene, info, kBannerPanel);
    gui.infoDesc = Label(Stretched(scene, "InfoDesc", info, 12), "Reach the Border of Torvan!", 38,
                         TextAnchor::MiddleCenter, Color::white(), true);
    gui.infoPopup = info;

    // The wording of these notices is fixed here, so the manager gets just the object to show. The
    // advice line above differs: its label is kept as well, because its text changes.
    gui.dropFirst = Notice(scene, regions, "DropFirst", "Drop what you are carrying first");
    gui.dropWeapon = Notice(scene, regions, "DropWeapon", "Put your weapon away first");
    gui.animalKilled = Notice(scene, regions, "AnimalKilled", "Animal killed!");
    gui.questStarted = Notice(scene, regions, "QuestStarted", "Quest started");
    gui.questCompleted = Notice(scene, regions, "QuestCompleted", "Quest completed!");
}

// Cash and experience; the flying amounts start in the middle of the screen and glide into the
// cash panel.
void MakeWallet(Scene& scene, const HudRegions& regions, GUIManager& gui) {
    GameObject* money = InRegion(scene, regions.wallet, "CashPanel", Vector2(300, 64));
    PanelLook(scene, money);
    Paint(Placed(scene, "CashIcon", money, Vector2(0, 0.5f), Vector2(14, 0), Vector2(40, 40)), Color::white(), "cash",
          false);
    gui.cash = Label(Placed(scene, "CashText", money, Vector2(1, 0.5f), Vector2(-16, 0), Vector2(220, 56)), "0", 36,
                     TextAnchor::MiddleRight, kPrice, true);
    money->AddComponent<torvan::CashUpdater>();
    GameObject* xp = InRegion(scene, regions.wallet, "XpPanel", Vector2(300, 64));
    PanelLook(scene, xp);
    Paint(Placed(scene, "XpIcon", xp, Vector2(0, 0.5f), Vector2(14, 0), Vector2(40, 40)), Color::white(), "xp", false);
    gui.xpText = Label(Placed(scene, "XpText", xp, Vector2(1, 0.5f), Vector2(-16, 0), Vector2(220, 56)), "0", 36,
                       TextAnchor::MiddleRight, Color(0.6f, 0.8f, 1, 1), true);

    // An unpainted point 120 units above the middle of the screen, used as the parent of the
    // flying amounts. It sits in the effects region and not in the wallet, where an amount would
    // start at its goal.
    GameObject* flyFrom =
        Placed(scene, "CashItemParent", regions.effects, Vector2(0.5f, 0.5f), Vector2(0, 120), Vector2(10, 10));
    gui.cashItemParent = flyFrom->transform();
    // Cash and experience use the same component and the same look and differ by isCash alone.
    // Both are made as prefabs, templates to be copied for each amount, so the "0" is a
    // placeholder.
    for (bool isCash : {true, false}) {
        GameObject* item = scene.CreatePrefab(isCash ? "CashItem" : "XpItem");
        item->AddComponent<RectTransform>()->sizeDelta = Vector2(220, 70);
        auto* amount = item->AddComponent<Cash>();
        amount->isCash = isCash;
        amount->amountText = Label(item, "0", 48, TextAnchor::MiddleCenter, Color::white(), true);
        (isCash ? gui.cashItem : gui.xpItem) = item;
    }
}

// Makes the buttons for what the player can do at the moment. They start hidden, and the manager's
// fields are the way to show them when their action is possible.
void MakeActions(Scene& scene, const HudRegions& regions, GUIManager& gui) {
    const Vector2 size(260, 90);
    // `input` is the name the button itself sends, while `key` only picks the key or pad button
    // named on the label. The two must stand for the same action, or the label would advertise the
    // wrong key.
    auto action = [&](const char* name, const char* label, const char* input, InputAction key) {
        Button* b = MakeButton(scene, name, regions.actions, Vector2(1, 1), Vector2(0, 0), size, label, input);
        Hint(b, label, key);
        b->gameObject()->SetActive(false);
        return b->gameObject();
    };
    gui.interactBtn = action("InteractButton", "Use", "Interact", InputAction::Interact);
    gui.dropBtn = action("DropButton", "Drop", "Drop", InputAction::Drop);
    // Getting in and getting out send different input names but share one key, so both labels show
    // the same hint.
    gui.enterCarBtn = action("EnterCarButton", "Get In", "EnterCar", InputAction::EnterExitCar);
    gui.exitCarBtn = action("ExitCarButton", "Get Out", "ExitCar", InputAction::EnterExitCar);
}

// The weapon row: hands first (puts the weapon away), then the five weapons; the one in hand
// shows in the accent colour. Above it, what the carried item holds.
void MakeWeapons(Scene& scene, const HudRegions& regions, GUIManager& gui) {
    GameObject* weapons = InRegion(scene, regions.weapons, "WeaponBar", Vector2(790, 110));
    weapons->transform()->SetSiblingIndex(0);  // the foot of the column, under what it is about
    PanelLook(scene, weapons);
    auto* row = weapons->AddComponent<SelectedButton>();
    row->isWeapon = true;
    const char* names[] = {"NoWeapon", "Knife", "Blowgun", "Crossbow", "Shotgun", "Rifle"};
    const char* icons[] = {"close", "knife", "crosshair", "crosshair", "crosshair", "crosshair"};
    const Ref<GUIManager> manager = &gui;
    // Slot 0 is the empty hands, so weapon numbers run one behind the slots: slot 3, the crossbow,
    // is weapon 2, with input "Weapon2", WeaponPrice(2) and weaponSlotPrice[2]. The name and icon
    // lists go by slot and need an entry for each of the six.
    for (int slot = 0; slot < 6; ++slot) {
        const std::string button = std::string(names[slot]) + "Button";
        const std::string input = slot == 0 ? "" : "Weapon" + std::to_string(slot - 1);
        // Slots are 120 wide and 130 apart, starting at 12, so the last runs from 662 to 782 in a
        // bar of 790. A seventh slot needs a wider bar.
        auto* b = MakeButton(scene, button.c_str(), weapons, Vector2(0, 0.5f), Vector2(12 + slot * 130.0f, 0),
                             Vector2(120, 90), "", input.c_str(), Color::white());
        b->normalColor = Color(1, 1, 1, 0.2f);
        b->highlightedColor = Color(1, 1, 1, 0.35f);
        b->pressedColor = Color(1, 1, 1, 0.5f);
        b->selectedColor = Color(kAccent.r, kAccent.g, kAccent.b, 0.85f);
        Icon(scene, b->gameObject(), icons[slot], Color::white(), 18);
        // The hands slot is the one with a click handler here: it selects -1, no weapon. The other
        // five work through their input names.
        if (slot == 0)
            b->onClick.AddListener([manager] {
                if (GUIManager* h = manager.Get()) h->SelectWeapon(-1);
            });
        // Pushed in slot order, so an index into this list is a weapon's number plus one, with the
        // hands at 0.
        row->buttons.push_back(b);
        // A weapon not yet bought shows its price in its slot.
        if (slot > 0) {
            // The price is read once, while the HUD is built. The tag is handed to the manager,
            // which can hide it when the weapon is owned.
            GameObject* tag = Placed(scene, (button + "Price").c_str(), b->gameObject(), Vector2(0.5f, 0),
                                     Vector2(0, 4), Vector2(112, 34));
            Paint(tag, Color(0, 0, 0, 0.7f), "rounded", false)->cornerRadius = 8;
            Label(Stretched(scene, (button + "PriceText").c_str(), tag),
                  std::to_string(GUIManager::WeaponPrice(slot - 1)), 26, TextAnchor::MiddleCenter, kPrice, true);
            gui.weaponSlotPrice[slot - 1] = tag;
        }
    }
    gui.weaponsBtn = weapons;
    // Tested against whatever item is current at the time. With no item, or one that isn't picked
    // up, the condition is false and the bar stays.
    weapons->AddComponent<GiveWay>()->when = [] {
        const PickableHandler* held = GameManager::PickableHandler.Get();
        return held && held->IsPicked();
    };

    GameObject* details = InRegion(scene, regions.weapons, "DetailsPanel", Vector2(440, 96));
    PanelLook(scene, details);
    gui.datailsText = Label(Stretched(scene, "DetailsText", details, 8), "", 32, TextAnchor::MiddleCenter,
                            Color::white(), true);
    // On the region and not on the panel, because the panel starts inactive and a component on it
    // could not run to switch it on when text arrives.
    auto* backing = regions.weapons->AddComponent<TextBacking>();
    backing->panel = details;
    backing->text = gui.datailsText;
    details->SetActive(false);

    GameObject* fire = InRegion(scene, regions.fire, "FireButton", Vector2(140, 140));
    Paint(fire, Color(0.85f, 0.2f, 0.15f, 0.7f), "circle");
    Icon(scene, fire, "crosshair", Color::white(), 32);
    fire->AddComponent<TouchButton>()->buttonName = "Fire1";
    fire->AddComponent<RaycastMask>();
    // This button and the touch set's TouchFire both send "Fire1". Giving way while the touch
    // controls are visible keeps two fire buttons from showing at once.
    fire->AddComponent<GiveWay>()->when = [] { return UISystem::Get().touchControlsVisible(); };
    gui.fireBtn = fire;
    fire->SetActive(false);
}

// A centred panel of big buttons, one under the other; adding a button to it is one line.
GameObject* MenuPanel(Scene& scene, const HudRegions& regions, const char* name, const char* title, int priority) {
    // The height is given as 0 because fitContent works it out from the children, padding and
    // spacing. Two buttons 100 high take 220 units with the gap between them, before the title and
    // the padding are added.
    GameObject* panel = ModalPanel(scene, regions, name, title, Vector2(640, 0), priority);
    auto* stack = panel->AddComponent<StackLayout>();
    stack->direction = StackLayout::Direction::Down;
    stack->crossAlign = 0.5f;
    stack->padding = 24;
    stack->spacing = 20;
    stack->fitContent = true;
    return panel;
}

// Makes the pause button, the pause and failure menus, the settings panel opened from the pause
// menu, and the loading screen. Buttons go down a menu in the order they are made here, so moving
// a call moves its button.
void MakePauseAndFailure(Scene& scene, const HudRegions& regions, GUIManager& gui) {
    Button* pauseButton = MakeButton(scene, "PauseButton", regions.system, Vector2(1, 1), Vector2(0, 0),
                                     Vector2(96, 96), "", "Pause", Color(1, 1, 1, 0.25f));
    Icon(scene, pauseButton->gameObject(), "pause", Color::white(), 24);

    const Vector2 wide(420, 100);
    GameObject* pause = MenuPanel(scene, regions, "PausePanel", "Paused", kPauseModal);
    // Resume sends the same "Pause" input as the pause button, so whatever answers that input has
    // to close the menu as well as open it.
    MakeButton(scene, "ResumeButton", pause, Vector2(0.5f, 1), Vector2(0, 0), wide, "Resume", "Pause");
    Ref<GUIManager> g = &gui;
    MakeButton(scene, "RestartButton", pause, Vector2(0.5f, 1), Vector2(0, 0), wide, "Restart", "")
        ->onClick.AddListener([g] {
            if (GUIManager* h = g.Get()) h->OnRestart();
        });
    MakeButton(scene, "MenuButton", pause, Vector2(0.5f, 1), Vector2(0, 0), wide, "Menu", "")
        ->onClick.AddListener([g] {
            if (GUIManager* h = g.Get()) h->OnMainMenu();
        });
    // Settings open over the pause panel it is reached from, and go with it.
    GameObject* settingsSlot = ModalSlot(scene, regions, "SettingsPanel");
    GameObject* settings = BuildSettingsPanel(scene, settingsSlot);
    AddModal(regions, settingsSlot, settings, kSettingsModal);
    CloseWith(settings, pause);
    const Ref<GameObject> settingsRef = settings;
    // Made after the settings panel because its handler needs a Ref to it. That is also why it
    // stands last in the pause menu.
    MakeButton(scene, "SettingsButton", pause, Vector2(0.5f, 1), Vector2(0, 0), wide, "Settings", "")
        ->onClick.AddListener([settingsRef] {
            if (GameObject* panel = settingsRef.Get()) panel->SetActive(true);
        });
    gui.pausePanel = pause;

    GameObject* failed = MenuPanel(scene, regions, "FailedPanel", "Trip Failed", kFailedModal);
    // Continuing goes by way of WatchRewardedAd and not straight back to the trip. Restart and
    // Menu call the same manager methods as in the pause menu.
    MakeButton(scene, "ContinueButton", failed, Vector2(0.5f, 1), Vector2(0, 0), wide, "Continue", "",
               Color(0.35f, 0.75f, 0.4f, 1))
        ->onClick.AddListener([g] {
            if (GUIManager* h = g.Get()) h->WatchRewardedAd("Continue");
        });
    MakeButton(scene, "FailedRestartButton", failed, Vector2(0.5f, 1), Vector2(0, 0), wide, "Restart", "")
        ->onClick.AddListener([g] {
            if (GUIManager* h = g.Get()) h->OnRestart();
        });
    MakeButton(scene, "FailedMenuButton", failed, Vector2(0.5f, 1), Vector2(0, 0), wide, "Menu", "")
        ->onClick.AddListener([g] {
            if (GUIManager* h = g.Get()) h->OnMainMenu();
        });
    gui.failedPanel = failed;
    GameObject* loadingSlot = ModalSlot(scene, regions, "Loading");
    gui.loading = BuildLoadingScreen(scene, loadingSlot, kMenuScene)->gameObject();
    AddModal(regions, loadingSlot, gui.loading.Get(), kLoadingModal);
}

// Makes the red wash shown on a hit. AutoHide takes it away after 0.4 seconds, so showing it is
// just a matter of switching the object on.
void MakeEffects(const HudRegions& regions, Scene& scene, GUIManager& gui) {
    GameObject* damage = Stretched(scene, "DamageEffect", regions.effects);
    Paint(damage, Color(0.8f, 0, 0, 0.35f), "", false);
    damage->AddComponent<AutoHide>()->seconds = 0.4f;
    damage->SetActive(false);
    gui.damageEffect = damage;
}

// The quest list, folded to a badge when the player wants the view.
void MakeQuests(Scene& scene, const HudRegions& regions) {
    GameObject* badge = MakeButton(scene, "QuestBadge", regions.quests, Vector2(0, 1), Vector2(0, 0),
                                   Vector2(220, 64), "", "", kPanel)->gameObject();
    Label(Placed(scene, "QuestBadgeText", badge, Vector2(0, 0.5f), Vector2(20, 0), Vector2(150, 56)), "Quests", 32,
          TextAnchor::MiddleLeft, kAccent, true);
    GameObject* indicator = Placed(scene, "QuestIndicator", badge, Vector2(1, 0.5f), Vector2(-18, 0), Vector2(30, 30));
    Paint(indicator, kAccent, "circle", false);
    indicator->SetActive(false);

    // Rows are 420 wide, which with 10 of padding on each side fills the 440. The height follows
    // the content: a title and five quests give 6 x 44 + 5 x 4 + 20 = 304.
    GameObject* list = InRegion(scene, regions.quests, "QuestList", Vector2(440, 0));
    PanelLook(scene, list);
    auto* rows = list->AddComponent<StackLayout>();
    rows->direction = StackLayout::Direction::Down;
    rows->padding = 10;
    rows->spacing = 4;
    rows->fitContent = true;
    const Vector2 row(420, 44);
    GameObject* title = MakeButton(scene, "QuestListTitle", list, Vector2(0, 1), Vector2(0, 0), row, "", "",
                                   Color::clear())->gameObject();
    Label(Stretched(scene, "QuestListTitleText", title, 6), "Quests", 32, TextAnchor::MiddleLeft, kAccent, true);
    // On the region, which is always active: a folded list never wakes, and the chain must.
    auto* quests = regions.quests->AddComponent<QuestManager>();
    quests->indicator = indicator;
    // Indexed by quest number, so there must be a text for each number below TOTAL_QUESTS. Raising
    // that count without adding a goal here would read past the end of the array.
    const char* goals[] = {"Refuel the car", "Eat some meat", "Top up the engine oil", "Top up the coolant",
                           "Sleep in a camp at night"};
    for (int i = 0; i < QuestManager::TOTAL_QUESTS; ++i) {
        const std::string name = "Quest" + std::to_string(i);
        GameObject* entry = UiObject(scene, name.c_str(), list);
        Rt(entry)->sizeDelta = row;
        Label(Placed(scene, (name + "Goal").c_str(), entry, Vector2(0, 0.5f), Vector2(8, 0), Vector2(250, 44)),
              goals[i], 24, TextAnchor::MiddleLeft, Color::white());
        // The button starts at 420 - 150 = 270 and the goal's box ends at 8 + 250 = 258, so a
        // longer goal text has 12 units to spare before it meets the button.
        auto* b = MakeButton(scene, (name + "Button").c_str(), entry, Vector2(1, 0.5f), Vector2(0, 0),
                             Vector2(150, 38), "", "", Color(1, 1, 1, 0.2f));
        auto* q = entry->AddComponent<Quest>();
        // The number equals the quest's place in the manager's list, since both follow the loop.
        // Keep it so when adding quests.
        q->QuestID = i;
        q->button = b;
        q->statusText = Label(Stretched(scene, (name + "Status").c_str(), b->gameObject()), "Coming Soon", 22,
                              TextAnchor::MiddleCenter, Color::white(), true);
        Ref<Quest> quest = q;
        b->onClick.AddListener([quest] {
            if (Quest* qq = quest.Get()) qq->StartQuest();
        });
        quests->Quests.push_back(q);
    }

    // Also on the region, so it keeps running whichever of the badge and the list is hidden. It
    // shares the indicator dot with the quest manager.
    auto* panel = regions.quests->AddComponent<QuestPanel>();
    panel->badge = badge;
    panel->list = list;
    panel->indicator = indicator;
    const Ref<QuestPanel> toggle = panel;
    // Both open and fold through the same Toggle: the badge is there to tap while the list is
    // folded, the title while it is open.
    for (GameObject* opener : {badge, title})
        opener->GetComponent<Button>()->onClick.AddListener([toggle] {
            if (QuestPanel* p = toggle.Get()) p->Toggle();
        });
}

// A strip under the advice line that stays while progress can't be saved: unlike the notices
// under it, this is not news of a moment but a state the player must keep in mind.
void MakeSaveNotice(Scene& scene, const HudRegions& regions) {
    // Sits on the region because the strip itself starts hidden: a component on the strip could
    // not run to show it. The text stays empty until there is a problem to report.
    auto* notice = regions.banner->AddComponent<SaveNotice>();
    GameObject* banner = InRegion(scene, regions.banner, "SaveProblem", Vector2(960, 56));
    Paint(banner, Color(0.55f, 0.12f, 0.08f, 0.95f), "rounded", false);
    notice->text = Label(Stretched(scene, "SaveProblemText", banner, 8), "", 30, TextAnchor::MiddleCenter,
                         Color::white(), true);
    notice->banner = banner;
    banner->SetActive(false);
}

}  // namespace

// Builds the HUD into `scene`. The manager comes first because the parts write into its fields,
// and the regions come before all that fills them. Calls that share a region set the order inside
// it: the advice line before the save strip, hunger before health. `regions` lives only for this
// call, so anything needed later must be kept in the manager or in a component.
void BuildTripHud(Scene& scene) {
    GameObject* hud = scene.CreateGameObject("HUD");
    // Never smaller than the 1920x1080 the HUD is laid out on, so every region fits any window.
    hud->AddComponent<Canvas>()->scaleMode = CanvasScaleMode::Expand;
    auto* gui = hud->AddComponent<GUIManager>();
    MakeTouchControls(scene, hud);
    const HudRegions regions = MakeRegions(scene, hud);
    MakeTripPanel(scene, regions, *gui);
    MakeStatus(scene, regions, *gui);
    MakeHealthBars(scene, regions.vitals);
    MakeQuests(scene, regions);
    MakeBanner(scene, regions, *gui);
    MakeSaveNotice(scene, regions);
    MakeWallet(scene, regions, *gui);
    MakeActions(scene, regions, *gui);
    MakeWeapons(scene, regions, *gui);
    MakeCombatHud(scene, regions);
    MakePauseAndFailure(scene, regions, *gui);
    MakeShop(scene, regions, *gui);
    MakeOutOfFluidNotice(scene, regions, *gui);
    MakeEffects(regions, scene, *gui);
    MakeTutorialView(scene, regions);
}

}  // namespace torvan
