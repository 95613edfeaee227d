/*
 * Gets "artist - title" lines out of TuneMyMusic links, share answers and saved pages. Share
 * answers are parsed as JSON and checked member by member, with problems reported in the answer's
 * error. Pages are scanned as plain text by several readers, from the strictest pattern to the
 * loosest, and a later reader runs only when those before it found nothing. The scanners share the
 * NextOf helper, which keeps repeated searches for keys, quotes and line ends cheap as they move
 * forward.
 */
#include "importers/core/tunemymusic.h"

#include "base/json_form.h"
#include "base/search_key.h"
#include "base/utf8.h"
#include "importers/core/text_scan.h"

#include <nlohmann/json.hpp>

namespace djv {

namespace {

using json = nlohmann::json;

// Nesting limit checked before the JSON parser builds its tree.
constexpr int kShareMaxDepth = 256;

bool is_ascii_alnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Tidies a line with one side missing: "Abba - " becomes "Abba" and " - SOS" becomes "SOS". Text
// made up of spaces and hyphens alone becomes empty.
std::string strip_spaces_and_hyphens(const std::string& text) {
    const std::size_t b = text.find_first_not_of(" -");
    if (b == std::string::npos) return std::string();
    return text.substr(b, text.find_last_not_of(" -") - b + 1);
}

// The page readers work on raw JSON text, so escapes are still spelled out. These two are turned
// back into characters; other escapes stay as written.
std::string unescape_pair_text(std::string_view raw) {
    std::string text(raw);
    replace_all(text, "\\u0026", "&");
    replace_all(text, "\\u0027", "'");
    return text;
}

// The run of characters other than a double quote at `from`, when it is not
// empty and a quote ends it: its end (the quote), else npos.
std::size_t quoted_run_end(std::size_t from, NextOf& quotes) {
    const std::size_t quote = quotes.from(from);
    if (quote == std::string_view::npos || quote == from) return std::string_view::npos;
    return quote;
}

// Left-to-right, non-overlapping matches of
//   "<first>":"([^"]+)","<second>":"([^"]+)"   (names without case)
// each adding a line through `make`.
template <typename Make>
void pair_matches(std::string_view text, std::string_view first, std::string_view second, Make make,
                  std::vector<std::string>& lines) {
    const std::string open = "\"" + std::string(first) + "\":\"";
    // Begins with the quote that closes the first value, so it is matched at a_end itself and not
    // after it.
    const std::string middle = "\",\"" + std::string(second) + "\":\"";
    // NextOf keeps a view of its needle, so open has to be a named string that outlives key.
    NextOf key(text, open, /*ignore_case=*/true), quotes(text, "\"");
    std::size_t pos = 0;
    while (true) {
        const std::size_t k = key.from(pos);
        if (k == std::string_view::npos) return;
        const std::size_t a = k + open.size();
        const std::size_t a_end = quoted_run_end(a, quotes);
        if (a_end != std::string_view::npos && matches_at_ignoring_case(text, a_end, middle)) {
            const std::size_t b = a_end + middle.size();
            const std::size_t b_end = quoted_run_end(b, quotes);
            if (b_end != std::string_view::npos) {
                // For "Artist":"Abba","Title":"Waterloo" at position 0, a is 10, a_end 14, b 25
                // and b_end 33, and the search goes on at 34.
                lines.push_back(make(text.substr(a, a_end - a), text.substr(b, b_end - b)));
                pos = b_end + 1;
                continue;
            }
        }
        // After a failed match the search resumes one character past the key's start, so a key
        // inside the rejected stretch is still found.
        pos = k + 1;
    }
}

// Runs two passes over the whole text, one for each member order. Lines from the artist-first pass
// therefore come before those of the title-first pass, whatever their order in the text. The
// second pass swaps its arguments so that the artist still leads the line.
void artist_title_pairs(std::string_view text, std::vector<std::string>& lines) {
    pair_matches(
        text, "Artist", "Title",
        [](std::string_view artist, std::string_view title) {
            return unescape_pair_text(artist) + " - " + unescape_pair_text(title);
        },
        lines);
    pair_matches(
        text, "Title", "Artist",
        [](std::string_view title, std::string_view artist) {
            return unescape_pair_text(artist) + " - " + unescape_pair_text(title);
        },
        lines);
}

// The content of the first application-data element whose content lies on
// one line:  <script id="__NEXT_DATA__" type="application/json">(.*?)</script>
std::optional<std::string_view> next_data(std::string_view page) {
    static constexpr std::string_view kOpen = "<script id=\"__NEXT_DATA__\" type=\"application/json\">";
    NextOf open(page, kOpen), close(page, "</script>"), line(page, "\n");
    for (std::size_t pos = 0;;) {
        const std::size_t o = open.from(pos);
        if (o == std::string_view::npos) return std::nullopt;
        const std::size_t from = o + kOpen.size();
        const std::size_t c = close.from(from);
        // With no closing tag after this element, there is none for a later one either, so the
        // search ends.
        if (c == std::string_view::npos) return std::nullopt;
        const std::size_t nl = line.from(from);
        // The returned view points into page and is valid only as long as the page's text. An
        // element whose content meets a line feed before its closing tag is passed over, and the
        // next one is tried.
        if (nl == std::string_view::npos || c < nl) return page.substr(from, c - from);
        pos = o + 1;
    }
}

// "title":"([^"]+)".*?"artist(?:Name)?":"([^"]+)"  (without case; "." not
// crossing a line feed): the artist member nearest after each title.
void loose_title_artist(std::string_view page, std::vector<std::string>& lines) {
    static constexpr std::string_view kTitle = "\"title\":\"";
    NextOf title(page, kTitle, true), artist_key(page, "\"artist", true), quotes(page, "\""), line(page, "\n");
    // The nearest artist member that matches at or after x on x's line; the
    // answer for x holds for every later x up to it.
    std::size_t asked = 1, answer = 0;
    std::size_t answer_value_end = 0;
    // On a reused answer value is not written, so the caller must pass the same variable every
    // time; cached_value outside the loop serves that purpose. value_end is set again from
    // answer_value_end on each success.
    const auto nearest_artist = [&](std::size_t x, std::size_t line_end, std::size_t& value, std::size_t& value_end) {
        if (!(x >= asked && x <= answer && answer <= line_end)) {
            answer = std::string_view::npos;
            for (std::size_t p = artist_key.from(x); p != std::string_view::npos && p < line_end;
                 p = artist_key.from(p + 1)) {
                // The key with its opening quote is 7 characters long. "Name" adds 4 and the
                // quote, colon and quote add 3, which gives the offsets below.
                std::size_t v = p + 7;  // after "artist
                if (matches_at_ignoring_case(page, v, "Name")) {
                    // "artistName" or, failing that, plain "artist": both are tried.
                    if (matches_at_ignoring_case(page, v + 4, "\":\"")) {
                        const std::size_t e = quoted_run_end(v + 7, quotes);
                        if (e != std::string_view::npos) {
                            answer = p;
                            value = v + 7;
                            answer_value_end = e;
                            break;
                        }
                    }
                }
                if (matches_at_ignoring_case(page, v, "\":\"")) {
                    // Only the way to the member stays on the line; its value
                    // may run on past a line break.
                    const std::size_t e = quoted_run_end(v + 3, quotes);
                    if (e != std::string_view::npos) {
                        answer = p;
                        value = v + 3;
                        answer_value_end = e;
                        break;
                    }
                }
            }
            // Storing the line's end as the answer marks the rest of this line as searched, so
            // further titles on it fail at once without another scan.
            if (answer == std::string_view::npos) answer = line_end;  // none before the line ends
        }
        asked = x;
        if (answer >= line_end) return false;
        value_end = answer_value_end;
        return true;
    };
    std::size_t cached_value = 0;
    for (std::size_t pos = 0;;) {
        const std::size_t t = title.from(pos);
        if (t == std::string_view::npos) return;
        const std::size_t g1 = t + kTitle.size();
        const std::size_t g1_end = quoted_run_end(g1, quotes);
        if (g1_end != std::string_view::npos) {
            // The line is measured from the end of the title's value, so a title that itself holds
            // a line feed can still be paired with an artist on the line where it ends.
            const std::size_t nl = line.from(g1_end + 1);
            const std::size_t line_end = nl == std::string_view::npos ? page.size() : nl;
            std::size_t value_end = 0;
            if (g1_end < line_end && nearest_artist(g1_end + 1, line_end, cached_value, value_end)) {
                // For "title":"Waterloo","artist":"Abba" at position 0, the title spans 9 to 17,
                // the artist key starts at 19 and its value spans 29 to 33, giving "Abba -
                // Waterloo". The next search starts at 34, so titles lying between the two are not
                // paired.
                lines.push_back(std::string(page.substr(cached_value, value_end - cached_value)) + " - " +
                                std::string(page.substr(g1, g1_end - g1)));
                pos = value_end + 1;
                continue;
            }
        }
        pos = t + 1;
    }
}

}  // namespace

std::string complete_tunemymusic_link(std::string_view link) {
    if (link.substr(0, 4) == "http") return std::string(link);
    return "https://" + std::string(link);
}

// Takes the first "share/" that is followed by at least one ASCII letter or digit, and ends the id
// at the first other character. "share/aB3x?p=1" gives "aB3x"; in "share//share/x9" the first hit
// has no id, so the second gives "x9".
std::optional<std::string> tunemymusic_share_id(std::string_view link) {
    for (std::size_t at = link.find("share/"); at != std::string_view::npos; at = link.find("share/", at + 1)) {
        std::size_t end = at + 6;
        while (end < link.size() && is_ascii_alnum(link[end])) ++end;
        if (end > at + 6) return std::string(link.substr(at + 6, end - at - 6));
    }
    return std::nullopt;
}

// A failure sets error and returns at once. Lines from tracks before a faulty one stay in the
// answer, so error and lines can both be filled.
ShareAnswer tunemymusic_share_lines(std::string_view body) {
    ShareAnswer answer;
    if (!is_valid_utf8(body)) {
        answer.error = "the answer is not valid UTF-8";
        return answer;
    }
    if (!json_nesting_within(body, kShareMaxDepth)) {
        answer.error = "the answer nests too deep";
        return answer;
    }
    json doc;
    try {
        doc = json::parse(body);
    } catch (const json::exception& e) {
        answer.error = std::string("the answer is not JSON: ") + e.what();
        return answer;
    }
    if (!doc.is_object()) {
        answer.error = "the answer is not a JSON object";
        return answer;
    }
    const auto tracks = doc.find("Tracks");
    // An object without "Tracks" is not an error: the answer has no lines and no error text.
    if (tracks == doc.end()) return answer;
    if (!tracks->is_array()) {
        answer.error = "\"Tracks\" is not a list";
        return answer;
    }
    for (const json& track : *tracks) {
        if (!track.is_object()) {
            answer.error = "a track is not an object";
            return answer;
        }
        std::string sides[2];
        const char* names[2] = {"Artist", "Title"};
        for (int i = 0; i < 2; ++i) {
            const auto it = track.find(names[i]);
            // A missing member leaves its side empty, while one that is present but not a string,
            // null included, ends the reading with an error.
            if (it == track.end()) continue;
            if (!it->is_string()) {
                answer.error = std::string("a track's \"") + names[i] + "\" is not text";
                return answer;
            }
            sides[i] = it->get<std::string>();
            // The parser has already resolved JSON escapes, so these replacements deal with
            // escapes that are part of the text itself. "&amp;" goes before "&#39;", so a doubly
            // escaped "&amp;#39;" ends up as an apostrophe.
            replace_all(sides[i], "\\\"", "\"");
            replace_all(sides[i], "&amp;", "&");
            replace_all(sides[i], "&#39;", "'");
        }
        if (sides[0].empty() && sides[1].empty()) continue;
        answer.lines.push_back(strip_spaces_and_hyphens(sides[0] + " - " + sides[1]));
    }
    return answer;
}

// The embedded application data is tried first, then titles followed by an artist on the same
// line, then strict pairs anywhere in the page, and last the visible text.
std::vector<std::string> tunemymusic_page_lines(std::string_view page) {
    std::vector<std::string> found;
    if (const auto data = next_data(page)) artist_title_pairs(*data, found);
    if (found.empty()) loose_title_artist(page, found);
    if (found.empty()) artist_title_pairs(page, found);
    if (found.empty()) {
        for_each_page_text_piece(page, [&found](std::string&& piece) {
            // Visible text is the weakest source, so a piece needs " - " and a length of 6 to 99:
            // "A - B" counts 5 and is dropped, "Abba - SOS" counts 10 and is kept. Pieces with "{"
            // or the service's own name are left out.
            if (piece.find(" - ") == std::string::npos) return;
            const std::size_t length = utf8_length(piece);
            if (length > 5 && length < 100 && piece.find("TuneMyMusic") == std::string::npos &&
                piece.find('{') == std::string::npos)
                found.push_back(std::move(piece));
        });
    }
    // The same track may be matched more than once, for example by both passes of
    // artist_title_pairs, so repeats are removed at the end.
    return distinct_in_order(std::move(found));
}

}  // namespace djv
