#pragma once
// The game's analytics client. There is no analytics service on a desktop, so events are kept
// where the player can read them: one JSON object a line, appended to analytics.jsonl in the
// data directory. A line looks like this (one line in the file, no spaces):
//
//   {"time":"2026-12-24T14:00:00.250","event":"SpinComplete",
//    "params":[{"name":"ScreenName","value":"SpinWheel"},{"name":"SpinReward","value":"50"}]}
//
// - "time": the game's wall clock (LocalClock) when the event was logged, local time with
//   milliseconds, so a run on a pinned clock (--clock) writes the same times every time;
// - "event": the event's name;
// - "params": the parameters in the order they were given, each a name and a string value
//   (an array, not an object, so the order survives any JSON reader and a name may repeat).
// Text that is not valid UTF-8 is written with U+FFFD in place of each bad byte, so every line
// stays valid JSON.
//
// The disk is never touched on the game thread: the line is formatted there and handed to a
// writer thread. Nothing is lost on a normal quit: the writer is flushed and joined when the
// engine goes.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"

namespace torvan {

struct LocalDateTime;

/// One string parameter of an event.
struct AnalyticsParameter {
    std::string name;
    std::string value;
};

/// The answer of the client's dependency check. The names are what the failure line prints.
enum class AnalyticsDependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdaterequired,
    UnavailableUpdating,
    UnavailableOther,
};
const char* AnalyticsDependencyStatusName(AnalyticsDependencyStatus status);

/// The line written for one event, without its newline (see the top of this file).
std::string AnalyticsEventLine(const LocalDateTime& time, std::string_view event,
                               const std::vector<AnalyticsParameter>& parameters);
/// `text` as a JSON string, quotes included, appended to `out`.
void AppendJsonString(std::string& out, std::string_view text);
/// `text` with U+FFFD in place of each byte that is not part of well-formed UTF-8.
std::string ToValidUtf8(std::string_view text);

/// Where the writer thread puts the lines.
class AnalyticsOutput {
public:
    virtual ~AnalyticsOutput() = default;
    /// Writes `chunk` (whole lines, each ending in a newline). Called on the writer thread only.
    /// False when it could not be written.
    virtual bool Write(std::string_view chunk) = 0;
};

/// Appends to a file, opened on the first write (so a run that logs nothing makes no file).
class AnalyticsFileOutput final : public AnalyticsOutput {
public:
    explicit AnalyticsFileOutput(std::string path) : path_(std::move(path)) {}
    ~AnalyticsFileOutput() override;
    bool Write(std::string_view chunk) override;
    const std::string& path() const { return path_; }

private:
    std::string path_;
    int fd_ = -1;
    bool failed_ = false;  // said once; later lines are dropped quietly
};

/// Keeps the lines in memory, for tests. `holdWrites` makes the writer thread wait inside Write
/// until released, which shows that logging goes on meanwhile.
class AnalyticsRecorder final : public AnalyticsOutput {
public:
    bool Write(std::string_view chunk) override;
    std::vector<std::string> Lines() const;
    /// The threads the writes ran on.
    std::vector<std::thread::id> WriterThreads() const;
    void HoldWrites(bool hold);
    /// True once a write is waiting on the hold.
    bool WriteHeld() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool hold_ = false;
    bool waiting_ = false;
    std::string text_;
    std::vector<std::thread::id> threads_;
};

/// A thread that takes lines from a queue and writes them out in batches. The game thread never
/// waits for it: Append adds the line to a buffer of the caller's own and hands that buffer over
/// only when the queue's lock is free at that moment (the writer holds it just long enough to
/// swap the queue away, but a busy machine may deschedule it right then). Lines a busy moment
/// kept back go over with the next Append or HandOver. Append, HandOver and Flush are called
/// from one thread (the game's).
class AnalyticsWriter {
public:
    explicit AnalyticsWriter(std::unique_ptr<AnalyticsOutput> output);
    /// Writes everything appended, then stops the thread.
    ~AnalyticsWriter();
    AnalyticsWriter(const AnalyticsWriter&) = delete;
    AnalyticsWriter& operator=(const AnalyticsWriter&) = delete;

    /// Adds one line (without its newline).
    void Append(std::string_view line);
    /// Hands lines kept back to the writer if that can be done without waiting; true when none
    /// are left behind.
    bool HandOver();
    /// Waits at most `wait` for every line appended so far to be written; true when they are.
    bool Flush(std::chrono::milliseconds wait);
    /// Lines written out so far (and failed writes' lines, which are not retried).
    uint64_t done() const;
    AnalyticsOutput& output() { return *output_; }

private:
    void Run();
    void HandOverLocked();

    std::unique_ptr<AnalyticsOutput> output_;
    // The appending thread's own: lines not yet handed over.
    std::string local_;
    uint64_t localLines_ = 0;
    uint64_t appended_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable doneChanged_;
    // Whole lines, newline-terminated. The buffers trade places at each hand-over and each
    // swap, so in a steady stream nothing is allocated.
    std::string queue_;
    uint64_t queuedLines_ = 0;  // in queue_
    uint64_t done_ = 0;         // lines written (or given up on)
    bool stop_ = false;
    bool writerWaiting_ = false;
    std::thread thread_;
};

/// What the client's default instance says about itself.
struct AnalyticsApp {
    std::string name = "[DEFAULT]";
    /// The file events go to; empty when the run keeps no data directory.
    std::string path;
};

/// The current engine's analytics client, made on first use. Events go to
/// `<dataDir>/analytics.jsonl`; a run without a data directory (tests, tools) drops them
/// unless a test installs an output.
class AnalyticsClient final : public EngineSystem {
public:
    static constexpr const char* kFileName = "analytics.jsonl";
    using DependencyCallback = std::function<void(AnalyticsDependencyStatus)>;

    explicit AnalyticsClient(Engine& engine);
    /// Writes every event logged, then stops the writer.
    ~AnalyticsClient() override;
    static AnalyticsClient& Get();

    /// Checks whether events can be logged and answers on a later frame, never from inside this
    /// call. On this platform the answer is Available unless a test says otherwise.
    void CheckAndFixDependenciesAsync(DependencyCallback answer);
    /// The status later checks answer with (tests).
    void SetDependencyStatus(AnalyticsDependencyStatus status) { status_ = status; }
    const AnalyticsApp& DefaultInstance() const { return app_; }

    /// Logs one event now (stamped with the wall clock) and returns without touching the disk.
    void LogEvent(std::string_view event, const std::vector<AnalyticsParameter>& parameters);
    void LogEvent(std::string_view event, std::initializer_list<AnalyticsParameter> parameters) {
        LogEvent(event, std::vector<AnalyticsParameter>(parameters));
    }

    /// Waits at most `wait` for the events logged so far to be written.
    bool Flush(std::chrono::milliseconds wait);
    /// Sends events to `output` from now on, after writing the ones logged before (tests).
    void SetOutput(std::unique_ptr<AnalyticsOutput> output);
    /// Events logged so far.
    uint64_t logged() const { return logged_; }

    void BeginFrame() override;

private:
    Engine& engine_;
    AnalyticsDependencyStatus status_ = AnalyticsDependencyStatus::Available;
    AnalyticsApp app_;
    std::unique_ptr<AnalyticsWriter> writer_;
    uint64_t logged_ = 0;
    struct Check {
        int64_t askedInFrame;
        DependencyCallback answer;
    };
    std::vector<Check> checks_;
    std::string line_;  // formatting space, reused
};

}  // namespace torvan
