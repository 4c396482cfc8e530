#pragma once
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace torvan {

/// Whether what the player does is reaching the disk, and if not, why.
enum class StoreHealth {
    Saving,      ///< changes reach the file
    MemoryOnly,  ///< no data directory was asked for (tests, tools): nothing is meant to be saved
    InUse,       ///< another copy of the game holds the data directory; nothing was read or written
    ReadOnly,    ///< the file or its folder can't be written; its values were read as they are
    DiskFull,    ///< the last commit failed for want of space; the writer keeps retrying
    Unusable,    ///< the folder or the file can't be used at all; values live in memory
    Failing,     ///< the last commit failed for another reason; the writer keeps retrying
};

/// The persistent key-value store behind PlayerPrefs: one SQLite file `prefs.sqlite3` in the
/// data directory, table `prefs(key, type, value)`.
///
/// Reads and writes are served from memory on the game thread; a writer thread with its own
/// connection commits every change within 100 ms of real time, so a crash loses at most that.
/// `Flush()` asks for everything set so far to be made durable and says whether it is (quit,
/// pause, focus loss, scene change). A value stored with another type, or a row whose value does
/// not fit its type, reads as the caller's default, with one warning naming the key.
///
/// One store at a time may use a data directory: it holds an exclusive lock on
/// `<dataDir>/prefs.lock` for its whole life, so two copies of the game can't overwrite each
/// other's progress. A store that finds the lock taken reads and writes nothing (`InUse`).
class PreferenceStore {
public:
    /// One frame at 60 Hz: Flush is called where a frame's hitch goes unseen (pausing, losing
    /// focus, loading a scene), and a commit with its checkpoint on an idle disk fits in it.
    static constexpr std::chrono::milliseconds kFrameBudget{16};

    /// Opens (or creates) `<dataDir>/prefs.sqlite3`. A file that is not a database or fails
    /// `PRAGMA quick_check` is renamed to `prefs.sqlite3.corrupt-<UTC timestamp>` and a fresh
    /// store is started. A file or folder that can't be written is read as it is, and nothing is
    /// saved. If no file can be used at all, the store keeps working in memory.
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

    /// Asks the writer to commit everything set so far and checkpoint it, and waits at most
    /// `wait` for that. True once those values are on disk; false while they are not yet (a slow
    /// or busy disk: the writer carries on) or can't be (see Health()).
    bool Flush(std::chrono::milliseconds wait = kFrameBudget);

    StoreHealth Health() const;
    /// What the player should be told when progress isn't being saved, in plain words; empty while
    /// it is (and when nothing was meant to be saved).
    std::string SaveProblem() const;

    /// Logs `message` once for `key` over the store's life (and within the store's overall rate
    /// limit): for a caller that finds a stored value it can't use and reads its default instead.
    void WarnOnce(std::string_view key, std::string_view message) const;

    /// Whether a store elsewhere (another copy of the game) holds `dataDir` right now: a quick
    /// look before the game commits to that directory; the store's own lock is what settles it.
    static bool InUseElsewhere(const std::string& dataDir);

    /// Full path of the store file ("" when running in memory only).
    const std::string& Path() const;
    /// Where a damaged file was moved at open ("" when none was).
    const std::string& CorruptBackupPath() const;

private:
    template <class T, class D>
    T Read(std::string_view key, D defaultValue) const;

    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace torvan
