/*
 * Builds the in-trip shop as a tree of UI objects: the HUD button that opens it, the store panel
 * with its weapon and supply cards, the sliding car upgrades panel and two refusal notices. Small
 * helpers make a button, a card and a notice, and MakeShop calls them from tables, one row to a
 * card. No buying happens here: taps go to GUIManager methods, and MakeShop stores in GUIManager's
 * fields the objects it needs to find later. Those fields are filled during the build, so they
 * hold nothing from here until MakeShop has run.
 */
#include "game/scenes/TripHudParts.h"

#include <string>

#include "engine/anim/Animator.h"
#include "engine/ui/AutoDisable.h"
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


namespace torvan::hud {
namespace {

// --- The shop ------------------------------------------------------------------------------------

// Real seconds a refusal stays up: long enough to read, gone before the next try.
constexpr float kShopNoticeSeconds = 2.5f;


// A button that calls the HUD when tapped.
Button* ShopButton(Scene& scene, const char* name, GameObject* parent, Vector2 anchor, Vector2 position,
                   Vector2 size, const char* label, GUIManager& gui, void (GUIManager::*action)(),
                   Color color = kAccent) {
    // The action takes no arguments, so one member pointer is enough to bind it. Taps that must
    // pass a value, such as SelectWeapon(i), use MakeButton with a lambda instead.
    Button* b = MakeButton(scene, name, parent, anchor, position, size, label, "", color);
    b->onClick.AddListener(&gui, action);
    return b;
}

// A store card: the item's name and look above, its price with the cash sign below.
GameObject* ShopCard(Scene& scene, GameObject* parent, const std::string& name, const char* title,
                     const char* icon, Color iconColor, Vector2 position, Text** priceText,
                     const std::string& price) {
    // Heights run down from the card's top: name 8 to 58, icon 62 to 126, price row 132 to 176.
    // That leaves the lowest 94 of the 270 units for the button, so a taller row here would run
    // into it.
    GameObject* card = Placed(scene, name.c_str(), parent, Vector2(0.5f, 1), position, Vector2(270, 270));
    // The card's look is not a raycast target, so it does not compete with its button for taps.
    Paint(card, kCard, "rounded", false);
    Label(Placed(scene, (name + "Name").c_str(), card, Vector2(0.5f, 1), Vector2(0, -8), Vector2(250, 50)), title, 32,
          TextAnchor::MiddleCenter, Color::white(), true);
    Paint(Placed(scene, (name + "Icon").c_str(), card, Vector2(0.5f, 1), Vector2(0, -62), Vector2(64, 64)), iconColor,
          icon, false);
    // The 40 wide cash sign sits at the left of this 220 wide row and the 170 wide amount at its
    // right, which leaves 10 between them.
    GameObject* row = Placed(scene, (name + "Price").c_str(), card, Vector2(0.5f, 1), Vector2(0, -132), Vector2(220, 44));
    Paint(Placed(scene, (name + "PriceIcon").c_str(), row, Vector2(0, 0.5f), Vector2(0, 0), Vector2(40, 40)),
          Color::white(), "cash", false);
    Text* t = Label(Placed(scene, (name + "PriceText").c_str(), row, Vector2(1, 0.5f), Vector2(0, 0), Vector2(170, 44)),
                    price, 34, TextAnchor::MiddleLeft, kPrice, true);
    // Null means the caller has no use for the label; the weapon cards pass that, since their
    // price is written once and not kept.
    if (priceText) *priceText = t;
    return card;
}

// A banner in the upper middle, put away by its AutoDisable: a refusal shown again while it is
// up starts its time over, so a second refused press reads as one.
GameObject* ShopNotice(Scene& scene, GameObject* hud, const char* name, const char* text) {
    GameObject* o = Placed(scene, name, hud, Vector2(0.5f, 1), Vector2(0, -260), Vector2(820, 90));
    Paint(o, kNoticePanel, "rounded", false);
    Label(Stretched(scene, (std::string(name) + "Text").c_str(), o, 10), text, 38, TextAnchor::MiddleCenter,
          Color::white(), true);
    // AutoDisable only keeps the time here; the hiding itself is done by the listener below, so
    // without that listener the notice would stay up.
    auto* timer = o->AddComponent<AutoDisable>();
    timer->delay = kShopNoticeSeconds;
    // The listener outlives this function, so it holds a Ref and checks it before use instead of
    // keeping a bare pointer to the notice.
    Ref<GameObject> self = o;
    timer->onDisable.AddListener([self] {
        if (GameObject* shown = self.Get()) shown->SetActive(false);
    });
    // Made hidden. It appears when the object returned here, kept in a GUIManager field, is set
    // active.
    o->SetActive(false);
    return o;
}

// What an on-card button looks like: across the card's foot.
constexpr Vector2 kCardButtonAt{0, 14};
// 230 of the card's 270 units leaves 20 on either side. The button's top is at 14 + 66 = 80 from
// the card's foot, below the price row, which ends at 94.
constexpr Vector2 kCardButtonSize{230, 66};

}  // namespace

// Needs the regions already made, as it builds into the system row, the modal layer and the
// notices region. The objects it makes keep calling `gui` after it returns.
void MakeShop(Scene& scene, const HudRegions& regions, GUIManager& gui) {
    Button* open = MakeButton(scene, "ShopButton", regions.system, Vector2(1, 1), Vector2(0, 0), Vector2(180, 96),
                              "Shop", "");
    open->onClick.AddListener(&gui, &GUIManager::OpenShop);

    // kShopModal is the lowest of the modal priorities, so another modal panel that wants to show,
    // such as pause or the failed panel, takes the shop's place.
    GameObject* shop = ModalPanel(scene, regions, "ShopPanel", "Shop", Vector2(1560, 940), kShopModal);
    gui.shopPanel = shop;
    Button* close = ShopButton(scene, "ShopCloseButton", shop, Vector2(1, 1), Vector2(-20, -20), Vector2(80, 80), "",
                               gui, &GUIManager::CloseShop, Color(0.3f, 0.3f, 0.35f, 1));
    // The button is made with an empty label and given a round look here; the cross is a separate
    // icon on top of it.
    close->GetComponent<Image>()->sprite = "circle";
    Icon(scene, close->gameObject(), "close", Color::white(), 20);

    auto section = [&](const char* name, const char* title, float y) {
        Label(Placed(scene, name, shop, Vector2(0, 1), Vector2(40, y), Vector2(600, 44)), title, 34,
              TextAnchor::MiddleLeft, kAccent, true);
    };
    // Columns are 300 apart and cards 270 wide, so 30 lies between neighbours. The outer cards
    // reach 600 + 135 = 735 from the middle, inside the panel's half width of 780. Both card rows
    // index this array, so neither may have more than five cards.
    constexpr float kColumns[] = {-600, -300, 0, 300, 600};

    section("ShopWeaponsTitle", "Weapons", -100);
    struct WeaponCard {
        const char* name;
        const char* icon;
        // These two point at GUIManager's own fields, so the loop can store each new button
        // straight into the right one.
        Ref<GameObject>* buy;
        Ref<GameObject>* inventory;
        void (GUIManager::*purchase)();
    };
    // The order matters: a row's index is passed to both WeaponPrice and SelectWeapon, so moving a
    // row without changing GUIManager's numbering would show one weapon's price and equip another.
    const WeaponCard weapons[] = {
        {"Knife", "knife", &gui.knifeBuyBtn, &gui.knifeInventoryBtn, &GUIManager::BuyShopKnife},
        {"Blowgun", "crosshair", &gui.blowgunBuyBtn, &gui.blowgunInventoryBtn, &GUIManager::BuyShopBlowgun},
        {"Crossbow", "crosshair", &gui.crossbowBuyBtn, &gui.crossbowInventoryBtn, &GUIManager::BuyShopCrossbow},
        {"Shotgun", "crosshair", &gui.shotgunBuyBtn, &gui.shotgunInventoryBtn, &GUIManager::BuyShopShotgun},
        {"Rifle", "crosshair", &gui.riflegunBuyBtn, &gui.riflegunInventoryBtn, &GUIManager::BuyShopRiflegun},
    };
    // Held by the lambdas below, which run long after this function has returned, and checked at
    // each tap.
    Ref<GUIManager> g = &gui;
    for (int i = 0; i < 5; ++i) {
        const std::string name = std::string("Shop") + weapons[i].name;
        GameObject* card = ShopCard(scene, shop, name, weapons[i].name, weapons[i].icon, Color::white(),
                                    Vector2(kColumns[i], -150), nullptr, std::to_string(GUIManager::WeaponPrice(i)));
        *weapons[i].buy = ShopButton(scene, (name + "BuyButton").c_str(), card, Vector2(0.5f, 0), kCardButtonAt,
                                     kCardButtonSize, "Buy", gui, weapons[i].purchase)
                              ->gameObject();
        // Owned: the same place takes it in hand.
        Button* take = MakeButton(scene, (name + "InventoryButton").c_str(), card, Vector2(0.5f, 0), kCardButtonAt,
                                  kCardButtonSize, "Equip", "", Color(0.35f, 0.75f, 0.4f, 1));
        // `i` is captured by value; a reference would point at a loop variable that is gone by the
        // time of the tap.
        take->onClick.AddListener([g, i] {
            if (GUIManager* h = g.Get()) h->SelectWeapon(i);
        });
        *weapons[i].inventory = take->gameObject();
        // Buy and Equip share one place on the card, so only one of them should be active at a
        // time; the card starts with Buy.
        take->gameObject()->SetActive(false);
    }

    section("ShopSuppliesTitle", "Supplies and camps", -440);
    // One card each, in the row's order: what it is, its price, and what its button buys.
    struct Supply {
        const char* card;
        const char* title;
        const char* icon;
        Color iconColor;
        // A string that owns its text, because the prices are put together at run time, one of
        // them with a suffix, and a bare pointer to such a temporary would dangle.
        std::string price;
        Text** priceText;  // kept by the HUD where the price can change
        // Written out in full because the names follow no single pattern: supplies end in
        // BuyButton, camps in Button alone.
        const char* button;
        const char* label;
        void (GUIManager::*buy)();
    };
    // A shared place for the price labels nobody keeps: three cards write to it and it is never
    // read.
    Text* ignored = nullptr;
    // Still null while the table is built; ShopCard fills it and its orange twin through the
    // table's pointers, which is why they are handed to `gui` only after the loop.
    Text* bluePrice = nullptr;
    Text* orangePrice = nullptr;
    const Supply supplies[] = {
        {"ShopCoolant", "Coolant", "coolant", Color(0.3f, 0.7f, 0.95f, 1), std::to_string(Numbers::COOLANT_BUY_PRICE),
         &ignored, "ShopCoolantBuyButton", "Buy", &GUIManager::BuyShopCoolant},
        {"ShopEngineOil", "Engine Oil", "oil", Color(0.75f, 0.55f, 0.25f, 1),
         std::to_string(Numbers::ENGINE_OIL_BUY_PRICE), &ignored, "ShopEngineOilBuyButton", "Buy",
         &GUIManager::BuyShopEngineOil},
        {"ShopGasoline", "Gasoline", "fuel", Color(0.95f, 0.75f, 0.2f, 1),
         std::to_string(Numbers::FUEL_PER_LITERS_PRICE) + " / litre", &ignored, "ShopGasolineBuyButton", "Buy 1 L",
         &GUIManager::BuyShopGasoline},
        {"ShopCampBlue", "Blue Camp", "rounded", Color(0.25f, 0.45f, 0.9f, 1), std::to_string(Numbers::BLUE_CAMP_PRICE),
         &bluePrice, "ShopCampBlueButton", "Take", &GUIManager::BuyCampBlue},
        {"ShopCampOrange", "Orange Camp", "rounded", Color(0.95f, 0.55f, 0.2f, 1),
         std::to_string(Numbers::ORANGE_CAMP_PRICE), &orangePrice, "ShopCampOrangeButton", "Take",
         &GUIManager::BuyCampOrange},
    };
    GameObject* gas = nullptr;
    for (std::size_t i = 0; i < std::size(supplies); ++i) {
        const Supply& item = supplies[i];
        GameObject* card = ShopCard(scene, shop, item.card, item.title, item.icon, item.iconColor,
                                    Vector2(kColumns[i], -490), item.priceText, item.price);
        // The gasoline card is recognised by what its button buys, not by its name or position, so
        // the row can move. The can's bar below is parented to it, so one row must keep this
        // action.
        if (item.buy == &GUIManager::BuyShopGasoline) gas = card;
        ShopButton(scene, item.button, card, Vector2(0.5f, 0), kCardButtonAt, kCardButtonSize, item.label, gui,
                   item.buy);
    }
    // The can in hand, filling a litre a press.
    GameObject* barBack = Placed(scene, "GasolineCanBarBack", gas, Vector2(0.5f, 0), Vector2(0, 84), Vector2(230, 10));
    // The bar lies from 84 to 94 above the card's foot, just fitting between the button's top at
    // 80 and the price row's bottom at 94. A radius of 5 is half its height, which rounds the ends
    // fully.
    Paint(barBack, Color(1, 1, 1, 0.15f), "rounded", false)->cornerRadius = 5;
    Image* bar = Paint(Stretched(scene, "GasolineCanBar", barBack), Color(0.95f, 0.75f, 0.2f, 1), "rounded", false);
    bar->cornerRadius = 5;
    bar->fillMethod = FillMethod::Horizontal;
    bar->SetFillAmount(0);
    gui.gasolineCanBar = bar;
    gui.blueCampPriceTxt = bluePrice;
    gui.orangeCampPriceTxt = orangePrice;

    MakeButton(scene, "FreeCashButton", shop, Vector2(0.5f, 0), Vector2(-250, 40), Vector2(420, 100),
               "Free Cash +100", "", Color(0.35f, 0.75f, 0.4f, 1))
        ->onClick.AddListener([g] {
            // The same key that AdsReport in TripScene.cpp uses to count grants; renaming it in
            // one place alone would lose the count.
            if (GUIManager* h = g.Get()) h->WatchRewardedAd("FreeCash");
        });
    ShopButton(scene, "UpgradesButton", shop, Vector2(0.5f, 0), Vector2(250, 40), Vector2(420, 100), "Car Upgrades",
               gui, &GUIManager::OpenCloseUpgrades);

    // The upgrades slide in over the shop's right half.
    GameObject* slide = Placed(scene, "UpgradesPanel", shop, Vector2(1, 0.5f), Vector2(0, 0), Vector2(700, 940));
    // The pivot is on the right edge, so position 0 sets the panel flush with the shop's right
    // side, and the closed position of 700 is exactly its own width further right.
    Rt(slide)->pivot = Vector2(1, 0.5f);
    auto* anim = slide->AddComponent<Animator>();
    // The animator's parameter and PanelSlide's boolName must be the same name, as that flag is
    // what links GUIManager's switch to the slide.
    anim->AddParameter(GUIManager::UPGRADES_ANIM_BOOL, AnimatorControllerParameterType::Bool);
    gui.upgradesAnim = anim;
    auto* mover = slide->AddComponent<PanelSlide>();
    mover->boolName = GUIManager::UPGRADES_ANIM_BOOL;
    mover->closedPosition = Vector2(700, 0);
    GameObject* content = Stretched(scene, "UpgradesContent", slide);
    // Left as a raycast target, unlike the cards, so that taps between its buttons do not fall
    // through to the store cards it covers.
    Paint(content, Color(0.12f, 0.12f, 0.15f, 0.98f), "rounded");
    mover->content = content;
    Label(Placed(scene, "UpgradesTitle", content, Vector2(0.5f, 1), Vector2(0, -24), Vector2(600, 80)), "Car Upgrades",
          52, TextAnchor::MiddleCenter, kAccent, true);
    struct UpgradeRow {
        const char* name;
        const char* title;
        // Points at the GUIManager field for this level's text, which is kept because the level
        // changes; "Level: 0" is only the text it starts with.
        Ref<Text>* level;
        void (GUIManager::*buy)();
    };
    const UpgradeRow rows[] = {{"UpgradeSpeed", "Top Speed", &gui.speedLevel, &GUIManager::UpgradeSpeed},
                               {"UpgradeBrake", "Brakes", &gui.brakeLevel, &GUIManager::UpgradeBrake},
                               {"UpgradeSteering", "Steering", &gui.steeringLevel, &GUIManager::UpgradeSteering}};
    for (int i = 0; i < 3; ++i) {
        const std::string name = rows[i].name;
        // Rows start at 140, 340 and 540 from the top; each is 170 tall, so 30 separates them. The
        // last ends at 710, clear of the Back button, whose top is at 940 - 140 = 800.
        GameObject* row = Placed(scene, name.c_str(), content, Vector2(0.5f, 1), Vector2(0, -140 - i * 200.0f),
                                 Vector2(620, 170));
        Paint(row, kCard, "rounded", false);
        Label(Placed(scene, (name + "Title").c_str(), row, Vector2(0, 1), Vector2(24, -12), Vector2(360, 50)),
              rows[i].title, 36, TextAnchor::MiddleLeft, Color::white(), true);
        *rows[i].level = Label(Placed(scene, (name + "Level").c_str(), row, Vector2(0, 0), Vector2(24, 16),
                                      Vector2(300, 50)),
                               "Level: 0", 32, TextAnchor::MiddleLeft, Color(0.8f, 0.8f, 0.85f, 1));
        // The price over the button that pays it, on the row's right.
        GameObject* price = Placed(scene, (name + "Price").c_str(), row, Vector2(1, 1), Vector2(-34, -12),
                                   Vector2(180, 50));
        Paint(Placed(scene, (name + "PriceIcon").c_str(), price, Vector2(0, 0.5f), Vector2(0, 0), Vector2(40, 40)),
              Color::white(), "cash", false);
        // All three upgrades show the same constant price and the label is not kept, so this text
        // stays as built.
        Label(Placed(scene, (name + "PriceText").c_str(), price, Vector2(1, 0.5f), Vector2(0, 0), Vector2(130, 50)),
              std::to_string(Numbers::UPGRADATION_PRICE), 34, TextAnchor::MiddleLeft, kPrice, true);
        ShopButton(scene, (name + "Button").c_str(), row, Vector2(1, 0), Vector2(-24, 16), Vector2(200, 76),
                   "Upgrade", gui, rows[i].buy);
    }
    // Back calls the same method as the Car Upgrades button, so that one method has to both open
    // and close the panel.
    Button* closeUpgrades = ShopButton(scene, "CloseUpgradesButton", content, Vector2(0.5f, 0), Vector2(0, 40),
                                       Vector2(300, 100), "Back", gui, &GUIManager::OpenCloseUpgrades,
                                       Color(0.3f, 0.3f, 0.35f, 1));
    gui.closeUpgradesBtn2 = closeUpgrades->gameObject();
    // Hidden on its own as well as with the content, so both must be made active before Back can
    // be seen.
    closeUpgrades->gameObject()->SetActive(false);
    // Only the content is hidden; the slide object stays active, with the Animator and PanelSlide
    // that it carries.
    content->SetActive(false);

    // The shop's refusals, over the store, each gone a moment after its last showing.
    gui.notEnoughCash = ShopNotice(scene, regions.notices, "NotEnoughCash", "Not enough cash");
    // Both refusals go in the notices region and not in the shop panel: notices sort at 25, above
    // the modal layer's 20, so they can be read while the store is open.
    gui.fullCan = ShopNotice(scene, regions.notices, "FullCan", "The can is full");
}

}  // namespace torvan::hud
