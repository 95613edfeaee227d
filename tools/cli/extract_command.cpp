// extract: the request lines of a saved page, service answer, CSV or PDF.
#include "cli/cli_common.h"

#include "base/endpoints.h"
#include "base/utf8.h"
#include "importers/core/csv_import.h"
#include "importers/core/pdf_import.h"
#include "importers/core/text_scan.h"
#include "importers/core/tunemymusic.h"
#include "importers/core/web_page.h"
#include "importers/core/youtube_page.h"

#include <QString>
#include <QStringList>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace djv::cli {

namespace {

// A PDF whose tool ran past its bounds: a document built to hang or flood
// its reader. Not a usage mistake, so not status 2.
struct PdfRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The text a PDF reads as, through the same tool as the window, within the
// same bounds.
std::string pdf_text(const std::string& file) {
    // With an error code the check does not throw: a path that cannot be examined counts as not
    // regular. A missing file, a folder and a named pipe therefore all end in the same message,
    // before the tool is started.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) throw IoError("cannot read PDF: " + file);
    const djv::PdfText read = djv::read_pdf_text(file);
    const std::string& program = read.tool.program;
    // The exception type chosen here decides the exit status. run_extract catches PdfRefused and
    // returns 1, while an IoError passes through it to the caller.
    switch (read.failure) {
    case djv::PdfTextFailure::none: return read.text;
    case djv::PdfTextFailure::tool_missing:
        throw IoError(program + " is not installed: install " + read.tool.install_hint);
    case djv::PdfTextFailure::time_limit:
        // The division drops any part of a second, so a limit of 90500 ms would read as 90
        // seconds. The exit status text of kExtractCommand spells out this limit and the one for
        // the text size, so a changed constant needs a change there too.
        throw PdfRefused("cannot read PDF: " + file + ": " + program + " did not finish within " +
                         std::to_string(djv::kPdfTimeLimitMs / 1000) + " seconds");
    case djv::PdfTextFailure::output_limit:
        throw PdfRefused("cannot read PDF: " + file + ": its text is larger than " +
                         std::to_string(djv::kPdfTextMaxBytes / (1024 * 1024)) + " MB");
    case djv::PdfTextFailure::not_utf8: throw IoError("cannot read PDF: " + file + ": its text is not valid UTF-8");
    // These three have no message of their own and share the one after the switch, built from what
    // the tool wrote.
    case djv::PdfTextFailure::not_started:
    case djv::PdfTextFailure::failed:
    case djv::PdfTextFailure::stopped: break;
    }
    // One line on standard error: the tool's last word is its most telling.
    const QStringList said = QString::fromStdString(read.tool_error).trimmed().split(QLatin1Char('\n'));
    // Because the whole text was trimmed before the split, the last piece is a line with content:
    // "first\nsecond\n" gives "second". When the tool wrote nothing, split still returns one empty
    // piece, so last() is valid and the program's name is used instead.
    throw IoError("cannot read PDF: " + file + ": " +
                  (said.last().isEmpty() ? program + " failed" : said.last().trimmed().toStdString()));
}

// The readers without the window: the request lines of one saved page,
// service answer or file ("-" reads standard input), exactly as intake
// would receive them.
int run_extract(const Arguments& args) {
    // Every option but --url names a kind of file, and its value is the file. "--csv a.csv --pdf
    // b.pdf" sets kind to "--csv" and throws at the second option. The same option given twice was
    // already refused by parse_arguments.
    std::string kind, file;
    for (const auto& [option, value] : args.options) {
        if (option == "--url") continue;
        if (!kind.empty()) throw UsageError("extract reads one file at a time");
        kind = option;
        file = value;
    }
    // Kept as an optional, because an address that was not given is treated differently below from
    // one that was.
    const std::optional<std::string> url = args.value("--url");
    if (kind.empty())
        throw UsageError(
            "extract needs one of --youtube, --web, --tunemymusic-page, --tunemymusic-share, --csv, --pdf");
    // This comes after the check for a missing kind, so --url alone is told which file options
    // exist.
    if (url && kind != "--web") throw UsageError("--url goes with --web only");

    std::vector<std::string> lines;
    if (kind == "--pdf") {
        try {
            // Both steps stand inside the try, but only PdfRefused is caught. IoError is a
            // separate type derived from std::runtime_error, so it is not swallowed here.
            lines = djv::pdf_request_lines(pdf_text(file));
        } catch (const PdfRefused& e) {
            std::fprintf(stderr, "djvantorel-cli: %s\n", e.what());
            return 1;
        }
    } else {
        // Every kind but --pdf is read here, with "-" as standard input and a size limit. Larger
        // input ends in an IoError rather than in lines from a part of the file.
        const std::string bytes = read_text(file, "file", djv::kMaxRequestFileBytes);
        if (kind == "--csv") {
            lines = djv::csv_request_lines(bytes).lines;
        } else if (kind == "--tunemymusic-share") {
            // An error does not discard the lines that came with it. They are printed as usual,
            // and the status is 0 if there is at least one, so a script learns of the break only
            // from standard error. Repeated lines are removed here, which this function does for
            // no other kind.
            djv::ShareAnswer answer = djv::tunemymusic_share_lines(bytes);
            if (!answer.error.empty()) std::fprintf(stderr, "djvantorel-cli: share answer: %s\n", answer.error.c_str());
            lines = djv::distinct_in_order(std::move(answer.lines));
        } else {
            // Pages are read as the window reads them: bad UTF-8 dropped.
            const std::string page = djv::drop_invalid_utf8(bytes);
            // The last branch stands for --web without testing for it. A new file option added to
            // kExtractOptions needs its own branch, or its file would be read as a web page. The
            // Apple Music domain is passed only when --url was given.
            if (kind == "--youtube")
                lines = djv::extract_youtube_titles(page);
            else if (kind == "--tunemymusic-page")
                lines = djv::tunemymusic_page_lines(page);
            else
                lines = djv::extract_web_playlist_lines(page, url.value_or(""),
                                                        url ? djv::Endpoints{}.apple_music_domain : "");
        }
    }
    // Printing starts only after the reading has succeeded, so an exception leaves no partial list
    // on standard output. The lines are written as plain bytes, not as the JSON strings of
    // print_line.
    for (const std::string& line : lines) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    }
    return lines.empty() ? 1 : 0;
}

// None of these is marked required, because the table cannot express "exactly one of these".
// run_extract checks that itself, and also that --url comes with --web. parse_arguments still
// refuses any option given twice.
constexpr Option kExtractOptions[] = {
    {"--youtube", "FILE", false, false, "A saved YouTube playlist page: its video titles.\n"},
    {"--web", "FILE", false, false, "A saved playlist web page (Apple Music and others).\n"},
    {"--url", "ADDRESS", false, false,
     "With --web only: the page's address. For an Apple Music address\n"
     "(music.apple.com) the page's JSON-LD track list is read first.\n"},
    {"--tunemymusic-page", "FILE", false, false, "A saved TuneMyMusic share page.\n"},
    {"--tunemymusic-share", "FILE", false, false,
     "An answer of TuneMyMusic's share service (JSON with a \"Tracks\" list).\n"
     "When it breaks off, the reason is written to standard error and the\n"
     "lines read before it are printed.\n"},
    {"--csv", "FILE", false, false,
     "A CSV file with a header row: an artist and a title column (\"Artist\"\n"
     "and \"Song\" or \"Title\", \"Artist Name(s)\" and \"Track Name\"), or else\n"
     "every column that speaks of songs, music, dances, tracks or lists.\n"},
    {"--pdf", "FILE", false, false,
     "A PDF file, read through pdftotext (Debian package poppler-utils); a\n"
     "regular file only, not \"-\".\n"},
};

}  // namespace

// With texts null, a bare file name without its option is reported as an unexpected argument. The
// options field is a span that only points at kExtractOptions, so that array must live as long as
// this object.
const Subcommand kExtractCommand{"extract",
                                 "the request lines of a saved page, service answer, CSV or PDF",
                                 "--youtube FILE | --web FILE [--url ADDRESS] |\n"
                                 "       --tunemymusic-page FILE | --tunemymusic-share FILE | --csv FILE |\n"
                                 "       --pdf FILE",
                                 "The request lines of one file exactly as the window's readers hand them\n"
                                 "to intake: give exactly one of --youtube, --web, --tunemymusic-page,\n"
                                 "--tunemymusic-share, --csv and --pdf. Pages are read with bytes that\n"
                                 "are not UTF-8 dropped. 'djvantorel-cli extract ... | djvantorel-cli\n"
                                 "match --requests - ...' is the whole road.\n",
                                 kExtractOptions,
                                 nullptr,
                                 nullptr,
                                 "FILE \"-\" reads the file from standard input (not for --pdf).\n",
                                 "The request lines, one per line.\n",
                                 "0  at least one request line was printed\n"
                                 "1  the file holds no request lines, or (--pdf) pdftotext ran for more\n"
                                 "   than 60 seconds or gave more than 16 MB of text\n"
                                 "2  bad usage, a file that cannot be read, or (--pdf) pdftotext missing\n"
                                 "   or failing\n",
                                 run_extract};

}  // namespace djv::cli
