#pragma once
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace torvan {

class LoadingSync;

/// A full-screen "Loading..." panel under `canvas` with a progress bar, made hidden, holding a
/// disabled LoadingSync for `sceneName`. Show the panel, then enable the LoadingSync to load.
LoadingSync* BuildLoadingScreen(Scene& scene, GameObject* canvas, const std::string& sceneName);

}  // namespace torvan
