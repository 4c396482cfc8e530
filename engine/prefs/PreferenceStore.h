#pragma once
#include <memory>
#include <string>
#include <string_view>

namespace torvan {

/// The persistent key-value store behind PlayerPrefs: one SQLite file `prefs.sqlite3` in the
/// data directory, table `prefs(key, type, value)`.
///
/// Reads and writes are served from memory on the game thread; a writer thread with its own
/// connection commits every change within 100 ms of real time, so a crash loses at most that.
/// `Flush()` makes everything set so far durable before it returns (quit, pause, focus loss,
/// scene change). A value stored with another type reads as that type's zero value.
class PreferenceStore {
public:
    /// Opens (or creates) `<dataDir>/prefs.sqlite3`. A file that is not a database or fails
    /// `PRAGMA quick_check` is renamed to `prefs.sqlite3.corrupt-<UTC timestamp>` and a fresh
    /// store is started. If no file can be used at all, the store keeps working in memory.
    explicit PreferenceStore(const std::string& dataDir);
    /// Flushes and stops the writer.
    ~PreferenceStore();
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    bool HasKey(std::string_view key) const;
    int GetInt(std::string_view key, int defaultValue = 0) const;
    float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;
    void SetInt(std::string_view key, int value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    void DeleteKey(std::string_view key);
    void DeleteAll();

    /// Blocks until every change made so far is committed, then checkpoints the WAL.
    void Flush();

    /// Full path of the store file ("" when running in memory only).
    const std::string& Path() const;
    /// Where a damaged file was moved at open ("" when none was).
    const std::string& CorruptBackupPath() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace torvan
