#pragma once
// The music folder scan: every audio file below a folder becomes a library
// record named after its file.

#include "library/library_sink.h"

#include <string>
#include <string_view>

namespace djv {

// Extension by the last dot (leading dots begin no extension), lower-cased,
// one of .m4a .mp3 .wav .aiff .aif .flac.
bool is_audio_file_name(std::string_view name);

// The record the scan makes for a file: artist/title split at the first
// " - " of the name without extension, key from that name.
LibraryTrack track_from_file(const std::string& folder, const std::string& file_name);

// The same record for a file whose full path is already made, as views into
// `path`, `file_name` and the three storages (which hold the texts that had
// to be built: the key, and an artist or title trimmed of other than ASCII
// space).
TrackView file_track_view(std::string_view path, std::string_view file_name, std::string& key_storage,
                          std::string& artist_storage, std::string& title_storage);

// Walks `root` depth first (a folder's files before its sub-folders, listing
// order, folder links not followed, unreadable folders skipped) and adds a
// record per new audio file. Gives the number added. `root` itself may be a
// link. Only regular files count; a link to a regular file counts as that
// file under the link's own path. Names beginning with "._" (the metadata
// twins macOS leaves on Windows-formatted drives) are not library files.
// Paths are `root` as given, then the folder names and the file name, each
// after one "/" (none added after a `root` that already ends with one);
// their bytes are the file system's, valid UTF-8 or not. When given,
// `audio_files` receives how many audio files the walk found, those already
// in the library included.
std::size_t scan_folder_into(const std::string& root, LibrarySink& sink, std::size_t* audio_files = nullptr);

}  // namespace djv
