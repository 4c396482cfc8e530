/*
 * Turns events into JSON lines on the game thread and writes them out on another. `LogEvent`
 * formats a line and `Append` adds it to `local_`, which the game thread alone touches; a
 * hand-over moves it to `queue_` under `mutex_`. `Run` swaps the queue into its own batch, writes
 * that with no lock held, then raises `done_`, which `Flush` waits on. `BeginFrame` retries
 * hand-overs that found the lock taken and answers dependency checks from earlier frames.
 */
#include "engine/platform/Analytics.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/platform/LocalClock.h"

namespace torvan {

const char* AnalyticsDependencyStatusName(AnalyticsDependencyStatus status) {
    switch (status) {
        case AnalyticsDependencyStatus::Available: return "Available";
        case AnalyticsDependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
        case AnalyticsDependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
        case AnalyticsDependencyStatus::UnavailableMissing: return "UnavailableMissing";
        case AnalyticsDependencyStatus::UnavailablePermission: return "UnavailablePermission";
        case AnalyticsDependencyStatus::UnavailableUpdaterequired: return "UnavailableUpdaterequired";
        case AnalyticsDependencyStatus::UnavailableUpdating: return "UnavailableUpdating";
        case AnalyticsDependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    // Reached only by a value that matches no enumerator. With no `default` in the switch,
    // compilers can still warn when a new status is left out.
    return "UnavailableOther";
}

namespace {

// Length of the well-formed UTF-8 sequence starting at s[i], or 0 when it is not one (a stray
// continuation byte, an overlong form, a surrogate, past U+10FFFF, or cut short).
std::size_t Utf8SequenceLength(std::string_view s, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b0 = byte(i);
    std::size_t n;
    unsigned char lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
    // C0 and C1 could only start overlong forms of ASCII, so two-byte leads begin at C2.
    if (b0 >= 0xC2 && b0 <= 0xDF) n = 2;
    else if (b0 >= 0xE0 && b0 <= 0xEF) {
        n = 3;
        // E0 80 to E0 9F would encode values below U+0800, which fit in two bytes.
        if (b0 == 0xE0) lo = 0xA0;
        // ED A0 and up would encode the surrogates, U+D800 to U+DFFF.
        if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        n = 4;
        // F0 80 to F0 8F would encode values below U+10000, which fit in three bytes.
        if (b0 == 0xF0) lo = 0x90;
        // F4 90 and up would pass U+10FFFF.
        if (b0 == 0xF4) hi = 0x8F;
    } else
        return 0;
    // Must come before the reads below: E2 82 at the end of the text gives n = 3 with two bytes
    // left, and `byte(i + 2)` would run past the view.
    if (i + n > s.size()) return 0;
    if (byte(i + 1) < lo || byte(i + 1) > hi) return 0;
    for (std::size_t k = 2; k < n; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
    return n;
}

}  // namespace

std::string ToValidUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            out += text[i++];
        } else if (const std::size_t n = Utf8SequenceLength(text, i)) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            // Only one byte is skipped, so the scan picks up again at the very next one: E2 82 41
            // becomes two U+FFFD and then 'A'.
            out += "\xEF\xBF\xBD";
            ++i;
        }
    }
    return out;
}

// Escapes and repairs in one pass, with the same one-byte step over bad input as `ToValidUtf8`.
// Existing content of `out` is kept.
void AppendJsonString(std::string& out, std::string_view text) {
    static const char kHex[] = "0123456789abcdef";
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            switch (c) {
                case '"': out += "\\\""; break;
                case '\\': out += "\\\\"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                case '\b': out += "\\b"; break;
                case '\f': out += "\\f"; break;
                default:
                    if (c < 0x20) {
                        out += "\\u00";
                        out += kHex[c >> 4];
                        out += kHex[c & 15];
                    } else {
                        out += static_cast<char>(c);
                    }
            }
            ++i;
            continue;
        }
        if (const std::size_t n = Utf8SequenceLength(text, i)) {
            out.append(text.substr(i, n));
            i += n;
        } else {
            out += "\xEF\xBF\xBD";  // U+FFFD for the one bad byte
            ++i;
        }
    }
    out += '"';
}

namespace {

void AppendTime(std::string& out, const LocalDateTime& t) {
    // To the nearest millisecond, but never up into a 60th second.
    long ms = std::lround(t.second * 1000.0);
    ms = ms < 0 ? 0 : ms > 59999 ? 59999 : ms;
    char text[40];
    std::snprintf(text, sizeof text, "\"%04d-%02d-%02dT%02d:%02d:%02ld.%03ld\"", t.year, t.month, t.day, t.hour,
                  t.minute, ms / 1000, ms % 1000);
    out += text;
}

// Newlines inside names and values are escaped by `AppendJsonString`, so an event can't break into
// two lines of the file.
void AppendEventLine(std::string& out, const LocalDateTime& time, std::string_view event,
                     const std::vector<AnalyticsParameter>& parameters) {
    out += "{\"time\":";
    AppendTime(out, time);
    out += ",\"event\":";
    AppendJsonString(out, event);
    out += ",\"params\":[";
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (i) out += ',';
        out += "{\"name\":";
        AppendJsonString(out, parameters[i].name);
        out += ",\"value\":";
        AppendJsonString(out, parameters[i].value);
        out += '}';
    }
    out += "]}";
}

}  // namespace

std::string AnalyticsEventLine(const LocalDateTime& time, std::string_view event,
                               const std::vector<AnalyticsParameter>& parameters) {
    std::string out;
    AppendEventLine(out, time, event, parameters);
    return out;
}

// --- outputs -------------------------------------------------------------------------------

AnalyticsFileOutput::~AnalyticsFileOutput() {
    if (fd_ >= 0) ::close(fd_);
}

// Only a failed open sets `failed_` and ends all output. A failed write keeps the descriptor for
// the next batch.
bool AnalyticsFileOutput::Write(std::string_view chunk) {
    if (failed_) return false;
    if (fd_ < 0) {
        // O_APPEND keeps the lines of earlier runs, and O_CLOEXEC keeps the descriptor out of
        // programs the process starts.
        fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd_ < 0) {
            failed_ = true;
            Log::Warning("Analytics: can't open " + path_ + " (" + std::strerror(errno) + "); events are not kept");
            return false;
        }
    }
    while (!chunk.empty()) {
        const ssize_t n = ::write(fd_, chunk.data(), chunk.size());
        if (n < 0) {
            // A signal came before anything was written, so the same bytes are tried again.
            if (errno == EINTR) continue;
            // A full disk loses these lines, not later ones: the next batch tries again.
            Log::Warning("Analytics: writing " + path_ + " failed (" + std::strerror(errno) + ")");
            return false;
        }
        // `write` may take fewer bytes than asked: if 60 of 100 go out, the loop comes round with
        // the other 40.
        chunk.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool AnalyticsRecorder::Write(std::string_view chunk) {
    std::unique_lock lock(mutex_);
    // Noted before the wait, so a held write already shows in `WriterThreads` while its text is
    // not yet in `Lines`.
    threads_.push_back(std::this_thread::get_id());
    waiting_ = true;
    // The wait gives up `mutex_`, which lets the test read the recorder and lift the hold
    // meanwhile.
    released_.wait(lock, [&] { return !hold_; });
    waiting_ = false;
    text_.append(chunk);
    return true;
}

// Splits at newlines and leaves them out; text after the last newline is not returned.
std::vector<std::string> AnalyticsRecorder::Lines() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text_.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text_.substr(start, end - start));
    return lines;
}

std::vector<std::thread::id> AnalyticsRecorder::WriterThreads() const {
    std::lock_guard lock(mutex_);
    return threads_;
}

void AnalyticsRecorder::HoldWrites(bool hold) {
    {
        std::lock_guard lock(mutex_);
        hold_ = hold;
    }
    released_.notify_all();
}

bool AnalyticsRecorder::WriteHeld() const {
    std::lock_guard lock(mutex_);
    // `waiting_` stays true between the hold being lifted and the writer waking, so both flags are
    // needed.
    return waiting_ && hold_;
}

// --- the writer ----------------------------------------------------------------------------

AnalyticsWriter::AnalyticsWriter(std::unique_ptr<AnalyticsOutput> output)
    : output_(std::move(output)), thread_([this] { Run(); }) {}

// Takes the lock outright, since a line left in `local_` here would have no later hand-over. `Run`
// returns only once the queue is empty, so the join lasts until the final batch has gone through
// the output.
AnalyticsWriter::~AnalyticsWriter() {
    {
        std::lock_guard lock(mutex_);
        HandOverLocked();
        stop_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

// The result of `HandOver` can be ignored: when the lock is busy the line stays in `local_`, in
// order, for the next try.
void AnalyticsWriter::Append(std::string_view line) {
    local_.append(line);
    local_ += '\n';
    ++localLines_;
    ++appended_;
    HandOver();
}

// Call with `mutex_` held, on the appending thread. An empty queue is swapped, not copied into,
// and `local_` gets the queue's old buffer back. Otherwise the text goes on the end: 3 queued
// lines and 2 local ones make 5, in the order logged.
void AnalyticsWriter::HandOverLocked() {
    if (localLines_ == 0) return;
    if (queue_.empty()) {
        queue_.swap(local_);
    } else {
        queue_.append(local_);
    }
    local_.clear();
    queuedLines_ += localLines_;
    localLines_ = 0;
}

bool AnalyticsWriter::HandOver() {
    if (localLines_ == 0) return true;
    bool wake;
    {
        std::unique_lock lock(mutex_, std::try_to_lock);
        if (!lock.owns_lock()) return false;
        HandOverLocked();
        // Read under the lock. If the writer isn't waiting, it tests `queuedLines_` before it next
        // sleeps, so skipping the notify loses nothing.
        wake = writerWaiting_;
    }
    // A writer busy with the last batch picks these up when it looks again.
    if (wake) wake_.notify_one();
    return true;
}

// Unlike `HandOver` this blocks for the lock, so no line is left behind. With 7 lines appended and
// 5 done, it waits for `done_` to reach 7; the target can't move, as appending happens on this
// same thread. Lines the output failed to write count as done too.
bool AnalyticsWriter::Flush(std::chrono::milliseconds wait) {
    std::unique_lock lock(mutex_);
    HandOverLocked();
    const uint64_t target = appended_;
    wake_.notify_one();
    return doneChanged_.wait_for(lock, wait, [&] { return done_ >= target; });
}

uint64_t AnalyticsWriter::done() const {
    std::lock_guard lock(mutex_);
    return done_;
}

void AnalyticsWriter::Run() {
    std::string batch;
    for (;;) {
        uint64_t lines;
        {
            std::unique_lock lock(mutex_);
            writerWaiting_ = true;
            // The condition is tested before sleeping, so lines queued or a stop requested while
            // the last batch was being written are seen at once.
            wake_.wait(lock, [&] { return queuedLines_ > 0 || stop_; });
            writerWaiting_ = false;
            if (queuedLines_ == 0) return;  // stopping, and everything is written
            // `batch` is empty here, so the swap leaves the queue empty and hands it a buffer with
            // room already allocated.
            batch.swap(queue_);
            lines = queuedLines_;
            queuedLines_ = 0;
        }
        // Runs without `mutex_`: a slow disk holds up this thread and not the one logging.
        output_->Write(batch);
        batch.clear();
        {
            std::lock_guard lock(mutex_);
            // Counted only after `Write` returns, whatever it returned; otherwise a failed batch
            // would leave `Flush` waiting until its time ran out.
            done_ += lines;
        }
        doneChanged_.notify_all();
    }
}

// --- the client ----------------------------------------------------------------------------

AnalyticsClient::AnalyticsClient(Engine& engine) : engine_(engine) {
    // Without a data directory `writer_` stays null, and the other methods test for that.
    if (const std::string& dir = engine.options().dataDir; !dir.empty()) {
        app_.path = dir + "/" + kFileName;
        writer_ = std::make_unique<AnalyticsWriter>(std::make_unique<AnalyticsFileOutput>(app_.path));
    }
}

AnalyticsClient::~AnalyticsClient() = default;  // the writer writes the rest and joins

// Needs a current engine.
AnalyticsClient& AnalyticsClient::Get() { return Engine::Current()->System<AnalyticsClient>(); }

void AnalyticsClient::CheckAndFixDependenciesAsync(DependencyCallback answer) {
    // The frame number is what delays the answer: asked in frame 10, it is given at the first
    // `BeginFrame` that sees 11 or more.
    checks_.push_back({engine_.time().frameCount, std::move(answer)});
}

void AnalyticsClient::BeginFrame() {
    // Lines a busy moment kept back last frame.
    if (writer_) writer_->HandOver();
    if (checks_.empty()) return;
    const int64_t frame = engine_.time().frameCount;
    // Due checks are moved out before any callback runs, because a callback may ask again, and
    // that push could invalidate iterators into `checks_`. The new check carries this frame's
    // number and waits for a later one.
    std::vector<Check> due;
    for (auto it = checks_.begin(); it != checks_.end();) {
        if (it->askedInFrame < frame) {
            due.push_back(std::move(*it));
            it = checks_.erase(it);
        } else {
            ++it;
        }
    }
    // Answers with the status as it is now, not as it was when asked. An empty callback is
    // skipped, since calling one would throw.
    for (Check& c : due)
        if (c.answer) c.answer(status_);
}

void AnalyticsClient::LogEvent(std::string_view event, const std::vector<AnalyticsParameter>& parameters) {
    // Counts dropped events as well, so this can exceed what was written.
    ++logged_;
    if (!writer_) return;
    line_.clear();
    AppendEventLine(line_, engine_.System<LocalClock>().Now(), event, parameters);
    writer_->Append(line_);
}

// With no writer there is nothing to wait for, which counts as success.
bool AnalyticsClient::Flush(std::chrono::milliseconds wait) { return !writer_ || writer_->Flush(wait); }

void AnalyticsClient::SetOutput(std::unique_ptr<AnalyticsOutput> output) {
    // Joins the old writer's thread, so the caller waits here until its last batch is through.
    writer_.reset();  // writes what it holds first
    writer_ = std::make_unique<AnalyticsWriter>(std::move(output));
}

}  // namespace torvan
