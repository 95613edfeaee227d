#pragma once
// The HTML named character references, sorted bytewise by name. Names keep
// their semicolon; the legacy names that also work without one are listed a
// second time without it. The table itself is generated (see
// tools/gen_html_entities.py).

#include <cstddef>
#include <string_view>

namespace djv {

struct HtmlEntity {
    std::string_view name;  // e.g. "amp;" or "amp"
    std::string_view utf8;  // one or two code points, UTF-8
};

inline constexpr std::size_t kHtmlEntityMaxNameLength = 32;  // semicolon included

extern const HtmlEntity kHtmlEntities[];
extern const std::size_t kHtmlEntityCount;

}  // namespace djv
