#pragma once
// Reader of the library XML of Apple's Music app and of iTunes (a property
// list). It only reads; a failure ends the reading of that file silently
// and keeps what was read.

#include "library/library_sink.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace djv {

// The tracks of the top dict's "Tracks": artist, title and tempo from each
// track's "Artist", "Name" and "BPM", the path from the file address in
// "Location". The Music app keeps no key. A track without a local file (a
// stream, a track in the cloud only) is left out. Gives the number added.
// The file is read in pieces of a megabyte; anything but a regular file
// reads as nothing.
std::size_t parse_music_xml(const std::string& path, LibrarySink& sink);
// The same for the text of such a file, already read.
std::size_t parse_music_xml_text(std::string_view text, LibrarySink& sink);

}  // namespace djv
