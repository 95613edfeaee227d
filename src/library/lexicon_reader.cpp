#include "library/lexicon_reader.h"

#include "library/clean_mac_path.h"
#include "library/database_common.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace djv {

std::string lexicon_float_text(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";

    // Shortest digits that read back to the same value, then laid out the way
    // Python's repr does: plain notation for decimal exponents -4..15, else
    // d.ddde+XX; plain notation always carries a fractional part.
    char sci[64];
    const auto res = std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific);
    std::string_view s(sci, static_cast<std::size_t>(res.ptr - sci));
    std::string out;
    if (!s.empty() && s.front() == '-') {
        out.push_back('-');
        s.remove_prefix(1);
    }
    const std::size_t e_pos = s.find('e');
    std::string digits;
    for (char c : s.substr(0, e_pos))
        if (c != '.') digits.push_back(c);
    int exponent = 0;
    std::string_view exp_text = s.substr(e_pos + 1);
    if (!exp_text.empty() && exp_text.front() == '+') exp_text.remove_prefix(1);
    std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);

    if (exponent < -4 || exponent >= 16) {
        out.push_back(digits[0]);
        if (digits.size() > 1) {
            out.push_back('.');
            out.append(digits, 1);
        }
        char buf[16];
        std::snprintf(buf, sizeof buf, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        out.append(buf);
    } else if (exponent < 0) {
        out.append("0.");
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out.append(digits);
    } else {
        const auto int_len = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= int_len) {
            out.append(digits);
            out.append(int_len - digits.size(), '0');
            out.append(".0");
        } else {
            out.append(digits, 0, int_len);
            out.push_back('.');
            out.append(digits, int_len);
        }
    }
    return out;
}

namespace {

// One column value as fetched, before it becomes text.
struct Cell {
    int type = SQLITE_NULL;
    sqlite3_int64 integer = 0;
    double real = 0.0;
    std::string bytes;  // text, or the raw bytes of a blob
};

Cell read_cell(sqlite3_stmt* stmt, int col) {
    Cell c;
    c.type = sqlite3_column_type(stmt, col);
    switch (c.type) {
    case SQLITE_INTEGER: c.integer = sqlite3_column_int64(stmt, col); break;
    case SQLITE_FLOAT: c.real = sqlite3_column_double(stmt, col); break;
    case SQLITE_TEXT: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
        if (p) c.bytes.assign(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt, col)));
        break;
    }
    case SQLITE_BLOB: {
        const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt, col));
        if (p) c.bytes.assign(p, static_cast<std::size_t>(sqlite3_column_bytes(stmt, col)));
        break;
    }
    default: break;
    }
    return c;
}

// A column value as text. A blob reads as the text of its bytes. With
// `zero_is_empty` (tempo and key), the number zero also reads as empty.
std::string cell_text(const Cell& c, bool zero_is_empty) {
    switch (c.type) {
    case SQLITE_INTEGER:
        if (zero_is_empty && c.integer == 0) return {};
        return std::to_string(c.integer);
    case SQLITE_FLOAT:
        if (zero_is_empty && c.real == 0.0) return {};
        return lexicon_float_text(c.real);
    case SQLITE_TEXT:
    case SQLITE_BLOB: return c.bytes;
    default: return {};
    }
}

using Row = std::array<Cell, 5>;

enum class QueryResult { ok, wrong_query, failed };

bool is_busy(int rc) { return (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED; }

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
std::string read_only_uri(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    // "file:" followed by "//" would start a host part; an absolute path gets
    // an explicit empty one.
    if (!path.empty() && path.front() == '/') uri += "//";
    for (unsigned char c : path) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' ||
                           c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            uri.push_back(static_cast<char>(c));
        } else {
            uri.push_back('%');
            uri.push_back(hex[c >> 4]);
            uri.push_back(hex[c & 15]);
        }
    }
    uri += "?mode=ro";
    return uri;
}

}  // namespace

std::size_t parse_lexicon(const std::string& db_path, LibrarySink& sink, int busy_wait_ms) {
    if (db_path.empty()) return 0;
    // Only a regular file: opening a named pipe would wait for a writer that
    // never comes.
    struct stat info {};
    if (::stat(db_path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
    sqlite3* db = nullptr;
    const std::string uri = read_only_uri(db_path);
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return 0;
    }
    // SQLite waits on a lock in short stretches; between them the window
    // gets a tick, until the whole wait is used up.
    sqlite3_busy_timeout(db, 100);
    const BusyWait wait{std::chrono::steady_clock::now() + std::chrono::milliseconds(busy_wait_ms), sink};

    // Older libraries have a `tracks` table, some without tempo and key;
    // current Lexicon keeps its library in `Track`, where archived and
    // incoming tracks are not part of the collection.
    static const char* const kQueries[] = {
        "SELECT artist, title, filePath, bpm, initialKey FROM tracks",
        "SELECT artist, title, filePath, '' as bpm, '' as initialKey FROM tracks",
        "SELECT artist, title, location, bpm, key FROM Track WHERE archived = 0 AND incoming = 0",
    };
    // Rows are taken as they come, never held all at once: a library of a
    // million tracks would otherwise sit in memory twice.
    std::size_t added = 0;
    unsigned counter = 0;
    auto take = [&](const Row& row) {
        maybe_tick(sink, counter);
        // A row without a file path ends the reading; what came before stays.
        if (row[2].type == SQLITE_NULL) return false;
        std::string path = clean_mac_path(cell_text(row[2], false));
        if (!sink.claim(path)) {
            sink.fill_known(path, cell_text(row[3], true), cell_text(row[4], true));
            return true;
        }
        LibraryTrack t;
        t.artist = cell_text(row[0], false);
        t.title = cell_text(row[1], false);
        t.bpm = cell_text(row[3], true);
        t.key = cell_text(row[4], true);
        t.search_key = database_search_key(t.artist, t.title, path);
        t.path = std::move(path);
        sink.append_claimed(TrackView::of(t));
        ++added;
        return true;
    };
    // Whatever came before a failure (a damaged page) is kept.
    for (const char* sql : kQueries) {
        if (for_each_row(db, sql, wait, take) != QueryResult::wrong_query) break;
    }
    sqlite3_close(db);
    sink.database.complete_index();
    return added;
}

}  // namespace djv
