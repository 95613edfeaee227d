#pragma once
// Where the library readers put what they read: the library itself and the
// set of paths already in it (shared by every reader, so no path enters twice).

#include "library/library.h"
#include "library/text_store.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace djv {

// Called often during a long read; the window uses it to repaint now and then.
using ProgressTick = std::function<void()>;

struct LibrarySink {
    Library& database;
    PathSet& seen_paths;
    ProgressTick tick;  // may be empty

    // Appends the record unless its path is already known. True when added.
    bool add(const TrackView& track) {
        if (!claim(track.path)) return false;
        append_claimed(track);
        return true;
    }
    bool add(const LibraryTrack& t) { return add(TrackView::of(t)); }
    bool knows(std::string_view path) const { return seen_paths.contains(path); }

    // The two halves of add, for readers that build a record only for a
    // new path: claim takes the path into the set (true when it was new),
    // and the record with that path must then be appended with
    // append_claimed.
    bool claim(std::string_view path) { return seen_paths.insert(path, std::uint32_t(database.size())); }
    void append_claimed(const TrackView& track) { database.append(track); }

    // For a path the library holds already: its record takes the tempo and
    // key it lacks from a database, whichever source came first.
    void fill_known(std::string_view path, std::string_view bpm, std::string_view key) {
        if (bpm.empty() && key.empty()) return;
        const std::uint32_t* record = seen_paths.find(path);
        if (record && *record < database.size()) database.fill_tempo_and_key(*record, bpm, key);
    }
};

// "1,234,567" whatever the locale.
std::string group_thousands(std::size_t n);

}  // namespace djv
