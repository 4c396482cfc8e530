// The menu character, drawn from the UI's shapes: a baby whose hair, clothes, eyes and diaper
// are each one of four items, so the dress-up shop changes what the player sees at once.
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SynthClips.h"
#include "game/menu/ActiveSelectedPlayer.h"
#include "game/menu/CryFace.h"
#include "game/menu/DressedCharacter.h"
#include "game/menu/MenuPlayer.h"
#include "game/menu/MenuSounds.h"
#include "game/scenes/MenuSceneParts.h"
#include "game/scenes/TripHudParts.h"

namespace torvan::menuscene {
namespace {

using namespace hud;

// Draws the baby from tinted shapes and hands its parts to the components that animate, voice and
// dress it. MakeCharacter lays the figure down from back to front, and the four item builders it
// calls along the way each add four hidden variants and push them onto the matching list in
// MainMenu, so an item's place in the list is its number. The colour tables are read by that same
// number, both by the builders and through ItemColour, which the dress-up shop uses for its
// swatches.
constexpr Color kSkin{1, 0.84f, 0.7f, 1};

constexpr Color kClothColours[] = {{0.9f, 0.3f, 0.3f, 1}, {0.3f, 0.5f, 0.95f, 1}, {0.35f, 0.75f, 0.4f, 1},
                                   {0.98f, 0.8f, 0.25f, 1}};
constexpr Color kDiperColours[] = {{0.97f, 0.97f, 0.97f, 1}, {0.65f, 0.85f, 1, 1}, {1, 0.7f, 0.85f, 1},
                                   {0.75f, 0.95f, 0.7f, 1}};
constexpr Color kEyesColours[] = {{0.35f, 0.22f, 0.12f, 1}, {0.2f, 0.45f, 0.9f, 1}, {0.2f, 0.65f, 0.3f, 1},
                                  {0.55f, 0.3f, 0.8f, 1}};
constexpr Color kHairColours[] = {{0.45f, 0.28f, 0.15f, 1}, {0.95f, 0.8f, 0.4f, 1}, {0.12f, 0.1f, 0.1f, 1},
                                  {0.95f, 0.45f, 0.65f, 1}};

// The false passed to Paint keeps a shape out of tap handling, so a tap anywhere on the figure
// reaches the clear image on the baby.
GameObject* Shape(Scene& scene, const std::string& name, GameObject* parent, Vector2 centre, Vector2 size, Color color,
                  const char* sprite) {
    GameObject* o = Placed(scene, name.c_str(), parent, Vector2(0.5f, 0.5f), centre, size);
    Paint(o, color, sprite, false);
    return o;
}

// Positions are from the middle of a 520 x 720 box; the head's centre sits 150 above it.
constexpr Vector2 kHead{0, 150};

// An item is a holder stretched over the whole figure, so its shapes use the same middle-based
// coordinates as the body. It starts hidden, and switching that one holder shows or hides all its
// shapes together.
GameObject* Item(Scene& scene, GameObject* parent, const std::string& name) {
    GameObject* o = Stretched(scene, name.c_str(), parent);
    o->SetActive(false);
    return o;
}

// Runs after the limbs and before the head. The body spans y -220 to 30 and the head starts at 20,
// so the head covers the neckline, while the arms tuck 10 units behind the body's sides.
void MakeCloths(Scene& scene, GameObject* baby, MainMenu& menu) {
    const auto& colours = kClothColours;
    for (int i = 0; i < 4; ++i) {
        GameObject* item = Item(scene, baby, "Cloth" + std::to_string(i));
        Shape(scene, "Body", item, Vector2(0, -95), Vector2(300, 250), colours[i], "rounded");
        // Each outfit has its own mark: a stripe, a pocket, buttons, a star.
        if (i == 1) Shape(scene, "Stripe", item, Vector2(0, -60), Vector2(300, 40), Color(1, 1, 1, 0.85f), "");
        if (i == 2) Shape(scene, "Pocket", item, Vector2(0, -110), Vector2(110, 70), Color(0.2f, 0.5f, 0.25f, 1), "rounded");
        if (i == 3) Shape(scene, "Star", item, Vector2(0, -80), Vector2(90, 90), Color(0.9f, 0.4f, 0.1f, 1), "xp");
        if (i == 0)
            for (int k = 0; k < 3; ++k)
                Shape(scene, "Button" + std::to_string(k), item, Vector2(0, -40 - 45.0f * static_cast<float>(k)),
                      Vector2(26, 26), Color::white(), "circle");
        menu.cloth.items.push_back(item);
    }
}

// Runs after the clothes, so the diaper, y -290 to -180, lies over the bottom 40 units of the
// outfit and the tops of the legs.
void MakeDipers(Scene& scene, GameObject* baby, MainMenu& menu) {
    const auto& colours = kDiperColours;
    for (int i = 0; i < 4; ++i) {
        GameObject* item = Item(scene, baby, "Diper" + std::to_string(i));
        Shape(scene, "Diaper", item, Vector2(0, -235), Vector2(270, 110), colours[i], "rounded");
        if (i > 0)
            for (int k = 0; k < 3; ++k)
                Shape(scene, "Dot" + std::to_string(k), item, Vector2(-70 + 70.0f * static_cast<float>(k), -235),
                      Vector2(28, 28), Color(1, 1, 1, 0.9f), "circle");
        menu.diper.items.push_back(item);
    }
}

// Needs the head already drawn. Each iris is made after its white at the same centre and so lands
// on top of it; item 3 has the wider iris, 40 against 32 in a white of 58.
void MakeEyes(Scene& scene, GameObject* baby, MainMenu& menu) {
    const auto& colours = kEyesColours;
    for (int i = 0; i < 4; ++i) {
        GameObject* item = Item(scene, baby, "Eyes" + std::to_string(i));
        for (float side : {-1.0f, 1.0f}) {
            const Vector2 at(kHead.x + side * 50, kHead.y + 10);
            Shape(scene, side < 0 ? "LeftWhite" : "RightWhite", item, at, Vector2(58, 58), Color::white(), "circle");
            Shape(scene, side < 0 ? "LeftIris" : "RightIris", item, at, Vector2(i == 3 ? 40.0f : 32.0f, i == 3 ? 40.0f : 32.0f),
                  colours[i], "circle");
        }
        menu.eyes.items.push_back(item);
    }
}

// Comes after the head and eyes and so draws over both. The fringe of item 1 reaches down to y
// 215, which clears the eye whites, whose top is 189.
void MakeHairs(Scene& scene, GameObject* baby, MainMenu& menu) {
    const auto& colours = kHairColours;
    for (int i = 0; i < 4; ++i) {
        GameObject* item = Item(scene, baby, "Hair" + std::to_string(i));
        switch (i) {
            case 0:  // a single curl
                Shape(scene, "Curl", item, Vector2(kHead.x, kHead.y + 135), Vector2(60, 60), colours[i], "ring");
                break;
            case 1:  // a fringe
                Shape(scene, "Fringe", item, Vector2(kHead.x, kHead.y + 100), Vector2(230, 70), colours[i], "rounded");
                break;
            case 2:  // a mop of puffs
                // Five puffs at x -100 to 100 in steps of 50; k % 2 lifts the second and fourth by
                // 18 for an uneven top.
                for (int k = 0; k < 5; ++k)
                    Shape(scene, "Puff" + std::to_string(k), item,
                          Vector2(kHead.x - 100 + 50.0f * static_cast<float>(k), kHead.y + 105 + (k % 2) * 18.0f),
                          Vector2(80, 80), colours[i], "circle");
                break;
            default:  // pigtails
                Shape(scene, "Fringe", item, Vector2(kHead.x, kHead.y + 105), Vector2(220, 50), colours[i], "rounded");
                Shape(scene, "LeftTail", item, Vector2(kHead.x - 140, kHead.y + 60), Vector2(70, 110), colours[i], "circle");
                Shape(scene, "RightTail", item, Vector2(kHead.x + 140, kHead.y + 60), Vector2(70, 110), colours[i], "circle");
                break;
        }
        menu.hair.items.push_back(item);
    }
}

}  // namespace

// The index is clamped, so -2 reads entry 0 and 7 reads entry 3 instead of running off the table.
// Any category other than Hair, Cloth or Eyes falls through to the diaper colours, and the match
// is exact, capitals included.
Color ItemColour(const std::string& category, int index) {
    const int i = index < 0 ? 0 : index > 3 ? 3 : index;
    if (category == "Hair") return kHairColours[i];
    if (category == "Cloth") return kClothColours[i];
    if (category == "Eyes") return kEyesColours[i];
    return kDiperColours[i];
}

// Returns the tappable baby, not the root above it, and fills menu.Baby and the item lists of the
// four categories. Later siblings draw over earlier ones, so the order of calls below is the
// layering; moving one changes what covers what.
GameObject* MakeCharacter(Scene& scene, GameObject* parent, MainMenu& menu) {
    GameObject* root = Stretched(scene, "Players", parent);
    GameObject* baby = Stretched(scene, "Baby", root);
    menu.Baby = baby;
    // The whole figure takes the tap, with a clear image so the shapes stay as they are.
    Paint(baby, Color(1, 1, 1, 0), "", true);

    Shape(scene, "LeftArm", baby, Vector2(-175, -70), Vector2(70, 180), kSkin, "rounded");
    Shape(scene, "RightArm", baby, Vector2(175, -70), Vector2(70, 180), kSkin, "rounded");
    Shape(scene, "LeftLeg", baby, Vector2(-70, -300), Vector2(80, 110), kSkin, "rounded");
    Shape(scene, "RightLeg", baby, Vector2(70, -300), Vector2(80, 110), kSkin, "rounded");
    MakeCloths(scene, baby, menu);
    MakeDipers(scene, baby, menu);
    Shape(scene, "Head", baby, kHead, Vector2(280, 260), kSkin, "circle");
    Shape(scene, "LeftCheek", baby, Vector2(kHead.x - 85, kHead.y - 50), Vector2(50, 34), Color(1, 0.6f, 0.6f, 0.6f), "circle");
    Shape(scene, "RightCheek", baby, Vector2(kHead.x + 85, kHead.y - 50), Vector2(50, 34), Color(1, 0.6f, 0.6f, 0.6f), "circle");
    MakeEyes(scene, baby, menu);
    MakeHairs(scene, baby, menu);
    GameObject* smile = Shape(scene, "Smile", baby, Vector2(kHead.x, kHead.y - 65), Vector2(90, 36),
                              Color(0.75f, 0.3f, 0.3f, 1), "rounded");
    GameObject* frown = Shape(scene, "Frown", baby, Vector2(kHead.x, kHead.y - 70), Vector2(50, 50),
                              Color(0.6f, 0.2f, 0.2f, 1), "circle");
    // The smile is the resting face, so the frown and the tears start hidden; CryFace is given all
    // three along with the animator.
    frown->SetActive(false);
    GameObject* tears = Stretched(scene, "Tears", baby);
    for (float side : {-1.0f, 1.0f})
        Shape(scene, side < 0 ? "LeftTear" : "RightTear", tears, Vector2(kHead.x + side * 55, kHead.y - 40),
              Vector2(22, 44), Color(0.45f, 0.7f, 1, 0.95f), "circle");
    tears->SetActive(false);

    // "Cry" plays once and falls back to idle.
    auto* animator = baby->AddComponent<Animator>();
    animator->AddState(0, "Idle", 2, true);
    animator->AddState(0, "Cry", 1.5f, false);
    animator->AddParameter("Cry", AnimatorControllerParameterType::Trigger);
    animator->AddTransition(0, AnimatorStateTransition{"", "Cry", {{AnimatorConditionMode::If, "Cry"}}, -1, 0, true});
    // No condition here: the exit time of 1.0 stands for one full play of the 1.5 second state,
    // after which idle takes over again.
    animator->AddTransition(0, AnimatorStateTransition{"Cry", "Idle", {}, 1.0f});
    auto* face = baby->AddComponent<CryFace>();
    face->animator = animator;
    face->tears = tears;
    face->frown = frown;
    face->smile = smile;

    auto* voice = baby->AddComponent<AudioSource>();
    voice->clip = menu::CooSound();
    voice->playOnAwake = false;
    auto* player = baby->AddComponent<MenuPlayer>();
    player->normalSound = menu::CooSound();
    player->clickSound = SynthClips::Click();

    // Sits on the root, so hiding the baby does not switch this object off with it.
    auto* selected = root->AddComponent<ActiveSelectedPlayer>();
    selected->players.push_back(baby);
    selected->currentPlayer = baby;
    baby->AddComponent<DressedCharacter>()->menu = &menu;
    return baby;
}

}  // namespace torvan::menuscene
