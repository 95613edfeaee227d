#pragma once
// TuneMyMusic share links: the share service's answer and the share page,
// read for artist-title lines.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace djv {

// The link with "https://" in front unless it begins with "http".
std::string complete_tunemymusic_link(std::string_view link);

// The run of ASCII letters and digits after the first "share/" that has one.
std::optional<std::string> tunemymusic_share_id(std::string_view link);

struct ShareAnswer {
    std::vector<std::string> lines;  // the lines read before any failure
    std::string error;               // why reading stopped; empty when it did not
};

// The lines of the share service's answer (strict UTF-8 JSON with a
// "Tracks" array of {"Artist", "Title"} objects).
ShareAnswer tunemymusic_share_lines(std::string_view body);

// The lines of a share page: its embedded application data, then the loose
// title/artist pattern, then the artist/title pairs of the whole page, then
// its text; each tried only when the earlier ones found nothing. Repeats
// removed, the first kept.
std::vector<std::string> tunemymusic_page_lines(std::string_view page);

}  // namespace djv
