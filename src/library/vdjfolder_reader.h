#pragma once
// Reader of VirtualDJ's lists (.vdjfolder, VirtualDJ 2024 on): the songs of
// a list as library records. It only reads; a damaged file keeps the songs
// read before the damage.

#include "library/library_sink.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace djv {

// The <song> elements of a list (already read), in order: path (as it is on
// disk, its XML references decoded), artist, title, bpm and key. A path the
// library holds already is not added again but fills its empty tempo and
// key. A tempo below 5 is VirtualDJ's beat period and is read as the
// database reader reads it; another number is taken as written, anything
// else as no tempo. Bytes that are not valid UTF-8 are dropped first. Gives
// the number added.
std::size_t parse_vdjfolder_text(std::string_view text, LibrarySink& sink);

// The same for the regular file at `path`; nothing for any other.
std::size_t parse_vdjfolder(const std::string& path, LibrarySink& sink);

}  // namespace djv
