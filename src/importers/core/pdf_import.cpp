#include "importers/core/pdf_import.h"

#include "base/search_key.h"

namespace djv {

TextTool pdf_text_tool(const std::string& path) {
#ifdef __APPLE__
    return TextTool{"textutil", {"-stdout", "-cat", "txt", path}, "textutil (part of macOS)"};
#else
    return TextTool{"pdftotext", {"-enc", "UTF-8", "-layout", path, "-"},
                    "pdftotext, from the package poppler-utils (Debian and Ubuntu: sudo apt install poppler-utils)"};
#endif
}

std::vector<std::string> pdf_request_lines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (;;) {
        const std::size_t cut = text.find('\n', from);
        const std::string_view line = text.substr(from, cut == std::string_view::npos ? std::string_view::npos : cut - from);
        if (utf8_length(trim_unicode_space(line)) > 5) lines.emplace_back(line);
        if (cut == std::string_view::npos) break;
        from = cut + 1;
    }
    return lines;
}

}  // namespace djv
