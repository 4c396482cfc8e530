#pragma once
// The trip HUD's shared look and building blocks, used by each of its builders.
//
// Where things go: the HUD is laid out in named regions (HudRegions below), each a stack that
// places what it holds one after another from its screen edge, so nothing is given coordinates
// on the screen and nothing lands on anything else. To add an element, make it in the region
// where it belongs, at its own size:
//
//     GameObject* bars = hud::InRegion(scene, regions.status, "HealthBars", Vector2(400, 90));
//
// and lay out its insides relative to itself. It takes its turn at the end of the region (move
// it with SetSiblingIndex to go earlier); hidden elements take no room. A panel that must have
// the player's attention goes in the modal layer instead (hud::ModalPanel), where one shows at a
// time above everything. The layout test (tests/game/HudLayoutTest.cpp) builds this HUD at
// window sizes from 800x600 to 3840x2160 in each HUD state and fails naming any two elements
// that overlap, or any graphic drawn outside the regions.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TouchButton.h"

namespace torvan {
class GUIManager;
class ModalStack;

namespace hud {

/// The modal layer draws above every other canvas of the trip (the tutorial's is 10).
constexpr int kModalSortingOrder = 20;
/// Passing notices draw above even that.
constexpr int kNoticeSortingOrder = 25;

/// The HUD's named regions. Each is an object with a StackLayout and a HudRegion; its children
/// are its elements.
struct HudRegions {
    GameObject* status = nullptr;   ///< top left, a column: distance and speed, gauges, vitals
    GameObject* vitals = nullptr;   ///< in the status column, a row: hunger, health
    GameObject* quests = nullptr;   ///< under the status column: the quest badge or list
    GameObject* banner = nullptr;   ///< top centre, a column: the advice line, the save problem
    GameObject* notices = nullptr;  ///< under the banner: passing notices, the newest only
    GameObject* wallet = nullptr;   ///< top right, a column: cash, experience
    GameObject* system = nullptr;   ///< under the wallet, a row from the right: pause, shop
    GameObject* actions = nullptr;  ///< under the system row, a column: use, drop, get in, get out
    GameObject* weapons = nullptr;  ///< bottom centre, a column going up: weapon bar, weapon info, item details
    GameObject* weaponInfo = nullptr;  ///< above the weapon bar, a row: the ammo left, reload
    GameObject* fire = nullptr;     ///< bottom right, a column going up: the fire button
    GameObject* effects = nullptr;  ///< over the whole HUD and never checked: flashes, flying amounts
    GameObject* modal = nullptr;    ///< one panel at a time, over the HUD and the tutorial
    ModalStack* modals = nullptr;
};

/// Lays the regions out on the HUD canvas `hud`.
HudRegions MakeRegions(Scene& scene, GameObject* hud);
/// An element of `region`, at its own size (see the top of this file).
GameObject* InRegion(Scene& scene, GameObject* region, const char* name, Vector2 size);
/// The priorities of the modal panels: the higher one shows while both want to.
enum ModalPriority : int {
    kShopModal = 10,
    kNoticeModal = 20,
    kFailedModal = 30,
    kPauseModal = 40,
    kSettingsModal = 45,  ///< opened from the pause panel, which waits under it
    kLoadingModal = 50,
};
/// A slot in the modal layer for a panel made under it; the panel shows when it is shown and
/// nothing more pressing is.
GameObject* ModalSlot(Scene& scene, const HudRegions& regions, const char* name);
/// Registers the panel made under `slot` with the modal layer.
void AddModal(const HudRegions& regions, GameObject* slot, GameObject* panel, int priority);
/// A centred modal panel with its title, made hidden.
GameObject* ModalPanel(Scene& scene, const HudRegions& regions, const char* name, const char* title, Vector2 size,
                       int priority);

// Panels are dark enough that their texts read at 4.5:1 or better over any sky, white noon to
// black night (the contrast test holds every HUD text to that).
constexpr Color kPanel{0.05f, 0.05f, 0.07f, 0.78f};
constexpr Color kPanelEdge{1, 1, 1, 0.22f};
/// Behind the advice line, whose warnings are pure red.
constexpr Color kBannerPanel{0.03f, 0.03f, 0.04f, 0.96f};
constexpr Color kNoticePanel{0.08f, 0.08f, 0.1f, 0.94f};
constexpr Color kAccent{0.95f, 0.65f, 0.15f, 1};
constexpr Color kOnAccent{0.1f, 0.08f, 0.05f, 1};
constexpr Color kSpeedColor{1, 0.85f, 0.3f, 1};
constexpr Color kControl{1, 1, 1, 0.3f};
constexpr Color kDim{0, 0, 0, 0.6f};
constexpr Color kCard{1, 1, 1, 0.08f};
constexpr Color kPrice{0.5f, 1, 0.5f, 1};

GameObject* UiObject(Scene& scene, const char* name, GameObject* parent);
RectTransform* Rt(GameObject* o);
GameObject* Placed(Scene& scene, const char* name, GameObject* parent, Vector2 anchor, Vector2 position,
                   Vector2 size);
GameObject* Stretched(Scene& scene, const char* name, GameObject* parent, float inset = 0);
Image* Paint(GameObject* o, Color color, const char* sprite = "", bool raycastTarget = true);
/// A HUD panel's look: dark enough for its texts over any sky, with a faint light edge so the
/// panel still shows against a night sky as black as itself.
Image* PanelLook(Scene& scene, GameObject* o, Color color = kPanel);
Text* Label(GameObject* o, std::string text, int size, TextAnchor alignment, Color color, bool bold = false);
/// An icon filling the middle of its parent; never a tap target itself.
void Icon(Scene& scene, GameObject* parent, const char* sprite, Color color, float inset);
Button* MakeButton(Scene& scene, const char* name, GameObject* parent, Vector2 anchor, Vector2 position,
                   Vector2 size, const char* label, const char* inputName, Color color = kAccent);
TouchButton* MakeTouchButton(Scene& scene, const char* name, GameObject* parent, Vector2 anchor,
                             Vector2 position, Vector2 size, const char* shape, Color color,
                             const char* icon);
/// A passing notice in the notices region that puts itself away.
GameObject* Notice(Scene& scene, const HudRegions& regions, const char* name, const char* text);
/// The same, for builders that hold only the canvas: in the trip HUD's notices region, or on
/// another canvas `y` units below its top.
GameObject* Notice(Scene& scene, GameObject* canvas, const char* name, const char* text, float y = -260);
Image* Gauge(Scene& scene, GameObject* panel, const char* name, const char* icon, Color color, float y);
/// A centred panel with its title, made hidden.
GameObject* Panel(Scene& scene, GameObject* hud, const char* name, const char* title, Vector2 size);

/// The magazine and reserve of the weapon in hand, and its reload button.
void MakeCombatHud(Scene& scene, const HudRegions& regions);

/// The shop: its HUD button, the store panel and the upgrades panel.
void MakeShop(Scene& scene, const HudRegions& regions, GUIManager& gui);

}  // namespace hud
}  // namespace torvan
