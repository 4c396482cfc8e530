#pragma once
// The menu scene's builders, one per part of the screen; MenuScene.cpp puts them together.
#include <functional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/math/Color.h"
#include "engine/ui/Button.h"
#include "game/menu/MainMenu.h"
#include "game/menu/MenuConfig.h"
#include "game/menu/MenuNavigator.h"

namespace torvan::menuscene {

/// A button that runs `onClick` and plays the menu's click sound.
Button* MenuButton(Scene& scene, const char* name, GameObject* parent, Vector2 anchor, Vector2 position,
                   Vector2 size, const std::string& label, MainMenu& menu, std::function<void()> onClick,
                   int fontSize = 36);
/// A full-screen dimmed layer with a centred card and its title; made hidden. Returns the layer;
/// `card` receives the card.
GameObject* Modal(Scene& scene, GameObject* canvas, const char* name, const char* title, Vector2 size,
                  GameObject*& card);
/// A close button in the card's upper-right corner that hides `layer`, plus its place in the
/// navigator (Escape presses it).
Button* CloseButton(Scene& scene, GameObject* card, GameObject* layer, MainMenu& menu, MenuNavigator& nav,
                    std::function<void()> alsoOnClose = {});

/// The main colour of dress-up item `index` (0..3) of a category ("Hair", "Cloth", "Eyes",
/// "Diper"), for the shop's swatches.
Color ItemColour(const std::string& category, int index);

/// The dressed-up character: `Baby`, with every dress-up item, its cry and its tap.
GameObject* MakeCharacter(Scene& scene, GameObject* parent, MainMenu& menu);

void MakeLevelPanel(Scene& scene, GameObject* canvas, MainMenu& menu, MenuNavigator& nav, const MenuConfig& config);
void MakeDressUpPanel(Scene& scene, GameObject* canvas, MainMenu& menu, MenuNavigator& nav, const MenuConfig& config);
void MakeRewardPanel(Scene& scene, GameObject* canvas, MainMenu& menu, MenuNavigator& nav, const MenuConfig& config);
void MakeSpinPanel(Scene& scene, GameObject* canvas, MainMenu& menu, MenuNavigator& nav, const MenuConfig& config);

}  // namespace torvan::menuscene
