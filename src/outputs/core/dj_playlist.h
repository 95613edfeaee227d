#pragma once
// What the playlist writers for the DJ's other software share: the tracks
// they write, how those are read from the tracklist, and the small pieces
// of text every one of them needs. Each writer (vdjfolder.h, rekordbox_xml.h,
// traktor_nml.h, m3u8.h) returns the bytes of a whole new file; the caller
// writes them with write_file_replacing.

#include "base/records.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace djv {

// The path form of the program that opens the playlist. Only Traktor's
// locations differ by it: Traktor on a Mac names the volume a path lies on
// ("Macintosh HD" or the name below /Volumes), Traktor on Windows the drive,
// and readers on Linux (Mixxx) join volume and folders as they stand, so a
// posix path keeps an empty volume there.
enum class PathStyle { posix, windows, mac };

// The style of the platform this program runs on.
PathStyle running_path_style();

// One track of the playlist. Texts are UTF-8 as the tracklist holds them;
// the path is a local path, as the library keeps it. Sizes and lengths
// are known only for files that were looked at (add_file_facts).
struct PlaylistTrack {
    std::string path, artist, title, bpm, key;
    std::optional<std::int64_t> size_bytes;
    std::optional<int> length_seconds;
};

// The entries the M3U export writes, in list order: every entry with a
// path, whatever its type (a blocked request linked by hand is played too),
// its path as the library keeps it (local_path_form), never decoded again.
std::vector<PlaylistTrack> playlist_tracks(const std::vector<TracklistEntry>& entries);

// Fills in, for each track whose file is there, its size and, when its tags
// tell it, its length in whole seconds. A file that is not there keeps
// both unknown: the writers then leave them out rather than state a size
// no file has.
void add_file_facts(std::vector<PlaylistTrack>& tracks);

// `text` as the value of an XML attribute in double or single quotes, or as
// element content: & < > " ' as references, tab, line feed and carriage
// return as character references (an attribute value would otherwise read
// them back as spaces), every other character that XML 1.0 forbids (the
// other C0 controls, U+FFFE, U+FFFF) as a space, and bytes that are not
// UTF-8 as U+FFFD, so that the document stays well-formed whatever the
// tracklist holds.
std::string xml_escaped(std::string_view text);

// A tempo text as the number it names: a decimal number above zero, with
// spaces around it allowed; nullopt for anything else (empty, "?", "0").
std::optional<double> tempo_value(std::string_view bpm);

// `value` with exactly `decimals` digits after the point, whatever the locale.
std::string fixed_decimals(double value, int decimals);
// The shortest plain decimal that reads back as `value` ("128", "127.5").
std::string shortest_decimal(double value);

}  // namespace djv
