#include "engine/prefs/PreferenceStore.h"

#include "engine/core/Log.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace torvan {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr const char* kFileName = "prefs.sqlite3";

// Long enough to fold a burst of per-step sets into one commit, short enough that a crash
// loses well under the 100 ms a player can lose at most.
constexpr auto kBatchDelay = std::chrono::milliseconds(20);
// After a failed commit (disk full, I/O error) the writer backs off instead of spinning.
constexpr auto kRetryDelay = std::chrono::milliseconds(500);
// Auto-checkpoint is off (it stalls whoever commits); the writer checkpoints on its own thread
// once this many commits or WAL frames have piled up, so the WAL cannot grow without bound.
constexpr int kCheckpointEveryCommits = 256;
constexpr int kCheckpointWalFrames = 1000;
constexpr int kBusyTimeoutMs = 2000;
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

enum class OpenOutcome { Ok, Damaged, Unusable };

struct OpenResult {
    OpenOutcome outcome = OpenOutcome::Ok;
    std::string reason;
};

}  // namespace

// The value map belongs to the game thread (every public call comes from it); only `pending`
// and the flush bookkeeping are shared with the writer, under `mutex`.
struct PreferenceStore::Impl {
    std::string path;
    std::string corruptBackupPath;
    StringMap<Value> values;

    // Writer side: touched by the constructor before the thread starts, then only by the writer.
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    int commitsSinceCheckpoint = 0;
    int walFrames = 0;
    bool failing = false;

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
    uint64_t flushDone = 0;
    bool stopping = false;
    std::thread writer;

    bool Persistent() const { return persistent; }
    bool HasPendingLocked() const { return clearAll || !pending.empty(); }

    void Open(const std::string& dataDir);
    OpenResult TryOpen();
    bool MoveAside(const std::string& reason);
    void CloseDb();

    template <class T>
    void Set(std::string_view key, T value);
    template <class T>
    void Queue(std::string_view key, T change);
    void WriterLoop();
    bool Commit(const ChangeMap& batch, bool clear, std::string& error);
    bool Exec(const char* sql, std::string& error);
    void Checkpoint();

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
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) {
        Log::Error("Cannot create data directory " + dataDir + " (" + ec.message() +
                   "); preferences are kept in memory only");
        return;
    }
    path = (fs::path(dataDir) / kFileName).string();

    OpenResult result = TryOpen();
    if (result.outcome == OpenOutcome::Damaged) {
        if (!MoveAside(result.reason)) {
            path.clear();
            return;
        }
        result = TryOpen();
    }
    if (result.outcome != OpenOutcome::Ok) {
        Log::Error("Cannot use preference store " + path + " (" + result.reason +
                   "); preferences are kept in memory only");
        path.clear();
        return;
    }
    persistent = true;
    pending.reserve(kKeyCapacity);
    batch.reserve(kKeyCapacity);
    spareNodes.reserve(kKeyCapacity);
    drained.reserve(kKeyCapacity);
    writer = std::thread([this] { WriterLoop(); });
}

OpenResult PreferenceStore::Impl::TryOpen() {
    OpenResult result;
    auto fail = [&](int rc, std::string what) {
        result.outcome = IsDamage(rc) ? OpenOutcome::Damaged : OpenOutcome::Unusable;
        result.reason = std::move(what);
        if (db) result.reason += std::string(": ") + sqlite3_errmsg(db);
        CloseDb();
        values.clear();
        return result;
    };

    // Garbage is caught before SQLite sees it: with a -wal beside it, SQLite would rebuild the
    // -shm before noticing the header, and what is moved aside should be exactly what was found.
    if (!HasDatabaseHeader(path)) {
        result.outcome = OpenOutcome::Damaged;
        result.reason = "not an SQLite database";
        return result;
    }

    int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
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
    if (sqlite3_table_column_metadata(db, "main", "prefs", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) ==
        SQLITE_OK) {
        for (const char* sql : {kSelectAll, kUpsert}) {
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
        return fail(sqlite3_errcode(db), error);

    sqlite3_stmt* rows = nullptr;
    rc = sqlite3_prepare_v2(db, kSelectAll, -1, &rows, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "reading preferences failed");
    while ((rc = sqlite3_step(rows)) == SQLITE_ROW) {
        if (sqlite3_column_type(rows, 0) == SQLITE_NULL || sqlite3_column_type(rows, 2) == SQLITE_NULL) {
            Log::Warning("Preference store " + path + ": ignoring a row without a key or value");
            continue;
        }
        std::string key = ColumnText(rows, 0);
        std::string type = ColumnText(rows, 1);
        if (type == "int") {
            sqlite3_int64 v = sqlite3_column_int64(rows, 2);
            values.insert_or_assign(std::move(key), static_cast<int>(std::clamp<sqlite3_int64>(v, INT_MIN, INT_MAX)));
        } else if (type == "float") {
            // NaN cannot be stored as REAL (SQLite turns it into NULL), so it is kept as text.
            float v = sqlite3_column_type(rows, 2) == SQLITE_TEXT
                          ? std::strtof(ColumnText(rows, 2).c_str(), nullptr)
                          : static_cast<float>(sqlite3_column_double(rows, 2));
            values.insert_or_assign(std::move(key), v);
        } else if (type == "string") {
            values.insert_or_assign(std::move(key), ColumnText(rows, 2));
        } else {
            Log::Warning("Preference store " + path + ": ignoring key \"" + key + "\" of unknown type \"" + type +
                         "\"");
        }
    }
    sqlite3_finalize(rows);
    if (rc != SQLITE_DONE) return fail(rc, "reading preferences failed");

    if ((rc = sqlite3_prepare_v3(db, kUpsert, -1, SQLITE_PREPARE_PERSISTENT, &upsert, nullptr)) != SQLITE_OK ||
        (rc = sqlite3_prepare_v3(db, kDelete, -1, SQLITE_PREPARE_PERSISTENT, &remove, nullptr)) != SQLITE_OK)
        return fail(rc, "preparing statements failed");

    // The file is healthy now: let the final close checkpoint and remove the WAL.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    sqlite3_wal_hook(db, &Impl::WalHook, this);
    return result;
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
    error = std::string(sql) + ": " + (message ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    return false;
}

bool PreferenceStore::Impl::Commit(const ChangeMap& batch, bool clear, std::string& error) {
    if (!Exec("BEGIN IMMEDIATE", error)) return false;
    auto abort = [&] {
        std::string ignored;
        Exec("ROLLBACK", ignored);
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
            Log::Warning("Preference store " + path + ": cannot save key \"" + key + "\": " + sqlite3_errstr(rc));
            continue;
        }
        error = std::string("saving key \"") + key + "\": " + sqlite3_errmsg(db);
        return abort();
    }
    if (!Exec("COMMIT", error)) return abort();
    ++commitsSinceCheckpoint;
    return true;
}

void PreferenceStore::Impl::Checkpoint() {
    // PASSIVE never waits for readers; whatever it cannot copy now goes with the next one.
    int rc = sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    if (rc != SQLITE_OK) Log::Warning("Preference store " + path + ": checkpoint failed: " + sqlite3_errmsg(db));
    commitsSinceCheckpoint = 0;
    walFrames = 0;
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
        if (ok) {
            if (failing) Log::Info("Preference store " + path + " is saving again");
            failing = false;
            bool flushing = ticket > flushDone;  // flushDone only changes on this thread
            if (flushing || commitsSinceCheckpoint >= kCheckpointEveryCommits || walFrames >= kCheckpointWalFrames)
                Checkpoint();
        } else {
            if (stop)
                Log::Error("Preference store " + path + ": " + std::to_string(batch.size()) +
                           " changes could not be saved (" + error + ")");
            else if (!failing)
                Log::Error("Preference store " + path + ": saving failed (" + error + "); will retry");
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
    if (!impl_->writer.joinable()) return;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->writerCv.notify_one();
    impl_->writer.join();
}

bool PreferenceStore::HasKey(std::string_view key) const { return impl_->values.find(key) != impl_->values.end(); }

int PreferenceStore::GetInt(std::string_view key, int defaultValue) const {
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return defaultValue;
    const int* v = std::get_if<int>(&it->second);
    return v ? *v : 0;
}

float PreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return defaultValue;
    const float* v = std::get_if<float>(&it->second);
    return v ? *v : 0.0f;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = impl_->values.find(key);
    if (it == impl_->values.end()) return std::string(defaultValue);
    const std::string* v = std::get_if<std::string>(&it->second);
    return v ? *v : std::string();
}

void PreferenceStore::SetInt(std::string_view key, int value) { impl_->Set(key, value); }

void PreferenceStore::SetFloat(std::string_view key, float value) { impl_->Set(key, value); }

void PreferenceStore::SetString(std::string_view key, std::string_view value) { impl_->Set(key, value); }

void PreferenceStore::DeleteKey(std::string_view key) {
    // Queued even when unknown here: the file may hold a row that was skipped at load.
    if (auto it = impl_->values.find(key); it != impl_->values.end()) impl_->values.erase(it);
    impl_->Queue(key, std::nullopt);
}

void PreferenceStore::DeleteAll() {
    impl_->values.clear();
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

void PreferenceStore::Flush() {
    if (!impl_->Persistent()) return;
    std::unique_lock lock(impl_->mutex);
    uint64_t ticket = ++impl_->flushRequested;
    impl_->writerCv.notify_one();
    impl_->doneCv.wait(lock, [&] { return impl_->flushDone >= ticket; });
}

const std::string& PreferenceStore::Path() const { return impl_->path; }

const std::string& PreferenceStore::CorruptBackupPath() const { return impl_->corruptBackupPath; }

}  // namespace torvan
