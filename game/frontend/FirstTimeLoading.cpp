#include "game/frontend/FirstTimeLoading.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace torvan {

void FirstTimeLoading::Start() {
    if (Image* bar = loadingBar.Get()) bar->SetFillAmount(0);
    elapsed_ = 0;
    StartCoroutine(Slideshow());
    StartCoroutine(BarFill());
}

Routine FirstTimeLoading::Slideshow() {
    if (!screenshots.empty()) {
        const float slideTime = loadingTime / static_cast<float>(screenshots.size());
        for (std::size_t i = 0; i < screenshots.size(); ++i) {
            GameObject* slide = screenshots[i].Get();
            if (slide) slide->SetActive(true);
            if (Text* caption = loadingText.Get(); caption && i < loadingBarTexts.size())
                caption->text = loadingBarTexts[i];
            co_await WaitForSeconds{slideTime};
            // The last slide stays up behind the consent screen.
            if (i + 1 < screenshots.size())
                if (GameObject* shown = screenshots[i].Get()) shown->SetActive(false);
        }
    }
    co_await WaitForSeconds{loadingTime};
    Log::Info(kLoadedLine);
}

Routine FirstTimeLoading::BarFill() {
    for (;;) {
        if (elapsed_ >= loadingTime) {
            if (Image* bar = loadingBar.Get()) bar->SetFillAmount(1);
            StartCoroutine(HandOff());
            co_return;
        }
        elapsed_ += Time::deltaTime();
        if (Image* bar = loadingBar.Get()) bar->SetFillAmount(loadingTime > 0 ? elapsed_ / loadingTime : 1);
        co_await NextFrame{};
    }
}

Routine FirstTimeLoading::HandOff() {
    co_await WaitForSeconds{kHandOffDelay};
    if (GameObject* consent = privacyPolicyCanvas.Get()) consent->SetActive(true);
    HideLoadingScreen();
}

// The loader sits inside the loading screen it hides, and hiding an object stops the routines of
// everything under it: the slideshow still has its closing log line to write. So the loader
// steps out to the scene's root first; it draws nothing itself, so nothing on screen moves.
void FirstTimeLoading::HideLoadingScreen() {
    Transform* parent = transform()->parent();
    if (!parent) return;
    transform()->SetParent(nullptr, true);
    parent->gameObject()->SetActive(false);
}

}  // namespace torvan
