#pragma once
#include "engine/core/Scene.h"
#include "game/scenes/GameScenes.h"

namespace torvan {

/// Builds the menu scene (build scene 1): the scrolling backdrop, the dressed-up character, the
/// main screen and its panels (levels, dress-up, daily reward, spin wheel, mini games, exit).
/// `options.stage` "menu" starts with every panel closed, "wheel" with the spin wheel open (for
/// pictures); `options.autopilot` puts the menu bot in.
void BuildMenuScene(Scene& scene, const GameOptions& options);
inline void BuildMenuScene(Scene& scene) { BuildMenuScene(scene, GameOptions{}); }

}  // namespace torvan
