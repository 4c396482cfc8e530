#include <string>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/ui/AdOverlay.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/ads/AdmobManager.h"
#include "game/scenes/Autopilot.h"
#include "game/scenes/AutopilotShared.h"

namespace torvan {

using namespace autopilot;

namespace {

// Ads asked for at one stop, at most: each holds the game still for its length, and a stop is
// not the place to sit out a whole reel of them.
constexpr int kAdsPerStop = 5;
// Game seconds after an ask that came to nothing (no ad to show, or none paid) before the next.
constexpr float kAdRetry = 90;
// Unscaled seconds an ad may take to come up once its button is tapped.
constexpr float kAdWait = 6;

bool IsFinishedText(const std::string& countdown) {
    return countdown == AdOverlay::CountdownText(true, true, 0) || countdown == AdOverlay::CountdownText(false, true, 0);
}

}  // namespace

void Autopilot::SeeAds(Transform* hud) {
    freeCashBtn_ = FindUnder(hud, "FreeCashButton");
    if (GameObject* price = FindUnder(hud, "ShopCampBluePriceText")) campPrice_ = price->GetComponent<Text>();
    campBtn_ = FindUnder(hud, "ShopCampBlueButton");
    carHealthBar_ = nullptr;
    if (GameObject* bar = FindUnder(hud, "CarHealthFill")) carHealthBar_ = bar->GetComponent<Image>();
    questBadge_ = FindUnder(hud, "QuestBadge");
}

bool Autopilot::WantsFreeCash() const {
    if (!freeCashBtn_ || !shopBtn_ || adsThisStop_ >= kAdsPerStop) return false;
    if (Time::time() - adRefusedAt_ < kAdRetry) return false;
    return Cash() < (adTarget_ >= 0 ? adTarget_ : Reserve());
}

// An ad on screen takes every tap: the bot watches it to the end, as the reward asks, and then
// closes it. The no-ads notice is read and closed too.
bool Autopilot::HandleAd() {
    AdOverlay& overlay = AdOverlay::Ensure();
    const float now = Time::unscaledTime();
    if (overlay.fullScreenShowing()) {
        StandStill();
        if (step_ == Step::WatchingAd && adStage_ == AdStage::Tapped) adStage_ = AdStage::Playing;
        if (step_ == Step::Driving) input_->SetDriving(0, 1, 0, true);
        if (IsFinishedText(overlay.countdownText()) && now - lastAdTap_ > 0.5f) {
            lastAdTap_ = now;
            if (Button* close = overlay.closeButton()) Tap(close->gameObject());
        }
        return true;
    }
    if (step_ == Step::WatchingAd && adStage_ == AdStage::Tapped)
        if (GameObject* ok = GameObject::Find("NoAdsOk")) {
            if (now - lastAdTap_ > 0.5f) {
                lastAdTap_ = now;
                Log::Info("Autopilot: no ad to watch for free cash");
                Tap(ok);
                adRefusedAt_ = Time::time();
                adStage_ = AdStage::Landing;
                adStageAt_ = now;
            }
            return true;
        }
    return false;
}

// Opens the shop and taps "Free Cash" until the wallet holds the reserve, each ad watched to its
// end and the cash it paid seen landing in the wallet.
void Autopilot::UpdateWatchingAd() {
    const float now = Time::unscaledTime();
    switch (adStage_) {
        case AdStage::Opening:
            if (subStep_ == SubStep::Walking) {
                WalkUntilArrived(Time::time());
                return;
            }
            if (Time::time() - lastPress_ < 0.4f) return;
            lastPress_ = Time::time();
            if (!Shown(shopPanel_)) {
                if (!Tap(shopBtn_.Get())) {
                    adRefusedAt_ = Time::time();
                    AfterAds();
                }
                return;
            }
            cashBeforeAd_ = Cash();
            if (!Tap(freeCashBtn_.Get())) {
                adRefusedAt_ = Time::time();
                adStage_ = AdStage::Landing;
                adStageAt_ = now;
                return;
            }
            lastAdTap_ = now;
            adStage_ = AdStage::Tapped;
            adStageAt_ = now;
            return;
        case AdStage::Tapped:
            if (AdOverlay::Ensure().fullScreenShowing()) {
                adStage_ = AdStage::Playing;
                return;
            }
            if (now - adStageAt_ > kAdWait) {
                Log::Info("Autopilot: the free cash ad never came up");
                adRefusedAt_ = Time::time();
                adStage_ = AdStage::Landing;
                adStageAt_ = now;
            }
            return;
        case AdStage::Playing:
            // Closed (HandleAd sat it out): what it paid flies to the wallet.
            adStage_ = AdStage::Landing;
            adStageAt_ = now;
            return;
        case AdStage::Landing: {
            // Paid means the ads manager granted this ad's cash: the wallet also grows from
            // quests finishing meanwhile.
            const AdmobManager* ads = AdmobManager::instance.Get();
            const bool paid = ads ? ads->grants("FreeCash") > adsWatched : Cash() > cashBeforeAd_;
            if (!paid && (AmountsInFlight() || now - adStageAt_ < 1.0f) && now - adStageAt_ < 4) return;
            ++adsThisStop_;
            if (paid) {
                ++adsWatched;
                Log::Info("Autopilot: watched a free cash ad, cash " + std::to_string(cashBeforeAd_) + " -> " +
                          std::to_string(Cash()));
            } else if (Time::time() - adRefusedAt_ >= kAdRetry) {
                adRefusedAt_ = Time::time();  // closed early or unpaid: not again for a while
            }
            stepStarted_ = Time::time();
            adStage_ = WantsFreeCash() ? AdStage::Opening : AdStage::Closing;
            return;
        }
        case AdStage::Closing:
            if (CloseShop()) AfterAds();
            return;
    }
}

void Autopilot::AfterAds() {
    adTarget_ = -1;
    if (adsBeforeRefills_) {
        adsBeforeRefills_ = false;
        PlanRefills(todo_);
        NextRefill();
        return;
    }
    if (campPending_) {
        Enter(Step::Camping);
        return;
    }
    Enter(WantsUpgrade() ? Step::Upgrading : Step::GettingIn);
}

}  // namespace torvan
