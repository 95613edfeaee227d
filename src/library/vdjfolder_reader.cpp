#include "library/vdjfolder_reader.h"

#include "base/file_read.h"
#include "base/html_decode.h"
#include "base/utf8.h"
#include "library/clean_mac_path.h"
#include "library/database_common.h"
#include "library/vdj_reader.h"

#include <charconv>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

namespace djv {

namespace {

bool is_xml_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

using Attributes = std::vector<std::pair<std::string_view, std::string_view>>;

// The attributes of the tag whose name ends at `at`, up to its ">" or
// "/>". nullopt when the tag is damaged or cut off: nothing after it can be
// trusted. `at` moves past the tag.
std::optional<Attributes> tag_attributes(std::string_view text, std::size_t& at) {
    Attributes attributes;
    for (;;) {
        while (at < text.size() && is_xml_space(text[at])) ++at;
        if (at >= text.size()) return std::nullopt;
        if (text[at] == '>') {
            ++at;
            return attributes;
        }
        if (text.substr(at, 2) == "/>") {
            at += 2;
            return attributes;
        }
        const std::size_t name_start = at;
        while (at < text.size() && !is_xml_space(text[at]) && text[at] != '=' && text[at] != '>' && text[at] != '/')
            ++at;
        const std::string_view name = text.substr(name_start, at - name_start);
        while (at < text.size() && is_xml_space(text[at])) ++at;
        if (name.empty() || at >= text.size() || text[at] != '=') return std::nullopt;
        ++at;
        while (at < text.size() && is_xml_space(text[at])) ++at;
        if (at >= text.size() || (text[at] != '"' && text[at] != '\'')) return std::nullopt;
        const char quote = text[at++];
        const std::size_t end = text.find(quote, at);
        if (end == std::string_view::npos) return std::nullopt;
        attributes.emplace_back(name, text.substr(at, end - at));
        at = end + 1;
    }
}

std::string_view attribute(const Attributes& attributes, std::string_view name) {
    for (const auto& [n, value] : attributes)
        if (n == name) return value;
    return {};
}

// VirtualDJ's own files may hold the beat period its database keeps;
// a list written by another program holds beats per minute.
std::string tempo_text(std::string_view value) {
    while (!value.empty() && is_xml_space(value.front())) value.remove_prefix(1);
    while (!value.empty() && is_xml_space(value.back())) value.remove_suffix(1);
    const std::optional<std::string> as_database = vdj_tempo_text(value);
    if (!as_database) return {};
    double number = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (ec == std::errc() && end == value.data() + value.size() && number > 0 && number < 5) return *as_database;
    return std::string(value);
}

}  // namespace

std::size_t parse_vdjfolder_text(std::string_view bytes, LibrarySink& sink) {
    const std::string valid = drop_invalid_utf8(bytes);
    const std::string_view text = valid;
    constexpr std::string_view kSong = "<song";
    std::size_t added = 0;
    unsigned counter = 0;
    for (std::size_t at = text.find(kSong); at != std::string_view::npos; at = text.find(kSong, at)) {
        at += kSong.size();
        // "<songs" or "<songlist" is another element.
        if (at < text.size() && !is_xml_space(text[at]) && text[at] != '/' && text[at] != '>') continue;
        const std::optional<Attributes> attributes = tag_attributes(text, at);
        if (!attributes) break;
        maybe_tick(sink, counter);
        // VirtualDJ keeps the path as it is on disk, only escaped for XML: a
        // "%41" in a file's name is part of the name.
        const std::string path = local_path_form(decode_html_references(attribute(*attributes, "path")));
        if (path.empty()) continue;
        const std::string bpm = tempo_text(decode_html_references(attribute(*attributes, "bpm")));
        const std::string key = decode_html_references(attribute(*attributes, "key"));
        if (!sink.claim(path)) {
            sink.fill_known(path, bpm, key);
            continue;
        }
        const std::string artist = decode_html_references(attribute(*attributes, "artist"));
        const std::string title = decode_html_references(attribute(*attributes, "title"));
        const std::string search_key = database_search_key(artist, title, path);
        sink.append_claimed(TrackView{artist, title, path, bpm, key, search_key});
        ++added;
    }
    sink.database.complete_index();
    return added;
}

std::size_t parse_vdjfolder(const std::string& path, LibrarySink& sink) {
    std::string bytes;
    if (read_regular_file(path, bytes)) return 0;
    return parse_vdjfolder_text(bytes, sink);
}

}  // namespace djv
