/*
 * Gets text out of a PDF with an external program and picks the request lines from it.
 * read_pdf_text asks pdf_text_tool for the command, finds the program, runs it within the caller's
 * limits and reports either the text or one failure reason. pdf_request_lines is a separate step
 * over text already obtained, and does no reading of its own.
 */
#include "importers/core/pdf_import.h"

#include "base/bounded_run.h"
#include "base/search_key.h"
#include "base/utf8.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

namespace djv {

TextTool pdf_text_tool(const std::string& path) {
#ifdef __APPLE__
    return TextTool{"textutil", {"-stdout", "-cat", "txt", path}, "textutil (part of macOS)"};
#else
    return TextTool{"pdftotext",
                    {"-enc", "UTF-8", "-layout", path, "-"},
                    "pdftotext, from the package poppler-utils (Debian and Ubuntu: sudo apt install poppler-utils)"};
#endif
}

PdfText read_pdf_text(const std::string& path, const PdfTextLimits& limits) {
    PdfText read;
    // The tool is recorded before the search for it, so a tool_missing result still carries the
    // install hint.
    read.tool = pdf_text_tool(QFileInfo(QString::fromStdString(path)).absoluteFilePath().toStdString());
    const QString program = QStandardPaths::findExecutable(QString::fromStdString(read.tool.program));
    if (program.isEmpty()) {
        read.failure = PdfTextFailure::tool_missing;
        return read;
    }
    QStringList args;
    for (const std::string& a : read.tool.args) args << QString::fromStdString(a);
    RunLimits run_limits;
    run_limits.time_limit_ms = limits.time_limit_ms;
    run_limits.max_output_bytes = limits.max_text_bytes;
    run_limits.stop = limits.stop;
    const ProcessResult run = run_bounded(program, args, run_limits);
    read.exit_code = run.exit_code;
    read.tool_error.assign(run.stderr_data.constData(), static_cast<std::size_t>(run.stderr_data.size()));
    // The cut is tested before the start and the exit code, so a run ended by a limit or by the
    // stop flag is reported by that cause and not as a plain tool failure.
    if (run.cut == RunCut::stopped)
        read.failure = PdfTextFailure::stopped;
    else if (run.cut == RunCut::time_limit)
        read.failure = PdfTextFailure::time_limit;
    else if (run.cut == RunCut::output_limit)
        read.failure = PdfTextFailure::output_limit;
    else if (!run.started)
        read.failure = PdfTextFailure::not_started;
    else if (run.exit_code != 0)
        read.failure = PdfTextFailure::failed;
    if (read.failure != PdfTextFailure::none) return read;
    read.text.assign(run.stdout_data.constData(), static_cast<std::size_t>(run.stdout_data.size()));
    // Text that fails this check is cleared, so a result with a failure never carries text.
    if (!is_valid_utf8(read.text)) {
        read.failure = PdfTextFailure::not_utf8;
        read.text.clear();
    }
    return read;
}

std::vector<std::string> pdf_request_lines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (;;) {
        const std::size_t cut = text.find('\n', from);
        const std::string_view line =
            text.substr(from, cut == std::string_view::npos ? std::string_view::npos : cut - from);
        // The length is taken from the stripped line: "  Queen  " counts 5 and is dropped, "Toto
        // 1" counts 6 and is kept. The empty piece after a final line feed drops out here too.
        if (utf8_length(trim_unicode_space(line)) > 5) lines.emplace_back(line);
        if (cut == std::string_view::npos) break;
        from = cut + 1;
    }
    return lines;
}

}  // namespace djv
