/*
 * Builds the menu scene: a scrolling backdrop, the MainMenu controller with its settings and
 * callbacks, and a canvas holding the main screen and its panels. BuildMenuScene creates the
 * MainMenu and the MenuNavigator first, then passes both to the builders, which fill in the menu's
 * fields and append their screens to the navigator. The main screen has to come first, because
 * later builders look up its buttons by path to attach the panels they open. Translation runs
 * after the panels, since it finds labels by object name. Click handlers hold Refs and check them
 * on the tap, so a handler does nothing to an object that is gone.
 */
#include "game/scenes/MenuScene.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SynthClips.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/ui/BannerInset.h"
#include "engine/ui/Canvas.h"
#include "engine/platform/SystemInfo.h"
#include "game/ads/AdmobManager.h"
#include "game/frontend/LanguageHelper.h"
#include "game/frontend/LoadingSync.h"
#include "game/frontend/Settings.h"
#include "game/hud/AutoHide.h"
#include "game/menu/MenuAds.h"
#include "game/menu/MenuConfig.h"
#include "game/menu/MenuPulse.h"
#include "game/menu/QuadBackgroundScroll.h"
#include "game/menu/RewardSystem.h"
#include "game/menu/SpinWheel.h"
#include "game/scenes/AutopilotMenu.h"
#include "game/scenes/LoadingScreen.h"
#include "game/scenes/MenuSceneParts.h"
#include "game/scenes/SettingsPanel.h"
#include "game/scenes/SceneBuilding.h"
#include "game/scenes/TripHudParts.h"

namespace torvan {
namespace menuscene {

using namespace hud;

// The button is made with an empty caption and gets its text from a child named after it plus
// "Label", so "PlayButton" has "PlayButtonLabel". TranslateMenu finds captions by that name, so a
// change to the suffix or to a button's name has to be made in its table as well.
Button* MenuButton(Scene& scene, const char* name, GameObject* parent, Vector2 anchor, Vector2 position,
                   Vector2 size, const std::string& label, MainMenu& menu, std::function<void()> onClick,
                   int fontSize) {
    Button* b = MakeButton(scene, name, parent, anchor, position, size, "", "");
    Label(Stretched(scene, (std::string(name) + "Label").c_str(), b->gameObject(), 6), label, fontSize,
          TextAnchor::MiddleCenter, kOnAccent, true);
    Ref<MainMenu> owner(&menu);
    // The sound comes first and does not depend on the action. The action may be empty: calling an
    // empty std::function throws, hence the check. Such a button just clicks until another builder
    // adds its own listener, which runs beside this one.
    b->onClick.AddListener([owner, onClick = std::move(onClick)] {
        if (MainMenu* m = owner.Get()) m->ClickSound();
        if (onClick) onClick();
    });
    return b;
}

// Returns the full-screen layer, which is what gets shown and hidden, and passes back through
// `card` the smaller box that the contents go in. The layer starts inactive, so the caller has to
// wire up something that opens it. A null or empty title leaves the title object out altogether.
GameObject* Modal(Scene& scene, GameObject* canvas, const char* name, const char* title, Vector2 size,
                  GameObject*& card) {
    GameObject* layer = Stretched(scene, name, canvas);
    Paint(layer, kDim);  // shields the screen below from taps
    card = Placed(scene, (std::string(name) + "Card").c_str(), layer, Vector2(0.5f, 0.5f), Vector2(0, 0), size);
    Paint(card, kNoticePanel, "rounded");
    // The title is 200 narrower than the card, which keeps the corners free for the 80 by 80
    // button that CloseButton puts at the top right.
    if (title && *title)
        Label(Placed(scene, (std::string(name) + "Title").c_str(), card, Vector2(0.5f, 1), Vector2(0, -20),
                     Vector2(size.x - 200, 80)),
              title, 52, TextAnchor::MiddleCenter, kAccent, true);
    layer->SetActive(false);
    return layer;
}

// Adds the corner button that hides `layer` and registers the two as a pair with the navigator, so
// the layer's way back is this same button. A panel closed in this way must not be pushed to
// nav.screens a second time. `alsoOnClose` may be empty; otherwise it runs after the layer has
// been hidden, and also when the layer no longer exists.
Button* CloseButton(Scene& scene, GameObject* card, GameObject* layer, MainMenu& menu, MenuNavigator& nav,
                    std::function<void()> alsoOnClose) {
    Ref<GameObject> target(layer);
    Button* b = MenuButton(scene, (std::string(layer->name) + "Close").c_str(), card, Vector2(1, 1),
                           Vector2(-20, -20), Vector2(80, 80), "", menu, [target, alsoOnClose] {
                               if (GameObject* l = target.Get()) l->SetActive(false);
                               if (alsoOnClose) alsoOnClose();
                           });
    Icon(scene, b->gameObject(), "close", kOnAccent, 18);
    nav.screens.push_back({Ref<GameObject>(layer), Ref<Button>(b)});
    return b;
}

}  // namespace menuscene

namespace {

using namespace hud;
using namespace menuscene;

// The backdrop: a sky quad far behind the canvas with a row of hills and clouds that slide with
// its texture, so the menu never sits on a dead screen.
void MakeBackdrop(Scene& scene) {
    RenderSettings::SetFog(false);
    RenderSettings::SetAmbientLight(Color(0.55f, 0.55f, 0.6f, 1));
    GameObject* sunObject = scene.CreateGameObject("Directional Light");
    sunObject->transform()->SetLocalEulerAngles(Vector3(40, -20, 0));
    auto* sun = sunObject->AddComponent<Light>();
    sun->type = LightType::Directional;
    sun->color = Color(1, 0.96f, 0.88f, 1);
    RenderSettings::SetSun(sun);

    GameObject* cameraObject = scene.CreateGameObject("Main Camera");
    cameraObject->tag = "MainCamera";
    auto* camera = cameraObject->AddComponent<Camera>();
    camera->clearFlags = CameraClearFlags::SolidColor;
    // Close to the blue of the sky quad, so that whatever the quad leaves uncovered still passes
    // for sky.
    camera->backgroundColor = Color(0.45f, 0.68f, 0.92f, 1);
    cameraObject->AddComponent<AudioListener>();

    // The half turn given to the quad applies to its children too, so the tiles below are
    // mirrored: one placed at local x -80 stands at world x 80.
    GameObject* back = build::Child(scene, scene.CreateGameObject("Backdrop"), "BackgroundQuad", Vector3(0, 0, 60));
    back->transform()->SetLocalEulerAngles(Vector3(0, 180, 0));  // the quad faces the camera
    build::Draw(back, Mesh::Quad(160, 90), build::Solid("Sky", Color(0.5f, 0.72f, 0.95f, 1)));
    back->AddComponent<Utilities::QuadBackgroundScroll>()->scrollSpeed = 0.02f;
    auto* tiles = back->AddComponent<ScrollingTiles>();
    // Has to equal the 40 between tile centres in the loop below; change one and the other must
    // follow, or the wrap no longer lines up with the row.
    tiles->tileWidth = 40;
    auto hill = build::Solid("Hill", Color(0.42f, 0.62f, 0.32f, 1));
    auto farHill = build::Solid("FarHill", Color(0.56f, 0.7f, 0.5f, 1));
    auto cloud = build::Solid("Cloud", Color(0.97f, 0.98f, 1, 1));
    // Five tiles of 40 m cover the 160 m quad with one to spare for the wrap.
    for (int i = 0; i < 5; ++i) {
        // The centres come out at -80, -40, 0, 40 and 80.
        const float x = -80 + 40.0f * static_cast<float>(i);
        GameObject* tile = build::Child(scene, back, "Tile" + std::to_string(i), Vector3(x, 0, 0));
        build::Draw(build::Child(scene, tile, "FarHill", Vector3(12, -34, -1)), Mesh::Sphere(18, 20), farHill);
        build::Draw(build::Child(scene, tile, "Hill", Vector3(-4, -40, -2)), Mesh::Sphere(20, 20), hill);
        // Clouds alternate between two heights so the row looks less regular: 22 on even tiles and
        // 28 on odd ones. The puff uses the same step and so stays 1 below its cloud, at 21 or 27.
        build::Draw(build::Child(scene, tile, "Cloud", Vector3(6, 22 + (i % 2) * 6.0f, -1)), Mesh::Sphere(4, 12),
                    cloud);
        build::Draw(build::Child(scene, tile, "CloudPuff", Vector3(10, 21 + (i % 2) * 6.0f, -1)),
                    Mesh::Sphere(3, 12), cloud);
    }
}

// Builds an icon, a caption and a number in one box and returns just the number's Text, for the
// menu to update. The box is that text's direct parent, and MakeMainScreen relies on this to add
// the countdown to the spins box, so an extra level in between would break it.
Text* Stat(Scene& scene, GameObject* parent, const char* name, Vector2 anchor, Vector2 position, const char* icon,
           const char* caption) {
    GameObject* box = Placed(scene, name, parent, anchor, position, Vector2(330, 96));
    Paint(box, kPanel, "rounded", false);
    Paint(Placed(scene, (std::string(name) + "Icon").c_str(), box, Vector2(0, 0.5f), Vector2(18, 0), Vector2(60, 60)),
          Color::white(), icon, false);
    Label(Placed(scene, (std::string(name) + "Caption").c_str(), box, Vector2(0, 1), Vector2(92, -6),
                 Vector2(230, 34)),
          caption, 24, TextAnchor::MiddleLeft, Color(1, 1, 1, 0.75f));
    return Label(Placed(scene, (std::string(name) + "Value").c_str(), box, Vector2(0, 0), Vector2(92, 8),
                        Vector2(100, 52)),
                 "0", 40, TextAnchor::MiddleLeft, Color::white(), true);
}

void MakeMainScreen(Scene& scene, GameObject* canvas, MainMenu& menu, MenuNavigator& nav, GameObject* main) {
    // Inserted at the front rather than appended, because MakeSmallPanels takes screens.front() to
    // be the main screen when it sets the exit button as the way back. Until then the entry has no
    // back button.
    nav.screens.insert(nav.screens.begin(), {Ref<GameObject>(main), nullptr});
    GameObject* title = Placed(scene, "Title", main, Vector2(0.5f, 1), Vector2(0, -30), Vector2(900, 110));
    Label(title, "TORVAN ROAD", 84, TextAnchor::MiddleCenter, Color::white(), true);
    // Under the ad banner while one is up at the top.
    title->AddComponent<BannerInset>();
    menu.coinsText = Stat(scene, main, "Cash", Vector2(0, 1), Vector2(30, -30), "cash", "CASH");
    menu.spinText = Stat(scene, main, "Spins", Vector2(1, 1), Vector2(-30, -30), "xp", "SPINS");
    // The next free spin's countdown shares the spin count's box.
    GameObject* spins = menu.spinText->gameObject()->transform()->parent()->gameObject();
    GameObject* countdown = Placed(scene, "SpinCountdown", spins, Vector2(1, 0), Vector2(-14, 8), Vector2(170, 52));
    menu.timeLeft = Label(countdown, "Available", 28, TextAnchor::MiddleRight, kPrice, true);

    // The character stands on the left; the buttons take the right and the bottom.
    GameObject* stage = Placed(scene, "MainBaby", main, Vector2(0, 0.5f), Vector2(180, -20), Vector2(520, 720));
    menu.mainBaby = stage;
    MakeCharacter(scene, stage, menu);

    Ref<MainMenu> m(&menu);
    GameObject* column = Placed(scene, "MainButtons", main, Vector2(1, 0.5f), Vector2(-60, 20), Vector2(560, 720));
    // The level panel is read from the menu when the button is tapped, not when it is built, so it
    // can be assigned after this screen is made. Play() runs before the panel is shown.
    Button* play = MenuButton(scene, "PlayButton", column, Vector2(0.5f, 1), Vector2(0, 0), Vector2(560, 150), "PLAY",
                              menu, [m] {
                                  if (MainMenu* mm = m.Get()) {
                                      mm->Play();
                                      if (GameObject* p = mm->levelSelectionPanel.Get()) p->SetActive(true);
                                  }
                              },
                              64);
    menu.playBtn = play->gameObject();
    play->gameObject()->AddComponent<MenuPulse>()->glow = Color(1, 0.9f, 0.6f, 1);
    // An entry with an empty `run` gets its action from a listener added elsewhere: MINI GAMES,
    // SETTINGS and EXIT, for instance, are wired up in MakeSmallPanels once their panels exist.
    struct Entry {
        const char* name;
        const char* label;
        std::function<void()> run;
    };
    const Entry entries[] = {
        {"ContinueButton", "CONTINUE", [m] { if (MainMenu* mm = m.Get()) mm->Continue(); }},
        {"DressUpButton", "DRESS UP", {}},
        {"RewardButton", "DAILY REWARD", {}},
        {"SpinButton", "SPIN WHEEL", {}},
        {"FreeCoinsButton", "FREE CASH (AD)", [m] { if (MainMenu* mm = m.Get()) mm->WatchAdToGetCoins(); }},
    };
    // Steps of 112 for buttons 96 high leave gaps of 16: -170, -282, -394, -506 and -618. The
    // column is 720 high, so a sixth entry at -730 would fall outside it.
    float y = -170;
    for (const Entry& e : entries) {
        Button* b = MenuButton(scene, e.name, column, Vector2(0.5f, 1), Vector2(0, y), Vector2(560, 96), e.label, menu,
                               e.run, 38);
        // The conversion to std::string makes this compare the text; == between two C strings
        // would compare their addresses.
        if (std::string(e.name) == "RewardButton") {
            menu.rewardBtn = b->gameObject();
            b->gameObject()->AddComponent<MenuPulse>();
        }
        y -= 112;
    }

    GameObject* row = Placed(scene, "LinkButtons", main, Vector2(0.5f, 0), Vector2(0, 30), Vector2(1560, 80));
    const Entry links[] = {
        {"MiniGamesButton", "MINI GAMES", {}},
        {"RateUsButton", "RATE US", [m] { if (MainMenu* mm = m.Get()) mm->RateUs(); }},
        {"MoreGamesButton", "MORE GAMES", [m] { if (MainMenu* mm = m.Get()) mm->MoreGames(); }},
        {"PrivacyButton", "PRIVACY", [m] { if (MainMenu* mm = m.Get()) mm->PrivacyPolicy(); }},
        {"SettingsButton", "SETTINGS", {}},
        {"ExitButton", "EXIT", {}},
    };
    // Six links 250 wide, 260 apart, run from -650 to 650 and so sit centred, 1550 wide in a row
    // of 1560. Another link needs a new start and a wider row.
    float x = -650;
    for (const Entry& e : links) {
        MenuButton(scene, e.name, row, Vector2(0.5f, 0.5f), Vector2(x, 0), Vector2(250, 80), e.label, menu, e.run, 28);
        x += 260;
    }
    (void)canvas;
}

// The small panels: mini games, the exit question, the loading screen, the no-ad notice.
void MakeSmallPanels(Scene& scene, GameObject* canvas, MainMenu& menu, MenuNavigator& nav) {
    Ref<MainMenu> m(&menu);
    // Each Modal call overwrites this, so a panel's contents must be added before the next panel
    // is made.
    GameObject* card = nullptr;

    GameObject* games = Modal(scene, canvas, "MiniGamesPanel", "MINI GAMES", Vector2(1100, 560), card);
    CloseButton(scene, card, games, menu, nav);
    struct Mode {
        const char* name;
        const char* label;
        void (MainMenu::*run)();
    };
    const Mode modes[] = {{"Balloon123", "BALLOONS 1-2-3", &MainMenu::PlayBalloon123},
                          {"BalloonABC", "BALLOONS A-B-C", &MainMenu::PlayBalloonABC},
                          {"BalloonChallenge", "CHALLENGE", &MainMenu::PlayBalloonChallenge},
                          {"BalloonFree", "FREE PLAY", &MainMenu::PlayBalloonFree},
                          {"BalloonArcher", "ARCHER", &MainMenu::PlayBalloonArcher}};
    for (int i = 0; i < 5; ++i) {
        // Three buttons go in the upper row at -340, 0 and 340; the last two go below at -170 and
        // 170, which centres them under the gaps.
        const float px = i < 3 ? -340.0f + 340.0f * static_cast<float>(i) : -170.0f + 340.0f * static_cast<float>(i - 3);
        const float py = i < 3 ? 40.0f : -110.0f;
        // Copied out because `modes` is a local array that no longer exists by the time a button
        // is tapped; the handler keeps the member pointer itself.
        auto run = modes[i].run;
        MenuButton(scene, modes[i].name, card, Vector2(0.5f, 0.5f), Vector2(px, py), Vector2(310, 110),
                   modes[i].label, menu, [m, run] { if (MainMenu* mm = m.Get()) (mm->*run)(); }, 32);
    }
    // The path must match the object names given in MakeMainScreen, which has to have run already.
    // If the button is not found, no listener is added and nothing reports it.
    if (Transform* b = canvas->transform()->Find("MainScreen/LinkButtons/MiniGamesButton"))
        b->gameObject()->GetComponent<Button>()->onClick.AddListener([g = Ref<GameObject>(games)] {
            if (GameObject* o = g.Get()) o->SetActive(true);
        });

    GameObject* exit = Modal(scene, canvas, "ExitDialog", "LEAVING ALREADY?", Vector2(900, 420), card);
    Label(Placed(scene, "ExitQuestion", card, Vector2(0.5f, 0.5f), Vector2(0, 30), Vector2(800, 80)),
          "Do you want to quit the game?", 38, TextAnchor::MiddleCenter, Color::white());
    MenuButton(scene, "ExitYes", card, Vector2(0.5f, 0), Vector2(-180, 50), Vector2(300, 100), "YES", menu,
               [m] { if (MainMenu* mm = m.Get()) mm->ExitYes(); });
    // This dialog has no corner button, so NO takes its place: it hides the layer and is
    // registered by hand below as the dialog's way back.
    Button* no = MenuButton(scene, "ExitNo", card, Vector2(0.5f, 0), Vector2(180, 50), Vector2(300, 100), "NO", menu,
                            [g = Ref<GameObject>(exit)] { if (GameObject* o = g.Get()) o->SetActive(false); });
    nav.screens.push_back({Ref<GameObject>(exit), Ref<Button>(no)});
    Button* exitButton = nullptr;
    if (Transform* b = canvas->transform()->Find("MainScreen/LinkButtons/ExitButton"))
        exitButton = b->gameObject()->GetComponent<Button>();
    if (exitButton) {
        exitButton->onClick.AddListener([g = Ref<GameObject>(exit)] { if (GameObject* o = g.Get()) o->SetActive(true); });
        // Escape on the main screen asks whether to quit.
        nav.screens.front().back = exitButton;
    }

    LoadingSync* loader = BuildLoadingScreen(scene, canvas, kTripScene);
    GameObject* loading = loader->gameObject();
    // The menu needs both: the panel to show, and the loader to enable once the panel is up.
    menu.loading = loading;
    menu.sceneLoader = loader;

    GameObject* settings = BuildSettingsPanel(scene, canvas);
    if (Transform* b = canvas->transform()->Find("MainScreen/LinkButtons/SettingsButton"))
        b->gameObject()->GetComponent<Button>()->onClick.AddListener([g = Ref<GameObject>(settings)] {
            if (GameObject* o = g.Get()) o->SetActive(true);
        });
    // The settings panel brings its own close button, so it is looked up here instead of being
    // made with CloseButton. If it is not found, the screen is still registered, with no back
    // button.
    Button* settingsClose = nullptr;
    if (Transform* c = settings->transform()->Find("SettingsClose")) settingsClose = c->gameObject()->GetComponent<Button>();
    nav.screens.push_back({Ref<GameObject>(settings), Ref<Button>(settingsClose)});
    // Nothing under the loading screen takes keys: it ends in a scene change.
    nav.screens.push_back({Ref<GameObject>(loading), nullptr});

    menu.noAdNotice = Notice(scene, canvas, "NoAdNotice", torvan::menu::kNoAdNotice, -40);
}

// A set-up for pictures: once the menu has started, the daily reward is put away and, when
// asked, the wheel is opened.
class MenuStage : public Component {
public:
    // False for the "menu" stage, true for "wheel".
    bool openWheel = false;
    void Update() override {
        MainMenu* menu = MainMenu::instance.Get();
        // Returning while still enabled means this is tried again on the next frame, until the
        // menu has registered its instance.
        if (!menu) return;
        if (GameObject* reward = menu->dailyReward.Get()) reward->SetActive(false);
        if (GameObject* baby = menu->mainBaby.Get()) baby->SetActive(true);
        if (openWheel)
            if (SpinWheel* wheel = menu->spinWheel.Get()) wheel->gameObject()->SetActive(true);
        // Makes this a one-time set-up. Left enabled, it would hide the daily reward again on each
        // frame, even after somebody opened it.
        SetEnabled(false);
    }
};

// Searches depth first, starting with the root itself, and returns the first match, so a name used
// twice yields the earlier object. It does not look at whether objects are active, which matters
// here because the panels are still hidden when their labels are translated.
GameObject* FindDeep(GameObject* root, const std::string& name) {
    if (root->name == name) return root;
    for (int i = 0; i < root->transform()->childCount(); ++i)
        if (GameObject* found = FindDeep(root->transform()->GetChild(i)->gameObject(), name)) return found;
    return nullptr;
}

// The menu's words in the player's language, from the game's table of texts.
void TranslateMenu(GameObject* canvas) {
    // Pairs an object's name with a key in the table of texts. The names follow from the suffixes
    // that MenuButton and Modal add, as in "ExitYes" plus "Label" or "SpinWheelPanel" plus
    // "Title". Several labels may share a key, as the four "Buy" buttons do, and a label not
    // listed here keeps the text it was built with.
    const std::pair<const char*, const char*> labels[] = {
        {"PlayButtonLabel", "Play"},          {"ContinueButtonLabel", "Continue"},
        {"RewardButtonLabel", "Daily Reward"}, {"SpinButtonLabel", "Spin Wheel"},
        {"RateUsButtonLabel", "Rate Us"},     {"MoreGamesButtonLabel", "More Games"},
        {"PrivacyButtonLabel", "Privacy Policy"}, {"SettingsButtonLabel", "Settings"},
        {"ExitButtonLabel", "Exit"},          {"ExitYesLabel", "Yes"},
        {"ExitNoLabel", "No"},                {"ClaimButtonLabel", "Claim"},
        {"SpinWheelButtonLabel", "Spin"},     {"HairTabLabel", "Hair"},
        {"ClothTabLabel", "Cloth"},           {"EyesTabLabel", "Eyes"},
        {"DiperTabLabel", "Diaper"},          {"BuyHairLabel", "Buy"},
        {"BuyClothLabel", "Buy"},             {"BuyEyesLabel", "Buy"},
        {"BuyDiperLabel", "Buy"},             {"UnlockByAdLabel", "Watch Ad"},
        {"NotEnoughLevelAdLabel", "Watch Ad"}, {"ComingSoonTitle", "Coming Soon"},
        {"DailyRewardTitle", "Daily Reward"}, {"SpinWheelPanelTitle", "Spin Wheel"},
        {"LockedLevelTitle", "Locked"},       {"LevelSelectionTitle", "Levels"},
    };
    // A name with no object behind it is passed over silently, so a renamed button simply stays
    // untranslated.
    for (const auto& [name, key] : labels)
        if (GameObject* label = FindDeep(canvas, name)) Translate(label, key);
}

}  // namespace

// Runs once for each load of the scene. AddGameScenes adds the stored volume and the "ad" stage
// after this returns, so those are not handled here.
void BuildMenuScene(Scene& scene, const GameOptions& options) {
    const MenuConfig config = MenuConfig::Load();
    MakeBackdrop(scene);

    GameObject* controller = scene.CreateGameObject("MainMenu");
    auto* menu = controller->AddComponent<MainMenu>();
    menu->GameMode1Levels = config.gameMode1Levels;
    menu->GameMode2Levels = config.gameMode2Levels;
    menu->storeListingAddress = config.storeListingAddress;
    menu->packageName = config.packageName;
    menu->developerPageAddress = config.developerPageAddress;
    menu->privacyPolicyAddress = config.privacyPolicyAddress;
    // Handed over as callbacks: the memory size is read and a quality chosen when the menu calls
    // them, not while the scene is being built.
    menu->chooseFirstStartQuality = [] { ChooseFirstStartQuality(SystemInfo::systemMemorySize()); };
    menu->applyStoredQuality = [] { ApplyStoredQuality(); };
    auto* click = controller->AddComponent<AudioSource>();
    click->clip = SynthClips::Click();
    // Otherwise the click would sound once as the menu comes up, without a tap.
    click->playOnAwake = false;
    menu->clickAudioSource = click;

    GameObject* canvas = scene.CreateGameObject("MenuCanvas");
    canvas->AddComponent<Canvas>();
    auto* nav = canvas->AddComponent<MenuNavigator>();
    GameObject* main = Stretched(scene, "MainScreen", canvas);

    // The main screen goes first so that the buttons the panels attach to exist, and so that it is
    // in the navigator before the small panels change its entry.
    MakeMainScreen(scene, canvas, *menu, *nav, main);
    MakeLevelPanel(scene, canvas, *menu, *nav, config);
    MakeDressUpPanel(scene, canvas, *menu, *nav, config);
    MakeRewardPanel(scene, canvas, *menu, *nav, config);
    MakeSpinPanel(scene, canvas, *menu, *nav, config);
    MakeSmallPanels(scene, canvas, *menu, *nav);

    // Place and size are nominal: the ring starts hidden and belongs to the navigator from here
    // on.
    GameObject* ring = Placed(scene, "FocusRing", canvas, Vector2(0, 0), Vector2(0, 0), Vector2(10, 10));
    Image* frame = Paint(ring, Color(1, 1, 1, 0.95f), "frame", false);
    frame->outlineWidth = 6;
    ring->SetActive(false);
    nav->focusRing = ring;
    // Has to stay below the panel builders, because a label made after this call would not be
    // found.
    TranslateMenu(canvas);
    // The run may begin here (a stage, a test); otherwise this one gives way to the first.
    BuildAdmobManager(scene);

    // Other stage names create no MenuStage, so the daily reward is then left to the menu itself.
    if (options.stage == "menu" || options.stage == "wheel")
        scene.CreateGameObject("MenuStage")->AddComponent<MenuStage>()->openWheel = options.stage == "wheel";
    // The start-up scene adds the bot too, in AddGameScenes; a run that begins in the menu gets it
    // from here.
    if (options.autopilot) AddMenuAutopilot(scene);
}

}  // namespace torvan
