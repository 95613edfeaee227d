#include "importers/core/youtube_page.h"

#include "importers/core/text_scan.h"
#include "matching/search_key.h"

namespace djv {

namespace {

// Titles as the classic pattern finds them:
//   "playlistVideoRenderer":\{.*?"title":\{"runs":\[\{"text":"(.*?)"\}\]
// with "." not crossing a line feed; matches left to right, not
// overlapping. Found by plain searching, in one pass over the page.
std::vector<std::string> renderer_titles(std::string_view page) {
    static constexpr std::string_view kKey = "\"playlistVideoRenderer\":{";
    static constexpr std::string_view kTitle = "\"title\":{\"runs\":[{\"text\":\"";
    static constexpr std::string_view kEnd = "\"}]";
    NextOf key(page, kKey), title(page, kTitle), end(page, kEnd), line(page, "\n");
    std::vector<std::string> found;
    std::size_t pos = 0;
    while (true) {
        const std::size_t k = key.from(pos);
        if (k == std::string_view::npos) break;
        const std::size_t after_key = k + kKey.size();
        const std::size_t nl = line.from(after_key);
        const std::size_t line_end = nl == std::string_view::npos ? page.size() : nl;
        const std::size_t t = title.from(after_key);
        if (t == std::string_view::npos) break;  // no title anywhere further on
        if (t + kTitle.size() <= line_end) {
            const std::size_t from = t + kTitle.size();
            const std::size_t e = end.from(from);
            if (e != std::string_view::npos && e + kEnd.size() <= line_end) {
                found.emplace_back(page.substr(from, e - from));
                pos = e + kEnd.size();
                continue;
            }
        }
        // This key has no title on its line: the next key may.
        pos = k + 1;
    }
    return found;
}

// Where the JSON value that opens at `open` ("{" or "[") closes, one past
// it; npos when the text ends first. Strings are skipped.
std::size_t json_value_end(std::string_view text, std::size_t open) {
    int depth = 0;
    for (std::size_t i = open; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
            if (i >= text.size()) return std::string_view::npos;
        } else if (c == '{' || c == '[') {
            ++depth;
        } else if (c == '}' || c == ']') {
            if (--depth == 0) return i + 1;
        }
    }
    return std::string_view::npos;
}

// The raw text of the JSON string whose content starts at `from`: up to
// the first quote that no backslash escapes.
std::string_view json_string_at(std::string_view text, std::size_t from) {
    for (std::size_t i = from; i < text.size(); ++i) {
        if (text[i] == '\\') ++i;
        else if (text[i] == '"') return text.substr(from, i - from);
    }
    return {};
}

// Titles of the video lockups, in page order.
std::vector<std::string> lockup_titles(std::string_view page) {
    static constexpr std::string_view kKey = "\"lockupViewModel\":{";
    static constexpr std::string_view kVideo = "\"contentType\":\"LOCKUP_CONTENT_TYPE_VIDEO\"";
    static constexpr std::string_view kTitle = "\"lockupMetadataViewModel\":{\"title\":{\"content\":\"";
    std::vector<std::string> found;
    for (std::size_t k = page.find(kKey); k != std::string_view::npos;) {
        const std::size_t open = k + kKey.size() - 1;
        const std::size_t close = json_value_end(page, open);
        if (close == std::string_view::npos) break;  // the rest of the page is inside it
        const std::string_view item = page.substr(open, close - open);
        const std::size_t title = item.find(kTitle);
        if (item.find(kVideo) != std::string_view::npos && title != std::string_view::npos)
            found.emplace_back(json_string_at(item, title + kTitle.size()));
        k = page.find(kKey, close);
    }
    return found;
}

bool is_unavailable(const std::string& title) {
    const std::string lower = unicode_lower(title);
    return lower == "deleted video" || lower == "private video" || lower == "[private video]" ||
           lower == "[deleted video]";
}

}  // namespace

std::string unescape_youtube_title(std::string_view raw) {
    std::string title(raw);
    replace_all(title, "\\\"", "\"");
    replace_all(title, "\\u0026", "&");
    replace_all(title, "\\u0027", "'");
    return title;
}

std::vector<std::string> extract_youtube_titles(std::string_view page) {
    std::vector<std::string> raw = renderer_titles(page);
    if (raw.empty()) raw = lockup_titles(page);
    std::vector<std::string> titles;
    for (std::string& captured : raw) {
        // A title the page writes in several runs: the runs' texts joined.
        replace_all(captured, "\"},{\"text\":\"", "");
        std::string title = unescape_youtube_title(captured);
        if (!is_unavailable(title)) titles.push_back(std::move(title));
    }
    return distinct_in_order(std::move(titles));
}

}  // namespace djv
