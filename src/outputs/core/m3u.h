#pragma once
// The extended M3U playlist that VirtualDJ opens: what the export writes,
// as text, without the dialogs and the file around it.

#include "base/records.h"

#include <string>
#include <string_view>
#include <vector>

namespace djv {

// Line end of text files on the platform the program runs on.
std::string_view platform_eol();

// VirtualDJ's playlists folder below `home`; the same place on every
// platform, since VirtualDJ keeps it under the user's home everywhere.
std::string vdj_playlists_folder(std::string_view home);

// "#EXTM3U", then for each entry with a non-empty path, in list order, an
// "#EXTINF:0,{artist} - {title}" line and the path as clean_mac_path gives
// it. Every line ends with `eol`, the last one included. `macos` selects
// clean_mac_path's macOS rule; the short form uses the running platform.
// Control characters (and the Unicode line and paragraph separators) in
// artist and title become spaces: a line break there would start a line of
// its own, a track the DJ never chose. A path that holds a line break cannot
// be written at all: such entries are left out.
std::string write_m3u(const std::vector<TracklistEntry>& entries, std::string_view eol);
std::string write_m3u(const std::vector<TracklistEntry>& entries, std::string_view eol, bool macos);

// The linked entries that write_m3u leaves out, by index, in list order.
std::vector<std::size_t> m3u_left_out(const std::vector<TracklistEntry>& entries);

// `text` with every control character, U+2028 and U+2029 replaced by a space.
std::string without_control_characters(std::string_view text);

}  // namespace djv
