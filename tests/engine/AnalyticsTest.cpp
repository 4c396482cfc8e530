/*
 * Checks how analytics events become JSON lines and how those lines get to their output. The
 * client stamps an event with the engine's local clock and queues it, and a writer thread passes
 * the lines on to an output, either a file in the data directory or a recorder held in memory.
 * Flushing the client or destroying the engine drains the queue, so tests read results only after
 * one of the two. The dependency check is separate from this path and answers through the engine's
 * frames.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/LocalClock.h"

using namespace torvan;
namespace fs = std::filesystem;

namespace {

// A new directory for one test, removed with its contents at the end. It has to be declared before
// an engine that writes into it, so that it goes last.
struct ScratchDir {
    ScratchDir() {
        std::string pattern = (fs::temp_directory_path() / "torvan-analytics-XXXXXX").string();
        // Replaces the X's in place, so the buffer must be writable and the real name is known
        // only after the call.
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path = pattern;
    }
    ~ScratchDir() {
        // With an error code the removal does not throw, which in a destructor would end the whole
        // test program.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string File() const { return path + "/" + AnalyticsClient::kFileName; }
    std::string path;
};

// Line ends are dropped. A file that is missing gives an empty list, which the callers' size
// checks then catch.
std::vector<std::string> ReadLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

Engine::Options WithDataDir(const std::string& dir) {
    Engine::Options o;
    o.dataDir = dir;
    return o;
}

// The day is fixed, so expected timestamps vary only in the time; fractions of a second become the
// milliseconds, 0.25 giving .250.
LocalDateTime At(int h, int m, double s) {
    LocalDateTime t;
    t.year = 2026;
    t.month = 12;
    t.day = 24;
    t.hour = h;
    t.minute = m;
    t.second = s;
    return t;
}

TEST(AnalyticsTest, EachEventIsOneJsonLineWithItsParametersInOrder) {
    EXPECT_EQ(AnalyticsEventLine(At(14, 0, 0.25), "SpinComplete",
                                 {{"ScreenName", "SpinWheel"}, {"SpinReward", "50"}}),
              R"({"time":"2026-12-24T14:00:00.250","event":"SpinComplete","params":[)"
              R"({"name":"ScreenName","value":"SpinWheel"},{"name":"SpinReward","value":"50"}]})");

    // Whatever the texts hold, the line parses back to them (bad UTF-8 read as U+FFFD).
    struct Case {
        const char* what;
        // Texts with a nul byte are built with an explicit length, since a string made from the
        // bare literal would stop at the nul.
        std::string event;
        std::vector<AnalyticsParameter> params;
        std::string eventReadBack;
        // Each bad byte turns into its own U+FFFD: the two bytes of a cut-off character give two,
        // the three of an encoded surrogate give three. Valid text comes back unchanged.
        std::vector<std::string> valuesReadBack;
    } cases[] = {
        {"no parameters", "Start", {}, "Start", {}},
        {"quotes, backslashes, line breaks",
         "Say \"hi\"\n",
         {{"path", "C:\\road\\"}, {"tab", "a\tb\r"}},
         "Say \"hi\"\n",
         {"C:\\road\\", "a\tb\r"}},
        {"control characters", std::string("a\x01z", 3), {{"nul", std::string("x\0y", 3)}}, "a\x01z",
         {std::string("x\0y", 3)}},
        {"other languages kept as they are", "Настройки", {{"язык", "中文"}}, "Настройки", {"中文"}},
        {"bytes that are not UTF-8",
         "bad\xff",
         {{"cut", "\xe4\xb8"}, {"surrogate", "\xed\xa0\x80"}},
         "bad\xEF\xBF\xBD",
         {"\xEF\xBF\xBD\xEF\xBF\xBD", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}},
        {"a repeated name keeps both", "Twice", {{"k", "1"}, {"k", "2"}}, "Twice", {"1", "2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string line = AnalyticsEventLine(At(9, 5, 7.5), c.event, c.params);
        // A raw line break inside a value would split one event over two lines for whoever reads
        // the file line by line.
        EXPECT_EQ(line.find('\n'), std::string::npos);
        const auto j = nlohmann::json::parse(line);  // throws on anything but valid JSON and UTF-8
        EXPECT_EQ(j.at("time"), "2026-12-24T09:05:07.500");
        EXPECT_EQ(j.at("event").get<std::string>(), c.eventReadBack);
        ASSERT_EQ(j.at("params").size(), c.params.size());
        for (std::size_t i = 0; i < c.params.size(); ++i) {
            EXPECT_EQ(j["params"][i].at("value").get<std::string>(), c.valuesReadBack[i]) << i;
            // Names have no expected text in the table, so the expectation is worked out with the
            // same UTF-8 repair.
            EXPECT_EQ(j["params"][i].at("name").get<std::string>(), ToValidUtf8(c.params[i].name)) << i;
        }
    }
    // The last millisecond of a minute never becomes a 60th second.
    EXPECT_EQ(nlohmann::json::parse(AnalyticsEventLine(At(23, 59, 59.9996), "e", {}))["time"],
              "2026-12-24T23:59:59.999");
}

TEST(AnalyticsTest, EventsReachTheDataDirectoryInOrderAndNoneIsLostWhenTheEngineStops) {
    ScratchDir dir;
    constexpr int kEvents = 5000;
    {
        // The inner block destroys the engine before the file is read, and that destruction is
        // what is under test.
        Engine engine(WithDataDir(dir.path));
        // Set before the frame, which then moves the clock on by 0.02 s. No frame runs during the
        // logging, so the first line reads 14:00:00.020.
        engine.System<LocalClock>().Set(At(14, 0, 0));
        engine.Frame();
        AnalyticsClient& client = AnalyticsClient::Get();
        EXPECT_EQ(client.DefaultInstance().path, dir.File());
        for (int i = 0; i < kEvents; ++i)
            client.LogEvent("Tick", {{"index", std::to_string(i)}, {"half", i % 2 ? "odd" : "even"}});
        // No flush: the engine going must write out whatever the writer has not yet.
    }
    auto lines = ReadLines(dir.File());
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kEvents));
    for (int i = 0; i < kEvents; ++i) {
        const auto j = nlohmann::json::parse(lines[static_cast<std::size_t>(i)]);
        // The index is checked against the line's place, so a lost, doubled or swapped event fails
        // at the first line it affects.
        ASSERT_EQ(j["params"][0]["value"], std::to_string(i)) << "line " << i;
        ASSERT_EQ(j["params"][1]["value"], i % 2 ? "odd" : "even") << "line " << i;
    }
    EXPECT_EQ(nlohmann::json::parse(lines[0])["time"], "2026-12-24T14:00:00.020");

    // The next run adds to the file.
    {
        Engine engine(WithDataDir(dir.path));
        AnalyticsClient::Get().LogEvent("Again", {});
    }
    lines = ReadLines(dir.File());
    // 5000 + 1: opening the file again must append and not truncate.
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(kEvents + 1));
    EXPECT_EQ(nlohmann::json::parse(lines.back())["event"], "Again");
}

TEST(AnalyticsTest, LoggingGoesOnWhileTheWriterIsStuckOnTheDisk) {
    Engine engine;
    auto recorder = std::make_unique<AnalyticsRecorder>();
    AnalyticsRecorder* rec = recorder.get();
    // Held before the client gets the recorder, so that the very first write is caught.
    rec->HoldWrites(true);
    AnalyticsClient& client = AnalyticsClient::Get();
    // The client owns the recorder from here on; `rec` only looks into it.
    client.SetOutput(std::move(recorder));

    client.LogEvent("First", {});
    // Wait for the writer to be stuck inside its first write (bounded: it never takes long).
    for (int i = 0; i < 2000 && !rec->WriteHeld(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(rec->WriteHeld());
    // Had any of these waited on the writer, this thread would never get past them.
    for (int i = 0; i < 300; ++i) client.LogEvent("Queued", {{"i", std::to_string(i)}});
    // A zero wait makes this a plain question: the writer is still held, so the queue can't be
    // empty and the call returns false at once.
    EXPECT_FALSE(client.Flush(std::chrono::milliseconds(0)));
    EXPECT_TRUE(rec->Lines().empty());

    rec->HoldWrites(false);
    // The ten seconds are only an upper limit, so that a stuck writer fails the test instead of
    // hanging it.
    ASSERT_TRUE(client.Flush(std::chrono::seconds(10)));
    const auto lines = rec->Lines();
    ASSERT_EQ(lines.size(), 301u);
    EXPECT_EQ(nlohmann::json::parse(lines[0])["event"], "First");
    // "First" takes place 0, so place 300 holds the last queued event, whose i is 299.
    EXPECT_EQ(nlohmann::json::parse(lines[300])["params"][0]["value"], "299");
    // Writing on the logging thread would let a slow disk hold up the game.
    for (std::thread::id id : rec->WriterThreads()) EXPECT_NE(id, std::this_thread::get_id());
    EXPECT_EQ(client.logged(), 301u);
}

// Asks for the dependency check from its Update, as a component does.
class AsksForDependencies : public Component {
public:
    void Update() override {
        // Update runs on each frame, and a second request would overwrite the frame numbers being
        // compared.
        if (asked) return;
        asked = true;
        askedIn = Time::frameCount();
        // The callback keeps `this`, so the component must live until the answer comes.
        AnalyticsClient::Get().CheckAndFixDependenciesAsync([this](AnalyticsDependencyStatus s) {
            status = s;
            answeredIn = Time::frameCount();
        });
    }
    bool asked = false;
    // -1 stands for not yet, as `status` does by being empty.
    int askedIn = -1, answeredIn = -1;
    std::optional<AnalyticsDependencyStatus> status;
};

TEST(AnalyticsTest, TheDependencyCheckAnswersOnALaterFrame) {
    struct Case {
        // Empty leaves the client with its own answer, which is expected to be Available.
        std::optional<AnalyticsDependencyStatus> scripted;
        AnalyticsDependencyStatus expected;
    } cases[] = {{std::nullopt, AnalyticsDependencyStatus::Available},
                 {AnalyticsDependencyStatus::UnavailableMissing, AnalyticsDependencyStatus::UnavailableMissing}};
    for (const Case& c : cases) {
        Engine engine;
        if (c.scripted) AnalyticsClient::Get().SetDependencyStatus(*c.scripted);
        // Asked outside a frame.
        std::optional<AnalyticsDependencyStatus> before;
        AnalyticsClient::Get().CheckAndFixDependenciesAsync([&](AnalyticsDependencyStatus s) { before = s; });
        // Even with the status known beforehand, the callback must not run inside the call that
        // asks.
        EXPECT_FALSE(before.has_value());
        engine.Frame();
        ASSERT_TRUE(before.has_value());
        EXPECT_EQ(*before, c.expected);
        // Asked inside a frame.
        AsksForDependencies* asker = nullptr;
        engine.CreateScene("S", [&](Scene& s) { asker = s.CreateGameObject("A")->AddComponent<AsksForDependencies>(); });
        engine.Frame();
        ASSERT_TRUE(asker->asked);
        // Asked during this frame's Update, the request has to wait for the next frame and not be
        // answered later in the same one.
        EXPECT_FALSE(asker->status.has_value());
        engine.Frame();
        ASSERT_TRUE(asker->status.has_value());
        EXPECT_EQ(*asker->status, c.expected);
        EXPECT_EQ(asker->answeredIn, asker->askedIn + 1);
    }
    EXPECT_STREQ(AnalyticsDependencyStatusName(AnalyticsDependencyStatus::UnavailableOther), "UnavailableOther");
}

TEST(AnalyticsTest, AFileThatCannotBeOpenedIsSaidOnceAndTheGameGoesOn) {
    ScratchDir dir;
    const std::string notADir = dir.path + "/plain";
    // A plain file used as a directory makes the open fail whatever rights the user has. The
    // temporary stream is closed at the end of this statement, so the file exists before the
    // output is made.
    std::ofstream(notADir) << "x";
    // Made before the output, so that a message from its constructor would be counted too.
    LogCapture log;
    AnalyticsFileOutput out(notADir + "/analytics.jsonl");
    EXPECT_FALSE(out.Write("{}\n"));
    // Each failed write still returns false; only the message is held back after the first.
    EXPECT_FALSE(out.Write("{}\n"));
    EXPECT_EQ(log.Count("can't open"), 1);
}

}  // namespace
