#pragma once
// The extended M3U playlist that VirtualDJ opens: what the export writes,
// as text, without the dialogs and the file around it.

#include "app/core/records.h"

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
std::string write_m3u(const std::vector<TracklistEntry>& entries, std::string_view eol);
std::string write_m3u(const std::vector<TracklistEntry>& entries, std::string_view eol, bool macos);

}  // namespace djv
