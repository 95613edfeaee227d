#pragma once
// The NML file that Traktor imports (File > Import Collection, or a
// playlist dropped on its browser): the gig's tracks as collection entries
// and one playlist whose entries name them by Traktor's own key.

#include "outputs/core/dj_playlist.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace djv {

// Traktor's MUSICAL_KEY value for a key text: 0 to 11 are the major keys
// C, C#/Db, D, D#/Eb, E, F, F#/Gb, G, G#/Ab, A, A#/Bb, B and 12 to 23 the
// minor keys Cm to Bm in the same order. Taken are Camelot ("8A" is Am,
// "8B" is C), Open Key ("1m" is Am, "1d" is C) and musical names ("Am",
// "F#", "Ebm", "Bb major", "C# minor", with "♯" and "♭" too), in any letter
// case but "M" alone, which means major. nullopt for anything else.
std::optional<int> traktor_key_value(std::string_view key);

// Where Traktor says a file is: the volume, the folders as "/:Users/:dj/:"
// and the file's name. A drive path's volume is its drive ("C:"); on a Mac
// the volume is the name below /Volumes, else "Macintosh HD"; a posix path
// has none, so that a reader that joins the three (Mixxx on Linux) gets the
// path back.
struct TraktorLocation {
    std::string volume, dir, file;
};
TraktorLocation traktor_location(std::string_view path, PathStyle style);

// The key a playlist entry names its track by: volume, folders and file
// joined, "C:/:Users/:dj/:a.mp3".
std::string traktor_primary_key(const TraktorLocation& location);

// A playlist's UUID made from its name and the keys of its entries, so that
// the same playlist always gives the same file: a version 3 UUID, as
// Traktor writes them, 32 hex digits without dashes.
std::string traktor_playlist_uuid(std::string_view name, const std::vector<std::string>& keys);

// The whole file: NML with HEAD, COLLECTION with one ENTRY per file
// (TITLE, ARTIST, LOCATION, INFO PLAYTIME where the length is known, TEMPO
// where the bpm is a tempo, MUSICAL_KEY where the key maps), and PLAYLISTS
// with the root folder holding one playlist named `name` of every track in
// order. A file listed twice is one ENTRY, named twice in the playlist.
std::string write_traktor_nml(std::string_view name, const std::vector<PlaylistTrack>& tracks, PathStyle style);

}  // namespace djv
