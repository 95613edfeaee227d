#pragma once
// Linking unmatched requests to audio files downloaded in the last two days.

#include "base/records.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace djv {

// Suffixes looked for, in this order: every ".mp3" download comes before any
// ".m4a", and so on.
inline constexpr const char* kDownloadSuffixes[] = {".mp3", ".m4a", ".wav", ".aiff", ".flac"};

// How far back a download counts as recent.
inline constexpr std::int64_t kRecentDownloadSeconds = 48 * 60 * 60;

struct RecentDownload {
    std::string path;      // full path
    std::string key;       // search key of the file name, extension included
    std::string filename;  // file name with its extension
};

// Does `name` fit "*{suffix}"? A name that begins with a dot never does;
// `ignore_case` is the Windows rule (ASCII letters only), otherwise case
// counts.
bool fits_download_pattern(const std::string& name, const char* suffix, bool ignore_case);

// Files directly inside `folder` (no sub-folders) that fit one of the
// suffixes and were modified strictly after `now_epoch_seconds` minus 48
// hours: suffix by suffix, each in the order the file system lists them.
// Folders with such names are not files and are left out. nullopt when the
// modification time of a listed name cannot be read (it went away meanwhile).
// An unreadable folder gives an empty list.
std::optional<std::vector<RecentDownload>> list_recent_downloads(const std::string& folder,
                                                                 std::int64_t now_epoch_seconds, bool ignore_case);

// Links each track entry without a path to the first download whose key
// contains the key of its request text, or is contained in it (no numbering
// stripped; keys shorter than two characters are skipped). A linked entry
// gets the path, artist "Auto-Linked" and the file name as title; nothing
// else changes. Gives the number of entries linked.
std::size_t auto_link_downloads(std::vector<TracklistEntry>& entries, const std::vector<RecentDownload>& downloads);

}  // namespace djv
