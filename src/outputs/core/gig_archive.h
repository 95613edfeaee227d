#pragma once
// The gig archive: the whole working tracklist as one line of JSON, and
// back. Entries travel as they are: member order, unknown members and
// stale ids included.

#include "base/records.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace djv {

// One JSON array of the entries' objects, in the program's JSON form.
std::string write_gig_archive(const std::vector<TracklistEntry>& entries);

// The entries of an archive, exactly as stored. nullopt when the text is not
// JSON, when its top level is not an array of objects, or when it nests
// deeper than any archive can (see kGigArchiveMaxDepth).
std::optional<std::vector<TracklistEntry>> read_gig_archive(std::string_view text);

// The same, with a sentence for the DJ when the text is refused: what the
// file holds instead of a list of tracks.
struct GigArchiveRead {
    std::optional<std::vector<TracklistEntry>> entries;
    std::string error;  // empty when entries holds the archive
};
GigArchiveRead parse_gig_archive(std::string_view text);

// An archive is array > entry > possible_matches > candidate: four levels.
// Far deeper documents are refused before parsing, since reading, copying
// and writing them back would each recurse that deep.
inline constexpr int kGigArchiveMaxDepth = 512;

}  // namespace djv
