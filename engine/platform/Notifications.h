#pragma once
// Local reminder notifications. A desktop has no service that holds a notification for hours
// and shows it after the program has gone, so the game keeps the one pending reminder itself:
// in the profile (the preference store, key kPendingKey), so the next start can cancel it, and
// in memory, so that if it falls due while the game still runs it is shown through the desktop's
// notification service (freedesktop notifications over the D-Bus session bus).
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/platform/LocalClock.h"

struct DBusMessage;

namespace torvan {

/// One reminder as the game asks for it.
struct LocalNotification {
    std::string title;
    std::string text;
    std::string smallIcon;
    std::string largeIcon;
    /// Handed back by the platform when the player opens the game from the notification; here
    /// it travels with the notification as a hint.
    std::string customData;
    /// Whole seconds from scheduling to showing.
    long long delaySeconds = 0;
};

/// What shows a notification that has fallen due.
class NotificationService {
public:
    virtual ~NotificationService() = default;
    /// Shows `n` now, without waiting on anything slow; false when it could not even be tried.
    virtual bool Show(const LocalNotification& n) = 0;
};

/// Records what it was asked to show (tests).
class ScriptedNotificationService final : public NotificationService {
public:
    bool Show(const LocalNotification& n) override {
        shown.push_back(n);
        return accept;
    }
    std::vector<LocalNotification> shown;
    bool accept = true;
};

/// The org.freedesktop.Notifications.Notify call for `n`: app name `appName`, the text as the
/// summary and body, the small icon as the app icon, the large icon as the "image-path" hint and
/// the custom data as "x-torvan-data"; no actions, the server's own expiry. The caller unrefs it.
/// Icons are passed as given: a name the icon theme knows or a file path.
DBusMessage* BuildNotifyMessage(const LocalNotification& n, const std::string& appName);

/// Sends notifications over the session bus from a thread of its own, so connecting and waiting
/// for the server's answer never holds up a frame. With no session bus (a headless machine) each
/// show writes one log line and the game goes on.
class DbusNotificationService final : public NotificationService {
public:
    /// `address` names the bus; empty means the session bus from the environment
    /// (DBUS_SESSION_BUS_ADDRESS, else $XDG_RUNTIME_DIR/bus). Never starts a bus of its own.
    explicit DbusNotificationService(std::string appName, std::string address = {});
    ~DbusNotificationService() override;
    bool Show(const LocalNotification& n) override;
    /// Waits until every notification handed over so far has been sent or given up on (tests).
    void Drain();
    /// The ids the server gave the notifications sent so far.
    std::vector<unsigned> sentIds() const;

private:
    void Run();
    bool SendOne(const LocalNotification& n);

    std::string appName_;
    std::string address_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<LocalNotification> queue_;
    bool busy_ = false;
    bool stop_ = false;
    std::vector<unsigned> sentIds_;
    struct Bus;
    std::unique_ptr<Bus> bus_;  // touched on the sender thread only
    std::thread thread_;
};

/// The current engine's local-notification component, made on first use.
class LocalNotifications final : public EngineSystem {
public:
    /// The profile key holding the pending reminder (a JSON object with the notification and
    /// the local time it falls due).
    static constexpr const char* kPendingKey = "PendingReminder";

    explicit LocalNotifications(Engine& engine);
    static LocalNotifications& Get();

    /// Cancels the pending reminder, the one from an earlier run included.
    void Initialize();
    /// Makes `n` the pending reminder, due `n.delaySeconds` from now on the game's wall clock
    /// (one at a time: a new one replaces the one before).
    void Schedule(const LocalNotification& n);
    /// The pending reminder and when it falls due, as the profile holds it.
    struct Pending {
        LocalNotification notification;
        LocalDateTime due;
    };
    std::optional<Pending> pending() const;

    /// What shows due reminders; the desktop's service unless a test installs another.
    void SetService(std::unique_ptr<NotificationService> service) { service_ = std::move(service); }
    NotificationService& service();

    /// Shows the pending reminder once it is due, each icon name that has an image in the
    /// assets (icons/<name>.png) given as that file's file:// address.
    void BeginFrame() override;
    /// `name` as the notification service is given it: the file:// address of
    /// icons/<name>.png in the assets when there is one, else the name itself (an icon theme's).
    std::string IconFor(const std::string& name) const;

private:
    Engine& engine_;
    std::unique_ptr<NotificationService> service_;
    // What is pending in this run (the profile says the same); none until Schedule.
    std::optional<Pending> pending_;
};

}  // namespace torvan
