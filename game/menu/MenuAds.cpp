/*
 * Passes the menu's calls on to the ads manager, which is looked up anew on each call, so one that
 * starts later is used from then on.
 */
#include "game/menu/MenuAds.h"

#include "game/ads/AdmobManager.h"

namespace torvan::menu {

bool AdsManagerPresent() { return AdmobManager::instance.Get() != nullptr; }

void BannerRequestAppOpenShow() {
    if (AdmobManager* m = AdmobManager::instance.Get()) m->BannerRequest_AppOpenShow();
}

// True means the manager was asked, not that a video played or a reward is due.
bool ShowRewardBasedVideo(std::string_view rewardOption) {
    AdmobManager* manager = AdmobManager::instance.Get();
    if (!manager) return false;
    // With a manager, it answers every offer itself: the ad, or its own no-ads panel.
    AdmobManager::rewardOption = std::string(rewardOption);
    // The reward key is static and must be set before this call; a new offer overwrites the last
    // one's key.
    manager->ShowRewardBasedVideo();
    return true;
}

void OneParamAnalyticsFunc(std::string_view event, std::string_view name, std::string_view value) {
    if (AdmobManager* m = AdmobManager::instance.Get()) m->OneParamAnalyticsFunc(event, name, value);
}

void TwoParamAnalyticsFunc(std::string_view event, std::string_view name1, std::string_view value1,
                           std::string_view name2, std::string_view value2) {
    if (AdmobManager* m = AdmobManager::instance.Get()) m->TwoParamAnalyticsFunc(event, name1, value1, name2, value2);
}

}  // namespace torvan::menu
