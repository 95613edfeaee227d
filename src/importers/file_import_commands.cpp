// Request files: CSV exports and client PDFs.

#include "importers/imports.h"

#include "app/command_feedback.h"
#include "app/dj_vantorel.h"
#include "base/file_read.h"
#include "importers/core/csv_import.h"
#include "importers/core/pdf_import.h"

#include <atomic>

#include <unistd.h>

namespace djv {

void Imports::import_dji_csv() {
    const QString path =
        platform_.dialogs->open_file(QString(), tr("CSV Files (*.csv)"), platform_.environment->home_dir());
    if (path.isEmpty()) return;
    std::string bytes;
    bool wrong_kind = false;
    if (auto error = read_regular_file(path.toStdString(), bytes, &wrong_kind, kMaxRequestFileBytes)) {
        if (wrong_kind)
            platform_.dialogs->show_error(tr("Error"), not_a_file_message(path));
        else
            platform_.dialogs->show_error(tr("CSV Error"),
                                          tr("Could not read CSV:\n%1").arg(QString::fromStdString(*error)));
        return;
    }
    // Every row is read before anything is taken in; a big file takes a
    // while, with the window painting.
    CsvRequests requests;
    if (app_.run_while_painting([&]() { requests = csv_request_lines(bytes); }, {})) return;
    if (!requests.has_rows) return;
    for (const std::string& line : requests.lines) app_.add_to_working_list(line, false);
    emit requests_added(requests.lines.size());
    app_.redraw_treeview();
    platform_.dialogs->show_info(
        tr("CSV Imported"), tr("Successfully extracted %1 track requests from the CSV!").arg(requests.lines.size()));
}

void Imports::import_pdf() {
    const QString path = platform_.dialogs->open_file(QString(), tr("PDF (*.pdf)"), platform_.environment->home_dir());
    if (path.isEmpty()) return;
    process_pdf_file(path.toStdString());
}

void Imports::process_pdf_file(const std::string& filepath) {
    const auto fail = [this](const QString& why) {
        platform_.dialogs->show_error(tr("PDF Error"), tr("Could not read PDF:\n%1").arg(why));
    };
    // The PDF tool would wait on a named pipe as long as the window would.
    const OpenedFile opened = open_regular_file(filepath);
    if (opened.fd >= 0) ::close(opened.fd);
    if (opened.wrong_kind) {
        platform_.dialogs->show_error(tr("Error"), not_a_file_message(QString::fromStdString(filepath)));
        return;
    }
    // A document can be built to keep its reader busy for hours or to swell
    // into gigabytes of text: the tool runs off this thread, within bounds,
    // with the window painting, and closing the window stops it.
    std::atomic<bool> stop{false};
    PdfText read;
    const auto [old_status, old_colour] = status();
    set_status(tr("Reading PDF..."), QString::fromLatin1(kStatusWorking));
    // "Cancel" beside the status stops the tool; so does closing the window.
    const bool closing = app_.run_with_cancel(
        [&]() {
            read = read_pdf_text(filepath, PdfTextLimits{app_.pdf_time_limit_ms, kPdfTextMaxBytes, &stop});
        },
        stop);
    set_status(old_status, old_colour);
    // Stopped by the DJ: nothing was read, and nothing needs saying.
    if (closing || read.failure == PdfTextFailure::stopped) return;
    const QString tool_name = QString::fromStdString(read.tool.program);
    switch (read.failure) {
    case PdfTextFailure::none:
    case PdfTextFailure::stopped: break;
    case PdfTextFailure::tool_missing:
        return fail(tr("The PDF reader %1 is not installed. Install %2.")
                        .arg(tool_name, QString::fromStdString(read.tool.install_hint)));
    case PdfTextFailure::time_limit:
        return fail(tr("%1 did not finish within %2 and was stopped. The PDF may be damaged.")
                        .arg(tool_name, app_.pdf_time_limit_ms == 1000
                                            ? tr("1 second")
                                            : tr("%1 seconds").arg(app_.pdf_time_limit_ms / 1000)));
    case PdfTextFailure::output_limit:
        return fail(tr("Its text is larger than %1 MB, far more than any request list: it was not read.")
                        .arg(kPdfTextMaxBytes / (1024 * 1024)));
    case PdfTextFailure::not_started: return fail(tr("%1 could not be started.").arg(tool_name));
    case PdfTextFailure::failed: {
        const QString said = QString::fromStdString(read.tool_error).trimmed();
        return fail(said.isEmpty() ? tr("%1 ended with status %2.").arg(tool_name).arg(read.exit_code) : said);
    }
    case PdfTextFailure::not_utf8: return fail(tr("The text of the document is not valid UTF-8."));
    }

    const std::vector<std::string> lines = pdf_request_lines(read.text);
    for (const std::string& line : lines) app_.add_to_working_list(line, false);
    emit requests_added(lines.size());
    app_.redraw_treeview();
    platform_.dialogs->show_info(tr("PDF Ripped"),
                                 tr("Successfully extracted %1 items from the PDF!").arg(lines.size()));
}

}  // namespace djv
