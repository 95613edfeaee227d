#pragma once
// What the readers of other programs' SQLite databases (lexicon_reader.h,
// mixxx_reader.h) share: opening a database read-only while its owner may
// be using it, and taking rows as they come, a lock waited for.

#include "library/library_sink.h"

#include <sqlite3.h>

#include <array>
#include <chrono>
#include <string>

namespace djv::sqlite_reading {

// One column value as fetched, before it becomes text.
struct Cell {
    int type = SQLITE_NULL;
    sqlite3_int64 integer = 0;
    double real = 0.0;
    std::string bytes;  // text, or the raw bytes of a blob
};

// Column `col` of the row `stmt` stands on.
Cell read_cell(sqlite3_stmt* stmt, int col);

using Row = std::array<Cell, 5>;

enum class QueryResult { ok, wrong_query, failed };

inline bool is_busy(int rc) { return (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED; }

// Lexicon, or a sync tool, may hold the library locked while it writes. A
// busy database is not a wrong query: the same query is tried again until
// the deadline, the window ticking meanwhile.
struct BusyWait {
    std::chrono::steady_clock::time_point deadline;
    LibrarySink& sink;

    bool again() const {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        if (sink.tick) sink.tick();
        return true;
    }
};

// Runs one query and hands each row to `on_row` as it comes, until that
// gives false. `wrong_query` when the query does not fit the database (no
// such table or column: the caller tries the next form, no row has been
// handed over); `failed` when the database cannot be read, the rows before
// the failure having been handed over.
template <class OnRow>
QueryResult for_each_row(sqlite3* db, const char* sql, const BusyWait& wait, OnRow&& on_row) {
    sqlite3_stmt* stmt = nullptr;
    for (;;) {
        const int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
        if (rc == SQLITE_OK) break;
        sqlite3_finalize(stmt);
        stmt = nullptr;
        if (is_busy(rc) && wait.again()) continue;
        return rc == SQLITE_ERROR ? QueryResult::wrong_query : QueryResult::failed;
    }
    if (sqlite3_column_count(stmt) != 5) {
        sqlite3_finalize(stmt);
        return QueryResult::wrong_query;
    }
    bool any = false;
    Row row;
    for (;;) {
        const int rc = sqlite3_step(stmt);
        if (rc == SQLITE_DONE) break;
        if (rc == SQLITE_ROW) {
            any = true;
            for (int i = 0; i < 5; ++i) row[static_cast<std::size_t>(i)] = read_cell(stmt, i);
            if (!on_row(row)) break;
            continue;
        }
        // Locked before the first row: the same query once more. Later, a
        // fresh start would read rows twice; what came stays.
        if (is_busy(rc) && !any && wait.again()) {
            sqlite3_reset(stmt);
            continue;
        }
        sqlite3_finalize(stmt);
        return QueryResult::failed;
    }
    sqlite3_finalize(stmt);
    return QueryResult::ok;
}

// A URI that names exactly `path`, so that no "?", "#" or "%" in a file name
// can change which file is opened or how.
std::string read_only_uri(const std::string& path);

// The database at `path` opened read-only, nothing written to it or beside
// it; null when it cannot be opened. Only a regular file is opened: opening
// a named pipe would wait for a writer that never comes.
sqlite3* open_read_only(const std::string& path);

}  // namespace djv::sqlite_reading
