#pragma once
// VirtualDJ's lists (VirtualDJ 2024 on): a .vdjfolder file in its MyLists
// folder, one <song> per track. VirtualDJ names a list after its file, so
// the playlist's name goes into the file name, not into the file.

#include "outputs/core/dj_playlist.h"

#include <string>
#include <string_view>
#include <vector>

namespace djv {

// VirtualDJ's MyLists folder below the user's documents folder: the same
// place on Windows and macOS (VirtualDJ keeps its whole folder there), and
// by that rule below the documents folder on Linux too.
std::string vdj_mylists_folder(std::string_view documents);

// The whole file: the XML declaration, then <VirtualFolder> with one <song>
// per track in order, carrying path, size (when known), artist, title,
// bpm (when it is a tempo), key (when there is one) and idx, the 0-based
// place. The list is ordered and may hold a track twice, as a gig may.
std::string write_vdjfolder(const std::vector<PlaylistTrack>& tracks);

}  // namespace djv
