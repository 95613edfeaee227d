#pragma once
// The UTF-8 extended M3U that Serato, Engine DJ and Mixxx import: the
// playlist's name and each track's length, which the VirtualDJ M3U (m3u.h)
// does not carry.

#include "outputs/core/dj_playlist.h"

#include <string>
#include <string_view>
#include <vector>

namespace djv {

// False for a track whose path holds a line break: its path would end up as
// two lines, neither of them the file. write_m3u8 leaves such tracks out.
bool m3u8_can_hold(const PlaylistTrack& track);

// "#EXTM3U", "#PLAYLIST:{name}" when the name is not empty, then for each
// track "#EXTINF:{seconds},{artist} - {title}" (-1 seconds when the length
// is unknown) and its path. Every line ends with a line feed, which all
// three read on every platform. Control characters in the name, artist and
// title become spaces and bytes that are not UTF-8 are dropped; the path is written byte for byte, since only its
// exact bytes find the file.
std::string write_m3u8(std::string_view name, const std::vector<PlaylistTrack>& tracks);

// The tracks of an M3U or M3U8 as write_m3u8 writes them and as Serato,
// Engine DJ and Mixxx write theirs: each line that is not empty and not a
// "#" directive is a path, taken as it stands; the "#EXTINF" line before it
// gives its length (unless negative) and "artist - title", split at the
// first " - " (all of it is the title when there is none). Line feeds and
// carriage returns both end lines; a byte-order mark is skipped.
std::vector<PlaylistTrack> read_m3u8(std::string_view text);

}  // namespace djv
