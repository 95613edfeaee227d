#include "library/mixxx_reader.h"

#include "library/clean_mac_path.h"
#include "library/database_common.h"
#include "library/sqlite_reading.h"

#include <chrono>

namespace djv {

using namespace sqlite_reading;

namespace {

constexpr int kBusyWaitMs = 15'000;

// A text column; a number reads as its digits, a blob as its bytes.
std::string cell_text(const Cell& c) {
    switch (c.type) {
    case SQLITE_INTEGER: return std::to_string(c.integer);
    case SQLITE_FLOAT: return tempo_text(c.real);
    case SQLITE_TEXT:
    case SQLITE_BLOB: return c.bytes;
    default: return {};
    }
}

std::string tempo_of(const Cell& c) {
    switch (c.type) {
    case SQLITE_INTEGER: return tempo_text(double(c.integer));
    case SQLITE_FLOAT: return tempo_text(c.real);
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const auto number = decimal_number(c.bytes);
        return number ? tempo_text(*number) : std::string();
    }
    default: return {};
    }
}

}  // namespace

std::size_t parse_mixxx_db(const std::string& path, LibrarySink& sink) {
    sqlite3* db = open_read_only(path);
    if (!db) return 0;
    const BusyWait wait{std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyWaitMs), sink};

    // Mixxx stores the whole path in `location`; the folder and the file
    // name beside it are the fallback for a row without one. In the order
    // the tracks were added, as Mixxx lists them unsorted.
    static const char* const kQuery =
        "SELECT library.artist, library.title,"
        " COALESCE(track_locations.location, track_locations.directory || '/' || track_locations.filename),"
        " library.bpm, library.key"
        " FROM library JOIN track_locations ON track_locations.id = library.location"
        " WHERE COALESCE(library.mixxx_deleted, 0) = 0 AND COALESCE(track_locations.fs_deleted, 0) = 0"
        " ORDER BY library.id";
    std::size_t added = 0;
    unsigned counter = 0;
    auto take = [&](const Row& row) {
        maybe_tick(sink, counter);
        if (row[2].type == SQLITE_NULL) return true;
        // Mixxx writes Windows paths with forward slashes ("C:/Music/a.mp3").
        std::string file = local_path_form(cell_text(row[2]));
        if (file.empty()) return true;
        const std::string bpm = tempo_of(row[3]);
        const std::string key = cell_text(row[4]);
        if (!sink.claim(file)) {
            sink.fill_known(file, bpm, key);
            return true;
        }
        LibraryTrack t;
        t.artist = cell_text(row[0]);
        t.title = cell_text(row[1]);
        t.bpm = bpm;
        t.key = key;
        t.search_key = database_search_key(t.artist, t.title, file);
        t.path = std::move(file);
        sink.append_claimed(TrackView::of(t));
        ++added;
        return true;
    };
    // Whatever came before a failure (a damaged page) is kept.
    for_each_row(db, kQuery, wait, take);
    sqlite3_close(db);
    sink.database.complete_index();
    return added;
}

}  // namespace djv
