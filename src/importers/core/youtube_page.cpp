#include "importers/core/youtube_page.h"

#include "base/search_key.h"
#include "importers/core/text_scan.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <iterator>
#include <optional>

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

// The page's characters for the JSON reader, keeping in `reached` how far
// the reader has read: the reader tells no positions of its own, and the
// title is wanted as the page writes it.
class TrackedChars {
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = const char&;

    TrackedChars(const char* at, const char** reached) : at_(at), reached_(reached) {}
    reference operator*() const { return *at_; }
    TrackedChars& operator++() {
        *reached_ = ++at_;
        return *this;
    }
    TrackedChars operator++(int) {
        TrackedChars before = *this;
        ++*this;
        return before;
    }
    bool operator==(const TrackedChars& other) const { return at_ == other.at_; }
    bool operator!=(const TrackedChars& other) const { return at_ != other.at_; }

private:
    const char* at_;
    const char** reached_;
};

// Real lockups nest some thirty levels and take some twenty kilobytes
// written out with indentation; anything far beyond is not one.
constexpr int kMaxLockupDepth = 256;
constexpr std::size_t kMaxLockupBytes = std::size_t(1) << 20;

// Reads one lockup object as JSON: its top-level "contentType" and its
// metadata.lockupMetadataViewModel.title.content, wherever they stand among
// their members; the first of each counts.
class LockupReader {
public:
    using json = nlohmann::json;

    LockupReader(std::string_view page, const char* const& reached) : page_(page), reached_(reached) {}

    bool is_video() const { return content_type_ == "LOCKUP_CONTENT_TYPE_VIDEO"; }
    const std::optional<std::string_view>& title() const { return title_; }

    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(json::number_integer_t) { return true; }
    bool number_unsigned(json::number_unsigned_t) { return true; }
    bool number_float(json::number_float_t, const json::string_t&) { return true; }
    bool binary(json::binary_t&) { return true; }
    bool start_object(std::size_t) { return enter(); }
    bool start_array(std::size_t) { return enter(); }
    bool end_object() { return leave(); }
    bool end_array() { return leave(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    bool key(json::string_t& name) {
        if (depth_ <= kPathLength) on_path_[depth_] = name == kTitlePath[depth_ - 1];
        content_type_member_ = depth_ == 1 && name == "contentType";
        key_end_ = reached_;
        return true;
    }

    bool string(json::string_t& value) {
        if (content_type_member_ && depth_ == 1) {
            if (!content_type_) content_type_ = value;
        } else if (depth_ == kPathLength && !title_ && on_title_path()) {
            // The raw text between the quotes: escapes are left for the
            // title's own replacements. The reader has read just past the
            // closing quote; the opening one is the first quote after the
            // member name (only ":" and white space lie between).
            const std::size_t close = static_cast<std::size_t>(reached_ - page_.data()) - 1;
            const std::size_t open = page_.find('"', static_cast<std::size_t>(key_end_ - page_.data()));
            if (open < close && page_[close] == '"') title_ = page_.substr(open + 1, close - open - 1);
        }
        return true;
    }

private:
    static constexpr int kPathLength = 4;
    static constexpr std::string_view kTitlePath[kPathLength] = {"metadata", "lockupMetadataViewModel", "title",
                                                                 "content"};

    bool enter() {
        if (depth_ == kMaxLockupDepth) return false;
        ++depth_;
        if (depth_ <= kPathLength) on_path_[depth_] = false;  // no member yet, or an array
        content_type_member_ = false;
        return true;
    }
    bool leave() {
        --depth_;
        content_type_member_ = false;
        return true;
    }
    bool on_title_path() const {
        for (int d = 1; d <= kPathLength; ++d)
            if (!on_path_[d]) return false;
        return true;
    }

    std::string_view page_;
    const char* const& reached_;
    const char* key_end_ = nullptr;
    int depth_ = 0;
    std::array<bool, kPathLength + 1> on_path_{};  // [d]: the member open at depth d is the title path's d-th
    bool content_type_member_ = false;
    std::optional<std::string> content_type_;
    std::optional<std::string_view> title_;
};

std::size_t skip_json_space(std::string_view text, std::size_t i) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
    return i;
}

// Titles of the video lockups, in page order. Each "lockupViewModel" member
// whose value is an object is read as one JSON value; the search goes on
// after it, or after where the reading failed, so no part of the page is
// read more than about twice whatever it holds.
std::vector<std::string> lockup_titles(std::string_view page) {
    static constexpr std::string_view kKey = "\"lockupViewModel\"";
    std::vector<std::string> found;
    std::size_t pos = 0;
    for (std::size_t k = page.find(kKey); k != std::string_view::npos; k = page.find(kKey, pos)) {
        std::size_t open = skip_json_space(page, k + kKey.size());
        if (open < page.size() && page[open] == ':') open = skip_json_space(page, open + 1);
        if (open >= page.size() || page[open] != '{') {
            pos = open;
            continue;
        }
        const char* reached = page.data() + open;
        LockupReader reader(page, reached);
        const std::size_t window = std::min(page.size() - open, kMaxLockupBytes);
        const bool whole = nlohmann::json::sax_parse(TrackedChars(page.data() + open, &reached),
                                                     TrackedChars(page.data() + open + window, &reached), &reader,
                                                     nlohmann::json::input_format_t::json, /*strict=*/false);
        const std::size_t end = static_cast<std::size_t>(reached - page.data());
        if (whole) {
            if (reader.is_video() && reader.title()) found.emplace_back(*reader.title());
            pos = end;
        } else {
            // The text that broke the reading may itself be the next key.
            pos = std::max(open + 1, end - std::min(end, kKey.size()));
        }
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
