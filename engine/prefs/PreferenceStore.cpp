#include "engine/prefs/PreferenceStore.h"

#include "engine/core/Log.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/file.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <atomic>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>
#include <vector>

namespace torvan {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kFileName = "prefs.sqlite3";
constexpr const char* kLockName = "prefs.lock";

// Long enough to fold a burst of per-step sets into one commit, short enough that a crash
// loses well under the 100 ms a player can lose at most.
constexpr auto kBatchDelay = std::chrono::milliseconds(20);
// After a failed commit (disk full, I/O error) the writer backs off instead of spinning.
constexpr auto kRetryDelay = std::chrono::milliseconds(500);
// Auto-checkpoint is off (it stalls whoever commits); the writer checkpoints on its own thread
// once this many commits or WAL frames have piled up, so the WAL cannot grow without bound.
constexpr int kCheckpointEveryCommits = 256;
constexpr int kCheckpointWalFrames = 1000;
// Only the writer thread waits this long; the game thread waits for it at most a frame.
constexpr int kBusyTimeoutMs = 2000;
// At quit there is no later chance: a failed final commit is tried again a few times.
constexpr int kQuitAttempts = 3;
constexpr auto kQuitRetryDelay = std::chrono::milliseconds(200);
// A damaged file with thousands of bad rows, or a disk that fails and recovers every second,
// must not fill the log: past this many lines a minute the rest are only counted.
constexpr int kWarningsPerWindow = 10;
constexpr auto kWarningWindow = std::chrono::seconds(60);
// A game's worth of keys, with room to spare. The maps a set touches are reserved to this up
// front, because rehashing a thousand cache-cold nodes stalls the game thread for a millisecond.
// Committed change slots (up to this many) go back to the game thread for reuse, so a set in
// steady state allocates nothing and frees nothing across threads.
constexpr size_t kKeyCapacity = 4096;

constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL CHECK (type IN "
    "('int','float','string')), value NOT NULL)";
constexpr const char* kSelectAll = "SELECT key, type, value FROM prefs";
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, type, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";

struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};

using Value = std::variant<int, float, std::string>;
template <class T>
using StringMap = std::unordered_map<std::string, T, StringHash, std::equal_to<>>;
// A pending change per key: the value to store, or nullopt for a deletion.
using ChangeMap = StringMap<std::optional<Value>>;

// Every critical section on the store's mutex lasts well under a microsecond. Spinning briefly
// before sleeping spares the caller a futex sleep, whose wake-up alone can take a hundred
// microseconds on a busy machine: a hitch when the caller is the game thread.
void LockBriefly(std::unique_lock<std::mutex>& lock) {
    for (int i = 0; i < 200; ++i) {
        if (lock.try_lock()) return;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
    }
    lock.lock();
}

void Assign(Value& slot, int v) { slot.emplace<int>(v); }
void Assign(Value& slot, float v) { slot.emplace<float>(v); }
void Assign(Value& slot, std::string_view v) {
    if (auto* s = std::get_if<std::string>(&slot))
        s->assign(v);  // keeps its buffer
    else
        slot.emplace<std::string>(v);
}
template <class T>
void Assign(std::optional<Value>& slot, T v) {
    if (!slot) slot.emplace(std::in_place_type<int>, 0);
    Assign(*slot, v);
}
void Assign(std::optional<Value>& slot, std::nullopt_t) { slot.reset(); }

bool IsDamage(int rc) {
    rc &= 0xff;
    return rc == SQLITE_CORRUPT || rc == SQLITE_NOTADB;
}

// Failures that concern one row only; the rest of the batch still commits.
bool IsRowError(int rc) {
    rc &= 0xff;
    return rc == SQLITE_CONSTRAINT || rc == SQLITE_TOOBIG || rc == SQLITE_MISMATCH || rc == SQLITE_RANGE;
}

std::string UtcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

bool PathExists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

std::string ColumnText(sqlite3_stmt* st, int col) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    int bytes = sqlite3_column_bytes(st, col);
    return text ? std::string(text, static_cast<size_t>(bytes)) : std::string();
}

// True for a missing or empty file too: SQLite starts a fresh database there.
bool HasDatabaseHeader(const std::string& path) {
    static constexpr char kMagic[] = "SQLite format 3";  // 16 bytes with its NUL
    std::ifstream in(path, std::ios::binary);
    if (!in) return true;  // missing, or unreadable: SQLite reports the latter itself
    char header[sizeof kMagic] = {};
    in.read(header, sizeof header);
    if (in.gcount() == 0) return true;
    return in.gcount() == sizeof header && std::equal(header, header + sizeof header, kMagic);
}

enum class OpenOutcome { Ok, Damaged, Unusable, ReadOnly };

struct OpenResult {
    OpenOutcome outcome = OpenOutcome::Ok;
    std::string reason;
    int rc = SQLITE_OK;
    int systemErrno = 0;
};

bool IsSpaceErrno(int e) { return e == ENOSPC || e == EDQUOT; }
bool IsReadOnlyErrno(int e) { return e == EROFS || e == EACCES || e == EPERM; }

// Why a statement failed, in the store's terms: space and permissions are things a player can
// do something about, so they are told apart from everything else.
StoreHealth Classify(int rc, int systemErrno) {
    rc &= 0xff;
    if (rc == SQLITE_FULL || IsSpaceErrno(systemErrno)) return StoreHealth::DiskFull;
    if (rc == SQLITE_READONLY || rc == SQLITE_PERM || IsReadOnlyErrno(systemErrno)) return StoreHealth::ReadOnly;
    return StoreHealth::Failing;
}

const char* Describe(StoreHealth h) {
    switch (h) {
        case StoreHealth::DiskFull: return "the disk is full";
        case StoreHealth::ReadOnly: return "the file is read-only";
        default: return "the file can't be written";
    }
}

// SQLite reads "file:" names as URIs: these are the characters that would change its meaning.
std::string ReadOnlyUri(const std::string& path, bool immutable) {
    std::string uri = "file:";
    for (char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            static constexpr char kHex[] = "0123456789ABCDEF";
            uri += '%';
            uri += kHex[(static_cast<unsigned char>(c) >> 4) & 0xf];
            uri += kHex[static_cast<unsigned char>(c) & 0xf];
        } else {
            uri += c;
        }
    }
    return uri + (immutable ? "?mode=ro&immutable=1" : "?mode=ro");
}

bool Writable(const std::string& path) { return ::access(path.c_str(), W_OK) == 0; }

// What the OS said about the last failed call. SQLite keeps it only for some failures (not for
// one inside COMMIT), so the VFS is asked when SQLite has nothing.
int SystemErrno(sqlite3* db) {
    if (int e = sqlite3_system_errno(db); e != 0) return e;
    sqlite3_vfs* vfs = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_VFS_POINTER, &vfs) != SQLITE_OK || !vfs || !vfs->xGetLastError)
        return 0;
    return vfs->xGetLastError(vfs, 0, nullptr);
}

// A full disk fails in many places (the WAL index growing, a sync) that SQLite reports only as
// an I/O error; a filesystem with next to no room left is the telling sign.
bool NearlyFull(const std::string& path) {
    struct statvfs st {};
    if (::statvfs(path.c_str(), &st) != 0) return false;
    return static_cast<unsigned long long>(st.f_bavail) * st.f_frsize < 256 * 1024;
}

// A row's value as the type it is declared with; nullopt (and why) when the two don't fit, so
// the key reads as its default instead of a number nobody stored.
std::optional<Value> RowValue(sqlite3_stmt* rows, const std::string& type, std::string& why) {
    const int kind = sqlite3_column_type(rows, 2);
    if (type == "int") {
        if (kind == SQLITE_INTEGER) {
            sqlite3_int64 v = sqlite3_column_int64(rows, 2);
            if (v >= INT_MIN && v <= INT_MAX) return Value(static_cast<int>(v));
            why = "an integer beyond 32 bits";
            return std::nullopt;
        }
        if (kind == SQLITE_FLOAT) {
            double d = sqlite3_column_double(rows, 2);
            if (std::isfinite(d) && d == std::trunc(d) && d >= INT_MIN && d <= INT_MAX)
                return Value(static_cast<int>(d));
            why = "a number that is not a 32-bit integer";
            return std::nullopt;
        }
        why = "text where an integer belongs";
        return std::nullopt;
    }
    if (type == "float") {
        if (kind == SQLITE_INTEGER) return Value(static_cast<float>(sqlite3_column_int64(rows, 2)));
        if (kind == SQLITE_FLOAT) {
            double d = sqlite3_column_double(rows, 2);
            // An infinity was stored as one; a finite double past the float range was not.
            if (std::isinf(d) || std::fabs(d) <= FLT_MAX) return Value(static_cast<float>(d));
            why = "a number beyond the float range";
            return std::nullopt;
        }
        // NaN cannot be stored as REAL (SQLite turns it into NULL), so it is kept as text.
        std::string text = ColumnText(rows, 2);
        char* end = nullptr;
        errno = 0;
        float f = std::strtof(text.c_str(), &end);
        if (!text.empty() && end == text.c_str() + text.size() && errno != ERANGE) return Value(f);
        why = "text that is not a number";
        return std::nullopt;
    }
    return Value(ColumnText(rows, 2));
}

// Lines past the store's budget for the current minute are counted and summed up later.
class StoreWarnings {
public:
    void Write(LogLevel level, const std::string& line) {
        std::lock_guard lock(mutex_);
        const auto now = Clock::now();
        if (now - windowStart_ >= kWarningWindow) {
            ReportSuppressedLocked();
            windowStart_ = now;
            shown_ = 0;
        }
        if (shown_ < kWarningsPerWindow) {
            ++shown_;
            Log::Write(level, line);
        } else {
            ++suppressed_;
        }
    }
    void Finish() {
        std::lock_guard lock(mutex_);
        ReportSuppressedLocked();
    }

private:
    void ReportSuppressedLocked() {
        if (suppressed_ == 0) return;
        Log::Warning("Preference store: " + std::to_string(suppressed_) + " more warnings were not shown");
        suppressed_ = 0;
    }
    std::mutex mutex_;
    Clock::time_point windowStart_ = Clock::now();
    int shown_ = 0;
    int suppressed_ = 0;
};

}  // namespace

// The value map belongs to the game thread (every public call comes from it); only `pending`
// and the flush bookkeeping are shared with the writer, under `mutex`.
struct PreferenceStore::Impl {
    std::string path;
    std::string corruptBackupPath;
    StringMap<Value> values;
    int lockFd = -1;
    bool readOnly = false;  // values were read from a file that can't be written
    bool changedSinceOpen = false;
    // Written by the writer as commits fail and recover, read by the game thread.
    std::atomic<StoreHealth> health{StoreHealth::MemoryOnly};
    mutable StoreWarnings warnings;
    mutable std::unordered_set<std::string> warnedKeys;  // game thread only

    // Writer side: touched by the constructor before the thread starts, then only by the writer.
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    int commitsSinceCheckpoint = 0;
    int walFrames = 0;
    bool failing = false;
    int failedRc = SQLITE_OK;  // the failing statement's code, before a rollback overwrites it
    int failedErrno = 0;

    ChangeMap batch;  // swapped with `pending`, so both keep their buckets
    std::vector<ChangeMap::node_type> drained;

    bool persistent = false;  // set once at open, before the writer starts
    std::mutex mutex;
    std::condition_variable writerCv;
    std::condition_variable doneCv;
    ChangeMap pending;
    std::vector<ChangeMap::node_type> spareNodes;
    bool clearAll = false;  // delete every row before applying `pending`
    Clock::time_point firstPendingAt;
    uint64_t flushRequested = 0;
    uint64_t flushDone = 0;      // the writer has answered flush requests up to this one...
    uint64_t durableTicket = 0;  // ...and everything set before this one is on disk
    bool stopping = false;
    std::thread writer;

    bool Persistent() const { return persistent; }
    bool HasPendingLocked() const { return clearAll || !pending.empty(); }

    void Open(const std::string& dataDir);
    bool TakeLock(const std::string& dataDir, bool& canWrite);
    OpenResult TryOpen(bool writable);
    int LoadRows(sqlite3_stmt* rows);  // the last step's code
    void WarnOnce(std::string_view key, const std::string& line) const;
    bool MoveAside(const std::string& reason);
    void CloseDb();

    template <class T>
    void Set(std::string_view key, T value);
    template <class T>
    void Queue(std::string_view key, T change);
    void WriterLoop();
    bool Commit(const ChangeMap& batch, bool clear, std::string& error);
    bool Exec(const char* sql, std::string& error);
    bool Checkpoint();  // true when the WAL reached the disk

    static int WalHook(void* self, sqlite3*, const char*, int frames) {
        static_cast<Impl*>(self)->walFrames = frames;
        return SQLITE_OK;
    }
};

void PreferenceStore::Impl::Open(const std::string& dataDir) {
    if (dataDir.empty()) {
        Log::Info("No data directory given; preferences are kept in memory only");
        return;
    }
    health = StoreHealth::Unusable;
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) {
        if (IsSpaceErrno(ec.value())) health = StoreHealth::DiskFull;
        Log::Error("Cannot create data directory " + dataDir + " (" + ec.message() +
                   "); preferences are kept in memory only");
        return;
    }
    bool canWrite = true;
    if (!TakeLock(dataDir, canWrite)) return;
    path = (fs::path(dataDir) / kFileName).string();
    // Root writes through permission bits, so only what access() says counts, not the mode.
    if (!Writable(dataDir) || (PathExists(path) && !Writable(path))) canWrite = false;

    OpenResult result = TryOpen(canWrite);
    if (result.outcome == OpenOutcome::ReadOnly) {
        canWrite = false;
        result = TryOpen(false);
    }
    if (result.outcome == OpenOutcome::Damaged && canWrite) {
        if (!MoveAside(result.reason)) {
            path.clear();
            return;
        }
        result = TryOpen(true);
    }
    if (!canWrite) {
        readOnly = true;
        health = StoreHealth::ReadOnly;
        if (result.outcome == OpenOutcome::Ok) {
            Log::Warning("Preference store " + path + " is read-only: playing on the values it holds; nothing is saved");
        } else {
            Log::Error("Preference store " + path + " is read-only and can't be read (" + result.reason +
                       "); playing on defaults; nothing is saved");
            values.clear();
        }
        return;
    }
    if (result.outcome == OpenOutcome::Unusable) {
        StoreHealth why = Classify(result.rc, result.systemErrno);
        if (why == StoreHealth::Failing && NearlyFull(dataDir)) why = StoreHealth::DiskFull;
        if (why == StoreHealth::DiskFull) {
            // Opening for writing wants room (the WAL index); reading the saved values does not.
            readOnly = true;
            health = StoreHealth::DiskFull;
            const bool read = TryOpen(false).outcome == OpenOutcome::Ok;
            if (!read) values.clear();
            Log::Error("Cannot save to preference store " + path + ": the disk is full (" + result.reason + "); " +
                       (read ? "playing on the values it holds" : "playing on defaults") + "; nothing is saved");
            return;
        }
    }
    if (result.outcome != OpenOutcome::Ok) {
        Log::Error("Cannot use preference store " + path + " (" + result.reason +
                   "); preferences are kept in memory only");
        path.clear();
        return;
    }
    persistent = true;
    health = StoreHealth::Saving;
    pending.reserve(kKeyCapacity);
    batch.reserve(kKeyCapacity);
    spareNodes.reserve(kKeyCapacity);
    drained.reserve(kKeyCapacity);
    writer = std::thread([this] { WriterLoop(); });
}

// flock rather than fcntl locks: those belong to the process, so a second store in the same
// process would be let in, and closing any descriptor of the file would drop them.
bool PreferenceStore::Impl::TakeLock(const std::string& dataDir, bool& canWrite) {
    const std::string lockPath = (fs::path(dataDir) / kLockName).string();
    lockFd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (lockFd < 0 && IsReadOnlyErrno(errno)) {
        canWrite = false;
        lockFd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
        // A folder nobody can write to needs no lock: no copy of the game can change it.
        if (lockFd < 0) return true;
    }
    if (lockFd < 0) {
        Log::Error("Cannot open lock file " + lockPath + " (" + std::strerror(errno) +
                   "); preferences are kept in memory only");
        return false;
    }
    // Another copy starting up may be glancing at the lock (InUseElsewhere) this very moment.
    int e = 0;
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (::flock(lockFd, LOCK_EX | LOCK_NB) == 0) return true;
        e = errno;
        if (e != EWOULDBLOCK) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::close(lockFd);
    lockFd = -1;
    if (e == EWOULDBLOCK) {
        health = StoreHealth::InUse;
        Log::Error("Data directory " + dataDir + " is in use by another copy of the game; nothing is read or saved");
    } else {
        Log::Error("Cannot lock " + lockPath + " (" + std::strerror(e) + "); preferences are kept in memory only");
    }
    return false;
}

OpenResult PreferenceStore::Impl::TryOpen(bool writable) {
    OpenResult result;
    auto fail = [&](int rc, std::string what) {
        result.outcome = IsDamage(rc) ? OpenOutcome::Damaged : OpenOutcome::Unusable;
        result.rc = rc;
        if (!IsDamage(rc) && db) result.systemErrno = SystemErrno(db);
        if (writable && Classify(rc, result.systemErrno) == StoreHealth::ReadOnly) result.outcome = OpenOutcome::ReadOnly;
        result.reason = std::move(what);
        if (db) result.reason += std::string(": ") + sqlite3_errmsg(db);
        CloseDb();
        values.clear();
        return result;
    };

    // A folder that can't be written holds no file to create: there is simply nothing saved yet.
    if (!writable && !PathExists(path)) return result;
    // Garbage is caught before SQLite sees it: with a -wal beside it, SQLite would rebuild the
    // -shm before noticing the header, and what is moved aside should be exactly what was found.
    if (!HasDatabaseHeader(path)) {
        result.outcome = OpenOutcome::Damaged;
        result.reason = "not an SQLite database";
        return result;
    }

    int rc = SQLITE_OK;
    if (writable) {
        rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
        // SQLite quietly falls back to reading a file it may not write.
        if (rc == SQLITE_OK && sqlite3_db_readonly(db, "main") == 1) {
            CloseDb();
            result.outcome = OpenOutcome::ReadOnly;
            result.reason = "the file is read-only";
            return result;
        }
    } else {
        // Reading a WAL database takes a -shm beside it, which SQLite would leave behind. Without
        // a -wal the main file is the whole store, and immutable reads it needing nothing else;
        // with one, its newest values are wanted, through a -shm if one can be had.
        const bool hasWal = PathExists(path + "-wal");
        for (bool immutable : {!hasWal, true}) {
            CloseDb();
            rc = sqlite3_open_v2(ReadOnlyUri(path, immutable).c_str(), &db,
                                 SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, nullptr);
            if (rc == SQLITE_OK)
                rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
            if (rc == SQLITE_OK) break;
        }
    }
    if (rc != SQLITE_OK) return fail(rc, "open failed");
    // Closing would otherwise checkpoint a damaged WAL into the very file we mean to keep aside.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db, kBusyTimeoutMs);

    // Ordinary queries read straight past a bad page; quick_check walks every page. It runs
    // before anything writes, so a damaged file is kept exactly as it was found.
    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "quick_check failed");
    std::vector<std::string> problems;
    while ((rc = sqlite3_step(check)) == SQLITE_ROW) {
        std::string line = ColumnText(check, 0);
        // A row breaking CHECK or NOT NULL is bad content, not a bad page: the load skips it.
        bool rowLevel = line.rfind("CHECK constraint failed", 0) == 0 || line.rfind("NULL value in", 0) == 0;
        if (line != "ok" && !rowLevel && problems.size() < 3) problems.push_back(std::move(line));
    }
    sqlite3_finalize(check);
    if (rc != SQLITE_DONE) return fail(rc, "quick_check failed");
    if (!problems.empty()) {
        std::string joined = "quick_check: ";
        for (size_t i = 0; i < problems.size(); ++i) joined += (i ? "; " : "") + problems[i];
        result.outcome = OpenOutcome::Damaged;
        result.reason = std::move(joined);
        CloseDb();
        return result;
    }

    // A prefs table of another layout makes the file unusable like a damaged one; find out
    // while nothing has been written yet (preparing reads the schema only).
    const bool hasTable = sqlite3_table_column_metadata(db, "main", "prefs", nullptr, nullptr, nullptr, nullptr,
                                                        nullptr, nullptr) == SQLITE_OK;
    if (hasTable) {
        for (const char* sql : {kSelectAll, kUpsert}) {
            if (!writable && sql == kUpsert) continue;
            sqlite3_stmt* probe = nullptr;
            rc = sqlite3_prepare_v2(db, sql, -1, &probe, nullptr);
            sqlite3_finalize(probe);
            if (rc == SQLITE_OK) continue;
            result.outcome = IsDamage(rc) || (rc & 0xff) == SQLITE_ERROR ? OpenOutcome::Damaged : OpenOutcome::Unusable;
            result.reason = std::string("unexpected layout of table prefs: ") + sqlite3_errmsg(db);
            CloseDb();
            return result;
        }
    }

    if (writable) {
        std::string error;
        sqlite3_stmt* mode = nullptr;
        rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &mode, nullptr);
        if (rc != SQLITE_OK) return fail(rc, "journal_mode failed");
        rc = sqlite3_step(mode);
        std::string modeName = rc == SQLITE_ROW ? ColumnText(mode, 0) : std::string();
        sqlite3_finalize(mode);
        if (rc != SQLITE_ROW) return fail(rc, "journal_mode failed");
        if (modeName != "wal") Log::Warning("Preference store " + path + " runs in journal mode " + modeName);

        if (!Exec("PRAGMA synchronous=NORMAL", error) || !Exec("PRAGMA wal_autocheckpoint=0", error) ||
            !Exec(kCreateTable, error))
            return fail(sqlite3_extended_errcode(db), error);
    } else if (!hasTable) {
        CloseDb();
        return result;
    }

    sqlite3_stmt* rows = nullptr;
    rc = sqlite3_prepare_v2(db, kSelectAll, -1, &rows, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "reading preferences failed");
    rc = LoadRows(rows);
    sqlite3_finalize(rows);
    if (rc != SQLITE_DONE) return fail(rc, "reading preferences failed");

    if (!writable) {
        CloseDb();
        return result;
    }
    if ((rc = sqlite3_prepare_v3(db, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr)) != SQLITE_OK ||
        (rc = sqlite3_prepare_v3(db, kDelete, -1, SQLITE_PREPARE_PERSISTENT, &remove, nullptr)) != SQLITE_OK)
        return fail(rc, "preparing statements failed");

    // The file is healthy now: let the final close checkpoint and remove the WAL.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    sqlite3_wal_hook(db, &Impl::WalHook, this);
    return result;
}

int PreferenceStore::Impl::LoadRows(sqlite3_stmt* rows) {
    int rc;
    while ((rc = sqlite3_step(rows)) == SQLITE_ROW) {
        if (sqlite3_column_type(rows, 0) == SQLITE_NULL || sqlite3_column_type(rows, 2) == SQLITE_NULL) {
            warnings.Write(LogLevel::Warning, "Preference store " + path + ": ignoring a row without a key or value");
            continue;
        }
        std::string key = ColumnText(rows, 0);
        std::string type = ColumnText(rows, 1);
        if (type != "int" && type != "float" && type != "string") {
            WarnOnce(key, "Preference store " + path + ": ignoring key \"" + key + "\" of unknown type \"" + type + "\"");
            continue;
        }
        std::string why;
        if (std::optional<Value> v = RowValue(rows, type, why)) {
            values.insert_or_assign(std::move(key), std::move(*v));
        } else {
            WarnOnce(key, "Preference store " + path + ": key \"" + key + "\" is stored as " + type + " but holds " +
                              why + "; it reads as the default");
        }
    }
    return rc;
}

void PreferenceStore::Impl::WarnOnce(std::string_view key, const std::string& line) const {
    if (warnedKeys.emplace(key).second) warnings.Write(LogLevel::Warning, line);
}

bool PreferenceStore::Impl::MoveAside(const std::string& reason) {
    static constexpr const char* kSiblings[] = {"-wal", "-shm", "-journal"};
    std::string suffix = ".corrupt-" + UtcStamp();
    // Two damaged files within one second must not clobber the first backup.
    auto taken = [&](const std::string& s) {
        if (PathExists(path + s)) return true;
        for (const char* sib : kSiblings)
            if (PathExists(path + sib + s)) return true;
        return false;
    };
    for (int n = 2; taken(suffix); ++n) suffix = ".corrupt-" + UtcStamp() + "-" + std::to_string(n);

    std::string backup = path + suffix;
    std::error_code ec;
    fs::rename(path, backup, ec);
    if (ec) {
        Log::Error("Preference store " + path + " is damaged (" + reason + ") and cannot be moved to " + backup +
                   " (" + ec.message() + "); preferences are kept in memory only");
        return false;
    }
    for (const char* sib : kSiblings) {
        std::string from = path + sib;
        if (!PathExists(from)) continue;
        fs::rename(from, from + suffix, ec);
        if (ec) {
            // A stale WAL left beside a fresh file would be replayed into it.
            Log::Error("Preference store " + path + " is damaged (" + reason + "); moved it to " + backup +
                       " but cannot move " + from + " (" + ec.message() + "); preferences are kept in memory only");
            return false;
        }
    }
    corruptBackupPath = backup;
    Log::Error("Preference store " + path + " is damaged (" + reason + "); moved it to " + backup +
               " and started a fresh store");
    return true;
}

void PreferenceStore::Impl::CloseDb() {
    sqlite3_finalize(upsert);
    sqlite3_finalize(remove);
    upsert = remove = nullptr;
    sqlite3_close(db);
    db = nullptr;
}

template <class T>
void PreferenceStore::Impl::Set(std::string_view key, T value) {
    if (auto it = values.find(key); it != values.end()) {
        Assign(it->second, value);
    } else {
        Value fresh;
        Assign(fresh, value);
        values.emplace(std::string(key), std::move(fresh));
    }
    changedSinceOpen = true;
    Queue(key, value);
}

template <class T>
void PreferenceStore::Impl::Queue(std::string_view key, T change) {
    if (!persistent) return;
    bool wake;
    {
        std::unique_lock lock(mutex, std::defer_lock);
        LockBriefly(lock);
        wake = !HasPendingLocked();
        auto it = pending.find(key);
        if (it == pending.end()) {
            if (spareNodes.empty()) {
                it = pending.emplace(std::string(key), std::nullopt).first;
            } else {
                ChangeMap::node_type node = std::move(spareNodes.back());
                spareNodes.pop_back();
                node.key().assign(key);
                it = pending.insert(std::move(node)).position;
            }
        }
        Assign(it->second, change);
        if (wake) firstPendingAt = Clock::now();
    }
    if (wake) writerCv.notify_one();
}

bool PreferenceStore::Impl::Exec(const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
    failedRc = sqlite3_extended_errcode(db);
    failedErrno = SystemErrno(db);
    error = std::string(sql) + ": " + (message ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    return false;
}

bool PreferenceStore::Impl::Commit(const ChangeMap& batch, bool clear, std::string& error) {
    if (!Exec("BEGIN IMMEDIATE", error)) return false;
    auto abort = [&] {
        // The rollback (often refused: a failed COMMIT has rolled back already) must not hide
        // why the commit failed.
        const int rc = failedRc, e = failedErrno;
        std::string ignored;
        Exec("ROLLBACK", ignored);
        failedRc = rc;
        failedErrno = e;
        return false;
    };
    if (clear && !Exec("DELETE FROM prefs", error)) return abort();

    for (const auto& [key, change] : batch) {
        sqlite3_stmt* st = change ? upsert : remove;
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        if (change) {
            if (const int* i = std::get_if<int>(&*change)) {
                sqlite3_bind_text(st, 2, "int", -1, SQLITE_STATIC);
                sqlite3_bind_int(st, 3, *i);
            } else if (const float* f = std::get_if<float>(&*change)) {
                sqlite3_bind_text(st, 2, "float", -1, SQLITE_STATIC);
                if (std::isnan(*f))
                    sqlite3_bind_text(st, 3, "nan", -1, SQLITE_STATIC);
                else
                    sqlite3_bind_double(st, 3, static_cast<double>(*f));
            } else {
                const auto& s = std::get<std::string>(*change);
                sqlite3_bind_text(st, 2, "string", -1, SQLITE_STATIC);
                sqlite3_bind_text64(st, 3, s.data(), s.size(), SQLITE_STATIC, SQLITE_UTF8);
            }
        }
        int rc = sqlite3_step(st);
        sqlite3_reset(st);
        sqlite3_clear_bindings(st);
        if (rc == SQLITE_DONE) continue;
        if (IsRowError(rc)) {
            warnings.Write(LogLevel::Warning,
                           "Preference store " + path + ": cannot save key \"" + key + "\": " + sqlite3_errstr(rc));
            continue;
        }
        failedRc = sqlite3_extended_errcode(db);
        failedErrno = sqlite3_system_errno(db);
        error = std::string("saving key \"") + key + "\": " + sqlite3_errmsg(db);
        return abort();
    }
    if (!Exec("COMMIT", error)) return abort();
    ++commitsSinceCheckpoint;
    return true;
}

bool PreferenceStore::Impl::Checkpoint() {
    // PASSIVE never waits for readers; whatever it cannot copy now goes with the next one.
    int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc != SQLITE_OK)
        warnings.Write(LogLevel::Warning, "Preference store " + path + ": checkpoint failed: " + sqlite3_errmsg(db));
    commitsSinceCheckpoint = 0;
    walFrames = 0;
    return rc == SQLITE_OK;
}

void PreferenceStore::Impl::WriterLoop() {
    std::unique_lock lock(mutex);
    Clock::time_point retryAt;
    for (;;) {
        writerCv.wait(lock, [&] { return stopping || flushRequested > flushDone || HasPendingLocked(); });
        if (!stopping && flushRequested == flushDone) {
            Clock::time_point due = failing ? retryAt : firstPendingAt + kBatchDelay;
            writerCv.wait_until(lock, due, [&] { return stopping || flushRequested > flushDone; });
        }
        batch.swap(pending);
        bool clear = std::exchange(clearAll, false);
        uint64_t ticket = flushRequested;
        bool stop = stopping;
        lock.unlock();

        std::string error;
        bool ok = (batch.empty() && !clear) || Commit(batch, clear, error);
        for (int attempt = 1; !ok && stop && attempt < kQuitAttempts; ++attempt) {
            std::this_thread::sleep_for(kQuitRetryDelay);
            error.clear();
            ok = Commit(batch, clear, error);
        }
        bool durable = false;
        if (ok) {
            if (failing) warnings.Write(LogLevel::Info, "Preference store " + path + " is saving again");
            failing = false;
            health = StoreHealth::Saving;
            // durableTicket only changes on this thread. Answering a flush syncs the WAL (the
            // checkpoint), so whoever asked learns the values are on disk.
            bool flushing = ticket > durableTicket;
            if (flushing || commitsSinceCheckpoint >= kCheckpointEveryCommits || walFrames >= kCheckpointWalFrames)
                durable = Checkpoint() && flushing;
        } else {
            StoreHealth why = Classify(failedRc, failedErrno);
            if (why == StoreHealth::Failing && NearlyFull(path)) why = StoreHealth::DiskFull;
            health = why;
            if (stop)
                Log::Error("Preference store " + path + ": " + std::to_string(batch.size()) +
                           " changes could not be saved: " + Describe(why) + " (" + error + ")");
            else if (!failing)
                warnings.Write(LogLevel::Error, "Preference store " + path + ": saving failed: " + Describe(why) +
                                                    " (" + error + "); will retry");
            failing = true;
            retryAt = Clock::now() + kRetryDelay;
        }
        const size_t batchSize = batch.size();
        if (ok) {
            for (auto it = batch.begin(); it != batch.end() && drained.size() < kKeyCapacity;) {
                auto next = std::next(it);
                drained.push_back(batch.extract(it));
                it = next;
            }
            batch.clear();
            // Next time this map is `pending`: growing it there would rehash on the game thread.
            batch.reserve(std::max(kKeyCapacity, 2 * batchSize));
        }

        LockBriefly(lock);
        if (!ok && !stop && !clearAll) {
            // Put the failed changes back under whatever was set since; a DeleteAll since then
            // makes them moot.
            for (auto it = batch.begin(); it != batch.end();) {
                auto next = std::next(it);
                if (pending.find(it->first) == pending.end()) pending.insert(batch.extract(it));
                it = next;
            }
            clearAll = clear;
        }
        // Whichever pool is larger goes to the game thread; the other waits here for the next
        // batch. A swap keeps the time under the lock constant.
        if (drained.size() > spareNodes.size()) spareNodes.swap(drained);
        flushDone = ticket;
        if (durable) durableTicket = ticket;
        doneCv.notify_all();
        if (stop) break;
        lock.unlock();
        batch.clear();
        if (!ok) batch.reserve(std::max(kKeyCapacity, 2 * batchSize));
        LockBriefly(lock);
    }
    lock.unlock();
    CloseDb();
}

PreferenceStore::PreferenceStore(const std::string& dataDir) : impl_(std::make_unique<Impl>()) {
    impl_->Open(dataDir);
    impl_->values.reserve(std::max(kKeyCapacity, 2 * impl_->values.size()));
}

PreferenceStore::~PreferenceStore() {
    if (impl_->writer.joinable()) {
        {
            std::lock_guard lock(impl_->mutex);
            impl_->stopping = true;
        }
        impl_->writerCv.notify_one();
        impl_->writer.join();
    }
    impl_->warnings.Finish();
    if (impl_->lockFd >= 0) ::close(impl_->lockFd);  // the lock goes with it
}

bool PreferenceStore::HasKey(std::string_view key) const { return impl_->values.find(key) != impl_->values.end(); }

namespace {
template <class T>
constexpr const char* TypeName() {
    if constexpr (std::is_same_v<T, int>) return "int";
    else if constexpr (std::is_same_v<T, float>) return "float";
    else return "string";
}
}  // namespace

template <class T, class D>
T PreferenceStore::Read(std::string_view key, D defaultValue) const {
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return T(defaultValue);
    if (const T* v = std::get_if<T>(&it->second)) return *v;
    const char* held = std::visit([](const auto& x) { return TypeName<std::decay_t<decltype(x)>>(); }, it->second);
    impl_->WarnOnce(key, "Preference store " + impl_->path + ": key \"" + std::string(key) + "\" holds " + held +
                             ", read as " + TypeName<T>() + "; it reads as the default");
    return T(defaultValue);
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue) const { return Read<int>(key, defaultValue); }

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    return Read<float>(key, defaultValue);
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    return Read<std::string>(key, defaultValue);
}

void PreferenceStore::SetInt(std::string_view key, int value) { impl_->Set(key, value); }

void PreferenceStore::SetFloat(std::string_view key, float value) { impl_->Set(key, value); }

void PreferenceStore::SetString(std::string_view key, std::string_view value) { impl_->Set(key, value); }

void PreferenceStore::DeleteKey(std::string_view key) {
    // Queued even when unknown here: the file may hold a row that was skipped at load.
    if (auto it = impl_->values.find(key); it != impl_->values.end()) impl_->values.erase(it);
    impl_->changedSinceOpen = true;
    impl_->Queue(key, std::nullopt);
}

void PreferenceStore::DeleteAll() {
    impl_->values.clear();
    impl_->changedSinceOpen = true;
    if (!impl_->Persistent()) return;
    bool wake;
    {
        std::unique_lock lock(impl_->mutex, std::defer_lock);
        LockBriefly(lock);
        wake = !impl_->HasPendingLocked();
        auto& pending = impl_->pending;
        while (!pending.empty() && impl_->spareNodes.size() < kKeyCapacity)
            impl_->spareNodes.push_back(pending.extract(pending.begin()));
        pending.clear();
        impl_->clearAll = true;
        if (wake) impl_->firstPendingAt = Clock::now();
    }
    if (wake) impl_->writerCv.notify_one();
}

bool PreferenceStore::Flush(std::chrono::milliseconds wait) {
    // A read-only file still holds what was read from it, as long as nothing was changed since.
    if (!impl_->Persistent()) return impl_->readOnly && !impl_->changedSinceOpen;
    std::unique_lock lock(impl_->mutex);
    uint64_t ticket = ++impl_->flushRequested;
    impl_->writerCv.notify_one();
    impl_->doneCv.wait_for(lock, wait, [&] { return impl_->flushDone >= ticket; });
    return impl_->durableTicket >= ticket;
}

StoreHealth PreferenceStore::Health() const { return impl_->health.load(); }

std::string PreferenceStore::SaveProblem() const {
    switch (Health()) {
        case StoreHealth::Saving:
        case StoreHealth::MemoryOnly: return {};
        case StoreHealth::InUse: return "Progress can't be saved: another copy of the game is using the save folder";
        case StoreHealth::ReadOnly: return "Progress can't be saved: the save file is read-only";
        case StoreHealth::DiskFull: return "Progress can't be saved: the disk is full";
        case StoreHealth::Unusable: return "Progress can't be saved: the save folder can't be used";
        case StoreHealth::Failing: return "Progress can't be saved: the save file can't be written";
    }
    return {};
}

void PreferenceStore::WarnOnce(std::string_view key, std::string_view message) const {
    impl_->WarnOnce(key, std::string(message));
}

bool PreferenceStore::InUseElsewhere(const std::string& dataDir) {
    const std::string lockPath = (fs::path(dataDir) / kLockName).string();
    const int fd = ::open(lockPath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // Shared, so that two copies looking at the same moment don't turn each other away.
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

const std::string& PreferenceStore::Path() const { return impl_->path; }

const std::string& PreferenceStore::CorruptBackupPath() const { return impl_->corruptBackupPath; }

}  // namespace torvan
