#pragma once
// HTML character-reference decoding as the HTML standard decodes text:
// the full named-reference table (including the legacy names accepted
// without a semicolon), decimal and hexadecimal references with the
// standard's replacements. Runs once over the text; output is UTF-8.

#include <string>
#include <string_view>

namespace djv {

std::string decode_html_references(std::string_view text);

}  // namespace djv
