#include "library/db_readers.h"

#include "library/clean_mac_path.h"
#include "base/html_decode.h"
#include "base/search_key.h"
#include "base/utf8.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <vector>
#include <stdexcept>

namespace djv {

namespace {

constexpr unsigned kRecordsPerTick = 256;

void maybe_tick(LibrarySink& sink, unsigned& counter) {
    if (++counter % kRecordsPerTick == 0 && sink.tick) sink.tick();
}

}  // namespace

std::string database_search_key(std::string_view artist, std::string_view title, std::string_view path) {
    std::string joined;
    joined.reserve(artist.size() + 1 + title.size());
    joined.append(artist).append(1, ' ').append(title);
    std::string key = clean_search_key(joined);
    if (key.size() < 2) key = clean_search_key(path_base_name(std::string(path)));
    return key;
}

DatabaseLocations database_locations(const std::string& home) {
    // "~" expands the way the shell does it: a trailing separator of the home
    // folder is not doubled.
    std::string h = home;
    while (!h.empty() && h.back() == '/') h.pop_back();
    DatabaseLocations out;
    out.lexicon = {
        h + "/Music/Lexicon/Lexicon.db",
        h + "/Library/Application Support/Lexicon/Lexicon.db",
        // Where current Lexicon versions keep their library.
        h + "/Library/Application Support/Lexicon/main.db",
        h + "/Music/Lexicon/main.db",
    };
    out.vdj = {
        h + "/Library/Application Support/VirtualDJ/database.xml",
        h + "/Documents/VirtualDJ/database.xml",
        "/Users/Shared/VirtualDJ/database.xml",
        h + "/Music/Music/Music 1/Media.localized/Music/VirtualDJ/database.xml",
    };
    return out;
}

// ---------------------------------------------------------------------------
// Lexicon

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

bool is_busy(int rc) {
    return (rc & 0xFF) == SQLITE_BUSY || (rc & 0xFF) == SQLITE_LOCKED;
}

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
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                           (c >= '0' && c <= '9') || c == '/' || c == '-' || c == '_' ||
                           c == '.' || c == '~';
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
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) !=
        SQLITE_OK) {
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

// ---------------------------------------------------------------------------
// VirtualDJ

namespace {

}  // namespace

std::optional<std::string> vdj_tempo_text(std::string_view text) {
    auto is_space = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);

    // Strict decimal grammar: [sign] (digits [. [digits]] | . digits) [e [sign] digits]
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    const std::size_t number_start = i;
    std::size_t int_digits = 0, frac_digits = 0;
    while (i < text.size() && is_digit(text[i])) ++i, ++int_digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && is_digit(text[i])) ++i, ++frac_digits;
    }
    if (int_digits + frac_digits == 0) return std::nullopt;
    const std::size_t mantissa_end = i;
    long long exponent = 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool exp_negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) exp_negative = text[i++] == '-';
        std::size_t exp_digits = 0;
        while (i < text.size() && is_digit(text[i])) {
            if (exponent < 100000) exponent = exponent * 10 + (text[i] - '0');
            ++i, ++exp_digits;
        }
        if (exp_digits == 0) return std::nullopt;
        if (exp_negative) exponent = -exponent;
    }
    if (i != text.size()) return std::nullopt;

    const std::string_view number = text.substr(number_start);
    double value = 0.0;
    const auto res = std::from_chars(number.data(), number.data() + number.size(), value,
                                     std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        // Too large is no finite number; too small reads as zero. Which one
        // it is shows in the decimal exponent of the first non-zero digit.
        long long magnitude = exponent;
        const std::string_view mantissa = text.substr(number_start, mantissa_end - number_start);
        const std::size_t dot = mantissa.find('.');
        const std::size_t first_nonzero = mantissa.find_first_not_of("0.");
        if (first_nonzero == std::string_view::npos) {
            value = 0.0;
        } else {
            const long long point = dot == std::string_view::npos
                                        ? static_cast<long long>(mantissa.size())
                                        : static_cast<long long>(dot);
            long long pos = static_cast<long long>(first_nonzero);
            magnitude += point - pos - (pos < point ? 1 : 0);
            if (magnitude > 0) return std::nullopt;
            value = 0.0;
        }
    } else if (res.ec != std::errc() || res.ptr != number.data() + number.size()) {
        return std::nullopt;
    }
    if (negative) value = -value;
    if (!std::isfinite(value)) return std::nullopt;

    // VirtualDJ stores the beat period in seconds rather than beats per
    // minute; no real tempo lies below 5.
    if (value > 0.0 && value < 5.0) value = 60.0 / value;
    // A period too small to be one ("1e-308") is a number but no tempo:
    // that song has none, and the file reads on.
    if (!std::isfinite(value)) return std::string();

    // Nearest whole number, halves to even.
    double whole = std::floor(value);
    const double diff = value - whole;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
    if (whole == 0.0) return std::string("0");
    char buf[400];
    const auto out = std::to_chars(buf, buf + sizeof buf, whole, std::chars_format::fixed, 0);
    return std::string(buf, out.ptr);
}

namespace {

constexpr std::string_view kSongOpen = "<Song FilePath=\"";
constexpr std::string_view kSongClose = "</Song>";

// The first `name` + '"' + one or more non-quote characters + '"' in `inner`;
// empty when there is none.
std::string_view attribute(std::string_view inner, std::string_view name_with_quote) {
    std::size_t from = 0;
    for (;;) {
        const std::size_t at = inner.find(name_with_quote, from);
        if (at == std::string_view::npos) return {};
        const std::size_t value = at + name_with_quote.size();
        const std::size_t quote = inner.find('"', value);
        if (quote == std::string_view::npos) return {};  // no later place can close either
        if (quote > value) return inner.substr(value, quote - value);
        from = at + 1;
    }
}

// An attribute value as VirtualDJ wrote it, its character references
// decoded once, the way the stored path's are ("&amp;amp;" is "&amp;").
// Most values hold no "&" and are taken as they stand, without a copy.
std::string_view decoded(std::string_view value, std::string& storage) {
    if (value.find('&') == std::string_view::npos) return value;
    storage = decode_html_references(value);
    return storage;
}

}  // namespace

namespace {

// Reads a VirtualDJ database given in pieces, so that a big file never sits
// in memory whole: the text is kept from the song being read on. Invalid
// bytes are dropped as the pieces come, before anything is looked for.
//
// Every search moves forward only, and a search that finds nothing in the
// whole text ends the walk (no later song could succeed where it failed), so
// the file is read in one pass whatever it holds. A search that finds
// nothing yet waits for the next piece and then goes on where it stopped.
class VdjReader {
public:
    explicit VdjReader(LibrarySink& sink) : sink_(sink) {}

    // The next bytes of the file. False once the reading has ended.
    bool feed(std::string_view bytes) {
        if (ended_) return false;
        if (!carry_.empty()) {
            // A character cut in two by the last piece: finish it first.
            std::string joined = std::move(carry_);
            carry_.clear();
            joined.append(bytes);
            take(joined);
        } else {
            take(bytes);
        }
        walk(false);
        drop_read_text();
        return !ended_;
    }

    std::size_t added() const { return added_; }

    // The reading ends here, the index completed.
    std::size_t finish() {
        if (!ended_) {
            append_valid_utf8(text_, carry_, true);
            carry_.clear();
            walk(true);
            ended_ = true;
        }
        sink_.database.complete_index();
        return added_;
    }

private:
    enum class Stage { open, quote, close };

    void take(std::string_view bytes) {
        const std::size_t used = append_valid_utf8(text_, bytes, false);
        carry_.assign(bytes.substr(used));
    }

    void walk(bool at_end) {
        const std::string_view text = text_;
        for (;;) {
            if (stage_ == Stage::open) {
                const std::size_t open = text.find(kSongOpen, scan_);
                if (open == std::string_view::npos) {
                    if (at_end) ended_ = true;
                    else if (text.size() >= kSongOpen.size()) scan_ = std::max(scan_, text.size() - kSongOpen.size() + 1);
                    return;
                }
                open_ = open;
                stage_ = Stage::quote;
                scan_ = open + kSongOpen.size();
            }
            if (stage_ == Stage::quote) {
                const std::size_t path_begin = open_ + kSongOpen.size();
                const std::size_t path_end = text.find('"', scan_);
                if (path_end == std::string_view::npos) {
                    if (at_end) ended_ = true;
                    else scan_ = text.size();
                    return;
                }
                if (path_end == path_begin) {  // empty path: no song here
                    stage_ = Stage::open;
                    scan_ = open_ + 1;
                    continue;
                }
                path_end_ = path_end;
                stage_ = Stage::close;
                scan_ = path_end + 1;
            }
            // Stage::close
            const std::size_t close_at = text.find(kSongClose, scan_);
            if (close_at == std::string_view::npos) {
                if (at_end) ended_ = true;
                else if (text.size() >= kSongClose.size()) scan_ = std::max(scan_, text.size() - kSongClose.size() + 1);
                return;
            }
            const std::size_t path_begin = open_ + kSongOpen.size();
            const std::size_t inner_begin = path_end_ + 1;
            song(text.substr(path_begin, path_end_ - path_begin), text.substr(inner_begin, close_at - inner_begin));
            stage_ = Stage::open;
            scan_ = close_at + kSongClose.size();
            if (ended_) return;
        }
    }

    void song(std::string_view stored_path, std::string_view inner) {
        maybe_tick(sink_, counter_);
        const std::string path = clean_mac_path(stored_path);
        std::string bpm;
        std::string tempo_text;
        const std::string_view tempo = decoded(attribute(inner, "Bpm=\""), tempo_text);
        if (!tempo.empty()) {
            auto value = vdj_tempo_text(tempo);
            if (!value) {
                // Not a number: the rest of the file is not read, unless the
                // song is one the library holds already (then it is skipped
                // before its tempo is looked at).
                if (!sink_.knows(path)) ended_ = true;
                return;
            }
            bpm = std::move(*value);
        }
        std::string artist, title, key;
        if (!sink_.claim(path)) {
            sink_.fill_known(path, bpm, decoded(attribute(inner, "Key=\""), key));
            return;
        }

        TrackView t;
        t.artist = decoded(attribute(inner, "Author=\""), artist);
        t.title = decoded(attribute(inner, "Title=\""), title);
        t.bpm = bpm;
        t.key = decoded(attribute(inner, "Key=\""), key);
        const std::string search_key = database_search_key(t.artist, t.title, path);
        t.search_key = search_key;
        t.path = path;
        sink_.append_claimed(t);
        ++added_;
    }

    // Forgets the text before the song being looked for, once that is at
    // least half of what is held (so that a long song is not moved again
    // and again).
    void drop_read_text() {
        const std::size_t keep_from = stage_ == Stage::open ? scan_ : open_;
        if (keep_from == 0 || keep_from < text_.size() / 2) return;
        text_.erase(0, keep_from);
        scan_ -= keep_from;
        if (stage_ != Stage::open) {
            open_ -= keep_from;
            path_end_ -= keep_from;
        }
    }

    LibrarySink& sink_;
    std::string text_;   // valid UTF-8, from the song being looked for on
    std::string carry_;  // the start of a character cut off by the last piece
    Stage stage_ = Stage::open;
    std::size_t scan_ = 0;  // where the current search goes on
    std::size_t open_ = 0, path_end_ = 0;
    bool ended_ = false;
    std::size_t added_ = 0;
    unsigned counter_ = 0;
};

}  // namespace

std::size_t parse_vdj_text(std::string_view text, LibrarySink& sink) {
    VdjReader reader(sink);
    reader.feed(text);
    return reader.finish();
}

std::size_t detail::parse_vdj_pieces(std::string_view text, std::size_t piece_size, LibrarySink& sink) {
    VdjReader reader(sink);
    for (std::size_t at = 0; at < text.size(); at += piece_size)
        if (!reader.feed(text.substr(at, piece_size))) break;
    return reader.finish();
}

std::size_t parse_vdj(const std::string& xml_path, LibrarySink& sink) {
    // Only a regular file is read. The type is looked at before the first
    // read: opening a named pipe for reading waits for a writer, so the
    // file is opened without waiting, and a folder of that name opens on
    // some systems and reports a nonsense size.
    const int fd = ::open(xml_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return 0;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return 0;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Read in pieces, to its end (a file that grew since it was measured
    // included). A read error ends the reading; the songs read before it
    // stay.
    VdjReader reader(sink);
    std::vector<char> piece(std::size_t(1) << 20);
    for (;;) {
        const ssize_t got = ::read(fd, piece.data(), piece.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0 || !reader.feed(std::string_view(piece.data(), std::size_t(got)))) break;
    }
    ::close(fd);
    return reader.finish();
}

}  // namespace djv
