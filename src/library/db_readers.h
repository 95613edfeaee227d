#pragma once
// Readers of the DJ's other software: the Lexicon SQLite library and
// VirtualDJ's database.xml. They only read; a failure ends the reading of
// that source silently and keeps what was read.

#include "library/library_sink.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace djv {

// The key a database record gets: artist + " " + title, or the file's base
// name when that key is shorter than 2 characters.
std::string database_search_key(std::string_view artist, std::string_view title, std::string_view path);

// Lexicon database at `db_path`, opened read-only. Gives the number added.
// Reads the `tracks` table (with or without tempo and key columns), else the
// `Track` table of current Lexicon versions (archived and incoming tracks
// left out). A blob value reads as the text of its bytes. A database locked
// by its owner is waited for up to `busy_wait_ms` in all (the sink ticking)
// before it counts as unreadable; rows read before a failure stay.
std::size_t parse_lexicon(const std::string& db_path, LibrarySink& sink, int busy_wait_ms = 15'000);

// VirtualDJ database text (already read); gives the number added. Bytes that
// are not valid UTF-8 are dropped first.
std::size_t parse_vdj_text(std::string_view text, LibrarySink& sink);
// Reads the file in pieces of a megabyte as it parses it, so that the file
// never sits in memory whole.
std::size_t parse_vdj(const std::string& xml_path, LibrarySink& sink);

// The places looked at, "~" expanded against `home`, Lexicon first: the two
// historical Lexicon.db places, then current Lexicon's main.db in the same
// two folders (Application Support first), then the four VirtualDJ places.
struct DatabaseLocations {
    std::vector<std::string> lexicon;
    std::vector<std::string> vdj;
};
DatabaseLocations database_locations(const std::string& home);

// A floating-point column value as text: the shortest form that reads back
// to the same value, always with a fractional part ("128.0", "127.5"),
// switching to exponent form outside 1e-4 .. 1e16 ("1e+16", "1e-05").
std::string lexicon_float_text(double value);

// A VirtualDJ tempo attribute as the record's tempo: the decimal number read
// from it (a value between 0 and 5 being a beat period in seconds), rounded
// to the nearest whole number, halves to even. nullopt when the text is no
// finite decimal number; empty text for a period too short for any tempo.
std::optional<std::string> vdj_tempo_text(std::string_view text);

namespace detail {
// parse_vdj_text with the text handed over in pieces of `piece_size` bytes,
// as parse_vdj hands over the pieces of a file: the result must not depend
// on where the pieces end.
std::size_t parse_vdj_pieces(std::string_view text, std::size_t piece_size, LibrarySink& sink);
}  // namespace detail

}  // namespace djv
