#pragma once
// The trip HUD's shared look and building blocks, used by each of its builders.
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

namespace hud {

constexpr Color kPanel{0, 0, 0, 0.45f};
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
Text* Label(GameObject* o, std::string text, int size, TextAnchor alignment, Color color, bool bold = false);
/// An icon filling the middle of its parent; never a tap target itself.
void Icon(Scene& scene, GameObject* parent, const char* sprite, Color color, float inset);
Button* MakeButton(Scene& scene, const char* name, GameObject* parent, Vector2 anchor, Vector2 position,
                   Vector2 size, const char* label, const char* inputName, Color color = kAccent);
TouchButton* MakeTouchButton(Scene& scene, const char* name, GameObject* parent, Vector2 anchor,
                             Vector2 position, Vector2 size, const char* shape, Color color,
                             const char* icon);
/// A notice banner in the upper middle that puts itself away.
GameObject* Notice(Scene& scene, GameObject* hud, const char* name, const char* text, float y = -260);
Image* Gauge(Scene& scene, GameObject* panel, const char* name, const char* icon, Color color, float y);
/// A centred panel with its title, made hidden.
GameObject* Panel(Scene& scene, GameObject* hud, const char* name, const char* title, Vector2 size);

/// The magazine and reserve of the weapon in hand, and its reload button.
void MakeCombatHud(Scene& scene, GameObject* hud);

/// The shop: its HUD button, the store panel and the upgrades panel.
void MakeShop(Scene& scene, GameObject* hud, GUIManager& gui);

}  // namespace hud
}  // namespace torvan
