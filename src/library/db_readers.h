#pragma once
// Readers of the DJ's other software: the Lexicon SQLite library and
// VirtualDJ's database.xml. They only read; a failure ends the reading of
// that source silently and keeps what was read.

#include "library/library_sink.h"

#include <string>
#include <string_view>
#include <vector>

namespace djv {

// The key a database record gets: artist + " " + title, or the file's base
// name when that key is shorter than 2 characters.
std::string database_search_key(const std::string& artist, const std::string& title,
                                const std::string& path);

// Lexicon database at `db_path`, opened read-only. Gives the number added.
std::size_t parse_lexicon(const std::string& db_path, LibrarySink& sink);

// VirtualDJ database text (already read); gives the number added.
std::size_t parse_vdj_text(std::string_view text, LibrarySink& sink);
// Reads the file whole and parses it.
std::size_t parse_vdj(const std::string& xml_path, LibrarySink& sink);

// The six places looked at, "~" expanded against `home`, Lexicon first.
struct DatabaseLocations {
    std::vector<std::string> lexicon;
    std::vector<std::string> vdj;
};
DatabaseLocations database_locations(const std::string& home);

}  // namespace djv
