/*
 * Delivers each log line to stderr, to an optional file that rotates by size, and to the
 * registered sinks, all under one process-wide mutex. Info, Warning and Error go through Write,
 * which holds the lock until the last sink returns. Functions ending in Locked rely on their
 * caller holding it. A sink must therefore not call back into Log, because std::mutex can't be
 * locked twice by one thread. LogCapture registers such a sink and stores the lines under a mutex
 * of its own.
 */
#include "engine/core/Log.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>

namespace torvan {
namespace {

// A null file means no file logging. fileBytes is a running count, which spares a size query per
// line. Sink ids only grow and the map is ordered by them, so sinks run in the order they were
// added.
struct LogState {
    std::mutex mutex;
    std::FILE* file = nullptr;
    std::string path;
    long long fileBytes = 0;
    long long fileLimit = Log::kDefaultFileLimit;
    bool quiet = false;
    int nextSink = 1;
    std::map<int, Log::Sink> sinks;
};

// Built on first use, so code that logs during static initialisation finds it ready.
LogState& State() {
    static LogState state;
    return state;
}

const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

// "2026-12-24T21:40:03.127Z": UTC, so lines from runs in different time zones sort together.
std::string Stamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t secs = std::chrono::system_clock::to_time_t(now);
    // Taken from the same clock reading as the seconds: 5127 ms since the epoch gives second 5 and
    // 127 ms.
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char buf[96];  // room for any int the fields could hold, so no stamp is ever cut short
    // tm_year counts from 1900 and tm_mon from 0, so 126 and 11 print as 2026-12.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
    return buf;
}

// Keeps one older file beside the log (torvan.log.1), so a run that logs without end can't fill
// the disk and the lines just before the cap are still there to read. Called with the lock held.
void RotateLocked(LogState& s) {
    if (s.file) std::fclose(s.file);
    std::error_code ec;
    // A failed rename only sets ec; the reopen below then goes on appending to the same file, with
    // the count restarted. If the reopen fails, file is null and later lines skip the file.
    std::filesystem::rename(s.path, s.path + ".1", ec);
    s.file = std::fopen(s.path.c_str(), "a");
    s.fileBytes = 0;
}

void WriteFileLocked(LogState& s, const char* level, std::string_view message) {
    if (!s.file) return;
    // A string_view need not end in a null, so the length is passed as the precision.
    const int n = std::fprintf(s.file, "%s [%s] %.*s\n", Stamp().c_str(), level, static_cast<int>(message.size()),
                               message.data());
    std::fflush(s.file);
    if (n > 0) s.fileBytes += n;
    // Checked after the write, so a line is never split between files, and the file can pass the
    // limit by part of its last line.
    if (s.fileBytes >= s.fileLimit) RotateLocked(s);
}

}  // namespace

void Log::Info(std::string_view message) { Write(LogLevel::Info, message); }
void Log::Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Log::Error(std::string_view message) { Write(LogLevel::Error, message); }

void Log::Write(LogLevel level, std::string_view message) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Quiet affects stderr alone; the file and the sinks still get the line.
    if (!s.quiet) {
        std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(message.size()), message.data());
    }
    WriteFileLocked(s, LevelName(level), message);
    for (auto& [id, sink] : s.sinks) sink(level, message);
}

bool Log::OpenFile(const std::string& path) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.path = path;
    s.file = std::fopen(path.c_str(), "a");
    if (!s.file) return false;
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    // Appending continues an earlier run's file, so its size counts towards the limit. A file
    // already full is rotated before the marker is written, which puts the marker at the top of
    // the fresh one.
    s.fileBytes = ec ? 0 : static_cast<long long>(size);
    if (s.fileBytes >= s.fileLimit) RotateLocked(s);
    const std::string marker = "---- run started (pid " + std::to_string(static_cast<long>(getpid())) + ") ----";
    WriteFileLocked(s, "info", marker);
    // Tested again because a rotation above may have failed to reopen the file.
    return s.file != nullptr;
}

void Log::SetFileLimit(long long bytes) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Nothing rotates here; the new limit is applied at the next write or OpenFile.
    s.fileLimit = bytes > 0 ? bytes : kDefaultFileLimit;
}

void Log::CloseFile() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
}

void Log::SetQuiet(bool quiet) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.quiet = quiet;
}

int Log::AddSink(Sink sink) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    int id = s.nextSink++;
    s.sinks.emplace(id, std::move(sink));
    return id;
}

void Log::RemoveSink(int id) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    s.sinks.erase(id);
}

struct LogCapture::State {
    mutable std::mutex mutex;
    std::vector<std::string> lines;
};

LogCapture::LogCapture() : state_(new State) {
    sinkId_ = Log::AddSink([s = state_](LogLevel, std::string_view line) {
        std::lock_guard lock(s->mutex);
        s->lines.emplace_back(line);
    });
}

LogCapture::~LogCapture() {
    // Must come before the delete: Write calls sinks with the log's lock held, so once RemoveSink
    // has had that lock, no call into state_ is running or can start.
    Log::RemoveSink(sinkId_);
    delete state_;
}

std::vector<std::string> LogCapture::Lines() const {
    std::lock_guard lock(state_->mutex);
    return state_->lines;
}

bool LogCapture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }

int LogCapture::Count(std::string_view fragment) const {
    std::lock_guard lock(state_->mutex);
    int n = 0;
    for (auto& l : state_->lines)
        if (l.find(fragment) != std::string::npos) ++n;
    return n;
}

void LogCapture::Clear() {
    std::lock_guard lock(state_->mutex);
    state_->lines.clear();
}

}  // namespace torvan
