/*
 * Builds a dark full-screen panel with a label and a progress bar and hands both to a LoadingSync,
 * which is left disabled on the hidden panel until a caller starts the load.
 */
#include "game/scenes/LoadingScreen.h"

#include "game/frontend/LoadingSync.h"
#include "game/scenes/TripHudParts.h"

namespace torvan {

LoadingSync* BuildLoadingScreen(Scene& scene, GameObject* canvas, const std::string& sceneName) {
    GameObject* screen = hud::Stretched(scene, "Loading", canvas);
    hud::Paint(screen, Color(0, 0, 0, 0.9f));
    auto* sync = screen->AddComponent<LoadingSync>();
    sync->sceneName = sceneName;
    sync->progressText = hud::Label(hud::Placed(scene, "LoadingText", screen, Vector2(0.5f, 0.5f), Vector2(0, 40),
                                                Vector2(900, 90)),
                                    "Loading...", 60, TextAnchor::MiddleCenter, Color::white(), true);
    GameObject* track =
        hud::Placed(scene, "LoadingBarTrack", screen, Vector2(0.5f, 0.5f), Vector2(0, -50), Vector2(900, 30));
    // The radius is half the track's height of 30, which makes its ends half circles; the bar
    // takes the same 15 to fit inside.
    hud::Paint(track, Color(1, 1, 1, 0.15f), "rounded", false)->cornerRadius = 15;
    Image* bar = hud::Paint(hud::Stretched(scene, "LoadingBar", track), hud::kAccent, "rounded", false);
    bar->cornerRadius = 15;
    bar->SetFillAmount(0);
    sync->progressBar = bar;
    sync->SetEnabled(false);
    screen->SetActive(false);
    return sync;
}

}  // namespace torvan
