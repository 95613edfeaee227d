/*
 * Text scanning helpers that avoid searching the same stretch again and again. NextOf remembers
 * its last answer for callers that move forward, and matches_at_ignoring_case serves both its
 * search and direct checks at a known position. The page splitter first turns tags into line feeds
 * and then cuts at line feeds, while the two remaining helpers replace substrings and drop
 * repeated lines.
 */
#include "importers/core/text_scan.h"

#include "base/html_decode.h"
#include "base/search_key.h"

#include <unordered_set>
#include <vector>

namespace djv {

namespace {
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool matches_at_ignoring_case(std::string_view text, std::size_t at, std::string_view needle) {
    // The position is checked first, because the unsigned subtraction would wrap around if at lay
    // past the end.
    if (at > text.size() || text.size() - at < needle.size()) return false;
    for (std::size_t i = 0; i < needle.size(); ++i)
        if (lower(text[at + i]) != lower(needle[i])) return false;
    return true;
}

std::size_t NextOf::find(std::size_t x) const {
    if (!ignore_case_) return text_.find(needle_, x);
    if (needle_.empty()) return x <= text_.size() ? x : std::string_view::npos;
    const char first_lower = lower(needle_[0]);
    for (std::size_t i = x; i + needle_.size() <= text_.size(); ++i)
        if (lower(text_[i]) == first_lower && matches_at_ignoring_case(text_, i, needle_)) return i;
    return std::string_view::npos;
}

// The kept answer holds for positions from asked_ to answer_, as no match lies between them. In
// "a,b,c" with needle ",", from(0) finds 1, from(1) reuses it and from(2) searches again and finds
// 3. A failed search is kept as size + 1, so later positions get npos without a new scan. A
// smaller position than the last one searches afresh.
std::size_t NextOf::from(std::size_t x) {
    if (!(x >= asked_ && x <= answer_)) {
        answer_ = find(x);
        if (answer_ == std::string_view::npos) answer_ = text_.size() + 1;
    }
    asked_ = x;
    return answer_ <= text_.size() ? answer_ : std::string_view::npos;
}

void for_each_page_text_piece(std::string_view page, const std::function<void(std::string&&)>& take) {
    std::string text;
    text.reserve(page.size());
    bool tags_can_close = true;
    for (std::size_t i = 0; i < page.size(); ++i) {
        // Once no ">" is left, later "<" characters skip the search; otherwise a page full of "<"
        // would be scanned to its end for each one. "<>" is not a tag and stays as text.
        if (page[i] == '<' && tags_can_close) {
            const std::size_t close = page.find('>', i + 1);
            if (close == std::string_view::npos) {
                tags_can_close = false;  // no later "<" can open a tag either
            } else if (close > i + 1) {
                text.push_back('\n');
                i = close;
                continue;
            }
        }
        text.push_back(page[i]);
    }
    std::size_t from = 0;
    for (;;) {
        const std::size_t cut = text.find('\n', from);
        const std::string_view piece(text.data() + from, (cut == std::string::npos ? text.size() : cut) - from);
        // References are decoded after the tags are gone, so a decoded "&lt;" cannot open a tag.
        // "<b>Abba</b>" gives "", "Abba" and "": empty pieces are handed on too.
        take(decode_html_references(trim_unicode_space(piece)));
        if (cut == std::string::npos) break;
        from = cut + 1;
    }
}

std::vector<std::string> page_text_pieces(std::string_view page) {
    std::vector<std::string> pieces;
    for_each_page_text_piece(page, [&pieces](std::string&& piece) { pieces.push_back(std::move(piece)); });
    return pieces;
}

// Inserted text is not searched again: "aa" to "a" turns "aaaa" into "aa". from must not be empty,
// or the search would never move on.
void replace_all(std::string& text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, start)) {
        out.append(text, start, at - start);
        out.append(to);
        start = at + from.size();
    }
    out.append(text, start, std::string::npos);
    text = std::move(out);
}

std::vector<std::string> distinct_in_order(std::vector<std::string> lines) {
    std::vector<std::string> kept;
    kept.reserve(lines.size());
    std::unordered_set<std::string> seen;
    for (std::string& line : lines)
        if (seen.insert(line).second) kept.push_back(std::move(line));
    return kept;
}

}  // namespace djv
