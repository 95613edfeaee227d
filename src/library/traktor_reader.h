#pragma once
// Reader of Traktor's collection.nml. It only reads; a failure ends the
// reading of that file silently and keeps what was read.

#include "library/library_sink.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace djv {

// The entries of NML/COLLECTION: artist and title from ENTRY's ARTIST and
// TITLE, the path from its LOCATION, the tempo from TEMPO BPM and the key
// from MUSICAL_KEY VALUE (see traktor_key_name), else INFO KEY as Traktor
// shows it. An entry without a LOCATION is left out. Gives the number
// added. The file is read in pieces of a megabyte; anything but a regular
// file reads as nothing.
std::size_t parse_traktor_nml(const std::string& path, LibrarySink& sink);
// The same for the text of such a file, already read.
std::size_t parse_traktor_nml_text(std::string_view text, LibrarySink& sink);

// A LOCATION as a local path. DIR separates its folders with "/:"
// ("/:Users/:dj/:Music/:"). VOLUME is a drive letter on Windows ("C:" gives
// "C:\Users\dj\Music\a.mp3"); on macOS it names a volume, and the startup
// volume's files are below "/" ("/Users/dj/Music/a.mp3"), another's below
// "/Volumes/NAME". Empty when there is no FILE.
std::string traktor_location_path(std::string_view volume, std::string_view dir, std::string_view file,
                                  std::string_view startup_volume);

// The name macOS gives the startup volume unless the user renamed it; on
// macOS the real name is looked up (the entry of /Volumes that leads to "/").
std::string traktor_startup_volume();

// MUSICAL_KEY VALUE as the key's musical name: 0 to 11 are the major keys
// from C up by semitones, 12 to 23 the minor keys from C minor ("21" is
// "Am"). Empty for any other value.
std::string traktor_key_name(std::string_view value);

}  // namespace djv
