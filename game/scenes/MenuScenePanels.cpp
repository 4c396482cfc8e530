// The menu's big panels: levels, the dress-up shop, the daily reward and the spin wheel.
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/menu/MenuPulse.h"
#include "game/menu/MenuSounds.h"
#include "game/menu/RewardSystem.h"
#include "game/menu/SpinArrow.h"
#include "game/menu/SpinWheel.h"
#include "game/menu/WheelView.h"
#include "game/scenes/MenuSceneParts.h"
#include "game/scenes/SceneBuilding.h"
#include "game/scenes/TripHudParts.h"

namespace torvan::menuscene {
namespace {

using namespace hud;

// Lays out four menu panels under the canvas and wires them up: each Make function builds its
// objects and stores them in fields of MainMenu, RewardSystem or SpinWheel, and those components
// run the rules when a button is pressed. Click listeners hold Refs and test them on each press,
// so a listener whose target is gone does nothing. The main screen and the menu's coinsText and
// mainBaby must be in place first, because opening buttons are looked up by path and those fields
// are read while building. Panels without a CloseButton add themselves to the navigator by hand.
GameObject* FindOn(GameObject* canvas, const char* path) {
    Transform* t = canvas->transform()->Find(path);
    return t ? t->gameObject() : nullptr;
}

// Makes a main screen button open a panel. The optional `before` runs ahead of SetActive, so the
// panel's contents are ready when it appears. If nothing is found at the path, no listener is
// added and the panel simply gets no opener from here.
void OpenFrom(GameObject* canvas, const char* buttonPath, GameObject* panel, std::function<void()> before = {}) {
    GameObject* o = FindOn(canvas, buttonPath);
    if (!o) return;
    o->GetComponent<Button>()->onClick.AddListener([p = Ref<GameObject>(panel), before] {
        if (before) before();
        if (GameObject* g = p.Get()) g->SetActive(true);
    });
}

// Text placed from the middle of a card. The Text is returned so that a caller can hand it to a
// component that rewrites it, as with the level price; fixed lines ignore the result.
Text* CardText(Scene& scene, GameObject* card, const char* name, Vector2 position, Vector2 size, const char* text,
               int fontSize, Color color = Color::white()) {
    return Label(Placed(scene, name, card, Vector2(0.5f, 0.5f), position, size), text, fontSize,
                 TextAnchor::MiddleCenter, color, true);
}

}  // namespace

// --- Levels --------------------------------------------------------------------------------------

void MakeLevelPanel(Scene& scene, GameObject* canvas, MainMenu& menu, MenuNavigator& nav, const MenuConfig& config) {
    Ref<MainMenu> m(&menu);
    // Modal sets this pointer to the new panel's card, and the four modals below share it. Widgets
    // therefore go on whichever modal was made last, so each one's contents must be added before
    // the next Modal call.
    GameObject* card = nullptr;
    GameObject* panel = Modal(scene, canvas, "LevelSelection", "SELECT A LEVEL", Vector2(1560, 880), card);
    menu.levelSelectionPanel = panel;
    // Leaving the level screen brings the character back to the main screen.
    CloseButton(scene, card, panel, menu, nav, [m] {
        if (MainMenu* mm = m.Get())
            if (GameObject* b = mm->mainBaby.Get()) b->SetActive(true);
    });

    // The hint and the level grid occupy the same area, so just one of them shows: the hint at
    // first, then the grid once a chapter is chosen.
    GameObject* hint = Placed(scene, "ChapterHint", card, Vector2(0.5f, 0.5f), Vector2(0, 40), Vector2(1200, 80));
    Text* hintText = Label(hint, "Choose a chapter", 40, TextAnchor::MiddleCenter, Color(1, 1, 1, 0.8f));
    GameObject* grid = Placed(scene, "Levels", card, Vector2(0.5f, 0.5f), Vector2(0, 10), Vector2(1440, 260));
    grid->SetActive(false);
    for (int chapter = 1; chapter <= 2; ++chapter) {
        const std::string name = "Chapter" + std::to_string(chapter) + "Button";
        MenuButton(scene, name.c_str(), card, Vector2(0.5f, 1), Vector2(chapter == 1 ? -260.0f : 260.0f, -130),
                   Vector2(460, 110), "CHAPTER " + std::to_string(chapter), menu,
                   [m, chapter, g = Ref<GameObject>(grid), h = Ref<GameObject>(hint)] {
                       // Both chapters use the one grid. It is switched on before SelectChpater
                       // gets the chapter number, 1 or 2, so the level buttons are already active
                       // when the menu works on them.
                       if (GameObject* o = g.Get()) o->SetActive(true);
                       if (GameObject* o = h.Get()) o->SetActive(false);
                       if (MainMenu* mm = m.Get()) mm->SelectChpater(chapter);
                   },
                   40);
    }
    (void)hintText;

    const int count = config.levelButtons;
    // Splits the 1440 wide grid into equal columns and centres a button in each. With 6 levels the
    // step is 240 and the centres run from -720 + 120 = -600 to 600.
    const float step = 1440.0f / static_cast<float>(count);
    for (int i = 0; i < count; ++i) {
        const float x = -720 + step * (static_cast<float>(i) + 0.5f);
        // The highlight sits behind its level's button.
        GameObject* shine = Placed(scene, ("Shine" + std::to_string(i)).c_str(), grid, Vector2(0.5f, 0.5f),
                                   Vector2(x, 0), Vector2(step - 10, 250));
        // Shares its button's centre but is 30 wider and 40 taller, so when lit it shows as a
        // border of 15 units at the sides and 20 above and below.
        Paint(shine, Color(1, 0.85f, 0.3f, 0.9f), "rounded", false);
        shine->SetActive(false);
        menu.shines.push_back(shine);

        Button* b = MakeButton(scene, ("Level" + std::to_string(i)).c_str(), grid, Vector2(0.5f, 0.5f), Vector2(x, 0),
                               Vector2(step - 40, 210), "", "", Color(0.95f, 0.95f, 0.95f, 1));
        // The first child is the lock badge.
        GameObject* badge = Placed(scene, "Lock", b->gameObject(), Vector2(0.5f, 0), Vector2(0, 14), Vector2(step - 70, 56));
        Paint(badge, Color(0.2f, 0.2f, 0.25f, 0.9f), "rounded", false);
        // The price is read by level index without a range check, so config.levelPrices needs at
        // least config.levelButtons entries.
        Label(Stretched(scene, "LockText", badge), "LOCKED " + std::to_string(config.levelPrices[static_cast<std::size_t>(i)]),
              24, TextAnchor::MiddleCenter, kPrice, true);
        // Made after the badge, which has to stay child 0. The number shown is one more than the
        // index that the click passes on: the button marked 3 selects level 2.
        Label(Placed(scene, "Number", b->gameObject(), Vector2(0.5f, 1), Vector2(0, -20), Vector2(step - 60, 110)),
              std::to_string(i + 1), 72, TextAnchor::MiddleCenter, kOnAccent, true);
        // MakeButton is not given the menu, unlike MenuButton, so this listener plays the click
        // itself.
        b->onClick.AddListener([m, i] {
            if (MainMenu* mm = m.Get()) {
                mm->ClickSound();
                mm->SelectLevel(i);
            }
        });
        // Pushed in the same pass as the shine, so shines, levelButtons and levelPrices all share
        // one index.
        menu.levelButtons.push_back(b->gameObject());
    }
    menu.levelPrices = config.levelPrices;

    MenuButton(scene, "PlayAgainButton", card, Vector2(0.5f, 0), Vector2(-380, 50), Vector2(420, 120), "PLAY AGAIN", menu,
               [m] { if (MainMenu* mm = m.Get()) mm->ContinueAgain(); }, 40);
    MenuButton(scene, "StartButton", card, Vector2(0.5f, 0), Vector2(200, 50), Vector2(600, 120), "START TRIP", menu,
               [m] { if (MainMenu* mm = m.Get()) mm->OnPlay(); }, 48);

    // Locked level: its price, buy or watch an ad.
    GameObject* locked = Modal(scene, canvas, "LockedLevel", "LOCKED LEVEL", Vector2(1100, 520), card);
    menu.lockedlevelPanel = locked;
    CloseButton(scene, card, locked, menu, nav);
    menu.levelPriceText = CardText(scene, card, "LevelPrice", Vector2(0, 40), Vector2(1000, 120), "", 38);
    // The text is set later by the menu; wrapping lets a longer message take a second line, and
    // two lines at size 38 fit the 120 high box.
    menu.levelPriceText->wrap = true;
    MenuButton(scene, "UnlockLevelYes", card, Vector2(0.5f, 0), Vector2(-230, 50), Vector2(420, 110), "UNLOCK", menu,
               [m, l = Ref<GameObject>(locked)] {
                   // The outcome of UnlockLevelYes is not looked at here: the panel closes whether
                   // or not the level was bought.
                   if (MainMenu* mm = m.Get()) mm->UnlockLevelYes();
                   if (GameObject* o = l.Get()) o->SetActive(false);
               });
    MenuButton(scene, "UnlockByAd", card, Vector2(0.5f, 0), Vector2(230, 50), Vector2(420, 110), "WATCH AD", menu,
               [m, l = Ref<GameObject>(locked)] {
                   // Hidden before the ad call, the reverse of the unlock button, so this panel is
                   // already gone when the ad starts.
                   if (GameObject* o = l.Get()) o->SetActive(false);
                   if (MainMenu* mm = m.Get()) mm->WatchAdToUnlockLevel();
               });

    GameObject* poor = Modal(scene, canvas, "NotEnoughLevel", "NOT ENOUGH CASH", Vector2(1000, 460), card);
    menu.notEnoughPanelLevel = poor;
    CloseButton(scene, card, poor, menu, nav);
    CardText(scene, card, "NotEnoughLevelText", Vector2(0, 30), Vector2(900, 100),
             "Earn cash on the road, or watch an ad to open the level.", 34);
    MenuButton(scene, "NotEnoughLevelAd", card, Vector2(0.5f, 0), Vector2(0, 50), Vector2(460, 110), "WATCH AD", menu,
               [m] { if (MainMenu* mm = m.Get()) mm->WatchAdToUnlockLevel(); });

    GameObject* coming = Modal(scene, canvas, "ComingSoon", "COMING SOON", Vector2(900, 400), card);
    menu.coming = coming;
    CardText(scene, card, "ComingSoonText", Vector2(0, 20), Vector2(800, 100), "More levels are on their way!", 38);
    Button* ok = MenuButton(scene, "ComingSoonOk", card, Vector2(0.5f, 0), Vector2(0, 40), Vector2(300, 100), "OK", menu,
                            [c = Ref<GameObject>(coming)] { if (GameObject* o = c.Get()) o->SetActive(false); });
    // This panel has no CloseButton to be given the navigator, so the panel and the button that
    // dismisses it are registered as a pair here.
    nav.screens.push_back({Ref<GameObject>(coming), Ref<Button>(ok)});
}

// --- Dress-up shop ----------------------------------------------------------------------------

void MakeDressUpPanel(Scene& scene, GameObject* canvas, MainMenu& menu, MenuNavigator& nav, const MenuConfig& config) {
    Ref<MainMenu> m(&menu);
    // The shop takes the right of the screen and leaves the character in view on the left.
    GameObject* panel = Stretched(scene, "DressUp", canvas);
    panel->SetActive(false);
    GameObject* card = Placed(scene, "DressUpCard", panel, Vector2(1, 0.5f), Vector2(-40, 0), Vector2(1200, 900));
    Paint(card, kNoticePanel, "rounded");
    Label(Placed(scene, "DressUpTitle", card, Vector2(0.5f, 1), Vector2(0, -20), Vector2(900, 80)), "DRESS UP", 52,
          TextAnchor::MiddleCenter, kAccent, true);
    CloseButton(scene, card, panel, menu, nav);
    // The four saved item numbers go to the menu through OpenFrom's `before` step, so the preview
    // is set to the saved outfit ahead of the panel showing, on each opening and not just the
    // first.
    OpenFrom(canvas, "MainScreen/MainButtons/DressUpButton", panel, [m] {
        // Open on the outfit the player wears.
        if (MainMenu* mm = m.Get()) {
            mm->HairActive(PlayerPrefs::GetInt("Hair"));
            mm->ClothActive(PlayerPrefs::GetInt("Cloth"));
            mm->EyesActive(PlayerPrefs::GetInt("Eyes"));
            mm->DiperActive(PlayerPrefs::GetInt("Diper"));
        }
    });

    // One entry describes everything that differs between the categories, so a single loop can
    // build them all. The member pointers pick which DressUpCategory of the menu to fill and which
    // of its methods a click calls.
    struct CategoryLook {
        // More than a name for objects such as HairItems or BuyHair: it is also the key given to
        // ItemColour, so it must match the strings compared there.
        const char* name;
        const char* label;
        DressUpCategory MainMenu::*category;
        const std::vector<int>* prices;
        // The child index at which the lock badge must sit under each item button: 1 for Hair and
        // Cloth, 0 for Eyes and Diper.
        int badgeChild;
        void (MainMenu::*select)(int);
        void (MainMenu::*buy)();
    };
    const CategoryLook categories[] = {
        {"Hair", "HAIR", &MainMenu::hair, &config.hairPrices, 1, &MainMenu::SelectHair, &MainMenu::BuyHair},
        {"Cloth", "CLOTHES", &MainMenu::cloth, &config.clothPrices, 1, &MainMenu::SelectCloth, &MainMenu::BuyCloth},
        {"Eyes", "EYES", &MainMenu::eyes, &config.eyesPrices, 0, &MainMenu::SelectEyes, &MainMenu::BuyEyes},
        {"Diper", "DIAPER", &MainMenu::diper, &config.diperPrices, 0, &MainMenu::SelectDiper, &MainMenu::BuyDiper},
    };
    // All rows are made before any tab. Each tab's listener captures a copy of this list, so a tab
    // built while the list was still growing would never hide the rows added after it.
    std::vector<Ref<GameObject>> rows;
    for (const CategoryLook& s : categories) {
        GameObject* row = Placed(scene, (std::string(s.name) + "Items").c_str(), card, Vector2(0.5f, 0.5f),
                                 Vector2(0, 20), Vector2(1100, 300));
        rows.push_back(row);
        row->SetActive(false);
    }
    for (std::size_t c = 0; c < std::size(categories); ++c) {
        const CategoryLook& s = categories[c];
        MenuButton(scene, (std::string(s.name) + "Tab").c_str(), card, Vector2(0.5f, 1),
                   Vector2(-405 + 270.0f * static_cast<float>(c), -130), Vector2(250, 90), s.label, menu,
                   [rows, c] {
                       // Shows the tab's own row and hides the other three, so exactly one row is
                       // visible after a press.
                       for (std::size_t k = 0; k < rows.size(); ++k)
                           if (GameObject* r = rows[k].Get()) r->SetActive(k == c);
                   },
                   34);
        GameObject* row = rows[c].Get();
        DressUpCategory& category = menu.*s.category;
        category.prices = *s.prices;
        // Four items for each category, matching the four variants built for the character. Each
        // price list therefore needs at least four entries.
        for (int i = 0; i < 4; ++i) {
            Button* b = MakeButton(scene, (std::string(s.name) + "Button" + std::to_string(i)).c_str(), row,
                                   Vector2(0.5f, 0.5f), Vector2(-405 + 270.0f * static_cast<float>(i), 0),
                                   Vector2(240, 260), "", "", Color::white());
            const int price = (*s.prices)[static_cast<std::size_t>(i)];
            // Captures by reference, which works because both helpers are called within this same
            // pass of the loop. The click listeners outlive the function and must capture by
            // value.
            auto label = [&](GameObject* parent) {
                Label(Placed(scene, "Name", parent, Vector2(0.5f, 1), Vector2(0, -10), Vector2(220, 60)),
                      std::string(s.label) + " " + std::to_string(i + 1), 30, TextAnchor::MiddleCenter, kOnAccent, true);
            };
            auto badge = [&](GameObject* parent) {
                GameObject* lock = Placed(scene, "Lock", parent, Vector2(0.5f, 0), Vector2(0, 16), Vector2(210, 60));
                Paint(lock, Color(0.2f, 0.2f, 0.25f, 0.9f), "rounded", false);
                Label(Stretched(scene, "Price", lock), std::to_string(price), 30, TextAnchor::MiddleCenter, kPrice, true);
            };
            // The lock badge's place among the button's children is the category's own.
            if (s.badgeChild == 1) {
                // Label first makes the badge child 1; the other branch adds the badge first and
                // makes it child 0.
                label(b->gameObject());
                badge(b->gameObject());
            } else {
                badge(b->gameObject());
                label(b->gameObject());
            }
            // A swatch of the item, after the label and the badge so their places stay put.
            Paint(Placed(scene, "Swatch", b->gameObject(), Vector2(0.5f, 0.5f), Vector2(0, 0), Vector2(90, 90)),
                  ItemColour(s.name, i), "circle", false);
            // Copied out of the table because `categories` is local and will be gone by the time
            // the button is clicked. The buy pointer further down is copied for the same reason.
            auto select = s.select;
            b->onClick.AddListener([m, select, i] {
                if (MainMenu* mm = m.Get()) {
                    mm->ClickSound();
                    (mm->*select)(i);
                }
            });
            category.buttons.push_back(b);
        }
        auto buy = s.buy;
        // The four categories each have a buy button at this same spot, so at most one of them
        // should be active at a time. All start hidden, and the menu holds each through its
        // category.
        Button* buyButton = MenuButton(scene, (std::string("Buy") + s.name).c_str(), card, Vector2(0.5f, 0),
                                       Vector2(-200, 50), Vector2(420, 110), "BUY", menu,
                                       [m, buy] { if (MainMenu* mm = m.Get()) (mm->*buy)(); }, 44);
        buyButton->gameObject()->SetActive(false);
        category.buyButton = buyButton->gameObject();
    }
    // Without this the shop would open with no items in view, as every row was built hidden. The
    // first table entry, Hair, is the starting tab.
    if (GameObject* first = rows.front().Get()) first->SetActive(true);
    Button* next = MenuButton(scene, "NextButton", card, Vector2(0.5f, 0), Vector2(260, 50), Vector2(420, 110), "DONE",
                              menu, [p = Ref<GameObject>(panel)] { if (GameObject* o = p.Get()) o->SetActive(false); }, 44);
    menu.nextButton = next->gameObject();

    GameObject* poorCard = nullptr;
    GameObject* poor = Modal(scene, canvas, "NotEnoughPanel", "NOT ENOUGH CASH", Vector2(1000, 460), poorCard);
    menu.notEnoughPanel = poor;
    // Closing brings back Baby, the character figure, where the level and reward panels bring back
    // mainBaby.
    CloseButton(scene, poorCard, poor, menu, nav, [m] {
        if (MainMenu* mm = m.Get())
            if (GameObject* b = mm->Baby.Get()) b->SetActive(true);
    });
    CardText(scene, poorCard, "NotEnoughText", Vector2(0, 30), Vector2(900, 100),
             "Earn cash on the road, or watch an ad for 500.", 34);
    MenuButton(scene, "NotEnoughAd", poorCard, Vector2(0.5f, 0), Vector2(0, 50), Vector2(460, 110), "FREE CASH (AD)",
               menu, [m] { if (MainMenu* mm = m.Get()) mm->WatchAdToGetCoins(); });
}

// --- Daily reward --------------------------------------------------------------------------------

void MakeRewardPanel(Scene& scene, GameObject* canvas, MainMenu& menu, MenuNavigator& nav, const MenuConfig& config) {
    Ref<MainMenu> m(&menu);
    GameObject* card = nullptr;
    // Made active so its component is set up before the menu decides whether it shows.
    GameObject* panel = Modal(scene, canvas, "DailyReward", "DAILY REWARD", Vector2(1600, 820), card);
    menu.dailyReward = panel;
    OpenFrom(canvas, "MainScreen/MainButtons/RewardButton", panel);
    // The component takes coinsText and mainBaby from the menu at this moment, so setting those
    // fields on the menu afterwards would not be picked up by these lines.
    auto* rewards = panel->AddComponent<RewardSystem>();
    menu.rewardSystem = rewards;
    rewards->rewardPoints = config.rewardPoints;
    rewards->coinsText = menu.coinsText;
    rewards->players = menu.mainBaby;
    CloseButton(scene, card, panel, menu, nav, [m] {
        if (MainMenu* mm = m.Get())
            if (GameObject* b = mm->mainBaby.Get()) b->SetActive(true);
    });

    const Color prizeColours[] = {{0.95f, 0.85f, 0.3f, 1}, {0.95f, 0.75f, 0.25f, 1}, {0.95f, 0.65f, 0.2f, 1},
                                  {0.95f, 0.55f, 0.2f, 1}, {0.9f, 0.45f, 0.2f, 1},  {0.85f, 0.35f, 0.25f, 1},
                                  {0.8f, 0.3f, 0.6f, 1}};
    // Seven tiles, one for each day, centred at x -660 to 660 in steps of 220; at 200 wide they
    // leave gaps of 20. config.rewardPoints needs at least seven entries, as it is read by day
    // without a check.
    for (int d = 0; d < 7; ++d) {
        const float x = -660 + 220.0f * static_cast<float>(d);
        GameObject* tile = Placed(scene, ("Day" + std::to_string(d)).c_str(), card, Vector2(0.5f, 0.5f), Vector2(x, 60),
                                  Vector2(200, 300));
        Paint(tile, Color(1, 1, 1, 0.9f), "rounded", false);
        // Each tile carries a pulse but is stopped at once so the row starts still; the claim
        // button's pulse is left as added.
        tile->AddComponent<MenuPulse>()->Stop();
        Label(Placed(scene, "DayLabel", tile, Vector2(0.5f, 1), Vector2(0, -12), Vector2(190, 50)),
              "DAY " + std::to_string(d + 1), 32, TextAnchor::MiddleCenter, kOnAccent, true);
        // The amount is the tile's second child.
        Label(Placed(scene, "Amount", tile, Vector2(0.5f, 0), Vector2(0, 16), Vector2(190, 60)),
              std::to_string(config.rewardPoints[static_cast<std::size_t>(d)]), 40, TextAnchor::MiddleCenter,
              kOnAccent, true);
        // Made third, so the amount keeps its place as the second child.
        Paint(Placed(scene, "Prize", tile, Vector2(0.5f, 0.5f), Vector2(0, 10), Vector2(110, 110)), prizeColours[d], "cash",
              false);
        rewards->rewardImage.push_back(tile);
        // Same index, sprite and colour as the tile's own picture, so the prize for a day can be
        // shown elsewhere looking just like its tile.
        rewards->rewards.push_back(MenuSprite{"cash", prizeColours[d]});
    }

    Button* claim = MenuButton(scene, "ClaimButton", card, Vector2(0.5f, 0), Vector2(-250, 60), Vector2(440, 120), "CLAIM",
                               menu, [r = Ref<RewardSystem>(rewards)] { if (RewardSystem* rs = r.Get()) rs->Claim(); }, 48);
    claim->gameObject()->AddComponent<MenuPulse>();
    rewards->claimButton = claim;

    GameObject* congratsCard = nullptr;
    GameObject* congrats = Modal(scene, canvas, "RewardCongrats", "CONGRATULATIONS!", Vector2(900, 560), congratsCard);
    rewards->congratesPanel = congrats;
    rewards->congratsImage = Paint(Placed(scene, "CongratsImage", congratsCard, Vector2(0.5f, 0.5f), Vector2(-140, 40),
                                          Vector2(140, 140)),
                                   Color::white(), "cash", false);
    rewards->congratesText = CardText(scene, congratsCard, "CongratsAmount", Vector2(90, 40), Vector2(300, 120), "0", 72, kPrice);
    Button* x2 = MenuButton(scene, "DoubleReward", congratsCard, Vector2(0.5f, 0), Vector2(-170, 40), Vector2(320, 110),
                            "x2 (AD)", menu,
                            [r = Ref<RewardSystem>(rewards)] { if (RewardSystem* rs = r.Get()) rs->WatchAdToDoubleCoins(); });
    rewards->x2Button = x2;
    // Closes the congratulations and the reward panel behind it. This path does not go through the
    // reward panel's CloseButton, so it has to bring mainBaby back itself.
    Button* ok = MenuButton(scene, "CongratsOk", congratsCard, Vector2(0.5f, 0), Vector2(170, 40), Vector2(320, 110), "OK",
                            menu, [c = Ref<GameObject>(congrats), p = Ref<GameObject>(panel), m] {
                                if (GameObject* o = c.Get()) o->SetActive(false);
                                if (GameObject* o = p.Get()) o->SetActive(false);
                                if (MainMenu* mm = m.Get())
                                    if (GameObject* b = mm->mainBaby.Get()) b->SetActive(true);
                            });
    nav.screens.push_back({Ref<GameObject>(congrats), Ref<Button>(ok)});
}

// --- Spin wheel -----------------------------------------------------------------------------------

namespace {

// The wheel that turns, in the physics world well away from the backdrop: each prize is a
// trigger box on the rim, named by its amount, and the arrow above the top reads the one it
// touches when the wheel stops.
constexpr float kWheelRadius = 2.0f;
constexpr Vector3 kWheelPlace{0, -200, 0};

// Builds the wheel and its arrow in the physics world, returns the wheel and passes the arrow's
// component out through `arrowOut`. Both bodies are kinematic with gravity off, so they stay where
// code puts them instead of falling.
GameObject* MakeWheelBody(Scene& scene, const std::vector<int>& prizes, SpinArrow*& arrowOut) {
    GameObject* wheel = scene.CreateGameObject("Spin");
    wheel->transform()->SetPosition(kWheelPlace);
    auto* body = wheel->AddComponent<Rigidbody>();
    body->isKinematic = true;
    body->useGravity = false;
    const int n = static_cast<int>(prizes.size());
    const float arc = 6.2831853f / static_cast<float>(n);
    for (int i = 0; i < n; ++i) {
        // Segments are spaced evenly, each turned by its own angle so that its box's width runs
        // along the rim. With eight prizes, segment 2 has an angle of a quarter turn: it sits at
        // (-2, 0) and is rotated 90 degrees.
        const float angle = arc * static_cast<float>(i);
        // Segment i's middle points up at a turn of 0: the arrow reads segment 0 before any spin.
        GameObject* segment = build::Child(scene, wheel, std::to_string(prizes[static_cast<std::size_t>(i)]),
                                           Vector3(-std::sin(angle) * kWheelRadius, std::cos(angle) * kWheelRadius, 0));
        segment->transform()->SetLocalEulerAngles(Vector3(0, 0, angle * 57.29578f));
        // Boxes centred on a circle just meet when their width is twice the radius times the
        // tangent of half the arc; the 1.02 adds the overlap. With eight prizes the half arc is
        // 0.393, its tangent 0.414, and the width 4 * 0.414 * 1.02, about 1.69. The formula needs
        // three or more prizes, because with two the half arc is a quarter turn, where the tangent
        // has no finite value.
        auto* box = segment->AddComponent<BoxCollider>();
        box->isTrigger = true;
        // Wide enough along the rim that neighbours overlap a little: the arrow always touches one.
        box->size = Vector3(2 * kWheelRadius * std::tan(arc * 0.5f) * 1.02f, 0.6f, 0.4f);
    }
    // Not a child of the wheel, so it stays put while the wheel turns under it. Its sphere reaches
    // down to 2.25 - 0.12 = 2.13 from the hub and the top box reaches up to 2.3, an overlap of
    // 0.17. Changing the radius, offset or box height must keep that overlap.
    GameObject* arrow = scene.CreateGameObject("Arrow");
    arrow->transform()->SetPosition(kWheelPlace + Vector3(0, kWheelRadius + 0.25f, 0));
    auto* arrowBody = arrow->AddComponent<Rigidbody>();
    arrowBody->isKinematic = true;
    arrowBody->useGravity = false;
    auto* tip = arrow->AddComponent<SphereCollider>();
    tip->isTrigger = true;
    tip->radius = 0.12f;
    arrowOut = arrow->AddComponent<SpinArrow>();
    return wheel;
}

}  // namespace

void MakeSpinPanel(Scene& scene, GameObject* canvas, MainMenu& menu, MenuNavigator& nav, const MenuConfig& config) {
    Ref<MainMenu> m(&menu);
    SpinArrow* arrow = nullptr;
    GameObject* wheelBody = MakeWheelBody(scene, config.wheelPrizes, arrow);

    GameObject* card = nullptr;
    GameObject* panel = Modal(scene, canvas, "SpinWheelPanel", "SPIN THE WHEEL", Vector2(1600, 900), card);
    // Lives on the panel, while the body it turns is a separate object in the world; the lines
    // below hand it the wheel, the arrow and the widgets it drives.
    auto* wheel = panel->AddComponent<SpinWheel>();
    menu.spinWheel = wheel;
    wheel->spin = wheelBody;
    wheel->arrow = arrow;
    OpenFrom(canvas, "MainScreen/MainButtons/SpinButton", panel);
    Button* back = CloseButton(scene, card, panel, menu, nav);
    wheel->backButton = back->gameObject();

    // The wheel as the player sees it: a disc of prize markers that follow the segments.
    GameObject* face = Placed(scene, "WheelFace", card, Vector2(0, 0.5f), Vector2(90, -30), Vector2(620, 620));
    Paint(face, Color(0.98f, 0.92f, 0.75f, 1), "circle", false);
    Paint(Stretched(scene, "WheelRim", face), kAccent, "ring", false)->outlineWidth = 14;
    auto* view = face->AddComponent<WheelView>();
    view->spin = wheelBody;
    // Scales world units to the card: 230 / 2 gives 115, so a segment 2 units from the hub is
    // drawn 230 from the middle. A marker 150 wide then reaches 305, just inside the face's radius
    // of 310.
    view->unitsPerMetre = 230.0f / kWheelRadius;
    const Color markerColours[] = {{0.9f, 0.3f, 0.3f, 1}, {0.3f, 0.55f, 0.95f, 1}, {0.35f, 0.75f, 0.4f, 1},
                                   {0.95f, 0.7f, 0.2f, 1}};
    for (std::size_t i = 0; i < config.wheelPrizes.size(); ++i) {
        // Every marker starts at the middle of the face; the view moves it out to its segment.
        // Markers are added in the order of config.wheelPrizes, the same order as the segments, so
        // marker i must stay paired with segment i.
        GameObject* marker = Placed(scene, ("Segment" + std::to_string(i)).c_str(), face, Vector2(0.5f, 0.5f),
                                    Vector2(0, 0), Vector2(150, 150));
        // Four colours repeat around the wheel: with eight prizes, markers 1 and 5 match and face
        // each other.
        Paint(marker, markerColours[i % 4], "circle", false);
        Label(Stretched(scene, "Prize", marker), std::to_string(config.wheelPrizes[i]), 40, TextAnchor::MiddleCenter,
              Color::white(), true);
        view->markers.push_back(marker->GetComponent<RectTransform>());
    }
    Paint(Placed(scene, "Hub", face, Vector2(0.5f, 0.5f), Vector2(0, 0), Vector2(120, 120)), kAccent, "circle", false);
    // A pin over the top of the wheel, where the arrow's trigger reads the prize.
    GameObject* pin = Placed(scene, "Pointer", face, Vector2(0.5f, 1), Vector2(0, 75), Vector2(30, 100));
    Paint(pin, Color(0.85f, 0.15f, 0.15f, 1), "rounded", false)->cornerRadius = 14;
    Paint(Placed(scene, "PointerHead", pin, Vector2(0.5f, 1), Vector2(0, 30), Vector2(70, 70)), Color(0.85f, 0.15f, 0.15f, 1),
          "circle", false);

    // Looped so the ticking can last as long as a spin does, and not played on awake so the scene
    // starts quiet. The wheel component holds this source and the chime.
    auto* spinSound = wheelBody->AddComponent<AudioSource>();
    spinSound->clip = menu::WheelTicks();
    spinSound->loop = true;
    spinSound->playOnAwake = false;
    wheel->spinningSound = spinSound;
    auto* chime = panel->AddComponent<AudioSource>();
    chime->clip = menu::PrizeChime();
    chime->playOnAwake = false;
    wheel->congrateSound = chime;

    // The right column, top to bottom: the spin count, the countdown, the spin (or the offer of
    // one), the cash offer.
    const float rightX = 380;
    CardText(scene, card, "SpinCountCaption", Vector2(rightX, 300), Vector2(600, 50), "SPINS", 30);
    wheel->spinAmounText = CardText(scene, card, "SpinCount", Vector2(rightX, 235), Vector2(600, 80), "0", 64, kAccent);
    wheel->coinsText = menu.coinsText;
    // Groups the caption with the countdown so that one switch shows or hides both. It starts
    // hidden.
    GameObject* timeMain = Placed(scene, "TimeMainText", card, Vector2(0.5f, 0.5f), Vector2(rightX, 95), Vector2(600, 120));
    Label(Placed(scene, "NextSpinCaption", timeMain, Vector2(0.5f, 1), Vector2(0, 0), Vector2(600, 44)), "NEXT FREE SPIN IN",
          28, TextAnchor::MiddleCenter, Color(1, 1, 1, 0.8f));
    wheel->timeLeft = Label(Placed(scene, "TimeLeft", timeMain, Vector2(0.5f, 0), Vector2(0, 0), Vector2(600, 70)), "", 52,
                            TextAnchor::MiddleCenter, Color::white(), true);
    timeMain->SetActive(false);
    wheel->timeMainText = timeMain;

    Ref<SpinWheel> w(wheel);
    // Shares its place with the NoSpinsLeft box below. Both are built hidden, and SpinWheel holds
    // both so it can show the one that fits; having the two active together would stack them.
    Button* spinButton = MenuButton(scene, "SpinWheelButton", card, Vector2(0.5f, 0.5f), Vector2(rightX, -90),
                                    Vector2(440, 140), "SPIN", menu, [w] { if (SpinWheel* s = w.Get()) s->SpinWheelClick(); }, 60);
    spinButton->gameObject()->SetActive(false);
    wheel->spinButton = spinButton;
    Button* coins = MenuButton(scene, "WheelFreeCash", card, Vector2(0.5f, 0), Vector2(rightX, 50), Vector2(440, 100),
                               "FREE CASH (AD)", menu, [m] { if (MainMenu* mm = m.Get()) mm->WatchAdToGetCoins(); }, 32);
    wheel->getCoinsButton = coins->gameObject();

    GameObject* other = Placed(scene, "NoSpinsLeft", card, Vector2(0.5f, 0.5f), Vector2(rightX, -90), Vector2(560, 180));
    Paint(other, kCard, "rounded", false);
    Label(Placed(scene, "NoSpinsText", other, Vector2(0.5f, 1), Vector2(0, -6), Vector2(540, 50)), "No spins left", 32,
          TextAnchor::MiddleCenter, Color::white(), true);
    // A child of the NoSpinsLeft box, so the offer comes and goes with it.
    MenuButton(scene, "SpinByAd", other, Vector2(0.5f, 0), Vector2(0, 10), Vector2(440, 90), "WATCH AD FOR A SPIN", menu,
               [w] { if (SpinWheel* s = w.Get()) s->WatchAdsSpin(); }, 30);
    other->SetActive(false);
    wheel->otherPanel = other;

    GameObject* prizeCard = nullptr;
    GameObject* prize = Modal(scene, canvas, "SpinCongrats", "YOU WON!", Vector2(900, 520), prizeCard);
    wheel->congratePanel = prize;
    wheel->congrateMsg = CardText(scene, prizeCard, "SpinPrize", Vector2(0, 40), Vector2(600, 130), "0", 84, kPrice);
    wheel->doubleButton =
        MenuButton(scene, "SpinDouble", prizeCard, Vector2(0.5f, 0), Vector2(-170, 40), Vector2(320, 110), "x2 (AD)", menu,
                   [w] { if (SpinWheel* s = w.Get()) s->DoubleCoins(); });
    // Hides just the prize card. The wheel panel behind it stays open, ready for another spin.
    Button* ok = MenuButton(scene, "SpinCongratsOk", prizeCard, Vector2(0.5f, 0), Vector2(170, 40), Vector2(320, 110), "OK",
                            menu, [p = Ref<GameObject>(prize)] { if (GameObject* o = p.Get()) o->SetActive(false); });
    nav.screens.push_back({Ref<GameObject>(prize), Ref<Button>(ok)});
}

}  // namespace torvan::menuscene
