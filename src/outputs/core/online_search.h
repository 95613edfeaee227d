#pragma once
// Online search sources: the search text of a request, the address a source
// template gives for it, and the lines of the sources editor.

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace djv {

using ordered_json = nlohmann::ordered_json;

// The request as shown, without its numbering prefix and without white space
// at either end ("12. Shout" -> "Shout"). Case is kept.
std::string search_text_for_request(std::string_view shown);

// Percent-encodes the UTF-8 bytes of `text`: ASCII letters, digits and
// "_.-~/" stay, every other byte becomes "%" and two upper-case hex digits.
std::string percent_encode_keep_slash(std::string_view text);

inline constexpr std::string_view kQueryMark = "{q}";

bool template_has_query(std::string_view url_template);

// True for an http:// or https:// address (either in any case) with a host:
// the only addresses a search hands to the browser.
bool is_web_address(std::string_view address);

// What keeps a template typed into the sources editor from being a search
// source.
enum class TemplateProblem { none, not_web_address, no_query_mark };
TemplateProblem source_template_problem(std::string_view url_template);

// The template with every "{q}" replaced by the encoded search text.
std::string search_address(std::string_view url_template, std::string_view search_text);

// "{name} : {template}", one line per source in map order. A template that
// is not text reads as empty.
std::vector<std::string> source_list_lines(const ordered_json& sources);

// The source name of an editor line: its text up to the first " : ".
std::string source_name_of_line(std::string_view line);

}  // namespace djv
