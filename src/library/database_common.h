#pragma once
// What the readers of the DJ's other software (lexicon_reader.h,
// vdj_reader.h) share: the key a database record gets, where the databases
// are looked for, and the tick of a long read.

#include "library/library_sink.h"

#include <string>
#include <string_view>
#include <vector>

namespace djv {

// The key a database record gets: artist + " " + title, or the file's base
// name when that key is shorter than 2 characters.
std::string database_search_key(std::string_view artist, std::string_view title, std::string_view path);

// The places looked at, "~" expanded against `home`, Lexicon first: the two
// historical Lexicon.db places, then current Lexicon's main.db in the same
// two folders (Application Support first), then the four VirtualDJ places.
struct DatabaseLocations {
    std::vector<std::string> lexicon;
    std::vector<std::string> vdj;
};
DatabaseLocations database_locations(const std::string& home);

// A reader ticks the sink once every this many records.
inline constexpr unsigned kRecordsPerTick = 256;

inline void maybe_tick(LibrarySink& sink, unsigned& counter) {
    if (++counter % kRecordsPerTick == 0 && sink.tick) sink.tick();
}

}  // namespace djv
