#pragma once
// Writing a whole file so that it is either replaced completely or left as
// it was: the settings file, the playlist and the gig archive.

#include <optional>
#include <string>
#include <string_view>

namespace djv {

// Writes `bytes` to a new file beside `path`, flushes it to the disk and
// renames it onto `path`. A short write (a full disk) is an error, not a
// shorter file. When `path` is a link, the file it points to is replaced;
// an existing file keeps its permission bits, a new one gets the usual ones,
// unless `mode` sets them. nullopt on success, otherwise the reason with the
// path, as "No space left on device: '/x/y.m3u'".
// Before it writes, stale temporary files of this program in that folder are
// removed (see remove_stale_temporaries).
std::optional<std::string> write_file_replacing(const std::string& path, std::string_view bytes,
                                                std::optional<unsigned> mode = std::nullopt);

// The names of this program's temporary files: a prefix and six characters
// that mkstemp chooses.
inline constexpr std::string_view kSaveTempPrefix = ".djvantorel-save-";
inline constexpr std::string_view kCopyTempPrefix = ".djvantorel-copy-";

// Removes this program's temporary files in `folder` (regular files of this
// user, named as above) that were last written more than `max_age_seconds`
// ago: a save or copy that was killed left them, and nothing else would.
// A younger one may belong to a save or copy still running.
void remove_stale_temporaries(const std::string& folder, long max_age_seconds = 24 * 60 * 60);

}  // namespace djv
