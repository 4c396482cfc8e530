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
#include "engine/ui/UIElement.h"
#include "game/frontend/LoadingSync.h"
#include "game/frontend/QuestManager.h"
#include "game/hud/AutoHide.h"
#include "game/hud/Cash.h"
#include "game/hud/GUIManager.h"
#include "game/hud/IdleFade.h"
#include "game/hud/PanelSlide.h"
#include "game/profile/Numbers.h"
#include "game/hud/SaveNotice.h"
#include "game/hud/SelectedButton.h"
#include "game/hud/TutorialOverlayView.h"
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

    TouchButton* touchFire = MakeTouchButton(scene, "TouchFire", onFoot, Vector2(1, 0), Vector2(-80, 120),
                                             Vector2(200, 200), "circle", Color(0.85f, 0.2f, 0.15f, 0.6f),
                                             "crosshair");
    touchFire->buttonName = "Fire1";
    TouchButton* touchJump = MakeTouchButton(scene, "TouchJump", onFoot, Vector2(1, 0), Vector2(-320, 60),
                                             Vector2(150, 150), "circle", kControl, "arrow_up");
    touchJump->key = KeyCode::Space;
    // Round buttons take taps on their disc only; a tap in a corner of the box looks around.
    for (TouchButton* round : {touchFire, touchJump}) round->gameObject()->AddComponent<RaycastMask>();

    GameObject* driving = Stretched(scene, "DrivingControls", root);
    TouchButton* steerLeft = MakeTouchButton(scene, "SteerLeft", driving, Vector2(0, 0), Vector2(60, 60),
                                             Vector2(200, 200), "rounded", kControl, "arrow_left");
    steerLeft->driving = DrivingInput::SteerLeft;
    TouchButton* steerRight = MakeTouchButton(scene, "SteerRight", driving, Vector2(0, 0), Vector2(290, 60),
                                              Vector2(200, 200), "rounded", kControl, "arrow_right");
    steerRight->driving = DrivingInput::SteerRight;
    GameObject* pedals = Placed(scene, "Pedals", driving, Vector2(1, 0), Vector2(-60, 60), Vector2(420, 260));
    TouchButton* brake = MakeTouchButton(scene, "BrakePedal", pedals, Vector2(0, 0), Vector2(0, 0),
                                         Vector2(180, 220), "rounded", Color(0.9f, 0.3f, 0.25f, 0.55f), "pedal");
    brake->driving = DrivingInput::Brake;
    TouchButton* throttle = MakeTouchButton(scene, "ThrottlePedal", pedals, Vector2(1, 0), Vector2(0, 0),
                                            Vector2(200, 260), "rounded", Color(0.3f, 0.8f, 0.35f, 0.55f), "pedal");
    throttle->driving = DrivingInput::Throttle;

    // Two minutes without a touch, the controls dim, so a player who went back to keys or a pad
    // sees the road through them; the next touch on any of them brings them back.
    auto* group = root->AddComponent<CanvasGroup>();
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

// Gauges, hunger, advice, cash, the item and car buttons, weapons, pause and failure, notices,
// the quest list and the flying amounts.
void MakeSurvivalHud(Scene& scene, GameObject* hud, GUIManager& gui) {
    GameObject* gauges = Placed(scene, "FuelGauge", hud, Vector2(0, 1), Vector2(24, -184), Vector2(400, 160));
    Paint(gauges, kPanel, "rounded", false);
    gui.fuelBar = Gauge(scene, gauges, "GasolineGauge", "fuel", Color(0.95f, 0.75f, 0.2f, 1), -16);
    gui.engineOilBar = Gauge(scene, gauges, "EngineOilGauge", "oil", Color(0.55f, 0.4f, 0.2f, 1), -62);
    gui.coolantBar = Gauge(scene, gauges, "CoolantGauge", "coolant", Color(0.3f, 0.7f, 0.95f, 1), -108);

    GameObject* food = Placed(scene, "HungerPanel", hud, Vector2(0, 1), Vector2(24, -360), Vector2(260, 70));
    Paint(food, kPanel, "rounded", false);
    Paint(Placed(scene, "HungerIcon", food, Vector2(0, 0.5f), Vector2(14, 0), Vector2(44, 44)), Color::white(), "food",
          false);
    gui.hungerText = Label(Placed(scene, "HungerText", food, Vector2(1, 0.5f), Vector2(-14, 0), Vector2(180, 60)),
                           "100 / 100", 36, TextAnchor::MiddleRight, Color::white(), true);

    GameObject* info = Placed(scene, "InfoPopup", hud, Vector2(0.5f, 1), Vector2(0, -24), Vector2(960, 84));
    Paint(info, kPanel, "rounded", false);
    gui.infoDesc = Label(Stretched(scene, "InfoDesc", info, 12), "Reach the Border of Torvan!", 40,
                         TextAnchor::MiddleCenter, Color::white(), true);
    gui.infoPopup = info;

    GameObject* money = Placed(scene, "CashPanel", hud, Vector2(1, 1), Vector2(-24, -24), Vector2(300, 70));
    Paint(money, kPanel, "rounded", false);
    Paint(Placed(scene, "CashIcon", money, Vector2(0, 0.5f), Vector2(14, 0), Vector2(44, 44)), Color::white(), "cash",
          false);
    gui.cash = Label(Placed(scene, "CashText", money, Vector2(1, 0.5f), Vector2(-16, 0), Vector2(220, 60)), "0", 38,
                     TextAnchor::MiddleRight, Color(0.5f, 1, 0.5f, 1), true);
    money->AddComponent<torvan::CashUpdater>();
    GameObject* xp = Placed(scene, "XpPanel", hud, Vector2(1, 1), Vector2(-24, -104), Vector2(300, 70));
    Paint(xp, kPanel, "rounded", false);
    Paint(Placed(scene, "XpIcon", xp, Vector2(0, 0.5f), Vector2(14, 0), Vector2(44, 44)), Color::white(), "xp", false);
    gui.xpText = Label(Placed(scene, "XpText", xp, Vector2(1, 0.5f), Vector2(-16, 0), Vector2(220, 60)), "0", 38,
                       TextAnchor::MiddleRight, Color(0.6f, 0.8f, 1, 1), true);

    // Flying amounts start in the middle of the screen and glide into the cash panel.
    GameObject* flyFrom = Placed(scene, "CashItemParent", hud, Vector2(0.5f, 0.5f), Vector2(0, 120), Vector2(10, 10));
    gui.cashItemParent = flyFrom->transform();
    for (bool isCash : {true, false}) {
        GameObject* item = scene.CreatePrefab(isCash ? "CashItem" : "XpItem");
        item->AddComponent<RectTransform>()->sizeDelta = Vector2(220, 70);
        auto* amount = item->AddComponent<Cash>();
        amount->isCash = isCash;
        amount->amountText = Label(item, "0", 48, TextAnchor::MiddleCenter, Color::white(), true);
        (isCash ? gui.cashItem : gui.xpItem) = item;
    }

    GameObject* buttons = Placed(scene, "ActionButtons", hud, Vector2(1, 0.5f), Vector2(-40, 60), Vector2(240, 420));
    gui.interactBtn = MakeButton(scene, "InteractButton", buttons, Vector2(0.5f, 1), Vector2(0, 0), Vector2(240, 110),
                                 "Use", "Interact")->gameObject();
    gui.dropBtn = MakeButton(scene, "DropButton", buttons, Vector2(0.5f, 1), Vector2(0, -130), Vector2(240, 110),
                             "Drop", "Drop")->gameObject();
    gui.enterCarBtn = MakeButton(scene, "EnterCarButton", buttons, Vector2(0.5f, 0), Vector2(0, 30),
                                 Vector2(240, 110), "Get In", "EnterCar")->gameObject();
    gui.exitCarBtn = MakeButton(scene, "ExitCarButton", buttons, Vector2(0.5f, 0), Vector2(0, 30), Vector2(240, 110),
                                "Get Out", "ExitCar")->gameObject();
    for (const Ref<GameObject>& b : {gui.interactBtn, gui.dropBtn, gui.enterCarBtn, gui.exitCarBtn}) b->SetActive(false);

    GameObject* details = Placed(scene, "DetailsText", hud, Vector2(0.5f, 0), Vector2(0, 200), Vector2(520, 110));
    gui.datailsText = Label(details, "", 36, TextAnchor::MiddleCenter, Color::white(), true);

    // The weapon row: hands first (puts the weapon away), then the five weapons; the one in hand
    // shows in the accent colour.
    GameObject* weapons = Placed(scene, "WeaponBar", hud, Vector2(0.5f, 0), Vector2(0, 30), Vector2(790, 110));
    Paint(weapons, kPanel, "rounded", false);
    auto* row = weapons->AddComponent<SelectedButton>();
    row->isWeapon = true;
    const char* names[] = {"NoWeapon", "Knife", "Blowgun", "Crossbow", "Shotgun", "Rifle"};
    const char* icons[] = {"close", "knife", "crosshair", "crosshair", "crosshair", "crosshair"};
    const Ref<GUIManager> manager = &gui;
    for (int slot = 0; slot < 6; ++slot) {
        const std::string button = std::string(names[slot]) + "Button";
        const std::string input = slot == 0 ? "" : "Weapon" + std::to_string(slot - 1);
        auto* b = MakeButton(scene, button.c_str(), weapons, Vector2(0, 0.5f), Vector2(12 + slot * 130.0f, 0),
                             Vector2(120, 90), "", input.c_str(), Color::white());
        b->normalColor = Color(1, 1, 1, 0.2f);
        b->highlightedColor = Color(1, 1, 1, 0.35f);
        b->pressedColor = Color(1, 1, 1, 0.5f);
        b->selectedColor = Color(kAccent.r, kAccent.g, kAccent.b, 0.85f);
        Icon(scene, b->gameObject(), icons[slot], Color::white(), 18);
        if (slot == 0)
            b->onClick.AddListener([manager] {
                if (GUIManager* h = manager.Get()) h->SelectWeapon(-1);
            });
        row->buttons.push_back(b);
        // A weapon not yet bought shows its price in its slot.
        if (slot > 0) {
            GameObject* tag = Placed(scene, (button + "Price").c_str(), b->gameObject(), Vector2(0.5f, 0),
                                     Vector2(0, 4), Vector2(112, 34));
            Paint(tag, Color(0, 0, 0, 0.7f), "rounded", false)->cornerRadius = 8;
            Label(Stretched(scene, (button + "PriceText").c_str(), tag),
                  std::to_string(GUIManager::WeaponPrice(slot - 1)), 26, TextAnchor::MiddleCenter, kPrice, true);
            gui.weaponSlotPrice[slot - 1] = tag;
        }
    }
    gui.weaponsBtn = weapons;
    GameObject* fire = Placed(scene, "FireButton", hud, Vector2(1, 0), Vector2(-80, 340), Vector2(170, 170));
    Paint(fire, Color(0.85f, 0.2f, 0.15f, 0.7f), "circle");
    Icon(scene, fire, "crosshair", Color::white(), 36);
    fire->AddComponent<TouchButton>()->buttonName = "Fire1";
    fire->AddComponent<RaycastMask>();
    gui.fireBtn = fire;
    fire->SetActive(false);

    MakeCombatHud(scene, hud);
    MakeShop(scene, hud, gui);

    Button* pauseButton = MakeButton(scene, "PauseButton", hud, Vector2(1, 1), Vector2(-24, -190), Vector2(100, 100),
                                     "", "Pause", Color(1, 1, 1, 0.25f));
    Icon(scene, pauseButton->gameObject(), "pause", Color::white(), 24);
    GameObject* pause = Panel(scene, hud, "PausePanel", "Paused", Vector2(640, 680));
    MakeButton(scene, "ResumeButton", pause, Vector2(0.5f, 1), Vector2(0, -140), Vector2(420, 100), "Resume", "Pause");
    Ref<GUIManager> g = &gui;
    MakeButton(scene, "RestartButton", pause, Vector2(0.5f, 1), Vector2(0, -260), Vector2(420, 100), "Restart", "")
        ->onClick.AddListener([g] {
            if (GUIManager* h = g.Get()) h->OnRestart();
        });
    MakeButton(scene, "MenuButton", pause, Vector2(0.5f, 1), Vector2(0, -380), Vector2(420, 100), "Menu", "")
        ->onClick.AddListener([g] {
            if (GUIManager* h = g.Get()) h->OnMainMenu();
        });
    Ref<GameObject> hudRef = hud;
    MakeButton(scene, "SettingsButton", pause, Vector2(0.5f, 1), Vector2(0, -500), Vector2(420, 100), "Settings", "")
        ->onClick.AddListener([hudRef] {
            if (GameObject* h = hudRef.Get())
                if (Transform* settings = h->transform()->Find("SettingsPanel")) settings->gameObject()->SetActive(true);
        });
    gui.pausePanel = pause;
    GameObject* failed = Panel(scene, hud, "FailedPanel", "Trip Failed", Vector2(640, 560));
    MakeButton(scene, "ContinueButton", failed, Vector2(0.5f, 1), Vector2(0, -150), Vector2(420, 100), "Continue", "",
               Color(0.35f, 0.75f, 0.4f, 1))
        ->onClick.AddListener([g] {
            if (GUIManager* h = g.Get()) h->WatchRewardedAd("Continue");
        });
    MakeButton(scene, "FailedRestartButton", failed, Vector2(0.5f, 1), Vector2(0, -270), Vector2(420, 100), "Restart",
               "")
        ->onClick.AddListener([g] {
            if (GUIManager* h = g.Get()) h->OnRestart();
        });
    MakeButton(scene, "FailedMenuButton", failed, Vector2(0.5f, 1), Vector2(0, -390), Vector2(420, 100), "Menu", "")
        ->onClick.AddListener([g] {
            if (GUIManager* h = g.Get()) h->OnMainMenu();
        });
    gui.failedPanel = failed;
    gui.loading = BuildLoadingScreen(scene, hud, kMenuScene)->gameObject();

    gui.dropFirst = Notice(scene, hud, "DropFirst", "Drop what you are carrying first");
    gui.dropWeapon = Notice(scene, hud, "DropWeapon", "Put your weapon away first");
    gui.animalKilled = Notice(scene, hud, "AnimalKilled", "Animal killed!");
    gui.questStarted = Notice(scene, hud, "QuestStarted", "Quest started", -360);
    gui.questCompleted = Notice(scene, hud, "QuestCompleted", "Quest completed!", -360);
    GameObject* damage = Stretched(scene, "DamageEffect", hud);
    Paint(damage, Color(0.8f, 0, 0, 0.35f), "", false);
    damage->AddComponent<AutoHide>()->seconds = 0.4f;
    damage->SetActive(false);
    gui.damageEffect = damage;

    // The quest list down the left side.
    GameObject* list = Placed(scene, "QuestList", hud, Vector2(0, 0.5f), Vector2(24, -150), Vector2(520, 420));
    Paint(list, kPanel, "rounded", false);
    // Under the shop, which opens over it.
    if (gui.shopPanel) list->transform()->SetSiblingIndex(gui.shopPanel->transform()->GetSiblingIndex());
    Label(Placed(scene, "QuestListTitle", list, Vector2(0.5f, 1), Vector2(0, -10), Vector2(480, 60)), "Quests", 38,
          TextAnchor::MiddleLeft, kAccent, true);
    auto* quests = list->AddComponent<QuestManager>();
    GameObject* indicator = Placed(scene, "QuestIndicator", list, Vector2(1, 1), Vector2(-16, -16), Vector2(36, 36));
    Paint(indicator, kAccent, "circle", false);
    indicator->SetActive(false);
    quests->indicator = indicator;
    const char* goals[] = {"Refuel the car", "Eat some meat", "Top up the engine oil", "Top up the coolant",
                           "Sleep in a camp at night"};
    for (int i = 0; i < QuestManager::TOTAL_QUESTS; ++i) {
        const std::string name = "Quest" + std::to_string(i);
        GameObject* entry = Placed(scene, name.c_str(), list, Vector2(0, 1), Vector2(16, -80 - i * 66.0f),
                                   Vector2(488, 60));
        Label(Placed(scene, (name + "Goal").c_str(), entry, Vector2(0, 0.5f), Vector2(0, 0), Vector2(300, 56)),
              goals[i], 28, TextAnchor::MiddleLeft, Color::white());
        auto* b = MakeButton(scene, (name + "Button").c_str(), entry, Vector2(1, 0.5f), Vector2(0, 0),
                             Vector2(180, 52), "", "", Color(1, 1, 1, 0.2f));
        auto* q = entry->AddComponent<Quest>();
        q->QuestID = i;
        q->button = b;
        q->statusText = Label(Stretched(scene, (name + "Status").c_str(), b->gameObject()), "Coming Soon", 26,
                              TextAnchor::MiddleCenter, Color::white(), true);
        Ref<Quest> quest = q;
        b->onClick.AddListener([quest] {
            if (Quest* qq = quest.Get()) qq->StartQuest();
        });
        quests->Quests.push_back(q);
    }
}

// A strip under the advice line that stays while progress can't be saved: unlike the banners
// above it, this is not news of a moment but a state the player must keep in mind.
void MakeSaveNotice(Scene& scene, GameObject* hud) {
    GameObject* holder = Stretched(scene, "SaveNotice", hud);
    auto* notice = holder->AddComponent<SaveNotice>();
    GameObject* banner = Placed(scene, "SaveProblem", holder, Vector2(0.5f, 1), Vector2(0, -118), Vector2(960, 60));
    Paint(banner, Color(0.55f, 0.12f, 0.08f, 0.92f), "rounded", false);
    notice->text = Label(Stretched(scene, "SaveProblemText", banner, 8), "", 30, TextAnchor::MiddleCenter,
                         Color::white(), true);
    notice->banner = banner;
    banner->SetActive(false);
}

}  // namespace

void BuildTripHud(Scene& scene) {
    GameObject* hud = scene.CreateGameObject("HUD");
    hud->AddComponent<Canvas>();
    auto* gui = hud->AddComponent<GUIManager>();
    MakeTouchControls(scene, hud);
    MakeTripPanel(scene, hud, *gui);
    MakeSurvivalHud(scene, hud, *gui);
    MakeOutOfFluidNotice(scene, hud, *gui);
    MakeSaveNotice(scene, hud);
    MakeHealthBars(scene, hud);
    MakeTutorialView(scene);
    // Last, so it covers the whole HUD; put away with the pause panel it is opened from.
    CloseWith(BuildSettingsPanel(scene, hud), gui->pausePanel.Get());
}

}  // namespace torvan
