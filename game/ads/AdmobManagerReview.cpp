// The manager's rating prompt, the store's in-app review it leads to, and the store links.
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/Application.h"
#include "engine/prefs/PlayerPrefs.h"
#include "game/ads/AdmobManager.h"

namespace torvan {

namespace {

void Show(const Ref<GameObject>& object, bool on) {
    if (GameObject* o = object.Get()) o->SetActive(on);
}

// The build's scenes, by index: 1 the menu, 2 the trip.
constexpr int kMenuBuildIndex = 1;
constexpr int kTripBuildIndex = 2;

}  // namespace

void AdmobManager::ShowTheReview() {
    ++reviewCounter;
    if (reviewCounter < 2) return;
    // A rating of 4 or 5 was given once: the player is never asked again.
    if (PlayerPrefs::GetInt(kReviewStarsKey, 0) > 3) return;
    reviewCounter = 0;
    if (AdNetworkHost::Network().Reachable()) {
        Show(reviewPanel, true);
        for (const auto& star : starImage) Show(star, false);
    } else {
        Show(reviewPanel, false);
    }
}

void AdmobManager::Stars(int star) {
    startcOUNT = star;
    Show(reviewPaneltext, true);
    if (star <= 0) return;
    if (star <= 5)
        for (int i = 0; i < star; ++i) Show(starImage[static_cast<std::size_t>(i)], true);
    if (star <= 3) {
        StopCoroutine(rateRoutine_);
        rateRoutine_ = StartCoroutine(CancelRate());
    } else if (star <= 5) {
        StopCoroutine(rateRoutine_);
        rateRoutine_ = StartCoroutine(OkThanks());
    }
    if (star >= 4) PlayerPrefs::SetInt(kReviewStarsKey, star);
}

Routine AdmobManager::CancelRate() {
    co_await WaitForSecondsRealtime{1};
    Show(reviewPanel, false);
}

Routine AdmobManager::OkThanks() {
    co_await WaitForSecondsRealtime{1};
    Show(reviewPanel, false);
    StopCoroutine(reviewRoutine_);
    reviewRoutine_ = StartCoroutine(StartInAppReview());
}

Routine AdmobManager::StartInAppReview() {
    // Held by the routine as well: a later flow replacing `_reviewManager` leaves this one's
    // operations answered by the client that made them.
    std::shared_ptr<ReviewClient> client = ReviewClientHost::Get().Make(ReviewContext{startcOUNT, StoreAddress()});
    _reviewManager = client;
    auto request = client->RequestReviewFlow();
    // Named, not temporaries: a routine stopped while it waits (the manager torn down) must
    // destroy each wait once.
    const WaitUntil requested{[request] { return request->done; }};
    co_await requested;
    if (request->error) co_return;
    auto launch = client->LaunchReviewFlow(request->info);
    const WaitUntil launched{[launch] { return launch->done; }};
    co_await launched;
}

void AdmobManager::RateUs() { Application::OpenURL(StoreAddress()); }

void AdmobManager::MoreGames() {
    if (isQuillon)
        Application::OpenURL(quillonDeveloperPage);
    else if (isVendrelle)
        Application::OpenURL(vendrelleDeveloperPage);
    else
        Application::OpenURL(MoreGamesLink);
}

void ReviewOnMenuReturn::Update() {
    AdmobManager* manager = AdmobManager::instance.Get();
    if (!manager || manager->gameObject() != gameObject()) return;
    // Whatever lies between (a loading screen), a trip followed by the menu is one return.
    const int scene = SceneManager::GetActiveScene().buildIndex();
    if (scene == kTripBuildIndex) {
        inTrip_ = true;
    } else if (scene == kMenuBuildIndex && inTrip_) {
        inTrip_ = false;
        manager->ShowTheReview();
    }
}

}  // namespace torvan
