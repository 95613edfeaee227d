/*
 * Makes web search addresses out of request text and URL templates, checks such templates, and
 * turns a set of sources into lines of text and back into names. search_address encodes the search
 * text once and puts it wherever the template holds kQueryMark. source_template_problem joins the
 * two template checks into one answer. source_list_lines and source_name_of_line must agree on the
 * separator " : ".
 */
#include "outputs/core/online_search.h"

#include "base/search_key.h"

namespace djv {

std::string search_text_for_request(std::string_view shown) {
    // Trimming comes last, so spaces that the removed numbering leaves in front go as well.
    return trim_unicode_space(strip_numbering_prefix(shown));
}

std::string percent_encode_keep_slash(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Three times the length is the worst case, when each byte becomes "%XX".
    out.reserve(text.size() * 3);
    for (const char ch : text) {
        // The shift and mask below index kHex, so the byte must not be negative. The byte C3 gives
        // 12 and 3, hence "%C3"; a space gives "%20".
        const auto c = static_cast<unsigned char>(ch);
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                          c == '.' || c == '-' || c == '~' || c == '/';
        if (keep) {
            out.push_back(ch);
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0F]);
        }
    }
    return out;
}

bool template_has_query(std::string_view url_template) {
    return url_template.find(kQueryMark) != std::string_view::npos;
}

bool is_web_address(std::string_view address) {
    // Only the address is lowered, so the prefix must be given in lower case.
    const auto starts_with_nocase = [&](std::string_view prefix) {
        if (address.size() < prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            char c = address[i];
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
            if (c != prefix[i]) return false;
        }
        return true;
    };
    std::size_t host = 0;
    if (starts_with_nocase("https://"))
        host = 8;
    else if (starts_with_nocase("http://"))
        host = 7;
    else
        return false;
    return host < address.size() && address[host] != '/' && address[host] != '?' && address[host] != '#';
}

TemplateProblem source_template_problem(std::string_view url_template) {
    // A template with both faults is reported as not_web_address, since this test comes first.
    if (!is_web_address(url_template)) return TemplateProblem::not_web_address;
    if (!template_has_query(url_template)) return TemplateProblem::no_query_mark;
    return TemplateProblem::none;
}

std::string search_address(std::string_view url_template, std::string_view search_text) {
    const std::string encoded = percent_encode_keep_slash(search_text);
    std::string out;
    std::size_t from = 0;
    // The search moves on through the template only, so inserted text is never scanned for the
    // mark. A template without the mark comes back unchanged.
    for (std::size_t at = url_template.find(kQueryMark); at != std::string_view::npos;
         at = url_template.find(kQueryMark, from)) {
        out.append(url_template.substr(from, at - from));
        out.append(encoded);
        from = at + kQueryMark.size();
    }
    out.append(url_template.substr(from));
    return out;
}

std::vector<std::string> source_list_lines(const ordered_json& sources) {
    std::vector<std::string> lines;
    if (!sources.is_object()) return lines;
    // A source whose value is no string keeps its line, with nothing after the separator.
    for (auto it = sources.begin(); it != sources.end(); ++it)
        lines.push_back(it.key() + " : " + (it->is_string() ? it->get<std::string>() : std::string()));
    return lines;
}

std::string source_name_of_line(std::string_view line) {
    // The first separator counts, so "A : x : y" gives "A"; a line without one is returned whole.
    const std::size_t cut = line.find(" : ");
    return std::string(cut == std::string_view::npos ? line : line.substr(0, cut));
}

}  // namespace djv
