/*
 * Finds artist-title lines in the text of a playlist page in three ways: JSON-LD track lists, Open
 * Graph titles, and loose text between tags. Each way is a scan of its own that returns its lines
 * in page order, and the last function chains them, going on to the next only while nothing has
 * been found. HTML references are decoded in the first two ways before a line is stored. Repeats
 * are removed once, at the end of the chain.
 */
#include "importers/core/web_page.h"

#include "base/html_decode.h"
#include "base/json_form.h"
#include "base/search_key.h"
#include "importers/core/text_scan.h"

#include <nlohmann/json.hpp>

namespace djv {

namespace {

using json = nlohmann::json;

// JSON-LD blocks are small; one nesting far deeper is no track list.
constexpr int kJsonLdMaxDepth = 256;

// A member that must be text when present: nullopt when it is something
// else, which abandons the rest of the block.
std::optional<std::string> name_of(const json& object) {
    const auto it = object.find("name");
    // A missing name is empty text, not nullopt: the caller then skips this one track instead of
    // leaving the block.
    if (it == object.end()) return std::string();
    if (!it->is_string()) return std::nullopt;
    return decode_html_references(it->get<std::string>());
}

// Appends the lines of one block, which must be an object with a "track" array. Returning early
// keeps what was already appended: if the third track has a number as its name, the first two stay
// and the rest are not read.
void read_json_ld_block(std::string_view text, std::vector<std::string>& lines) {
    // The depth is measured on the raw text, before the parser builds a tree from it.
    if (!json_nesting_within(text, kJsonLdMaxDepth)) return;
    // With exceptions off, broken JSON comes back as a discarded value, so one bad block cannot
    // end the scan of the page.
    const json doc = json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded() || !doc.is_object()) return;
    const auto tracks = doc.find("track");
    if (tracks == doc.end() || !tracks->is_array()) return;
    for (const json& track : *tracks) {
        if (!track.is_object()) continue;
        const std::optional<std::string> title = name_of(track);
        if (!title) return;
        // The artist: "byArtist" itself, or the first of a list of them.
        std::string artist;
        const auto by = track.find("byArtist");
        const json* credited = nullptr;
        if (by != track.end() && by->is_object()) credited = &*by;
        // An empty list leaves no credited artist, so the track is skipped below; a first entry
        // that is not an object ends the block.
        if (by != track.end() && by->is_array() && !by->empty()) {
            if (!by->front().is_object()) return;
            credited = &by->front();
        }
        if (credited) {
            const auto name = name_of(*credited);
            if (!name) return;
            artist = *name;
        }
        if (!title->empty() && !artist.empty()) lines.push_back(artist + " - " + *title);
    }
}

bool reads_like_page_chrome(const std::string& piece) {
    // The text is lowered before the search, so the words in the list must be written in lower
    // case.
    const std::string lower = unicode_lower(piece);
    for (const char* word : {"javascript", "browser", "cookies", "sign in", "log in"})
        if (lower.find(word) != std::string::npos) return true;
    return false;
}

}  // namespace

std::vector<std::string> json_ld_track_lines(std::string_view page) {
    static constexpr std::string_view kOpen = "<script type=\"application/ld+json\">";
    static constexpr std::string_view kClose = "</script>";
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (true) {
        const std::size_t open = page.find(kOpen, pos);
        if (open == std::string_view::npos) break;
        const std::size_t from = open + kOpen.size();
        const std::size_t close = page.find(kClose, from);
        if (close == std::string_view::npos) break;  // no block can end any more
        read_json_ld_block(page.substr(from, close - from), lines);
        // The search goes on after the closing tag, so script text inside a block is never taken
        // for a new block.
        pos = close + kClose.size();
    }
    return lines;
}

std::vector<std::string> open_graph_lines(std::string_view page) {
    static constexpr std::string_view kPrefix = "property=\"og:title\" content=\"";
    std::vector<std::string> lines;
    std::size_t pos = 0;
    while (true) {
        const std::size_t at = page.find(kPrefix, pos);
        if (at == std::string_view::npos) break;
        const std::size_t from = at + kPrefix.size();
        const std::size_t quote = page.find('"', from);
        if (quote == std::string_view::npos) break;  // nothing further can close
        if (quote == from) {
            // An empty content: no match here; the next start may give one.
            pos = at + 1;
            continue;
        }
        const std::string title = decode_html_references(page.substr(from, quote - from));
        // The separator is looked for in the decoded title, the same text that is stored.
        if (title.find(" - ") != std::string::npos) lines.push_back(title);
        pos = quote + 1;
    }
    return lines;
}

std::vector<std::string> page_text_lines(std::string_view page) {
    std::vector<std::string> lines;
    for_each_page_text_piece(page, [&lines](std::string&& line) {
        // The cheap separator test comes first, so the length and the word list are worked out
        // only for pieces that could be a request.
        if (line.find(" - ") == std::string::npos) return;
        const std::size_t length = utf8_length(line);
        // Both bounds are exclusive, so 6 to 99 passes: "A - B" has length 5 and is dropped, "AB -
        // C" has 6 and is kept.
        if (length > 5 && length < 100 && !reads_like_page_chrome(line)) lines.push_back(std::move(line));
    });
    return lines;
}

std::vector<std::string> extract_web_playlist_lines(std::string_view page, std::string_view url,
                                                    std::string_view json_ld_domain) {
    std::vector<std::string> found;
    // The test for an empty domain is needed because searching for empty text succeeds in every
    // string, which would turn way 1 on for all links.
    if (!json_ld_domain.empty() && url.find(json_ld_domain) != std::string_view::npos)
        found = json_ld_track_lines(page);
    if (found.empty()) found = open_graph_lines(page);
    if (found.empty()) found = page_text_lines(page);
    return distinct_in_order(std::move(found));
}

}  // namespace djv
