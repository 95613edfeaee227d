#pragma once
// The collection XML that rekordbox imports through its "rekordbox xml"
// pane: the gig's tracks as the collection, and one playlist of them.

#include "outputs/core/dj_playlist.h"

#include <string>
#include <string_view>
#include <vector>

namespace djv {

// A local path as rekordbox's Location: "file://localhost" and the path
// with forward slashes, every byte but letters, digits, "-._~", "/" and ":"
// percent-encoded (so a name that is not UTF-8 keeps its bytes).
// "/Users/dj/a b.mp3" gives "file://localhost/Users/dj/a%20b.mp3",
// "C:\Music\a.mp3" gives "file://localhost/C:/Music/a.mp3".
std::string rekordbox_location(std::string_view path);

// The whole file: DJ_PLAYLISTS with PRODUCT, COLLECTION with one TRACK per
// file (TrackID from 1, Name, Artist, Size and TotalTime where known,
// AverageBpm where it is a tempo, Location, Tonality where there is a key)
// and PLAYLISTS with the ROOT node holding one playlist named `name` of the
// tracks' TrackIDs in order. A file listed twice is one TRACK, named twice
// in the playlist.
std::string write_rekordbox_xml(std::string_view name, const std::vector<PlaylistTrack>& tracks);

}  // namespace djv
