#pragma once
// The tracklist as text: the numbered setlist for socials, and the lines of
// selected rows.

#include "base/records.h"

#include <string>
#include <vector>

namespace djv {

// "{n}. {artist} - {title}" for every track entry with both artist and
// title, numbered without gaps, joined by line feeds (none after the last).
// Empty when no entry qualifies.
std::string setlist_text(const std::vector<TracklistEntry>& entries);

// What copying a row gives: the artist-title line when both are non-empty,
// otherwise the request text (empty when there is none).
std::string entry_copy_line(const TracklistEntry& entry);

}  // namespace djv
