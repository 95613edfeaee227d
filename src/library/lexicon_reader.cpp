#include "library/lexicon_reader.h"

#include "library/clean_mac_path.h"
#include "library/database_common.h"
#include "library/sqlite_reading.h"

#include <sqlite3.h>

#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace djv {

using namespace sqlite_reading;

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

}  // namespace

std::size_t parse_lexicon(const std::string& db_path, LibrarySink& sink, int busy_wait_ms) {
    sqlite3* db = open_read_only(db_path);
    if (!db) return 0;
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
