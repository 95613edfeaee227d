#pragma once
// Reader of a rekordbox collection exported as XML (File > Export
// Collection in xml format). It only reads; a failure ends the reading of
// that file silently and keeps what was read.

#include "library/library_sink.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace djv {

// The tracks of DJ_PLAYLISTS/COLLECTION: artist, title, tempo and key from
// the Artist, Name, AverageBpm and Tonality attributes, the path from the
// file address in Location. A track whose address names no local file is
// left out. Gives the number added. The file is read in pieces of a
// megabyte; anything but a regular file reads as nothing.
std::size_t parse_rekordbox_xml(const std::string& path, LibrarySink& sink);
// The same for the text of such a file, already read.
std::size_t parse_rekordbox_xml_text(std::string_view text, LibrarySink& sink);

}  // namespace djv
