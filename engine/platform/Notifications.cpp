/*
 * Keeps one pending reminder, in memory and in the preference store, and shows it once the local
 * clock reaches its due time. Schedule writes both copies; BeginFrame polls the one in memory,
 * removes both when it is due and hands the notification to a service. The default service queues
 * it for a sender thread, which opens the bus connection when first needed and makes a blocking
 * Notify call. Callers and that thread share the queue, the busy and stop flags and the sent ids,
 * all under one mutex.
 */
#include "engine/platform/Notifications.h"

#include <dbus/dbus.h>
#include <sys/stat.h>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Application.h"
#include "engine/prefs/PreferenceStore.h"

namespace torvan {

namespace fs = std::filesystem;

// --- the Notify message --------------------------------------------------------------------

namespace {

constexpr const char* kBusName = "org.freedesktop.Notifications";
constexpr const char* kObjectPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
// The server's answer: a notification id. Servers answer at once; this only bounds a hung one.
constexpr int kReplyTimeoutMs = 5000;

// libdbus takes the address of the value, which for a string means a pointer to the char pointer.
// It copies the bytes into the message, so `s` need only last for this call.
bool AppendString(DBusMessageIter* it, const std::string& s) {
    const char* p = s.c_str();
    return dbus_message_iter_append_basic(it, DBUS_TYPE_STRING, &p);
}

// Writes one dictionary entry: the key, then a variant wrapping the string. Containers close
// innermost first, and each one opened is closed even when an append inside it failed.
bool AppendStringHint(DBusMessageIter* dict, const char* key, const std::string& value) {
    DBusMessageIter entry, variant;
    if (!dbus_message_iter_open_container(dict, DBUS_TYPE_DICT_ENTRY, nullptr, &entry)) return false;
    bool ok = dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &key) &&
              dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, DBUS_TYPE_STRING_AS_STRING, &variant);
    if (ok) {
        ok = AppendString(&variant, value);
        ok = dbus_message_iter_close_container(&entry, &variant) && ok;
    }
    return dbus_message_iter_close_container(dict, &entry) && ok;
}

}  // namespace

// Arguments go on the wire in the order they are appended, and Notify expects name, replaced id,
// icon, summary, body, actions, hints, timeout. Moving a step below changes the message's
// signature.
DBusMessage* BuildNotifyMessage(const LocalNotification& n, const std::string& appName) {
    DBusMessage* msg = dbus_message_new_method_call(kBusName, kObjectPath, kInterface, "Notify");
    if (!msg) return nullptr;
    // libdbus refuses (and by default aborts on) strings that are not UTF-8; settings may hold any bytes.
    const std::string name = ToValidUtf8(appName), icon = ToValidUtf8(n.smallIcon), title = ToValidUtf8(n.title),
                      body = ToValidUtf8(n.text), image = ToValidUtf8(n.largeIcon), data = ToValidUtf8(n.customData);
    // Zero asks for a new notification instead of replacing an earlier one.
    const dbus_uint32_t replacesId = 0;
    const dbus_int32_t expireTimeout = -1;  // the server's default
    DBusMessageIter args, actions, hints;
    dbus_message_iter_init_append(msg, &args);
    bool ok = AppendString(&args, name) && dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &replacesId) &&
              AppendString(&args, icon) && AppendString(&args, title) && AppendString(&args, body);
    // Opened and closed with nothing in it: the actions array must be present even when empty.
    if (ok && dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, DBUS_TYPE_STRING_AS_STRING, &actions))
        ok = dbus_message_iter_close_container(&args, &actions);
    else
        ok = false;
    if (ok && dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &hints)) {
        if (!image.empty()) ok = AppendStringHint(&hints, "image-path", image);
        if (ok && !data.empty()) ok = AppendStringHint(&hints, "x-torvan-data", data);
        // The close comes before `&& ok` so that it runs even when a hint could not be added.
        ok = dbus_message_iter_close_container(&args, &hints) && ok;
    } else {
        ok = false;
    }
    ok = ok && dbus_message_iter_append_basic(&args, DBUS_TYPE_INT32, &expireTimeout);
    if (!ok) {  // only when memory runs out
        dbus_message_unref(msg);
        return nullptr;
    }
    return msg;
}

// --- the desktop's service -----------------------------------------------------------------

struct DbusNotificationService::Bus {
    DBusConnection* connection = nullptr;
    // Set when connecting fails, so later sends skip the attempt; cleared when a working
    // connection is lost.
    bool triedAndFailed = false;
    ~Bus() {
        // A private connection has to be closed explicitly before its last reference is dropped.
        if (connection) {
            dbus_connection_close(connection);
            dbus_connection_unref(connection);
        }
    }
};

namespace {

// The session bus the desktop runs, without libdbus's autolaunch (which would start a bus of
// its own on an X display that has none).
std::string SessionBusAddress() {
    if (const char* a = std::getenv("DBUS_SESSION_BUS_ADDRESS"); a && *a) return a;
    if (const char* dir = std::getenv("XDG_RUNTIME_DIR"); dir && *dir) {
        const std::string path = std::string(dir) + "/bus";
        struct stat st {};
        // A leftover ordinary file at this path doesn't count; only a socket can be connected to.
        if (::stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) return "unix:path=" + path;
    }
    return {};
}

}  // namespace

DbusNotificationService::DbusNotificationService(std::string appName, std::string address)
    : appName_(std::move(appName)), address_(std::move(address)), bus_(std::make_unique<Bus>()) {
    // Threading is set up in libdbus before the sender starts. The thread starts in the body, when
    // the mutex, queue and bus that Run uses all exist.
    dbus_threads_init_default();
    thread_ = std::thread([this] { Run(); });
}

DbusNotificationService::~DbusNotificationService() {
    {
        // Set under the lock, so Run can't test its condition, miss the change and then sleep
        // through the wake-up.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_one();
    // A send already under way is waited for, so quitting can be held up by as much as the reply
    // timeout. Only after the join may the members Run uses be destroyed.
    thread_.join();
}

// True means queued, not shown. What goes wrong later on the sender thread appears only in the
// log.
bool DbusNotificationService::Show(const LocalNotification& n) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(n);
    }
    wake_.notify_one();
    return true;
}

void DbusNotificationService::Drain() {
    std::unique_lock lock(mutex_);
    // An empty queue isn't enough: the last notification may have been popped and still be on its
    // way, which busy_ tells.
    idle_.wait(lock, [&] { return queue_.empty() && !busy_; });
}

std::vector<unsigned> DbusNotificationService::sentIds() const {
    std::lock_guard lock(mutex_);
    return sentIds_;
}

void DbusNotificationService::Run() {
    for (;;) {
        LocalNotification n;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return !queue_.empty() || stop_; });
            // Stopping drops what is left: the game is quitting, and the reminder was meant for
            // a player who had left it.
            if (stop_) return;
            n = std::move(queue_.front());
            queue_.pop_front();
            // Set under the same lock as the pop, so Drain can't see an empty queue and an idle
            // sender in between.
            busy_ = true;
        }
        // Called without the lock, so Show never waits on the bus. SendOne also takes the mutex to
        // record the id and would deadlock if it were held here.
        SendOne(n);
        {
            std::lock_guard lock(mutex_);
            busy_ = false;
        }
        idle_.notify_all();
    }
}

bool DbusNotificationService::SendOne(const LocalNotification& n) {
    Bus& bus = *bus_;
    if (!bus.connection && !bus.triedAndFailed) {
        const std::string address = address_.empty() ? SessionBusAddress() : address_;
        if (address.empty()) {
            Log::Info("Notifications: no session bus, so the reminder \"" + n.text + "\" is not shown");
            return false;  // asked again at the next show: a bus may have come up
        }
        DBusError err;
        dbus_error_init(&err);
        // Private, not shared, so that closing it can't cut off another user of the same bus in
        // this process.
        bus.connection = dbus_connection_open_private(address.c_str(), &err);
        // The bus takes no calls from a connection that hasn't registered, so failing here is
        // handled like failing to connect.
        if (bus.connection && !dbus_bus_register(bus.connection, &err)) {
            dbus_connection_close(bus.connection);
            dbus_connection_unref(bus.connection);
            bus.connection = nullptr;
        }
        if (!bus.connection) {
            Log::Info(std::string("Notifications: can't reach the session bus (") +
                      (dbus_error_is_set(&err) ? err.message : "unknown error") + ")");
            dbus_error_free(&err);
            bus.triedAndFailed = true;
            return false;
        }
        // A bus that goes away must not end the game.
        dbus_connection_set_exit_on_disconnect(bus.connection, FALSE);
    }
    if (!bus.connection) {
        Log::Info("Notifications: no session bus, so the reminder \"" + n.text + "\" is not shown");
        return false;
    }
    DBusMessage* msg = BuildNotifyMessage(n, appName_);
    if (!msg) return false;
    DBusError err;
    dbus_error_init(&err);
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus.connection, msg, kReplyTimeoutMs, &err);
    dbus_message_unref(msg);
    if (!reply) {
        Log::Info(std::string("Notifications: the desktop did not take the reminder (") +
                  (dbus_error_is_set(&err) ? err.message : "no answer") + ")");
        dbus_error_free(&err);
        // An error reply or a timeout on a live connection leaves it in place for the next send;
        // only a lost one is let go.
        if (!dbus_connection_get_is_connected(bus.connection)) {
            dbus_connection_close(bus.connection);
            dbus_connection_unref(bus.connection);
            bus.connection = nullptr;
            bus.triedAndFailed = false;  // try a fresh connection next time
        }
        return false;
    }
    dbus_uint32_t id = 0;
    // A reply without a readable id is recorded as 0, and the notification still counts as shown.
    if (!dbus_message_get_args(reply, &err, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID)) dbus_error_free(&err);
    dbus_message_unref(reply);
    {
        std::lock_guard lock(mutex_);
        sentIds_.push_back(id);
    }
    Log::Info("Notifications: showed the reminder \"" + n.text + "\"");
    return true;
}

// --- the component -------------------------------------------------------------------------

namespace {

// Wall-clock seconds since the start of 1970, with no zone applied: 1970-01-02T01:00:00 gives
// 86400 + 3600 = 90000. Meant for comparing two wall times, not for comparing with system time.
double WallSeconds(const LocalDateTime& t) {
    const auto days = std::chrono::sys_days(std::chrono::year_month_day(
        std::chrono::year(t.year), std::chrono::month(static_cast<unsigned>(t.month)),
        std::chrono::day(static_cast<unsigned>(t.day))));
    return static_cast<double>(days.time_since_epoch().count()) * 86400.0 + t.SecondsSinceMidnight();
}

// Drops the fraction of the second and yields the form ParseLocalDateTime reads back in pending().
std::string FormatLocal(const LocalDateTime& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  static_cast<int>(t.second));
    return text;
}

}  // namespace

LocalNotifications::LocalNotifications(Engine& engine) : engine_(engine) {}

LocalNotifications& LocalNotifications::Get() { return Engine::Current()->System<LocalNotifications>(); }

NotificationService& LocalNotifications::service() {
    // Made on demand, so there is no sender thread until a reminder falls due or someone asks for
    // the service, and none at all if SetService installed another first.
    if (!service_) service_ = std::make_unique<DbusNotificationService>(Application::productName);
    return *service_;
}

void LocalNotifications::Initialize() {
    pending_.reset();
    PreferenceStore& prefs = engine_.prefs();
    // The store is checked separately because a reminder left by an earlier run is there without
    // ever having been in pending_.
    if (prefs.HasKey(kPendingKey)) {
        prefs.DeleteKey(kPendingKey);
        Log::Info("Notifications: cancelled the pending reminder");
    }
}

void LocalNotifications::Schedule(const LocalNotification& n) {
    const LocalDateTime now = engine_.System<LocalClock>().Now();
    Pending p{n, now.Plus(static_cast<double>(n.delaySeconds))};
    // With a delay of 90, 23:59:00.7 leads to 00:00:30.7 the next day, cut to 00:00:30, so a
    // reminder can come up to a second early.
    p.due.second = static_cast<int>(p.due.second);  // kept to the whole second, as stored
    // dump() throws on text that is not UTF-8, so each string is made valid before it goes in.
    const nlohmann::json record = {{"title", ToValidUtf8(n.title)},
                                   {"text", ToValidUtf8(n.text)},
                                   {"smallIcon", ToValidUtf8(n.smallIcon)},
                                   {"largeIcon", ToValidUtf8(n.largeIcon)},
                                   {"customData", ToValidUtf8(n.customData)},
                                   {"delaySeconds", n.delaySeconds},
                                   {"due", FormatLocal(p.due)}};
    engine_.prefs().SetString(kPendingKey, record.dump());
    pending_ = std::move(p);
}

std::optional<LocalNotifications::Pending> LocalNotifications::pending() const {
    const std::string stored = engine_.prefs().GetString(kPendingKey);
    if (stored.empty()) return std::nullopt;
    // With exceptions turned off, malformed text gives a discarded value, which is not an object,
    // so a damaged record reads as nothing pending.
    const nlohmann::json j = nlohmann::json::parse(stored, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    // A missing or wrongly typed text becomes empty; only an unreadable due time rejects the whole
    // record.
    auto text = [&](const char* key) {
        auto it = j.find(key);
        return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    const auto due = ParseLocalDateTime(text("due"));
    if (!due) return std::nullopt;
    Pending p;
    p.notification.title = text("title");
    p.notification.text = text("text");
    p.notification.smallIcon = text("smallIcon");
    p.notification.largeIcon = text("largeIcon");
    p.notification.customData = text("customData");
    if (auto it = j.find("delaySeconds"); it != j.end() && it->is_number_integer())
        p.notification.delaySeconds = it->get<long long>();
    p.due = *due;
    return p;
}

std::string LocalNotifications::IconFor(const std::string& name) const {
    // A slash or colon marks a path or an address, which is passed on unchanged.
    if (name.empty() || name.find_first_of("/:") != std::string::npos) return name;
    std::error_code ec;
    const fs::path file = fs::weakly_canonical(engine_.AssetPath("icons/" + name + ".png"), ec);
    if (ec || !fs::is_regular_file(file, ec)) return name;
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    // Unsigned, because isalnum is undefined for negative values and `c >> 4` must stay within
    // kHex. A space, 0x20, becomes %20.
    for (unsigned char c : file.string()) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 15];
        }
    }
    return uri;
}

void LocalNotifications::BeginFrame() {
    if (!pending_) return;
    if (WallSeconds(engine_.System<LocalClock>().Now()) < WallSeconds(pending_->due)) return;
    // Both copies go before Show is called, so a reminder is tried once whatever comes back. Icons
    // are resolved only now, so the profile keeps the plain names.
    LocalNotification n = std::move(pending_->notification);
    pending_.reset();
    engine_.prefs().DeleteKey(kPendingKey);
    n.smallIcon = IconFor(n.smallIcon);
    n.largeIcon = IconFor(n.largeIcon);
    service().Show(n);
}

}  // namespace torvan
