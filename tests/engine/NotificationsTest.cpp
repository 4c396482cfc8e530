/*
 * Drives the reminder system through an Engine whose wall clock is set by hand, so hours of
 * waiting pass in one frame. A test schedules a reminder, moves the clock, runs Engine::Frame()
 * and looks at what reached the installed service. That service is either a recorder in memory or
 * the D-Bus one, which is tested on the message it builds, with no bus to reach, and against a
 * daemon started for the test. Order matters: the clock is set before Schedule(), since the due
 * time counts from it, and the service is installed before the frame in which the reminder falls
 * due.
 */
#include "tests/ScratchDir.h"
#include <dbus/dbus.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/LocalClock.h"
#include "engine/platform/Notifications.h"
#include "engine/prefs/PreferenceStore.h"

using namespace torvan;
namespace fs = std::filesystem;

namespace {

struct ScratchDir : torvan::test::ScratchDir {
    ScratchDir() : torvan::test::ScratchDir("torvan-reminders") {}
};

// Year and month are fixed, so adding hours late on the 24th carries into the 25th of the same
// month.
LocalDateTime At(int day, int h, int m) {
    LocalDateTime t;
    t.year = 2026;
    t.month = 12;
    t.day = day;
    t.hour = h;
    t.minute = m;
    return t;
}

LocalNotification Reminder(std::string text, long long delay) {
    LocalNotification n;
    n.title = "Torvan Road";
    n.text = std::move(text);
    n.smallIcon = "icon_1";
    n.largeIcon = "icon_0";
    n.customData = "Opened from Notification";
    n.delaySeconds = delay;
    return n;
}

// An engine on a pinned clock whose due reminders go to a recorder.
struct ReminderRun {
    // An empty dataDir is passed on as it is; giving two runs the same directory lets the second
    // find what the first left pending.
    explicit ReminderRun(const std::string& dataDir = {}) : engine(Options(dataDir)) {
        engine.System<LocalClock>().Set(At(24, 22, 0));
        auto s = std::make_unique<ScriptedNotificationService>();
        // Taken before the move, which leaves s null. The notification system owns the recorder
        // from then on, so this pointer is only borrowed.
        shown = s.get();
        notifications().SetService(std::move(s));
    }
    static Engine::Options Options(const std::string& dataDir) {
        Engine::Options o;
        o.dataDir = dataDir;
        return o;
    }
    LocalNotifications& notifications() { return engine.System<LocalNotifications>(); }
    // Moves the wall clock on by `seconds` and runs a frame there.
    void Later(double seconds) {
        engine.System<LocalClock>().Set(engine.System<LocalClock>().Now().Plus(seconds));
        engine.Frame();
    }
    Engine engine;
    ScriptedNotificationService* shown = nullptr;
};

TEST(NotificationsTest, AScheduledReminderWaitsInTheProfileAndShowsOnceWhenDue) {
    ReminderRun run;
    run.engine.Frame();
    run.notifications().Schedule(Reminder("Back on the road?", 4 * 3600));
    const auto p = run.notifications().pending();
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->notification.text, "Back on the road?");
    EXPECT_EQ(p->notification.customData, "Opened from Notification");
    EXPECT_EQ(p->notification.delaySeconds, 4 * 3600);
    // 22:00 on the 24th plus four hours is 02:00 on the 25th, so the due time has to carry over
    // midnight.
    EXPECT_EQ(p->due.day, 25);
    EXPECT_EQ(p->due.hour, 2);
    EXPECT_TRUE(run.engine.prefs().HasKey(LocalNotifications::kPendingKey));

    // 14400 - 60 = 14340 seconds leaves the reminder a minute short of due; the next 61 make
    // 14401, one second past it.
    run.Later(4 * 3600 - 60);
    EXPECT_TRUE(run.shown->shown.empty());
    run.Later(61);
    ASSERT_EQ(run.shown->shown.size(), 1u);
    EXPECT_EQ(run.shown->shown[0].title, "Torvan Road");
    EXPECT_EQ(run.shown->shown[0].text, "Back on the road?");
    // The game's own icons go as the files it ships.
    const auto uri = [&](const char* file) {
        // Joins the path without percent-encoding, so it matches only while the asset path has no
        // characters that need it; the icon test below covers a space.
        return "file://" + fs::weakly_canonical(run.engine.AssetPath(file)).string();
    };
    EXPECT_EQ(run.shown->shown[0].smallIcon, uri("icons/icon_1.png"));
    EXPECT_EQ(run.shown->shown[0].largeIcon, uri("icons/icon_0.png"));
    EXPECT_TRUE(fs::is_regular_file(run.engine.AssetPath("icons/icon_1.png")));
    EXPECT_TRUE(fs::is_regular_file(run.engine.AssetPath("icons/icon_0.png")));
    // Showing must clear both the pending value and its stored key, or a later frame or run could
    // show the reminder again.
    EXPECT_FALSE(run.notifications().pending().has_value());
    EXPECT_FALSE(run.engine.prefs().HasKey(LocalNotifications::kPendingKey));
    run.Later(3600);
    EXPECT_EQ(run.shown->shown.size(), 1u);

    // A later schedule replaces the one before: one reminder pending at a time.
    run.notifications().Schedule(Reminder("first", 3600));
    run.notifications().Schedule(Reminder("second", 2 * 3600));
    // Three hours is past both due times, one hour and two, so a surviving "first" would make the
    // count three.
    run.Later(3 * 3600);
    ASSERT_EQ(run.shown->shown.size(), 2u);
    EXPECT_EQ(run.shown->shown[1].text, "second");
}

TEST(NotificationsTest, InitialisingCancelsThePendingReminderOfThisRunAndOfTheLastOne) {
    {  // in the same run
        ReminderRun run;
        run.notifications().Schedule(Reminder("never", 4 * 3600));
        run.notifications().Initialize();
        EXPECT_FALSE(run.notifications().pending().has_value());
        run.Later(6 * 3600);
        EXPECT_TRUE(run.shown->shown.empty());
    }
    ScratchDir dir;
    {  // left pending when the game quit
        ReminderRun run(dir.path);
        run.notifications().Schedule(Reminder("from last night", 5 * 3600));
    }
    {
        // Constructing an engine on the same directory brings the reminder back but does not
        // cancel it; only the Initialize() call below does.
        ReminderRun run(dir.path);
        const auto p = run.notifications().pending();
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(p->notification.text, "from last night");
        run.notifications().Initialize();
        EXPECT_FALSE(run.notifications().pending().has_value());
    }
    {
        // A third engine shows that the cancellation reached the stored profile and not just the
        // memory of the run before.
        ReminderRun run(dir.path);
        EXPECT_FALSE(run.notifications().pending().has_value());
        // Nor does this run show the old one, however late it is.
        run.Later(24 * 3600);
        EXPECT_TRUE(run.shown->shown.empty());
    }
}

TEST(NotificationsTest, IconsWithAnImageInTheAssetsGoAsFileAddresses) {
    ScratchDir dir;
    // The space in the name makes the expected address depend on percent-encoding.
    const std::string assets = dir.path + "/my assets";
    fs::create_directories(assets + "/icons");
    // The temporary stream closes the file at the end of the statement, before the engine looks
    // for it. Its three bytes are no real image, so the lookup can't depend on decoding it.
    std::ofstream(assets + "/icons/icon_0.png") << "png";
    Engine::Options o;
    o.assetDir = assets;
    Engine engine(o);
    const std::string encodedDir = "file://" + fs::weakly_canonical(dir.path).string() + "/my%20assets";
    struct Case {
        // name goes in, given is what IconFor must return. "../icons/icon_0" would lead to the
        // existing file, yet must come back unchanged.
        std::string name, given;
    } cases[] = {
        {"icon_0", encodedDir + "/icons/icon_0.png"},
        {"icon_1", "icon_1"},  // no image shipped: the icon theme may know the name
        {"dialog-information", "dialog-information"},
        {"/usr/share/pixmaps/x.png", "/usr/share/pixmaps/x.png"},
        {"file:///tmp/x.png", "file:///tmp/x.png"},
        {"../icons/icon_0", "../icons/icon_0"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(engine.System<LocalNotifications>().IconFor(c.name), c.given) << c.name;
}

// Reads the arguments of a Notify call back with libdbus's own iterators.
struct NotifyArgs {
    std::string signature, appName, appIcon, summary, body;
    // 99 here and 0 for the timeout differ from the expected 0 and -1, so a value that was never
    // read fails the test.
    unsigned replacesId = 99;
    int expireTimeout = 0;
    std::vector<std::string> actions;
    std::map<std::string, std::string> hints;
};

NotifyArgs ReadNotify(DBusMessage* msg) {
    NotifyArgs a;
    a.signature = dbus_message_get_signature(msg);
    // The reads below rely on these exact types in this order. On any other signature only the
    // signature is returned, and the caller's check on it fails.
    if (a.signature != "susssasa{sv}i") return a;
    DBusMessageIter it;
    dbus_message_iter_init(msg, &it);
    auto str = [&](DBusMessageIter* i) {
        const char* s = nullptr;
        dbus_message_iter_get_basic(i, &s);
        // The pointer from libdbus points into the message, so the copy is what lets the caller
        // release the message afterwards.
        return std::string(s);
    };
    a.appName = str(&it);
    dbus_message_iter_next(&it);
    dbus_message_iter_get_basic(&it, &a.replacesId);
    dbus_message_iter_next(&it);
    a.appIcon = str(&it);
    dbus_message_iter_next(&it);
    a.summary = str(&it);
    dbus_message_iter_next(&it);
    a.body = str(&it);
    dbus_message_iter_next(&it);
    DBusMessageIter arr;
    dbus_message_iter_recurse(&it, &arr);
    // An empty array yields no string type at once, so the loop then runs zero times.
    while (dbus_message_iter_get_arg_type(&arr) == DBUS_TYPE_STRING) {
        a.actions.push_back(str(&arr));
        dbus_message_iter_next(&arr);
    }
    // Walking the inner iterator doesn't move the outer one, which still has to step past the
    // array.
    dbus_message_iter_next(&it);
    dbus_message_iter_recurse(&it, &arr);
    while (dbus_message_iter_get_arg_type(&arr) == DBUS_TYPE_DICT_ENTRY) {
        DBusMessageIter entry, variant;
        dbus_message_iter_recurse(&arr, &entry);
        const std::string key = str(&entry);
        dbus_message_iter_next(&entry);
        dbus_message_iter_recurse(&entry, &variant);
        // A value of another type becomes a marker, so the comparison of hints fails instead of a
        // non-string being read as a pointer.
        a.hints[key] = dbus_message_iter_get_arg_type(&variant) == DBUS_TYPE_STRING ? str(&variant) : "<not a string>";
        dbus_message_iter_next(&arr);
    }
    dbus_message_iter_next(&it);
    dbus_message_iter_get_basic(&it, &a.expireTimeout);
    return a;
}

TEST(NotificationsTest, TheNotifyCallCarriesTheReminder) {
    struct Case {
        const char* what;
        LocalNotification n;
        // Kept apart from n.text because the two can differ: the lone byte E9 in the last case
        // must arrive as EF BF BD, the UTF-8 form of U+FFFD.
        std::string body;
        std::map<std::string, std::string> hints;
    } cases[] = {
        {"the reminder as scheduled",
         Reminder("The sun is up. Drive on!", 4 * 3600),
         "The sun is up. Drive on!",
         {{"image-path", "icon_0"}, {"x-torvan-data", "Opened from Notification"}}},
        {"no large icon, no data: no hints", [] {
             LocalNotification n = Reminder("Plain", 0);
             n.largeIcon.clear();
             n.customData.clear();
             return n;
         }(), "Plain", {}},
        // libdbus would refuse these bytes, and by default abort the program.
        {"a text that is not UTF-8", Reminder("caf\xe9", 0), "caf\xEF\xBF\xBD",
         {{"image-path", "icon_0"}, {"x-torvan-data", "Opened from Notification"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DBusMessage* msg = BuildNotifyMessage(c.n, "Torvan Road");
        ASSERT_NE(msg, nullptr);
        EXPECT_STREQ(dbus_message_get_destination(msg), "org.freedesktop.Notifications");
        EXPECT_STREQ(dbus_message_get_path(msg), "/org/freedesktop/Notifications");
        EXPECT_STREQ(dbus_message_get_interface(msg), "org.freedesktop.Notifications");
        EXPECT_STREQ(dbus_message_get_member(msg), "Notify");
        const NotifyArgs a = ReadNotify(msg);
        // Everything needed has been copied by now, and releasing before the next ASSERT keeps an
        // early return from leaking the message.
        dbus_message_unref(msg);
        ASSERT_EQ(a.signature, "susssasa{sv}i");
        EXPECT_EQ(a.appName, "Torvan Road");
        EXPECT_EQ(a.replacesId, 0u);
        // The message carries icon names as given; turning them into file addresses is not part of
        // building it.
        EXPECT_EQ(a.appIcon, c.n.smallIcon);
        EXPECT_EQ(a.summary, c.n.title);
        EXPECT_EQ(a.body, c.body);
        EXPECT_TRUE(a.actions.empty());
        EXPECT_EQ(a.hints, c.hints);
        EXPECT_EQ(a.expireTimeout, -1);
    }
}

TEST(NotificationsTest, WithNoBusToReachAShowIsLoggedAndTheGameGoesOn) {
    LogCapture log;
    {
        DbusNotificationService service("Torvan Road", "unix:path=/nonexistent/torvan-test-bus");
        // True even though the address can't be reached: the result doesn't report delivery, which
        // shows in the log and the list of ids.
        EXPECT_TRUE(service.Show(Reminder("nobody hears", 0)));
        service.Drain();
        EXPECT_TRUE(service.sentIds().empty());
    }
    EXPECT_TRUE(log.Contains("can't reach the session bus"));
}

// A private bus (dbus-daemon) with the test playing the desktop's notification server on it.
class PrivateBus {
public:
    // On failure address_ stays empty, whether the daemon is absent, the pipe or fork fails, or
    // the daemon exits before printing; the test then skips.
    PrivateBus() {
        if (access("/usr/bin/dbus-daemon", X_OK) != 0) return;
        config_ = dir_.path + "/bus.conf";
        std::ofstream(config_) << "<busconfig><type>session</type><listen>unix:path=" << dir_.path
                               << "/bus</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                  "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/><allow own=\"*\"/>"
                                  "</policy></busconfig>";
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            // The daemon prints its address on descriptor 1, which is now the pipe the parent
            // reads.
            dup2(out[1], 1);
            close(out[0]);
            // Its complaints about fd limits in a sandbox are no business of this test's.
            if (int null = open("/dev/null", O_WRONLY); null >= 0) dup2(null, 2);
            execl("/usr/bin/dbus-daemon", "dbus-daemon", "--nofork", "--print-address=1",
                  ("--config-file=" + config_).c_str(), static_cast<char*>(nullptr));
            // Reached only if execl fails. _exit skips the exit handlers and stream flushing that
            // belong to the parent.
            _exit(127);
        }
        // While the parent held the write end, the read below would never see end of file if the
        // daemon died without printing.
        close(out[1]);
        char buf[512];
        // The address may arrive in pieces, so reading goes on until a newline, end of file or an
        // error.
        std::string line;
        ssize_t n;
        while (line.find('\n') == std::string::npos && (n = read(out[0], buf, sizeof buf)) > 0) line.append(buf, n);
        close(out[0]);
        if (auto nl = line.find('\n'); nl != std::string::npos) address_ = line.substr(0, nl);
    }
    ~PrivateBus() {
        // The guard matters: kill with -1 would signal every process this user may signal. Waiting
        // reaps the daemon and makes sure it has ended before dir_ is destroyed.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    const std::string& address() const { return address_; }

private:
    ScratchDir dir_;
    std::string config_, address_;
    pid_t pid_ = -1;
};

TEST(NotificationsTest, ADueReminderReachesTheNotificationServerOnTheBus) {
    PrivateBus bus;
    if (bus.address().empty()) GTEST_SKIP() << "dbus-daemon is not installed";
    DBusError err;
    dbus_error_init(&err);
    DBusConnection* server = dbus_connection_open_private(bus.address().c_str(), &err);
    ASSERT_NE(server, nullptr) << err.message;
    // A connection opened by address has not yet joined the bus; it must register before it can
    // ask for a name.
    ASSERT_TRUE(dbus_bus_register(server, &err)) << err.message;
    // The name has to be owned before the frame below sends its call, and without queueing the
    // request either gets it now or fails.
    ASSERT_EQ(dbus_bus_request_name(server, "org.freedesktop.Notifications", DBUS_NAME_FLAG_DO_NOT_QUEUE, &err),
              DBUS_REQUEST_NAME_REPLY_PRIMARY_OWNER);

    auto service = std::make_unique<DbusNotificationService>("Torvan Road", bus.address());
    DbusNotificationService* dbus = service.get();
    Engine engine;
    engine.System<LocalClock>().Set(At(24, 22, 0));
    engine.System<LocalNotifications>().SetService(std::move(service));
    engine.System<LocalNotifications>().Schedule(Reminder("Fuel up and drive on!", 4 * 3600));
    // Exactly the due time, 22:00 plus four hours, so a reminder must count as due at that moment
    // and not just after it.
    engine.System<LocalClock>().Set(At(25, 2, 0));
    engine.Frame();

    // Serve the one call as a notification server would, answering with its id.
    NotifyArgs got;
    // At most 200 waits of 50 ms, about ten seconds, so a call that never comes fails the checks
    // instead of hanging the test.
    for (int i = 0; i < 200 && got.signature.empty(); ++i) {
        dbus_connection_read_write(server, 50);
        // One read can bring several messages, including the bus's own signals, so the queue is
        // emptied each time and each message released.
        while (DBusMessage* m = dbus_connection_pop_message(server)) {
            if (dbus_message_is_method_call(m, "org.freedesktop.Notifications", "Notify")) {
                got = ReadNotify(m);
                DBusMessage* reply = dbus_message_new_method_return(m);
                const dbus_uint32_t id = 42;
                dbus_message_append_args(reply, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID);
                dbus_connection_send(server, reply, nullptr);
                // Sending only queues the reply; flushing writes it out before the loop ends and
                // nothing more is done on this connection.
                dbus_connection_flush(server);
                dbus_message_unref(reply);
            }
            dbus_message_unref(m);
        }
    }
    // Comes after the reply is out, because this same thread plays the server that answers the
    // call.
    dbus->Drain();
    EXPECT_EQ(got.summary, "Torvan Road");
    EXPECT_EQ(got.body, "Fuel up and drive on!");
    EXPECT_EQ(got.hints["x-torvan-data"], "Opened from Notification");
    EXPECT_EQ(dbus->sentIds(), std::vector<unsigned>{42});
    // A private connection must be closed explicitly before its last reference is dropped.
    dbus_connection_close(server);
    dbus_connection_unref(server);
}

}  // namespace
