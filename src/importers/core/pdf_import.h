#pragma once
// Requests in a client's PDF: the tool that turns the document into text,
// and the lines of that text that are taken as requests.

#include <string>
#include <string_view>
#include <vector>

namespace djv {

struct TextTool {
    std::string program;
    std::vector<std::string> args;
    std::string install_hint;  // what to install when the program is missing
};

// The document-to-text tool of the platform for the PDF at `path`:
// textutil on macOS, pdftotext (poppler) elsewhere; both write UTF-8 text to
// standard output and end with a non-zero status on failure. `path` should
// be absolute, so that no name can read as an option.
TextTool pdf_text_tool(const std::string& path);

// Every line (split at line feeds) that is longer than 5 characters once
// stripped, handed on unstripped, in order.
std::vector<std::string> pdf_request_lines(std::string_view text);

}  // namespace djv
