// The ads manager's analytics operations and its reminder notification.
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Application.h"
#include "engine/platform/Notifications.h"
#include "game/ads/AdmobManager.h"

namespace torvan {

namespace {

// Copies both views into owned strings, so the parameter does not depend on the caller's buffers.
AnalyticsParameter Param(std::string_view name, std::string_view value) {
    return {std::string(name), std::string(value)};
}

}  // namespace

// A missing key gives an empty list without a warning, since having no reminders is a valid
// setting; a value of the wrong type is reported.
std::vector<std::string> ReadNotificationTexts(const nlohmann::json& manager) {
    std::vector<std::string> texts;
    auto it = manager.find("notificationText");
    if (it == manager.end()) return texts;
    if (!it->is_array()) {
        Log::Warning("config/ads.json: \"notificationText\" is not a list of texts; no reminders");
        return texts;
    }
    // A bad entry costs only itself: a list of two strings and a number yields two texts and one
    // warning.
    for (const auto& t : *it) {
        if (t.is_string()) texts.push_back(t.get<std::string>());
        else Log::Warning("config/ads.json: an entry of \"notificationText\" is not a text; left out");
    }
    return texts;
}

void AdmobManager::OneParamAnalyticsFunc(std::string_view EventName, std::string_view param1,
                                         std::string_view param1Value) {
    AnalyticsClient::Get().LogEvent(EventName, {Param(param1, param1Value)});
}

void AdmobManager::TwoParamAnalyticsFunc(std::string_view EventName, std::string_view param1,
                                         std::string_view param1Value, std::string_view param2,
                                         std::string_view param2Value) {
    AnalyticsClient::Get().LogEvent(EventName, {Param(param1, param1Value), Param(param2, param2Value)});
}

void AdmobManager::ThreeParamAnalyticsFunc(std::string_view EventName, std::string_view param1,
                                           std::string_view param1Value, std::string_view param2,
                                           std::string_view param2Value, std::string_view param3,
                                           std::string_view param3Value) {
    AnalyticsClient::Get().LogEvent(
        EventName, {Param(param1, param1Value), Param(param2, param2Value), Param(param3, param3Value)});
}

// The answer comes through a callback, so analyticsReady_ stays false until then, and for good if
// the status is anything but Available.
void AdmobManager::CheckAnalyticsDependencies() {
    Ref<AdmobManager> self(this);
    AnalyticsClient::Get().CheckAndFixDependenciesAsync([self](AnalyticsDependencyStatus status) {
        if (status == AnalyticsDependencyStatus::Available) {
            // Events are logged whatever the answer; the instance only says where they go.
            const AnalyticsApp& app = AnalyticsClient::Get().DefaultInstance();
            Log::Info("Analytics: events go to " + (app.path.empty() ? std::string("no file (no data directory)") : app.path));
            // The destination is logged even if the manager has gone; only the flag needs it
            // alive.
            if (AdmobManager* m = self.Get()) m->analyticsReady_ = true;
        } else {
            Log::Error(std::string("Could not resolve all Firebase dependencies: ") +
                       AnalyticsDependencyStatusName(status));
        }
    });
}

void AdmobManager::InitializeNotifications() { LocalNotifications::Get().Initialize(); }

void AdmobManager::ScheduleReminder() {
    // Also protects the draw below, which has no valid index in an empty list.
    if (notificationText.empty()) return;
    LocalNotification n;
    n.title = Application::productName;
    // Relies on Range leaving out its upper bound: with three texts the arguments are 0 and 3, and
    // the valid indices are 0 to 2.
    n.text = notificationText[static_cast<std::size_t>(Random::Range(0, static_cast<int>(notificationText.size())))];
    // Hours turned into seconds: a draw of 4 gives 14400. The LL suffix makes the multiplication
    // long long.
    n.delaySeconds = 3600LL * Random::Range(4, 6);
    n.smallIcon = "icon_1";
    n.largeIcon = "icon_0";
    n.customData = "Opened from Notification";
    LocalNotifications::Get().Schedule(n);
}

// The app state is reported first, then the reminder is cancelled or scheduled.
void AdmobManager::OnApplicationFocus(bool hasFocus) {
    // A duplicate waiting to be destroyed must not act on focus, or one focus loss could schedule
    // two reminders.
    if (instance.Get() != this) return;
    OnAppStateChanged(hasFocus ? AppState::Foreground : AppState::Background);
    if (hasFocus) InitializeNotifications();
    else ScheduleReminder();
}

}  // namespace torvan
