#pragma once
// Requests in a client's PDF: the tool that turns the document into text,
// and the lines of that text that are taken as requests.

#include <atomic>
#include <cstdint>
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

// A client's request list is a few pages: a tool that runs a minute, or
// text of sixteen megabytes, means a document built to hang or flood its reader.
constexpr int kPdfTimeLimitMs = 60'000;
constexpr std::int64_t kPdfTextMaxBytes = 16LL * 1024 * 1024;

struct PdfTextLimits {
    int time_limit_ms = kPdfTimeLimitMs;             // 0: none
    std::int64_t max_text_bytes = kPdfTextMaxBytes;  // 0: none
    const std::atomic<bool>* stop = nullptr;         // set from elsewhere: end the tool now
};

// Why a PDF gave no text.
enum class PdfTextFailure {
    none,
    tool_missing,  // the tool is not on PATH: install tool.install_hint
    not_started,   // it is there but could not be started
    failed,        // it ended with a non-zero status (exit_code, tool_error)
    time_limit,    // it ran past limits.time_limit_ms and was ended
    output_limit,  // its text grew past limits.max_text_bytes and was dropped
    stopped,       // limits.stop was set
    not_utf8,      // its text is not valid UTF-8
};

struct PdfText {
    PdfTextFailure failure = PdfTextFailure::none;
    std::string text;        // the document's text when there is no failure
    TextTool tool;           // what was run, for the messages
    int exit_code = -1;      // failed: the tool's status
    std::string tool_error;  // failed: what it wrote on standard error (the first 64 KiB)
};

// The text of the PDF at `path` (made absolute here) through
// pdf_text_tool(), run without a shell within `limits`.
PdfText read_pdf_text(const std::string& path, const PdfTextLimits& limits = {});

// Every line (split at line feeds) that is longer than 5 characters once
// stripped, handed on unstripped, in order.
std::vector<std::string> pdf_request_lines(std::string_view text);

}  // namespace djv
