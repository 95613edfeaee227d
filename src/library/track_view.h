#pragma once
// What the library and its index share: a record as stored, the shortest key
// the index holds, and the ways it looks for keys inside a request.

#include "base/records.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace djv {

// Records whose key is shorter are never candidates: the index leaves them
// out.
inline constexpr std::size_t kMinKeyLength = 2;

// One record of the library as stored: views into the library's own text
// arena, valid while the library lives.
struct TrackView {
    std::string_view artist, title, path, bpm, key, search_key;
    // Views of the texts of `t`, valid while `t` lives unchanged.
    static TrackView of(const LibraryTrack& t) {
        return TrackView{t.artist, t.title, t.path, t.bpm, t.key, t.search_key};
    }
    LibraryTrack copy() const {
        return LibraryTrack{std::string(artist), std::string(title), std::string(path),
                            std::string(bpm),    std::string(key),   std::string(search_key)};
    }
};

namespace detail {
// How the index finds the keys inside a request's key: by the table of keys
// for ordinary requests, by the automaton for very long ones.
enum class InsideSearch { automatic, key_table, automaton };
}  // namespace detail

}  // namespace djv
