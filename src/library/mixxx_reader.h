#pragma once
// Reader of Mixxx's library database, mixxxdb.sqlite. It only reads; a
// failure ends the reading of that database silently and keeps what was
// read.

#include "library/library_sink.h"

#include <cstddef>
#include <string>

namespace djv {

// The tracks of the `library` table with their files from
// `track_locations`, opened read-only: Mixxx may be running and writing
// to it. Artist, title, tempo (`bpm`) and key (`key`, as Mixxx shows it)
// come from `library`, the path from the location's `location`. Tracks
// that Mixxx has taken out of its library (`mixxx_deleted`) and files it
// found gone (`fs_deleted`) are left out. A database locked by Mixxx is
// waited for up to 15 seconds in all, the sink ticking. Gives the number
// added.
std::size_t parse_mixxx_db(const std::string& path, LibrarySink& sink);

}  // namespace djv
