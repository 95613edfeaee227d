#pragma once
// What the readers of the DJ's other software (lexicon_reader.h,
// vdj_reader.h, rekordbox_reader.h, traktor_reader.h, mixxx_reader.h,
// music_reader.h) share: the key a database record gets, the tempo's text,
// where the databases are looked for, and the tick of a long read.

#include "library/library_sink.h"

#include <optional>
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

// The newest Traktor's collection: "Native Instruments/Traktor */collection.nml"
// below `documents` (the user's documents folder; empty for "~/Documents"
// under `home`), the folder of the highest version winning. Empty when no
// such file is there.
std::string traktor_collection_location(const std::string& home, const std::string& documents = {});

// Where Mixxx keeps its database, in the order looked at: Linux, then the
// sandboxed and the older macOS place, then Windows' local application data
// folder (`local_app_data`, "%LOCALAPPDATA%", left out when empty).
std::vector<std::string> mixxx_database_locations(const std::string& home, const std::string& local_app_data = {});

// The Music app's and iTunes' library XML at their usual names below
// `music` (the user's music folder; empty for "~/Music" under `home`),
// newest program first.
std::vector<std::string> music_library_locations(const std::string& home, const std::string& music = {});

// A Traktor folder name's version, "Traktor 3.11.1" giving {3, 11, 1}: the
// numbers after "Traktor " up to the first part that is not one. Empty for
// a name that has none.
std::vector<unsigned> traktor_folder_version(std::string_view folder_name);

// The tempo text of a record from a number these programs store: two
// decimals at most, without trailing zeros ("128", "127.5", "123.46").
// Empty for zero (what they write for "not analysed"), a negative tempo or
// no finite number.
std::string tempo_text(double bpm);
// A decimal number as these programs write one ("128.00", " 95 "); nullopt
// for anything else.
std::optional<double> decimal_number(std::string_view text);

// A reader ticks the sink once every this many records.
inline constexpr unsigned kRecordsPerTick = 256;

inline void maybe_tick(LibrarySink& sink, unsigned& counter) {
    if (++counter % kRecordsPerTick == 0 && sink.tick) sink.tick();
}

}  // namespace djv
