/*
 * Starts a scene load and polls it once a frame, passing its progress to the bar and the caption
 * until it is done.
 */
#include "game/frontend/LoadingSync.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace torvan {

std::string LoadingCaption(float progress) {
    // 0.9f * 1 / 3 is a hair under 0.3: without the nudge a third of the way shows 29%.
    const int percent = static_cast<int>(std::floor(std::clamp(progress, 0.0f, 1.0f) * 100.0f + 1e-3f));
    return "Loading... " + std::to_string(percent) + "%";
}

void LoadingSync::Start() {
    // Must come before Watch starts, which uses operation_ without a null test.
    operation_ = SceneManager::LoadSceneAsync(sceneName);
    Show(0);
    StartCoroutine(Watch());
}

Routine LoadingSync::Watch() {
    while (!operation_->isDone()) {
        Show(operation_->progress());
        co_await NextFrame{};
    }
}

void LoadingSync::Show(float progress) {
    // The bar takes the exact fraction, while the caption rounds down: 0.999 still reads 99%.
    if (Image* bar = progressBar.Get()) bar->SetFillAmount(progress);
    if (Text* caption = progressText.Get()) caption->text = LoadingCaption(progress);
}

}  // namespace torvan
