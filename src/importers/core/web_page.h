#pragma once
// Playlist pages of Apple Music, Deezer, Amazon Music, Tidal and
// SoundCloud: request lines from the page alone. Page text in, lines out.

#include <string>
#include <string_view>
#include <vector>

namespace djv {

// Way 1: artist-title lines of the JSON-LD track lists in the page.
std::vector<std::string> json_ld_track_lines(std::string_view page);
// Way 2: Open Graph titles that hold " - ".
std::vector<std::string> open_graph_lines(std::string_view page);
// Way 3: pieces of the page's text between tags that read like requests.
std::vector<std::string> page_text_lines(std::string_view page);

// The three ways, each tried only when the ones before found nothing; way 1
// only when `url` contains `json_ld_domain` (Apple Music's web domain; an
// empty domain skips it). Repeats removed, the first kept.
std::vector<std::string> extract_web_playlist_lines(std::string_view page, std::string_view url,
                                                    std::string_view json_ld_domain);

}  // namespace djv
