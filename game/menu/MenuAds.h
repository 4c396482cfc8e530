#pragma once
// The menu's one way to the ads manager. The manager publishes itself in its static `instance`
// once it exists; until then every offer here reports that no ad can be shown and every
// analytics event goes nowhere, and the menu carries on as if the viewer had closed the ad.
#include <string>
#include <string_view>

namespace torvan::menu {

/// Whether an ads manager is running.
bool AdsManagerPresent();
/// Asks the ads manager for its banner and app-open ad; nothing without one.
void BannerRequestAppOpenShow();
/// Sets the ads manager's pending reward key and shows a rewarded video. False when there is no
/// ads manager to show one (the reward never comes then).
bool ShowRewardBasedVideo(std::string_view rewardOption);
/// One analytics event with one or two string parameters, through the ads manager.
void OneParamAnalyticsFunc(std::string_view event, std::string_view name, std::string_view value);
void TwoParamAnalyticsFunc(std::string_view event, std::string_view name1, std::string_view value1,
                           std::string_view name2, std::string_view value2);

/// What the player reads when an ad offer can't be served.
inline constexpr const char* kNoAdNotice = "No ad available right now. Try again later.";

}  // namespace torvan::menu
