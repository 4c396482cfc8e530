#include "game/menu/MenuAds.h"

namespace torvan::menu {

// The ads manager is not part of the game yet: these are the places it plugs into.
bool AdsManagerPresent() { return false; }

void BannerRequestAppOpenShow() {}

bool ShowRewardBasedVideo(std::string_view /*rewardOption*/) { return AdsManagerPresent(); }

void OneParamAnalyticsFunc(std::string_view, std::string_view, std::string_view) {}

void TwoParamAnalyticsFunc(std::string_view, std::string_view, std::string_view, std::string_view,
                           std::string_view) {}

}  // namespace torvan::menu
