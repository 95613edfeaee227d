#pragma once
// The video titles of a YouTube playlist page, from the data the page
// embeds for its entries. Page text in, request lines out.

#include <string>
#include <string_view>
#include <vector>

namespace djv {

// The titles of the page's playlist entries in page order, unescaped,
// without private or deleted videos and without repeats. Entries of the
// older form ("playlistVideoRenderer") are read first; a page without any
// is read for its video "lockupViewModel" items instead, the form YouTube
// has served many playlists in since mid-2026.
std::vector<std::string> extract_youtube_titles(std::string_view page);

// The three replacements a captured title goes through: \" to ", \u0026 to
// & and \u0027 to ', in this order; nothing else is decoded.
std::string unescape_youtube_title(std::string_view raw);

}  // namespace djv
