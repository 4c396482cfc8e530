#pragma once
// Reads a run's stored preferences straight from its data directory, as the game left them.
#include <sqlite3.h>

#include <optional>
#include <string>
#include <utility>

namespace {

// One stored preference as (type, text of the value); nothing when the key is absent.
inline std::optional<std::pair<std::string, std::string>> Stored(const std::string& dataDir, const char* key) {
    sqlite3* db = nullptr;
    std::optional<std::pair<std::string, std::string>> out;
    if (sqlite3_open_v2((dataDir + "/prefs.sqlite3").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT type, CAST(value AS TEXT) FROM prefs WHERE key = ?", -1, &st, nullptr) ==
            SQLITE_OK) {
            sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
            if (sqlite3_step(st) == SQLITE_ROW)
                out.emplace(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)),
                            reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

inline std::pair<std::string, std::string> StoredInt(int value) { return {"int", std::to_string(value)}; }

}  // namespace
