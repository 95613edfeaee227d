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
std::optional<std::string> write_file_replacing(const std::string& path, std::string_view bytes,
                                                std::optional<unsigned> mode = std::nullopt);

}  // namespace djv
