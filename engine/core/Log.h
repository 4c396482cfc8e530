#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace torvan {

enum class LogLevel { Info, Warning, Error };

/// Process-wide log. Lines go to stderr and, once a file is opened, to that file.
/// Safe to call from any thread (the preference writer logs from its own).
class Log {
public:
    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Write(LogLevel level, std::string_view message);

    /// Appends every line to `path` from now on (the data directory's torvan.log), each with a
    /// UTC time stamp, after a line marking the start of this run. When the file reaches the size
    /// limit it becomes `path`.1 (replacing the one before) and a fresh file goes on. False when
    /// the file can't be opened for appending.
    static bool OpenFile(const std::string& path);
    static void CloseFile();
    static constexpr long long kDefaultFileLimit = 4ll << 20;
    /// The size at which the log file is rotated; 0 or less restores the default.
    static void SetFileLimit(long long bytes);
    /// Silences stderr (tests and benchmarks keep their output readable).
    static void SetQuiet(bool quiet);

    using Sink = std::function<void(LogLevel, std::string_view)>;
    static int AddSink(Sink sink);
    static void RemoveSink(int id);
};

/// Collects log lines while it lives; tests assert on what the game wrote.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> Lines() const;
    bool Contains(std::string_view fragment) const;
    int Count(std::string_view fragment) const;
    void Clear();

private:
    struct State;
    State* state_;
    int sinkId_;
};

}  // namespace torvan
