/*
 * Exercises a SQLite-backed key-value store from three sides: what the open store answers, what a
 * new store reads after the first has closed, and what a separate connection or a raw byte read
 * finds in the file. Helpers damage the file, kill a forked writer, drop privileges, or register a
 * failing SQLite VFS, and the tests then check the store's values, health, problem text and log
 * lines. Scopes matter: a store has to close before another can own its directory, log captures
 * start before the store whose messages they count, and a faulty disk has to exist before the
 * store opens and outlive it.
 */
#include "tests/ScratchDir.h"
#include "engine/prefs/PreferenceStore.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>
#include <grp.h>
#include <sqlite3.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cctype>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <new>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace torvan {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Long enough for any commit on a loaded CI machine: these tests are about what reaches the
// file, not how fast.
constexpr auto kDiskWait = std::chrono::milliseconds(20000);

struct TempDir : torvan::test::ScratchDir {
    TempDir() : ScratchDir("torvan-prefs") {}
};

// A file that can't be opened reads as an empty string, because the failed stream is at its end at
// once. Binary mode keeps the bytes exact for comparisons.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Truncation matters when a short text replaces a larger file: without it the old tail would
// remain behind the new bytes. The file is created if absent, but its directory has to exist.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The same seed gives the same bytes on each run, so a failure on a damaged file can be repeated.
// Different seeds keep the contents of the different files apart.
std::string RandomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng() & 0xff);
    return s;
}

// The fields run from year to second at fixed width, so comparing two stamps as strings compares
// them in time. The 16 characters and the terminator fit well within the buffer.
std::string UtcStampNow() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

// "<db>.corrupt-20261223T071500Z" -> ".corrupt-20261223T071500Z"; "" when the name has another shape.
std::string BackupSuffix(const std::string& db, const std::string& backup) {
    const std::string head = db + ".corrupt-";
    // The stamp is 16 characters: 8 date digits, 'T', 6 time digits and 'Z'. Checking the length
    // first means the loop below sees exactly 16 positions.
    if (backup.size() != head.size() + 16 || backup.compare(0, head.size(), head) != 0) return "";
    const std::string stamp = backup.substr(head.size());
    for (size_t i = 0; i < stamp.size(); ++i) {
        // Index 8 is the 'T' and index 15 the 'Z'; the other positions must be digits. The cast is
        // needed because isdigit is undefined for negative char values.
        bool ok = i == 8 ? stamp[i] == 'T' : i == 15 ? stamp[i] == 'Z' : std::isdigit(static_cast<unsigned char>(stamp[i]));
        if (!ok) return "";
    }
    // Cutting at the end of the database name keeps ".corrupt-" in the result, so the caller can
    // append the same suffix to the names of the -wal and -shm files.
    return backup.substr(db.size());
}

// The monotonic clock is shared by the processes of one machine and is not moved by wall-clock
// changes, so a time taken in a forked child can be compared with one taken in the parent. For
// example, 2 s and 5 ns give 2'000'000'005.
int64_t MonotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// A second, independent connection: what another process would find in the file.
class RawDb {
public:
    // The default flags leave out SQLITE_OPEN_CREATE, so a missing file throws instead of turning
    // into a new empty database that would hide the failure.
    explicit RawDb(const std::string& path, int flags = SQLITE_OPEN_READWRITE) {
        if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open " + path);
        // The store may be committing at the same moment. Waiting up to 5 s for its lock keeps
        // these checks from failing with SQLITE_BUSY.
        sqlite3_busy_timeout(db_, 5000);
    }
    ~RawDb() { sqlite3_close(db_); }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    using Rows = std::vector<std::vector<std::string>>;
    /// Rows as text (NULL as "<null>"); `rc` gets the final step/prepare code.
    Rows Query(const std::string& sql, int* rc = nullptr) {
        Rows rows;
        sqlite3_stmt* st = nullptr;
        // If the statement doesn't compile, `st` stays null, the loop is skipped and `code` keeps
        // the prepare error. Otherwise `code` ends as SQLITE_DONE, or as the error that stopped
        // the stepping. A single statement is run; text after it is ignored.
        int code = sqlite3_prepare_v2(db_, sql.c_str(), -1, &st, nullptr);
        while (st && (code = sqlite3_step(st)) == SQLITE_ROW) {
            auto& row = rows.emplace_back();
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                // The byte count is taken after the text call, which may convert the value, and it
                // keeps text with embedded NULs whole.
                row.push_back(t ? std::string(t, static_cast<size_t>(sqlite3_column_bytes(st, c))) : "<null>");
            }
        }
        // Finalizing releases the read snapshot, so an idle RawDb doesn't hold back a checkpoint,
        // and it lets the connection close. A null statement is allowed here.
        sqlite3_finalize(st);
        if (rc) *rc = code;
        return rows;
    }
    std::string Scalar(const std::string& sql) {
        auto rows = Query(sql);
        return rows.empty() || rows[0].empty() ? "<none>" : rows[0][0];
    }
    // Unlike Query, this runs several statements separated by semicolons and stops at the first
    // that fails, returning its code.
    int Exec(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr); }

private:
    sqlite3* db_ = nullptr;
};

using Value = std::variant<int, float, std::string>;

void Store(PreferenceStore& s, const std::string& key, const Value& v) {
    if (auto* i = std::get_if<int>(&v))
        s.SetInt(key, *i);
    else if (auto* f = std::get_if<float>(&v))
        s.SetFloat(key, *f);
    else
        s.SetString(key, std::get<std::string>(v));
}

// Floats compare by bit pattern so that -0.0 and NaN must come back exactly.
void ExpectHolds(const PreferenceStore& s, const std::string& key, const Value& v) {
    // A failed ASSERT leaves just this helper, so the calling loop still goes on to the next key.
    ASSERT_TRUE(s.HasKey(key)) << key;
    if (auto* i = std::get_if<int>(&v)) {
        // The defaults used in this helper differ from the values under test, so a store that
        // falls back to its default is caught.
        EXPECT_EQ(s.GetInt(key, -12345), *i) << key;
    } else if (auto* f = std::get_if<float>(&v)) {
        float got = s.GetFloat(key, -12345.0f);
        EXPECT_EQ(std::memcmp(&got, f, sizeof got), 0) << key << ": got " << got << ", want " << *f;
    } else {
        EXPECT_EQ(s.GetString(key, "<default>"), std::get<std::string>(v)) << key;
    }
}

// GoogleTest builds a new fixture object for each test, so `dir_` starts afresh each time. Tests
// that loop over cases make a further TempDir per case, so that no case inherits another's file.
class PreferenceStoreTest : public ::testing::Test {
protected:
    void SetUp() override { Log::SetQuiet(true); }
    void TearDown() override { Log::SetQuiet(false); }

    // The file name the store uses inside its data directory, spelled out so that tests can reach
    // the file while no store is open.
    std::string DbPath() const { return dir_.File("prefs.sqlite3"); }

    TempDir dir_;
};

TEST_F(PreferenceStoreTest, ValuesRoundTripExactlyThroughTheFile) {
    // The cases sit where a conversion would lose something. The NUL string passes its length, 6 +
    // 1 + 5 = 12, since a plain literal would stop at "before". SQLite turns a NaN real into NULL,
    // which the NOT NULL value column refuses, so that case can't be stored as a plain real.
    const std::vector<std::pair<std::string, Value>> cases = {
        {"int zero", 0},
        {"int negative", -1},
        {"int max", INT_MAX},
        {"int min", INT_MIN},
        {"float plain", 1.5f},
        {"float tenth", 0.1f},
        {"float negative zero", -0.0f},
        {"float denormal", std::numeric_limits<float>::denorm_min()},
        {"float max", std::numeric_limits<float>::max()},
        {"float lowest", std::numeric_limits<float>::lowest()},
        {"float inf", std::numeric_limits<float>::infinity()},
        {"float -inf", -std::numeric_limits<float>::infinity()},
        {"float nan", std::numeric_limits<float>::quiet_NaN()},
        {"string empty", std::string()},
        {"string plain", std::string("Blue Gas")},
        {"string quotes", std::string("it's \"quoted\"; DROP TABLE prefs; --")},
        {"string nul", std::string("before\0after", 12)},
        {"string utf8", std::string("Torvan \xc3\xbc \xe6\x9d\xb1\xe4\xba\xac")},
        {"string long", std::string(200000, 'x')},
    };
    // Started before the first store, so that a warning while opening, writing, closing or
    // reopening fails the test.
    LogCapture log;
    {
        // The scope closes this store before the next one opens the same directory; a second live
        // store would be refused and read nothing.
        PreferenceStore store(dir_.path);
        for (auto& [key, v] : cases) Store(store, key, v);
        for (auto& [key, v] : cases) ExpectHolds(store, key, v);
    }
    PreferenceStore reopened(dir_.path);
    for (auto& [key, v] : cases) ExpectHolds(reopened, key, v);
    // The streamed message is evaluated only when the expectation fails, and then there is at
    // least one line, so front() is valid.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
}

TEST_F(PreferenceStoreTest, OtherTypeAndMissingKeyReadTheDefaultWithOneWarningPerKey) {
    struct Case {
        const char* key;
        bool has;
        int asInt;
        float asFloat;
        const char* asString;
    };
    // The defaults (11, 1.25, "dflt") differ from the stored values (7, 2.5, "abc"). For key "i",
    // GetInt gives 7 while GetFloat gives 1.25 and not 7.0, which shows that types are not
    // converted into one another.
    const Case cases[] = {
        {"i", true, 7, 1.25f, "dflt"},
        {"f", true, 11, 2.5f, "dflt"},
        {"s", true, 11, 1.25f, "abc"},
        {"missing", false, 11, 1.25f, "dflt"},
    };
    // The capture lives inside the lambda, so each store is counted on its own: the one warning
    // per key is expected again after reopening.
    auto check = [&](const PreferenceStore& s, const char* when) {
        LogCapture log;
        // Each typed key is read with a wrong type twice per pass, six times in all, and still may
        // log just one line.
        for (int read = 0; read < 3; ++read) {
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(when) + " key " + c.key);
                EXPECT_EQ(s.HasKey(c.key), c.has);
                EXPECT_EQ(s.GetInt(c.key, 11), c.asInt);
                EXPECT_EQ(s.GetFloat(c.key, 1.25f), c.asFloat);
                EXPECT_EQ(s.GetString(c.key, "dflt"), c.asString);
            }
        }
        // Read every frame, a wrong type must not flood the log: one line per key, naming it.
        for (const char* key : {"i", "f", "s"}) EXPECT_EQ(log.Count(std::string("\"") + key + "\""), 1) << when;
        // Three lines in total also proves that reading the missing key logged nothing.
        EXPECT_EQ(log.Lines().size(), 3u) << when;
    };
    {
        PreferenceStore store(dir_.path);
        store.SetInt("i", 7);
        store.SetFloat("f", 2.5f);
        store.SetString("s", "abc");
        check(store, "in memory");
    }
    PreferenceStore reopened(dir_.path);
    check(reopened, "reopened");
}

TEST_F(PreferenceStoreTest, FileHoldsThePrefsTableWithTypedValues) {
    // Several levels of this path don't exist, so the store has to create the whole chain of
    // directories.
    const std::string dataDir = dir_.File("not/yet/there");
    {
        PreferenceStore store(dataDir);
        EXPECT_EQ(store.Path(), dataDir + "/prefs.sqlite3");
        EXPECT_EQ(store.CorruptBackupPath(), "");
        store.SetInt("i", 3);
        store.SetFloat("f", 0.25f);
        store.SetString("s", "text");
        store.SetInt("retyped", 1);
        // Puts "retyped" on disk as an int first. The second flush then has to replace the type as
        // well as the value of an existing row.
        ASSERT_TRUE(store.Flush(kDiskWait));
        store.SetString("retyped", "now a string");
        ASSERT_TRUE(store.Flush(kDiskWait));

        RawDb raw(store.Path(), SQLITE_OPEN_READONLY);
        // typeof() shows how SQLite really stored the value. The value column has no declared
        // type, so SQLite applies no conversion to what the store bound, and 0.25 is exact in
        // binary, so its text is predictable.
        EXPECT_EQ(raw.Query("SELECT key, type, typeof(value), value FROM prefs ORDER BY key"),
                  (RawDb::Rows{{"f", "float", "real", "0.25"},
                               {"i", "int", "integer", "3"},
                               {"retyped", "string", "text", "now a string"},
                               {"s", "string", "text", "text"}}));
        EXPECT_EQ(raw.Scalar("PRAGMA journal_mode"), "wal");
        // cid, name, type, notnull, dflt_value, pk
        EXPECT_EQ(raw.Query("PRAGMA table_info(prefs)"),
                  (RawDb::Rows{{"0", "key", "TEXT", "0", "<null>", "1"},
                               {"1", "type", "TEXT", "1", "<null>", "0"},
                               {"2", "value", "", "1", "<null>", "0"}}));
    }
    RawDb raw(dataDir + "/prefs.sqlite3");
    // table_info doesn't show CHECK constraints, so the rule on type names is probed with a row
    // that breaks it. The next insert does the same for the NOT NULL on value.
    EXPECT_EQ(raw.Exec("INSERT INTO prefs(key, type, value) VALUES ('x', 'bool', 1)"), SQLITE_CONSTRAINT);
    EXPECT_EQ(raw.Exec("INSERT INTO prefs(key, type, value) VALUES ('x', 'int', NULL)"), SQLITE_CONSTRAINT);
}

TEST_F(PreferenceStoreTest, DeletesAndOverwritesLandInOrder) {
    enum class Op { Set, Delete, DeleteAll, Flush };
    // The defaults let a step leave out what it doesn't use, as in {Op::Flush} or {Op::Delete,
    // "x"}.
    struct Step {
        Op op;
        const char* key = "";
        int value = 0;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::map<std::string, int> expected;  // over the keys x, y, z
    };
    // Steps with no Flush between them can land in one commit, while a Flush puts the earlier ones
    // on disk so that later steps meet stored rows. In "delete all, set, flush, delete", y=9 is on
    // disk, DeleteAll removes it, x=1 and z=2 are flushed, then x goes, which leaves z=2 alone.
    const Case cases[] = {
        {"set then delete in one batch", {{Op::Set, "x", 1}, {Op::Delete, "x"}}, {}},
        {"delete a stored key", {{Op::Set, "x", 1}, {Op::Set, "y", 2}, {Op::Flush}, {Op::Delete, "x"}}, {{"y", 2}}},
        {"delete then set again",
         {{Op::Set, "x", 1}, {Op::Flush}, {Op::Delete, "x"}, {Op::Set, "x", 2}},
         {{"x", 2}}},
        {"last set wins", {{Op::Set, "x", 1}, {Op::Set, "x", 2}, {Op::Flush}, {Op::Set, "x", 3}}, {{"x", 3}}},
        {"delete all then set",
         {{Op::Set, "x", 1}, {Op::Set, "y", 2}, {Op::Flush}, {Op::DeleteAll}, {Op::Set, "z", 3}},
         {{"z", 3}}},
        {"set then delete all in one batch", {{Op::Set, "x", 1}, {Op::DeleteAll}}, {}},
        {"delete all, set, flush, delete",
         {{Op::Set, "y", 9}, {Op::Flush}, {Op::DeleteAll}, {Op::Set, "x", 1}, {Op::Set, "z", 2}, {Op::Flush},
          {Op::Delete, "x"}},
         {{"z", 2}}},
        {"delete of an unknown key", {{Op::Set, "x", 1}, {Op::Delete, "nothing"}}, {{"x", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        auto check = [&](const PreferenceStore& s) {
            for (const char* key : {"x", "y", "z"}) {
                auto it = c.expected.find(key);
                EXPECT_EQ(s.HasKey(key), it != c.expected.end()) << key;
                // No case stores -1, so getting it back means the key is absent.
                EXPECT_EQ(s.GetInt(key, -1), it != c.expected.end() ? it->second : -1) << key;
            }
        };
        {
            PreferenceStore store(dir.path);
            for (const Step& st : c.steps) {
                switch (st.op) {
                    case Op::Set: store.SetInt(st.key, st.value); break;
                    case Op::Delete: store.DeleteKey(st.key); break;
                    case Op::DeleteAll: store.DeleteAll(); break;
                    case Op::Flush: EXPECT_TRUE(store.Flush(kDiskWait)); break;
                }
            }
            // The same check runs on the live store and on the reopened one, so a file that
            // applied the changes in another order than memory did is caught.
            check(store);
        }
        PreferenceStore reopened(dir.path);
        check(reopened);
    }
}

TEST_F(PreferenceStoreTest, HostileKeysAreStoredVerbatim) {
    const std::vector<std::string> keys = {
        "'; DROP TABLE prefs; --",
        "\"); DELETE FROM prefs; --",
        "x' OR '1'='1",
        "key with spaces",
        "%_*?[]",
        "Scene/Door.FuelCap (1)",
        "",
        "a",
        std::string("a\0b", 3),
        "NULL",
        "\xe6\x9d\xb1\xe4\xba\xac",
        std::string(5000, 'k'),
    };
    {
        PreferenceStore store(dir_.path);
        // The value carries the index of its key, so two keys that were mixed up or merged show a
        // wrong number.
        for (size_t i = 0; i < keys.size(); ++i) store.SetString(keys[i], "value " + std::to_string(i));
        ASSERT_TRUE(store.Flush(kDiskWait));
        // Deleted after the flush, so the statement runs against both stored rows. A key bound
        // only up to its first NUL would make "a\0b" look like "a".
        store.DeleteKey("a");  // must not touch "a\0b"
    }
    PreferenceStore reopened(dir_.path);
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i] == "a") {
            EXPECT_FALSE(reopened.HasKey(keys[i]));
            continue;
        }
        EXPECT_EQ(reopened.GetString(keys[i]), "value " + std::to_string(i)) << i;
    }
    RawDb raw(DbPath());
    // 12 keys were set and one deleted, so 11 rows must remain. Fewer would mean keys that
    // collapsed into one, more would mean a delete that missed.
    EXPECT_EQ(raw.Scalar("SELECT count(*) FROM prefs"), std::to_string(keys.size() - 1));
}

TEST_F(PreferenceStoreTest, FlushCommitsAndCheckpointsIntoTheMainFile) {
    PreferenceStore store(dir_.path);
    TempDir copies;
    // Repeating the flush shows that later ones are checkpointed too, not just the first. The
    // rounds store 41, 42 and 43, so a stale value can't pass.
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        store.SetInt("score", 40 + round);
        ASSERT_TRUE(store.Flush(kDiskWait));
        {
            // Reads through the WAL like another process would. The scope closes it before the
            // next round, so no other reader stands in the way of that round's checkpoint.
            RawDb live(store.Path(), SQLITE_OPEN_READONLY);
            EXPECT_EQ(live.Scalar("SELECT value FROM prefs WHERE key = 'score'"), std::to_string(40 + round));
        }
        // Without its WAL the main file alone shows what the checkpoint wrote back.
        std::string copy = copies.File("round" + std::to_string(round) + ".sqlite3");
        fs::copy_file(store.Path(), copy);
        RawDb mainOnly(copy);
        EXPECT_EQ(mainOnly.Scalar("SELECT value FROM prefs WHERE key = 'score'"), std::to_string(40 + round));
    }
}

TEST_F(PreferenceStoreTest, WalStaysBoundedWithoutFlush) {
    constexpr int kRounds = 10;
    constexpr int kKeys = 250;  // of two pages each: a round is about 500 WAL frames
    PreferenceStore store(dir_.path);
    // Stays open for the whole test, but each Query finalizes its statement, so between probes it
    // holds no snapshot that would keep the WAL from being reused.
    RawDb reader(store.Path(), SQLITE_OPEN_READONLY);
    uintmax_t firstRoundWal = 0;
    uintmax_t largestWal = 0;
    for (int round = 0; round < kRounds; ++round) {
        // Each round has its own letter, from 'a' to 'j', so the probe can tell this round's value
        // from the previous one.
        const std::string filler(7000, static_cast<char>('a' + round));
        for (int k = 0; k < kKeys; ++k) store.SetString("k" + std::to_string(k), filler);
        const std::string probe = "SELECT value = '" + filler + "' FROM prefs WHERE key = 'k" +
                                  std::to_string(kKeys - 1) + "'";
        // Nothing here calls Flush, so the loop polls until the store has committed by itself. The
        // key probed is k249, the last one set in the round.
        auto deadline = std::chrono::steady_clock::now() + 20s;
        while (reader.Scalar(probe) != "1") {
            ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "round " << round << " never reached the disk";
            std::this_thread::sleep_for(2ms);
        }
        std::error_code ec;
        // A checkpoint doesn't normally shrink the WAL file, it lets it be reused from the start.
        // The size is therefore a high-water mark of the frames waiting between checkpoints.
        uintmax_t wal = fs::file_size(store.Path() + "-wal", ec);
        ASSERT_FALSE(ec);
        if (round == 0) firstRoundWal = wal;
        largestWal = std::max(largestWal, wal);
    }
    // With auto-checkpoint off and nothing else checkpointing, the WAL would hold every round.
    EXPECT_LT(largestWal, firstRoundWal * kRounds / 2);
}

TEST_F(PreferenceStoreTest, ValueSetBeforeSigkillSurvives) {
    pid_t pid = fork();
    ASSERT_NE(pid, -1);
    if (pid == 0) {
        // The store is created after the fork, so its thread and its SQLite connection belong to
        // the child. Neither may be carried over a fork.
        PreferenceStore store(dir_.path);
        store.SetInt("distance", 1234);
        store.SetFloat("fuel", 0.75f);
        store.SetString("scene", "Camp");
        // There is no Flush: the store has this long to commit by itself. SIGKILL runs no
        // destructors, so nothing can be saved on the way out.
        std::this_thread::sleep_for(200ms);
        raise(SIGKILL);
        // Keeps the child from running on into the parent's part of the test, should the signal
        // not end it.
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // Confirms that the child lived until its kill. A child that had exited early could have saved
    // by an orderly close, which would prove nothing.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    LogCapture log;
    PreferenceStore store(dir_.path);
    EXPECT_EQ(store.GetInt("distance"), 1234);
    EXPECT_EQ(store.GetFloat("fuel"), 0.75f);
    EXPECT_EQ(store.GetString("scene"), "Camp");
    EXPECT_EQ(store.CorruptBackupPath(), "");
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
}

TEST_F(PreferenceStoreTest, KillWhileWritingKeepsEverythingOlderThan100Ms) {
    constexpr int kMaxSets = 20000;
    // The child's record of what it set and when, kept in memory that outlives its death. The
    // parent uses it to work out what the file must hold.
    struct SetLog {
        std::atomic<int> count;
        std::atomic<int64_t> setAtNs[kMaxSets];
    };
    // An atomic that isn't lock-free relies on a lock in each process's own memory, which would
    // not protect a value shared between two processes.
    static_assert(std::atomic<int64_t>::is_always_lock_free && std::atomic<int>::is_always_lock_free);
    // Mapped shared, and before the fork, so that parent and child see the same pages. The
    // placement new below starts the counters at zero.
    void* mem = mmap(nullptr, sizeof(SetLog), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mem, MAP_FAILED);
    auto* shared = new (mem) SetLog{};

    pid_t pid = fork();
    ASSERT_NE(pid, -1);
    if (pid == 0) {
        PreferenceStore store(dir_.path);
        for (int i = 0;; ++i) {
            if (i < kMaxSets) {
                store.SetInt("v" + std::to_string(i), i);
                store.SetInt("latest", i);
                // The order matters: both sets come first, then their time, then the count. A
                // parent that reads count n finds n times filled in, and each time is no earlier
                // than the sets it stands for.
                shared->setAtNs[i].store(MonotonicNs());
                shared->count.store(i + 1);
            }
            // Spreads the sets over time so that the kill falls in the middle of a run of commits.
            // Past kMaxSets the child just idles until it is killed.
            std::this_thread::sleep_for(200us);
        }
    }
    // A slow machine may take a while to open the store, so the 400 ms of writing start counting
    // once the first set has been recorded.
    auto startDeadline = std::chrono::steady_clock::now() + 20s;
    while (shared->count.load() == 0 && std::chrono::steady_clock::now() < startDeadline)
        std::this_thread::sleep_for(1ms);
    std::this_thread::sleep_for(400ms);
    // Taken before the signal is sent, so the child dies a little later than this. A value counted
    // as 100 ms old here was at least that old at its death.
    const int64_t killAtNs = MonotonicNs();
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;

    const int written = shared->count.load();
    // Counts the leading values set more than 100 ms before the kill. If sets came every 0.25 ms
    // and the kill 400 ms after the first, those of the first 300 ms count, about 1200.
    int mustHold = 0;
    while (mustHold < written && shared->setAtNs[mustHold].load() < killAtNs - 100'000'000) ++mustHold;
    munmap(mem, sizeof(SetLog));
    // Without this, a child that hardly wrote would leave nothing to check and the test would pass
    // for no reason.
    ASSERT_GT(mustHold, 20) << "the child barely wrote anything before the kill";

    LogCapture log;
    PreferenceStore store(dir_.path);
    EXPECT_EQ(store.CorruptBackupPath(), "");
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
    int missing = 0;
    int firstMissing = -1;
    // Younger values may be present or missing, but one that is present must be correct.
    for (int i = 0; i < written; ++i) {
        const std::string key = "v" + std::to_string(i);
        if (!store.HasKey(key)) {
            // Counts the losses among the values that had to survive and remembers the first of
            // them for the message.
            if (i < mustHold && missing++ == 0) firstMissing = i;
            continue;
        }
        EXPECT_EQ(store.GetInt(key), i) << key;
    }
    EXPECT_EQ(missing, 0) << "first lost value v" << firstMissing << " of " << mustHold << " that had to survive";
    // "latest" is overwritten in each step, so a younger commit may have raised it. It may not lag
    // behind the last value that had to survive.
    EXPECT_GE(store.GetInt("latest", -1), mustHold - 1);
}

// Builds a valid store of several pages, then closes it.
void MakeMultiPageStore(const std::string& dataDir, int keys) {
    PreferenceStore store(dataDir);
    for (int i = 0; i < keys; ++i) store.SetString("key" + std::to_string(i), std::string(100, 'p'));
}

TEST_F(PreferenceStoreTest, DamagedStoreIsMovedAsideUntouched) {
    struct Case {
        const char* name;
        std::function<void(const std::string& dataDir, const std::string& db)> damage;
    };
    // The cases fail at different depths: no SQLite header, a very short file, garbage with side
    // files, a good header over bad pages, and a database that SQLite finds healthy but whose
    // columns are not the store's.
    const Case cases[] = {
        {"random bytes", [](auto&, auto& db) { WriteBytes(db, RandomBytes(64 * 1024, 1)); }},
        {"short text file", [](auto&, auto& db) { WriteBytes(db, "these are not the prefs you are looking for\n"); }},
        {"garbage with wal and shm",
         [](auto&, auto& db) {
             WriteBytes(db, RandomBytes(8192, 2));
             WriteBytes(db + "-wal", RandomBytes(4096, 3));
             WriteBytes(db + "-shm", RandomBytes(32768, 4));
         }},
        {"valid header, garbage pages",
         [](auto& dataDir, auto& db) {
             MakeMultiPageStore(dataDir, 300);
             // The helper has closed its store by now. Closing the last connection moves the WAL
             // back into the main file, so these bytes hold the whole database.
             std::string bytes = ReadBytes(db);
             ASSERT_GT(bytes.size(), 8192u);
             // Replaces everything from offset 4096 to the end with as many random bytes. The
             // header and the file size stay right, so the damage shows only when later pages are
             // read.
             bytes.replace(4096, std::string::npos, RandomBytes(bytes.size() - 4096, 5));
             WriteBytes(db, bytes);
         }},
        {"prefs table of another layout",
         [](auto&, auto& db) {
             // The file doesn't exist yet, so the CREATE flag has to be given here.
             RawDb raw(db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
             ASSERT_EQ(raw.Exec("CREATE TABLE prefs(name TEXT, setting); INSERT INTO prefs VALUES ('a', 1)"),
                       SQLITE_OK);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string db = dir.File("prefs.sqlite3");
        c.damage(dir.path, db);
        // Read before the store opens, because opening could change or move these files.
        std::map<std::string, std::string> before;  // sibling suffix -> bytes
        for (const char* sib : {"", "-wal", "-shm"})
            if (fs::exists(db + sib)) before[sib] = ReadBytes(db + sib);

        LogCapture log;
        // The two stamps bracket the opening of the store, so a backup stamped in local time falls
        // outside them wherever the zone differs from UTC.
        const std::string stampBefore = UtcStampNow();
        std::string backup;
        {
            PreferenceStore store(dir.path);
            const std::string stampAfter = UtcStampNow();
            backup = store.CorruptBackupPath();
            const std::string suffix = BackupSuffix(db, backup);
            ASSERT_NE(suffix, "") << backup;
            const std::string stamp = suffix.substr(std::string(".corrupt-").size());
            EXPECT_GE(stamp, stampBefore);  // UTC, not local time
            EXPECT_LE(stamp, stampAfter);
            // The suffix goes after the side file's own name, as in
            // "prefs.sqlite3-wal.corrupt-20261223T071500Z". With the same stamp on each, the moved
            // files remain recognisable as one set.
            for (auto& [sib, bytes] : before)
                EXPECT_TRUE(ReadBytes(db + sib + suffix) == bytes) << "prefs.sqlite3" << sib << " changed";
            EXPECT_EQ(log.Count(backup), 1) << (log.Lines().empty() ? "" : log.Lines().front());

            EXPECT_EQ(store.Path(), db);
            // "key1" was stored in the garbage-pages case and "a" in the foreign table. Neither
            // may show up in the new, empty store.
            EXPECT_FALSE(store.HasKey("key1"));
            EXPECT_FALSE(store.HasKey("a"));
            store.SetInt("fresh", 5);
        }
        // Drops the line about the backup, so the check below covers just the reopening, which has
        // to be silent.
        log.Clear();
        PreferenceStore reopened(dir.path);
        EXPECT_EQ(reopened.GetInt("fresh"), 5);
        EXPECT_EQ(reopened.CorruptBackupPath(), "");
        EXPECT_TRUE(log.Lines().empty()) << log.Lines().front();
        EXPECT_TRUE(ReadBytes(backup) == before[""]) << "backup changed after reopening";
    }
}

TEST_F(PreferenceStoreTest, QuickCheckCatchesOneDamagedPageThatPlainReadsMiss) {
    MakeMultiPageStore(dir_.path, 500);
    {
        RawDb raw(DbPath());
        const int pageSize = std::stoi(raw.Scalar("PRAGMA page_size"));
        // SQLite keeps an automatic index for the TEXT primary key, in a tree apart from the
        // table's rows. Damaging it leaves each row readable.
        const int indexRoot = std::stoi(raw.Scalar("SELECT rootpage FROM sqlite_master WHERE name = 'sqlite_autoindex_prefs_1'"));
        ASSERT_GT(std::stoi(raw.Scalar("PRAGMA page_count")), 10);
        std::string bytes = ReadBytes(DbPath());
        // Pages are numbered from 1. With 4096-byte pages and a root of 3, this zeroes bytes 8192
        // to 12287, one whole page, and leaves the file size as it was.
        std::fill_n(bytes.begin() + static_cast<long>(indexRoot - 1) * pageSize, pageSize, '\0');
        WriteBytes(DbPath(), bytes);
    }
    {
        // The premise: the table itself still reads end to end.
        RawDb raw(DbPath());
        int rc = 0;
        // The query needs type and value, which the index lacks, so SQLite scans the table and
        // doesn't touch the damaged page. SQLITE_DONE shows that the scan reached its end without
        // a corruption error.
        EXPECT_EQ(raw.Query("SELECT key, type, value FROM prefs", &rc).size(), 500u);
        EXPECT_EQ(rc, SQLITE_DONE);
    }
    const std::string damaged = ReadBytes(DbPath());

    LogCapture log;
    PreferenceStore store(dir_.path);
    ASSERT_NE(store.CorruptBackupPath(), "");
    EXPECT_TRUE(ReadBytes(store.CorruptBackupPath()) == damaged) << "backup differs from the damaged file";
    // A zeroed page has no valid b-tree page type, which quick_check reports even though it
    // doesn't match index entries against the table's rows. The log must name that check as the
    // cause.
    EXPECT_TRUE(log.Contains("quick_check")) << (log.Lines().empty() ? "" : log.Lines().front());
    EXPECT_FALSE(store.HasKey("key1"));
}

TEST_F(PreferenceStoreTest, RepeatedDamageKeepsEveryBackup) {
    std::vector<std::pair<std::string, std::string>> backups;  // path, bytes
    for (unsigned round = 0; round < 3; ++round) {
        // Seeds 10, 11 and 12 give different contents, so a backup overwritten by a later one is
        // noticed in the comparison below.
        std::string garbage = RandomBytes(4096, 10 + round);
        WriteBytes(DbPath(), garbage);
        // The store closes at the end of the round, and the next round writes garbage over the
        // fresh file it left.
        PreferenceStore store(dir_.path);
        ASSERT_NE(store.CorruptBackupPath(), "");
        backups.emplace_back(store.CorruptBackupPath(), garbage);
    }
    for (size_t i = 0; i < backups.size(); ++i) {
        EXPECT_TRUE(ReadBytes(backups[i].first) == backups[i].second) << backups[i].first << " changed";
        // The stamp counts whole seconds and the rounds can fall within the same one, so the names
        // have to differ by more than the time.
        for (size_t j = 0; j < i; ++j) EXPECT_NE(backups[i].first, backups[j].first);
    }
}

TEST_F(PreferenceStoreTest, RowOfUnknownTypeIsIgnoredWithWarning) {
    {
        PreferenceStore store(dir_.path);
        store.SetInt("good", 1);
    }
    {
        RawDb raw(DbPath());
        // The table's CHECK on type would refuse these rows, so it is switched off for this one
        // connection.
        ASSERT_EQ(raw.Exec("PRAGMA ignore_check_constraints = ON; "
                           "INSERT INTO prefs(key, type, value) VALUES ('odd', 'bool', 1), ('gone', 'vec3', 'x')"),
                  SQLITE_OK);
    }
    {
        LogCapture log;
        PreferenceStore store(dir_.path);
        // An unknown type is not damage: the file stays in place and the good rows are kept.
        EXPECT_EQ(store.CorruptBackupPath(), "");
        EXPECT_EQ(store.GetInt("good"), 1);
        EXPECT_FALSE(store.HasKey("odd"));
        EXPECT_EQ(log.Count("\"odd\""), 1);
        EXPECT_EQ(log.Count("\"gone\""), 1);
        // Rows that were skipped on loading still sit in the file. Setting "odd" has to replace
        // its row, and deleting "gone" has to remove a row that the store never showed.
        store.SetInt("odd", 5);
        store.DeleteKey("gone");
    }
    PreferenceStore reopened(dir_.path);
    EXPECT_EQ(reopened.GetInt("odd"), 5);
    RawDb raw(DbPath());
    // "good" and the rewritten "odd" remain.
    EXPECT_EQ(raw.Scalar("SELECT count(*) FROM prefs"), "2");
}

TEST_F(PreferenceStoreTest, KeepsWorkingInMemoryWhenNoFileCanBeUsed) {
    struct Case {
        const char* name;
        const char* dataDir;    // inside the temp directory
        const char* untouched;  // what was in the way, and must stay where it was
    };
    // Covers a file where the directory should be, a file further up the path, and a non-empty
    // directory where the database file should be. That last one must not be moved aside like a
    // damaged store.
    const Case cases[] = {
        {"data directory is a file", "plain", "plain"},
        {"data directory below a file", "plain/sub", "plain"},
        {"store path is a directory", "data", "data/prefs.sqlite3/inside"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // Both obstacles are created for each case, so the directory starts with exactly two
        // entries, "plain" and "data".
        WriteBytes(dir.File("plain"), "x");
        fs::create_directories(dir.File("data/prefs.sqlite3/inside"));
        LogCapture log;
        {
            PreferenceStore store(dir.File(c.dataDir));
            EXPECT_EQ(store.Path(), "");
            EXPECT_EQ(store.CorruptBackupPath(), "");
            EXPECT_TRUE(log.Contains("memory")) << (log.Lines().empty() ? "" : log.Lines().front());
            store.SetInt("i", 4);
            store.SetString("s", "kept");
            store.DeleteKey("i");
            // No file backs the store, so Flush has to answer false even though the values remain
            // readable.
            EXPECT_FALSE(store.Flush(kDiskWait)) << "nothing is on disk";
            EXPECT_EQ(store.Health(), StoreHealth::Unusable);
            EXPECT_EQ(store.SaveProblem(), "Progress can't be saved: the save folder can't be used");
            EXPECT_FALSE(store.HasKey("i"));
            EXPECT_EQ(store.GetString("s"), "kept");
        }
        EXPECT_TRUE(fs::exists(dir.File(c.untouched)));
        EXPECT_EQ(ReadBytes(dir.File("plain")), "x");
        // Still two entries: nothing was created, renamed or backed up beside the obstacles.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 2);
    }
}

TEST_F(PreferenceStoreTest, ASecondStoreOnTheSameDirectoryIsTurnedAwayUntouched) {
    // A directory without a store counts as free, and the question itself must not claim it: the
    // store opened next has to get it.
    EXPECT_FALSE(PreferenceStore::InUseElsewhere(dir_.path));
    {
        PreferenceStore first(dir_.path);
        first.SetInt("Cash", 900);
        ASSERT_TRUE(first.Flush(kDiskWait));
        EXPECT_TRUE(PreferenceStore::InUseElsewhere(dir_.path));
        {
            LogCapture log;
            PreferenceStore second(dir_.path);
            EXPECT_EQ(second.Health(), StoreHealth::InUse);
            EXPECT_NE(second.SaveProblem(), "");
            EXPECT_TRUE(log.Contains("in use by another copy")) << (log.Lines().empty() ? "" : log.Lines().front());
            EXPECT_FALSE(second.HasKey("Cash")) << "nothing is read from a store another copy owns";
            // This change lives in the second store's memory alone. The check for 900 at the end
            // shows that it didn't reach the file, not even when that store closed.
            second.SetInt("Cash", 10);
            EXPECT_FALSE(second.Flush(kDiskWait));
        }
        // The second store has closed by now. Its going away must not take the first store's hold
        // on the file with it.
        first.SetInt("XP", 5);
        ASSERT_TRUE(first.Flush(kDiskWait));
        EXPECT_EQ(first.Health(), StoreHealth::Saving);
    }
    EXPECT_FALSE(PreferenceStore::InUseElsewhere(dir_.path));
    PreferenceStore later(dir_.path);
    EXPECT_EQ(later.Health(), StoreHealth::Saving);
    EXPECT_EQ(later.GetInt("Cash"), 900) << "the turned-away store wrote nothing";
    EXPECT_EQ(later.GetInt("XP"), 5);
}

// Wraps the default VFS so a test can make every write fail the way a full or failing disk does.
class FaultyDisk {
public:
    FaultyDisk() {
        real_ = sqlite3_vfs_find(nullptr);
        // Copying the struct keeps the default behaviour for what isn't replaced below, such as
        // deleting files, random numbers and time.
        vfs_ = *real_;
        vfs_.zName = "torvan-faulty-disk";
        // SQLite allocates this many bytes per open file: the wrapper first, then room for the
        // real VFS's own file object right behind it.
        vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
        vfs_.xOpen = &Open;
        vfs_.xGetLastError = &LastError;
        vfs_.pNext = nullptr;
        // Set before registering, because the callbacks find their settings through it. There is
        // one such pointer, so one FaultyDisk may exist at a time.
        current_ = this;
        // Registered as the default, so a connection opened later without naming a VFS goes
        // through it. Connections that are already open keep the VFS they had.
        sqlite3_vfs_register(&vfs_, 1);
    }
    // Open files still call back into this object, so stores and raw connections made under it
    // have to be closed first. Declaring the disk ahead of them ensures that.
    ~FaultyDisk() {
        sqlite3_vfs_unregister(&vfs_);
        current_ = nullptr;
    }
    FaultyDisk(const FaultyDisk&) = delete;
    FaultyDisk& operator=(const FaultyDisk&) = delete;

    /// From now on every write answers `rc`, with `systemErrno` as the OS's reason; 0 heals it.
    /// Fails only the next `writes` writes, as a disk that is briefly out of room does.
    void FailNext(int writes) { failNext_ = writes; }
    /// With `walIndexToo`, a WAL index can't be made either, as on a full disk.
    void Fail(int rc, int systemErrno = 0, bool walIndexToo = false) {
        errno_ = systemErrno;
        shm_ = walIndexToo;
        // Stored last: a writing thread that sees the new error code then also finds the matching
        // errno and index setting in place.
        rc_ = rc;
    }

private:
    // `base` has to be the first member, since SQLite hands back a sqlite3_file pointer that is
    // cast to this type.
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
    };
    static sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

    static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
        auto* f = reinterpret_cast<File*>(file);
        f->real = reinterpret_cast<sqlite3_file*>(f + 1);
        // SQLite calls xClose on a file whose method table is set, even after a failed open. The
        // wrapper therefore stays without one until the real open has succeeded.
        f->base.pMethods = nullptr;
        int rc = current_->real_->xOpen(current_->real_, name, f->real, flags, outFlags);
        if (rc == SQLITE_OK && f->real->pMethods) f->base.pMethods = &kMethods;
        return rc;
    }
    static int LastError(sqlite3_vfs*, int n, char* buf) {
        // SQLite asks for this after an I/O error and keeps it for sqlite3_system_errno. That is
        // how ENOSPC and EIO can be told apart under the same result code. With no errno set, the
        // real answer is passed on.
        if (current_->rc_ != 0 && current_->errno_ != 0) return current_->errno_;
        return current_->real_->xGetLastError(current_->real_, n, buf);
    }
    static int Write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
        // A lasting fault is checked first, so it doesn't use up the count of single failures
        // below.
        if (int rc = current_->rc_.load(); rc != 0) return rc;
        // fetch_sub returns the count from before the subtraction. After FailNext(1) the first
        // write sees 1 and fails, the next sees 0 and goes through, and so do the later ones as
        // the count sinks below zero.
        if (current_->failNext_.fetch_sub(1) > 0) return SQLITE_FULL;
        return Real(f)->pMethods->xWrite(Real(f), data, amount, offset);
    }

    static int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** p) {
        // Building the WAL index goes through this call and not through Write, so it needs its own
        // failure for a disk with no room to grow it.
        if (current_->shm_ && current_->rc_ != 0) return SQLITE_IOERR_SHMSIZE;
        return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, p);
    }

    // The entries follow the order of SQLite's struct, and version 3 announces the shared-memory
    // and memory-mapping calls at its end. Writes and ShmMap can be made to fail; the rest pass
    // through with the real file object, which is what the real methods expect.
    static constexpr sqlite3_io_methods kMethods = {
        3,
        [](sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); },
        [](sqlite3_file* f, void* d, int n, sqlite3_int64 o) { return Real(f)->pMethods->xRead(Real(f), d, n, o); },
        &Write,
        [](sqlite3_file* f, sqlite3_int64 n) { return Real(f)->pMethods->xTruncate(Real(f), n); },
        [](sqlite3_file* f, int fl) { return Real(f)->pMethods->xSync(Real(f), fl); },
        [](sqlite3_file* f, sqlite3_int64* n) { return Real(f)->pMethods->xFileSize(Real(f), n); },
        [](sqlite3_file* f, int l) { return Real(f)->pMethods->xLock(Real(f), l); },
        [](sqlite3_file* f, int l) { return Real(f)->pMethods->xUnlock(Real(f), l); },
        [](sqlite3_file* f, int* r) { return Real(f)->pMethods->xCheckReservedLock(Real(f), r); },
        [](sqlite3_file* f, int op, void* a) { return Real(f)->pMethods->xFileControl(Real(f), op, a); },
        [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); },
        [](sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); },
        &ShmMap,
        [](sqlite3_file* f, int o, int n, int fl) { return Real(f)->pMethods->xShmLock(Real(f), o, n, fl); },
        [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); },
        [](sqlite3_file* f, int d) { return Real(f)->pMethods->xShmUnmap(Real(f), d); },
        [](sqlite3_file* f, sqlite3_int64 o, int n, void** p) { return Real(f)->pMethods->xFetch(Real(f), o, n, p); },
        [](sqlite3_file* f, sqlite3_int64 o, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), o, p); },
    };

    // The file callbacks receive just a file, with no room for a context argument, so they reach
    // the active disk through this static pointer.
    static inline FaultyDisk* current_ = nullptr;
    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
    // Atomic because the test changes these settings while the store's own thread may be writing.
    std::atomic<int> rc_{0};
    std::atomic<int> errno_{0};
    std::atomic<bool> shm_{false};
    std::atomic<int> failNext_{0};
};

TEST_F(PreferenceStoreTest, AFailedCommitIsNotReportedAsSavedAndSaysWhy) {
    struct Case {
        const char* name;
        int rc;
        int systemErrno;
        StoreHealth health;
        const char* problem;
    };
    // In the first case the result code alone tells the cause. The other two share
    // SQLITE_IOERR_WRITE, and only the errno separates a full disk from a failing one.
    const Case cases[] = {
        {"disk full", SQLITE_FULL, 0, StoreHealth::DiskFull, "Progress can't be saved: the disk is full"},
        // What a full disk looks like when it is the WAL's index that can't grow.
        {"disk full as an I/O error", SQLITE_IOERR_WRITE, ENOSPC, StoreHealth::DiskFull,
         "Progress can't be saved: the disk is full"},
        {"failing disk", SQLITE_IOERR_WRITE, EIO, StoreHealth::Failing,
         "Progress can't be saved: the save file can't be written"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        FaultyDisk disk;
        LogCapture log;
        {
            PreferenceStore store(dir.path);
            ASSERT_EQ(store.Health(), StoreHealth::Saving);
            EXPECT_EQ(store.SaveProblem(), "");
            store.SetInt("Cash", 600);
            // One good save first, so the fault strikes a store that was working and 600 is what
            // the file holds.
            ASSERT_TRUE(store.Flush(kDiskWait));

            disk.Fail(c.rc, c.systemErrno);
            store.SetInt("Cash", 700);
            EXPECT_FALSE(store.Flush(kDiskWait)) << "the commit failed";
            EXPECT_EQ(store.Health(), c.health);
            EXPECT_EQ(store.SaveProblem(), c.problem);
            EXPECT_EQ(store.GetInt("Cash"), 700) << "play goes on with the newest value";
            EXPECT_TRUE(log.Contains(c.health == StoreHealth::DiskFull ? "the disk is full" : "can't be written"))
                << (log.Lines().empty() ? "" : log.Lines().front());

            disk.Fail(0);
            // Nothing was set again since the failure, so this passes only if the store kept the
            // failed change and commits it now.
            EXPECT_TRUE(store.Flush(kDiskWait)) << "the change waiting since the failure goes through";
            EXPECT_EQ(store.Health(), StoreHealth::Saving);
            EXPECT_EQ(store.SaveProblem(), "");
        }
        RawDb raw(dir.File("prefs.sqlite3"));
        EXPECT_EQ(raw.Scalar("SELECT value FROM prefs WHERE key = 'Cash'"), "700");
    }
}

TEST_F(PreferenceStoreTest, TheLastCommitAtQuitIsTriedAgainBeforeItIsGivenUp) {
    FaultyDisk disk;
    LogCapture log;
    {
        PreferenceStore store(dir_.path);
        store.SetInt("Cash", 600);
        ASSERT_TRUE(store.Flush(kDiskWait));
        // Left without a Flush, so writing it falls to the store's close at the end of the scope.
        // Were it given up after one failure, the file would still say 600.
        store.SetInt("Cash", 650);
        disk.FailNext(1);  // the quit's commit meets a full disk once
    }
    EXPECT_FALSE(log.Contains("could not be saved")) << log.Lines().back();
    RawDb raw(DbPath());
    EXPECT_EQ(raw.Scalar("SELECT value FROM prefs WHERE key = 'Cash'"), "650");
}

TEST_F(PreferenceStoreTest, AFullDiskAtOpenStillPlaysOnTheSavedValues) {
    {
        PreferenceStore store(dir_.path);
        store.SetInt("Cash", 900);
    }
    FaultyDisk disk;
    // The earlier store's close removed the WAL index, so opening has to make a new one, and that
    // fails here as well. The values must then be read some other way.
    disk.Fail(SQLITE_IOERR_WRITE, ENOSPC, true);
    LogCapture log;
    PreferenceStore store(dir_.path);
    EXPECT_EQ(store.Health(), StoreHealth::DiskFull);
    EXPECT_EQ(store.SaveProblem(), "Progress can't be saved: the disk is full");
    // The default of 500 differs from the saved 900, so falling back to defaults would show.
    EXPECT_EQ(store.GetInt("Cash", 500), 900) << "not the defaults";
    EXPECT_TRUE(log.Contains("the disk is full")) << (log.Lines().empty() ? "" : log.Lines().front());
    // Flush asks whether the file holds what the store holds. With no change pending that is true
    // even on a full disk; the set below makes it false.
    EXPECT_TRUE(store.Flush()) << "nothing changed since it was read";
    store.SetInt("Cash", 901);
    EXPECT_FALSE(store.Flush(kDiskWait));
}

TEST_F(PreferenceStoreTest, FlushOnABusyDatabaseReturnsWithinItsWaitAndSaysNotYet) {
    PreferenceStore store(dir_.path);
    store.SetInt("Cash", 1);
    ASSERT_TRUE(store.Flush(kDiskWait));
    {
        // Another program (a backup, a curious player's sqlite3) holds the write lock.
        RawDb other(DbPath());
        // In WAL mode this takes the write lock but lets readers go on, so the store can't commit
        // until the COMMIT below.
        ASSERT_EQ(other.Exec("BEGIN EXCLUSIVE"), SQLITE_OK);
        store.SetInt("Cash", 2);
        // Called with its own default wait, which has to run out and return false while the lock
        // is held. The change stays pending and goes through in the later Flush.
        EXPECT_FALSE(store.Flush()) << "not on disk while the file is locked";
        EXPECT_EQ(store.GetInt("Cash"), 2);
        ASSERT_EQ(other.Exec("COMMIT"), SQLITE_OK);
    }
    EXPECT_TRUE(store.Flush(kDiskWait));
    RawDb raw(DbPath(), SQLITE_OPEN_READONLY);
    EXPECT_EQ(raw.Scalar("SELECT value FROM prefs WHERE key = 'Cash'"), "2");
}

// Runs `body` as a user who can't write what the test made read-only. Root writes through
// permission bits, so a root test run drops to nobody in a child process. The child reports
// through a pipe: one "name=value" line each.
std::map<std::string, std::string> AsUnprivilegedUser(const std::function<std::string()>& body) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // Groups and group id are dropped before the user id, because a process that has given up
        // root may no longer change them. Exit code 3 marks a failed drop, so the body doesn't run
        // with root's rights.
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setresgid(65534, 65534, 65534) != 0 ||
                               setresuid(65534, 65534, 65534) != 0))
            _exit(3);
        std::string report = body();
        ssize_t written = write(fds[1], report.data(), report.size());
        // _exit skips the destructors and exit handlers inherited from the parent, which would
        // otherwise run a second time in the child. Code 4 marks a report that wasn't written
        // whole.
        _exit(written == static_cast<ssize_t>(report.size()) ? 0 : 4);
    }
    // The parent's copy of the write end has to be closed, or the read loop below would wait for
    // an end of file that never comes.
    close(fds[1]);
    std::string text;
    char buf[512];
    // Reads to the end before waiting for the child: a report larger than the pipe's buffer would
    // block the child's write while the parent waited for its exit.
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    std::map<std::string, std::string> out;
    // -1 stands for a child that was ended by a signal. The key shares the map with the report, so
    // a report line named "exit" would replace it.
    out["exit"] = std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        // Splits at the first '=', so a value may contain further ones. Lines without one are
        // dropped.
        if (size_t eq = line.find('='); eq != std::string::npos) out[line.substr(0, eq)] = line.substr(eq + 1);
        at = end + 1;
    }
    return out;
}

TEST_F(PreferenceStoreTest, AReadOnlyProfileIsPlayedWithItsRealValuesAndSaysSo) {
    struct Case {
        const char* name;
        bool hasFile;
        fs::perms dirPerms;
        const char* cash;  // what the store reads
    };
    // Mode 0555 allows listing and entering the folder but not creating files in it. In the third
    // case there is no file to read, so the caller's default of 500 is expected.
    const Case cases[] = {
        {"read-only file", true, fs::perms::all, "900"},
        {"read-only folder and file", true, fs::perms(0555), "900"},
        {"read-only folder, nothing saved yet", false, fs::perms(0555), "500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir top;
        // Lets the unprivileged user pass through the scratch directory to reach "data".
        fs::permissions(top.path, fs::perms(0755));
        const std::string data = top.File("data");
        if (c.hasFile) {
            PreferenceStore store(data);
            store.SetInt("Cash", 900);
            store.SetFloat("DistanceTraveled", 1234.5f);
        } else {
            fs::create_directories(data);
        }
        const std::string db = data + "/prefs.sqlite3";
        const std::string before = c.hasFile ? ReadBytes(db) : "";
        if (c.hasFile) fs::permissions(db, fs::perms(0444));
        fs::permissions(data, c.dirPerms);
        // Counted after the setup store has closed, so a side file or backup left by the read-only
        // run shows up as a difference.
        const auto entriesBefore = std::distance(fs::directory_iterator(data), fs::directory_iterator());

        // This body may run in a child process, where a failed EXPECT would not reach the parent's
        // result. It reports its findings as text, and the parent checks them.
        auto report = AsUnprivilegedUser([&] {
            LogCapture log;
            PreferenceStore store(data);
            std::string out = "health=" + std::to_string(static_cast<int>(store.Health())) + "\n";
            out += "problem=" + store.SaveProblem() + "\n";
            out += "cash=" + std::to_string(store.GetInt("Cash", 500)) + "\n";
            out += "distance=" + std::to_string(store.GetFloat("DistanceTraveled", 0)) + "\n";
            // Asked before the change below: what was just read counts as saved. After SetInt the
            // same question has to be answered with 0.
            out += "flushUntouched=" + std::to_string(store.Flush()) + "\n";
            store.SetInt("Cash", 1);
            out += "flushChanged=" + std::to_string(store.Flush(kDiskWait)) + "\n";
            out += "logBlamesQuickCheck=" + std::to_string(log.Contains("quick_check")) + "\n";
            out += "logSaysReadOnly=" + std::to_string(log.Contains("read-only")) + "\n";
            return out;
        });
        // Gives write permission back, so that the scratch directory's contents can be removed
        // afterwards.
        fs::permissions(data, fs::perms::all);
        EXPECT_EQ(report["exit"], "0");
        EXPECT_EQ(report["health"], std::to_string(static_cast<int>(StoreHealth::ReadOnly)));
        EXPECT_EQ(report["problem"], "Progress can't be saved: the save file is read-only");
        EXPECT_EQ(report["cash"], c.cash);
        // std::to_string prints six decimals, and 1234.5 is exact as a float, so the text is
        // predictable.
        EXPECT_EQ(report["distance"], c.hasFile ? "1234.500000" : "0.000000");
        EXPECT_EQ(report["flushUntouched"], "1") << "what was read is still what the file holds";
        EXPECT_EQ(report["flushChanged"], "0") << "a change can't reach the file";
        // Failing to write must not be taken for a damaged file, which would lead to moving aside
        // a store that is fine.
        EXPECT_EQ(report["logBlamesQuickCheck"], "0");
        EXPECT_EQ(report["logSaysReadOnly"], "1");
        EXPECT_TRUE(!c.hasFile || ReadBytes(db) == before) << "the read-only file changed";
        EXPECT_EQ(std::distance(fs::directory_iterator(data), fs::directory_iterator()), entriesBefore)
            << "nothing new beside the store";
    }
}

TEST_F(PreferenceStoreTest, ManyBadRowsLogAFewLinesAndACount) {
    {
        PreferenceStore store(dir_.path);
        store.SetInt("good", 1);
    }
    {
        RawDb raw(DbPath());
        // Makes 500 rows, bad1 to bad500, marked 'int' but holding text. They pass the table's
        // constraints, which check the type's name but not whether the value fits it.
        ASSERT_EQ(raw.Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500) "
                           "INSERT INTO prefs(key, type, value) SELECT 'bad' || i, 'int', 'text' FROM n"),
                  SQLITE_OK);
    }
    LogCapture log;
    {
        PreferenceStore store(dir_.path);
        EXPECT_EQ(store.GetInt("good"), 1);
        // A row whose value doesn't fit its type is not loaded, so the default comes back.
        EXPECT_EQ(store.GetInt("bad7", -3), -3);
    }
    // The first 10 rows get a line of their own and the other 500 - 10 = 490 are summed up in one.
    EXPECT_EQ(log.Count("holds text where an integer belongs"), 10);
    EXPECT_TRUE(log.Contains("490 more warnings were not shown"))
        << (log.Lines().empty() ? "" : log.Lines().back());
}

}  // namespace
}  // namespace torvan
