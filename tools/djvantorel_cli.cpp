// djvantorel-cli: batch front end over the matching core.
//
//   djvantorel-cli keys|rank|match|extract|copy [OPTION...] [ARGUMENT...]
//   djvantorel-cli --help | help [SUBCOMMAND] | SUBCOMMAND --help
//   djvantorel-cli --version
//
// Each subcommand's options, inputs, outputs and exit statuses are written
// once, in the table at the end of this file: the argument parser takes
// exactly the options listed there and the help shows exactly those.
// Results go to standard output; a usage mistake or input that cannot be
// read is one line on standard error and exit status 2.

#include "base/json_form.h"
#include "outputs/core/tracklist_view.h"
#include "importers/core/paste_dispatch.h"
#include "library/db_readers.h"
#include "library/folder_scan.h"
#include "matching/intake.h"
#include "library/tags.h"
#include "matching/careful.h"
#include "matching/ranking.h"
#include "base/search_key.h"
#include "importers/core/csv_import.h"
#include "importers/core/pdf_import.h"
#include "importers/core/text_scan.h"
#include "importers/core/tunemymusic.h"
#include "importers/core/web_page.h"
#include "importers/core/youtube_page.h"
#include "base/bounded_run.h"
#include "base/endpoints.h"
#include "base/file_read.h"
#include "base/file_write.h"
#include "base/utf8.h"
#include "outputs/core/audio_copy.h"
#include "outputs/core/gig_archive.h"
#include "outputs/core/m3u.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStandardPaths>

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

using djv::ordered_json;

constexpr int kExitUsage = 2;

// A mistake on the command line: its line on standard error ends with a
// pointer to the help.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Input that cannot be read, or an output that cannot be written.
struct IoError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A subcommand's arguments as the parser took them: the options with their
// values in the order given, and the free texts.
struct Arguments {
    std::vector<std::pair<std::string, std::string>> options;
    std::vector<std::string> texts;

    // The value of an option that is given at most once.
    std::optional<std::string> value(std::string_view name) const {
        for (const auto& [option, value] : options)
            if (option == name) return value;
        return std::nullopt;
    }
};

void print_line(const ordered_json& value) {
    const std::string line = djv::write_json(value);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

// Calls `each` with the texts to work on: the arguments when there are any,
// otherwise the JSON strings of standard input, one per line.
void for_each_input(const std::vector<std::string>& args,
                    const std::function<void(const std::string&)>& each) {
    if (!args.empty()) {
        for (const std::string& a : args) each(a);
        return;
    }
    std::string line;
    std::size_t number = 0;
    while (std::getline(std::cin, line)) {
        ++number;
        // Read as the program's own lines are written: an escaped byte that
        // is not UTF-8 comes back as that byte.
        const djv::JsonRead value = djv::read_json(line);
        if (!value.value || !value.value->is_string())
            throw IoError("line " + std::to_string(number) + " of standard input is not a JSON string");
        each(value.value->get<std::string>());
    }
}

ordered_json string_array(const std::vector<std::string>& items) {
    ordered_json a = ordered_json::array();
    for (const std::string& s : items) a.push_back(s);
    return a;
}

int run_keys(const Arguments& args) {
    for_each_input(args.texts, [](const std::string& text) {
        ordered_json o = ordered_json::object();
        o["text"] = text;
        o["key"] = djv::clean_search_key(text);
        o["words"] = string_array(djv::get_clean_words(text));
        o["stripped"] = djv::strip_numbering_prefix(text);
        print_line(o);
    });
    return 0;
}

// An input file opened for reading after a look at what it is: only a
// regular file is taken. The look comes first and the open does not wait,
// because opening a named pipe waits for a writer that may never come.
int open_input(const std::string& file, const std::string& what) {
    const djv::OpenedFile opened = djv::open_regular_file(file);
    if (opened.fd < 0)
        throw IoError("cannot read " + what + ": " + file + (opened.folder || opened.wrong_kind ? " " : ": ") + opened.error);
    return opened.fd;
}

// The whole text of a file, or of standard input for "-"; more than
// `max_bytes` (when not 0) is refused.
std::string read_text(const std::string& file, const char* what, std::size_t max_bytes = 0) {
    const auto too_large = [&]() {
        return IoError(std::string("cannot read ") + what + ": " + file + ": larger than " +
                       djv::size_limit_text(max_bytes));
    };
    std::string text;
    if (file == "-") {
        char chunk[1 << 16];
        while (std::cin.read(chunk, sizeof chunk) || std::cin.gcount() > 0) {
            text.append(chunk, static_cast<std::size_t>(std::cin.gcount()));
            if (max_bytes > 0 && text.size() > max_bytes) throw too_large();
        }
        return text;
    }
    bool wrong_kind = false;
    if (const auto error = djv::read_regular_file(file, text, &wrong_kind, max_bytes)) {
        if (max_bytes > 0 && error->rfind("The file is larger", 0) == 0) throw too_large();
        throw IoError("cannot read " + std::string(what) + ": " + file + (wrong_kind ? " " : ": ") + *error);
    }
    return text;
}

// Replaced whole or not at all: a failed write (a full disk) keeps the old
// file and says why.
void write_text(const std::string& file, const std::string& text, const char* what) {
    if (const std::optional<std::string> error = djv::write_file_replacing(file, text))
        throw IoError(std::string("cannot write ") + what + ": " + *error);
}

// One record per line of the file, as the music folder scan would make it
// for that file. A path seen before is skipped, as the scan's seen_paths
// does, so the first record of a path is the one that ranks.
djv::Library read_library_file(const std::string& file) {
    std::istringstream in(read_text(file, "library file"));
    djv::Library library;
    std::unordered_set<std::string> seen_paths;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        if (!seen_paths.insert(line).second) continue;
        const std::size_t cut = line.find_last_of('/');
        const std::string folder = cut == std::string::npos ? std::string() : line.substr(0, cut);
        const std::string name = cut == std::string::npos ? line : line.substr(cut + 1);
        djv::LibraryTrack track = djv::track_from_file(folder, name);
        // The line is the path: keep its exact text (no re-joining surprises
        // with doubled or leading separators).
        track.path = line;
        library.append(std::move(track));
    }
    return library;
}

int run_rank(const Arguments& args) {
    const djv::Library library = read_library_file(args.value("--library").value_or(""));
    if (args.value("--careful")) {
        djv::CarefulIndex index;
        const djv::CarefulSources sources{library, index, nullptr, {}};
        for_each_input(args.texts, [&sources](const std::string& request) {
            const djv::CarefulResult r = djv::careful_match(sources, request);
            ordered_json list = ordered_json::array();
            for (const djv::CarefulCandidate& c : r.candidates) {
                ordered_json item = ordered_json::object();
                item["path"] = c.candidate.track.path;
                item["score"] = c.candidate.match_score;
                item["confidence"] = djv::confidence_name(c.confidence);
                item["reasons"] = c.reasons;
                list.push_back(std::move(item));
            }
            ordered_json o = ordered_json::object();
            o["request"] = request;
            o["confidence"] = djv::confidence_name(r.confidence);
            o["reasons"] = r.reasons;
            o["candidates"] = std::move(list);
            print_line(o);
        });
        return 0;
    }
    for_each_input(args.texts, [&library](const std::string& request) {
        ordered_json list = ordered_json::array();
        for (const djv::Candidate& c : djv::get_matches(library, request)) {
            ordered_json item = ordered_json::object();
            item["path"] = c.track.path;
            item["score"] = c.match_score;
            list.push_back(std::move(item));
        }
        ordered_json o = ordered_json::object();
        o["request"] = request;
        o["candidates"] = std::move(list);
        print_line(o);
    });
    return 0;
}

const char* paste_action_name(djv::PasteAction action) {
    switch (action) {
    case djv::PasteAction::youtube: return "YouTube playlist";
    case djv::PasteAction::spotify: return "Spotify playlist";
    case djv::PasteAction::tunemymusic: return "TuneMyMusic link";
    case djv::PasteAction::web_page: return "web playlist";
    case djv::PasteAction::pdf: return "PDF file";
    default: return "line";
    }
}

// A field of a tab-separated row: a tab, line break or backslash in a request
// or a path would otherwise start a field or a row of its own.
std::string tsv_field(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\\': out += "\\\\"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

// The window's main road without the window: library sources in the order
// given, then the do-not-play list, then every request line, then the
// redraw's ordering, then the outputs.
int run_match(const Arguments& args) {
    struct Source {
        std::string kind;
        std::string path;
    };
    std::vector<Source> sources;
    for (const auto& [option, value] : args.options)
        if (option == "--folder" || option == "--lexicon" || option == "--vdj")
            sources.push_back({option.substr(2), value});
    const std::string dnp_file = args.value("--dnp").value_or("");
    const std::string requests_file = args.value("--requests").value_or("");
    // The first to read standard input would take all of it.
    if (dnp_file == "-" && requests_file == "-")
        throw UsageError("--dnp and --requests cannot both read standard input");
    const std::string gig_file = args.value("--gig").value_or("");
    const std::string m3u_file = args.value("--m3u").value_or("");

    const bool careful = args.value("--careful").has_value();
    djv::Library database;
    djv::PathSet seen_paths;
    djv::LibrarySink sink{database, seen_paths, {}};
    // Careful matching also reads the tags of the files a folder gave.
    std::vector<std::size_t> scanned;
    for (const Source& source : sources) {
        std::error_code ec;
        if (source.kind == "folder") {
            if (!std::filesystem::is_directory(source.path, ec)) throw IoError("not a folder: " + source.path);
            // Records carry absolute paths, as the window's folder picker and
            // the databases give them: a relative folder would bring the same
            // files in a second time beside a database that lists them.
            const std::filesystem::path absolute = std::filesystem::absolute(source.path, ec).lexically_normal();
            if (ec) throw IoError("not a folder: " + source.path);
            const std::size_t before = database.size();
            djv::scan_folder_into(absolute.string(), sink);
            for (std::size_t i = before; i < database.size(); ++i) scanned.push_back(i);
        } else {
            // The readers themselves stop silently on bad content; a file
            // that cannot be opened at all is a mistake on the command line.
            ::close(open_input(source.path, source.kind + " file"));
            if (source.kind == "lexicon") djv::parse_lexicon(source.path, sink);
            else djv::parse_vdj(source.path, sink);
        }
    }

    const djv::DnpList dnp_keys =
        dnp_file.empty() ? djv::DnpList{} : djv::dnp_keys_from_text(read_text(dnp_file, "do-not-play file"));

    djv::TagTable tags;
    if (careful && !scanned.empty()) {
        std::vector<std::string> paths;
        for (const std::size_t i : scanned) paths.emplace_back(database.view(i).path);
        djv::TagCache cache;
        cache.load(QStandardPaths::writableLocation(QStandardPaths::CacheLocation).toStdString());
        for (auto& [i, file_tags] : djv::read_tags_for_paths(paths, &cache, {}))
            tags.set(scanned[i], std::move(file_tags));
        if (const auto failed = cache.save())
            std::fprintf(stderr, "djvantorel-cli: tag cache not saved: %s\n", failed->c_str());
    }
    djv::CarefulIndex careful_index;
    const djv::CarefulSources careful_sources{database, careful_index, &tags, {}};
    std::vector<djv::TracklistEntry> tracklist;
    const auto exists = [](const std::string& path) {
        std::error_code ec;
        return std::filesystem::exists(path, ec);
    };
    for (const std::string& line : djv::paste_lines(read_text(requests_file, "requests"))) {
        const djv::PasteStep step = djv::classify_paste_line(line, exists, /*windows_paths=*/false);
        if (step.action == djv::PasteAction::skip) continue;
        if (step.action != djv::PasteAction::request) {
            std::fprintf(stderr, "djvantorel-cli: skipped %s (not read here): %s\n", paste_action_name(step.action),
                         line.c_str());
            continue;
        }
        auto entry = careful ? djv::make_careful_intake_entry(step.text, careful_sources, dnp_keys)
                             : djv::make_intake_entry(step.text, database, dnp_keys);
        if (entry) tracklist.push_back(std::move(*entry));
    }
    if (careful) djv::note_shared_files(tracklist);
    unsigned long long next_row_id = 0;
    djv::regroup_and_number(tracklist, next_row_id);

    std::size_t n = 0;
    for (const djv::TracklistEntry& entry : tracklist) {
        const auto row = djv::row_values(entry, ++n);
        const std::string path = entry.is_linked() && djv::entry_group(entry) != djv::RowGroup::blocked
                                     ? entry.path.value_or("")
                                     : std::string();
        std::printf("%s\t%s\t%s\t%s", tsv_field(row[0]).c_str(), tsv_field(row[1]).c_str(),
                    tsv_field(row[6]).c_str(), tsv_field(path).c_str());
        if (careful) std::printf("\t%s", tsv_field(entry.match_reasons.value_or("")).c_str());
        std::printf("\n");
    }
    if (!gig_file.empty()) write_text(gig_file, djv::write_gig_archive(tracklist), "gig archive");
    if (!m3u_file.empty()) {
        for (const std::size_t i : djv::m3u_left_out(tracklist))
            std::fprintf(stderr, "djvantorel-cli: left out of the playlist, a line break in its path: %s\n",
                         tsv_field(tracklist[i].path.value_or("")).c_str());
        write_text(m3u_file, djv::write_m3u(tracklist, djv::platform_eol()), "playlist");
    }
    std::fprintf(stderr, "djvantorel-cli: library %zu records, %zu entries\n", database.size(), tracklist.size());
    return 0;
}

// The audio copy export of the window, for scripts that prepare USB sticks.
int run_copy(const Arguments& args) {
    const std::string gig_file = args.value("--gig").value_or("");
    const std::string name = args.value("--name").value_or("");
    const std::optional<std::string> given_to = args.value("--to");
    if (given_to && given_to->empty()) throw UsageError("--to needs a folder");
    const std::string to =
        given_to ? *given_to : QStandardPaths::writableLocation(QStandardPaths::DesktopLocation).toStdString();
    if (to.empty()) throw UsageError("no Desktop folder here: give --to FOLDER");

    djv::GigArchiveRead archive = djv::parse_gig_archive(read_text(gig_file, "gig archive"));
    if (!archive.entries) throw IoError("not a gig archive: " + gig_file + ": " + archive.error);

    const djv::AudioExportPlan plan = djv::plan_audio_export(*archive.entries);
    if (plan.with_path == 0) {
        std::fprintf(stderr, "djvantorel-cli: no matched tracks found to export\n");
        return 1;
    }
    for (const std::string& path : plan.missing) std::fprintf(stderr, "djvantorel-cli: missing: %s\n", path.c_str());
    for (const std::string& path : plan.not_audio)
        std::fprintf(stderr, "djvantorel-cli: not an audio file, skipped: %s\n", path.c_str());
    if (plan.copies.empty()) {
        std::fprintf(stderr, "djvantorel-cli: none of the %zu audio files could be found\n", plan.with_path);
        return 1;
    }

    const std::string folder = djv::gig_folder_path(to, djv::safe_gig_folder(name));
    if (auto reason = djv::make_folder(folder)) {
        std::fprintf(stderr, "djvantorel-cli: cannot create %s: %s\n", folder.c_str(), reason->c_str());
        return 1;
    }
    const djv::AudioCopyResult result =
        djv::copy_audio_files(plan.copies, folder, [&folder](std::size_t, const djv::AudioCopy& copy) {
            std::printf("%s -> %s/%s\n", copy.source.c_str(), folder.c_str(), copy.name.c_str());
            std::fflush(stdout);
        });
    if (result.error) std::fprintf(stderr, "djvantorel-cli: copy failed, nothing more copied: %s\n", result.error->c_str());
    std::printf("copied %zu of %zu files into %s", result.copied, plan.with_path, folder.c_str());
    if (!plan.missing.empty()) std::printf(" (%zu missing)", plan.missing.size());
    if (!plan.not_audio.empty()) std::printf(" (%zu not audio)", plan.not_audio.size());
    if (result.error) std::printf(" (stopped by a failed copy)");
    std::printf("\n");
    return result.copied == plan.with_path ? 0 : 1;
}

// A PDF whose tool ran past its bounds: a document built to hang or flood
// its reader. Not a usage mistake, so not status 2.
struct PdfRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The text a PDF reads as, through the same tool as the window, within the
// same bounds.
std::string pdf_text(const std::string& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) throw IoError("cannot read PDF: " + file);
    const djv::TextTool tool = djv::pdf_text_tool(QFileInfo(QString::fromStdString(file)).absoluteFilePath().toStdString());
    const QString program = QStandardPaths::findExecutable(QString::fromStdString(tool.program));
    if (program.isEmpty()) throw IoError(tool.program + " is not installed: install " + tool.install_hint);
    QStringList args;
    for (const std::string& a : tool.args) args << QString::fromStdString(a);
    djv::RunLimits limits;
    limits.time_limit_ms = 60'000;
    limits.max_output_bytes = 16LL * 1024 * 1024;
    const djv::ProcessResult run = djv::run_bounded(program, args, limits);
    if (run.cut == djv::RunCut::time_limit)
        throw PdfRefused("cannot read PDF: " + file + ": " + tool.program + " did not finish within 60 seconds");
    if (run.cut == djv::RunCut::output_limit)
        throw PdfRefused("cannot read PDF: " + file + ": its text is larger than 16 MB");
    if (!run.started || run.exit_code != 0) {
        // One line on standard error: the tool's last word is its most telling.
        const QStringList said = QString::fromUtf8(run.stderr_data).trimmed().split(QLatin1Char('\n'));
        throw IoError("cannot read PDF: " + file + ": " +
                         (said.last().isEmpty() ? tool.program + " failed" : said.last().trimmed().toStdString()));
    }
    std::string text(run.stdout_data.constData(), static_cast<std::size_t>(run.stdout_data.size()));
    if (!djv::is_valid_utf8(text)) throw IoError("cannot read PDF: " + file + ": its text is not valid UTF-8");
    return text;
}

// The readers without the window: the request lines of one saved page,
// service answer or file ("-" reads standard input), exactly as intake
// would receive them.
int run_extract(const Arguments& args) {
    std::string kind, file;
    for (const auto& [option, value] : args.options) {
        if (option == "--url") continue;
        if (!kind.empty()) throw UsageError("extract reads one file at a time");
        kind = option;
        file = value;
    }
    const std::optional<std::string> url = args.value("--url");
    if (kind.empty())
        throw UsageError("extract needs one of --youtube, --web, --tunemymusic-page, --tunemymusic-share, --csv, --pdf");
    if (url && kind != "--web") throw UsageError("--url goes with --web only");

    std::vector<std::string> lines;
    if (kind == "--pdf") {
        try {
            lines = djv::pdf_request_lines(pdf_text(file));
        } catch (const PdfRefused& e) {
            std::fprintf(stderr, "djvantorel-cli: %s\n", e.what());
            return 1;
        }
    } else {
        const std::string bytes = read_text(file, "file", djv::kMaxRequestFileBytes);
        if (kind == "--csv") {
            lines = djv::csv_request_lines(bytes).lines;
        } else if (kind == "--tunemymusic-share") {
            djv::ShareAnswer answer = djv::tunemymusic_share_lines(bytes);
            if (!answer.error.empty()) std::fprintf(stderr, "djvantorel-cli: share answer: %s\n", answer.error.c_str());
            lines = djv::distinct_in_order(std::move(answer.lines));
        } else {
            // Pages are read as the window reads them: bad UTF-8 dropped.
            const std::string page = djv::drop_invalid_utf8(bytes);
            if (kind == "--youtube") lines = djv::extract_youtube_titles(page);
            else if (kind == "--tunemymusic-page") lines = djv::tunemymusic_page_lines(page);
            else lines = djv::extract_web_playlist_lines(page, url.value_or(""), url ? djv::Endpoints{}.apple_music_domain : "");
        }
    }
    for (const std::string& line : lines) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    }
    return lines.empty() ? 1 : 0;
}

// One option of a subcommand. An option takes a value, as the next argument
// or after "=" in the same one, unless it is a switch.
struct Option {
    const char* name;   // "--folder"
    const char* value;  // the value's name in the help: "DIR"; null for a switch
    bool required;      // given, and not empty
    bool repeatable;    // each one counts; any other option may be given once
    const char* help;   // lines without indent, each ending in a line feed
};

// A subcommand: its help and its parser are both made from this.
struct Subcommand {
    const char* name;
    const char* summary;   // one line of the overall help
    const char* synopsis;  // what follows "djvantorel-cli NAME " in its usage line
    const char* about;     // paragraphs, each line ending in a line feed
    std::span<const Option> options;
    const char* texts;       // name of the free arguments ("TEXT"); null when there are none
    const char* texts_help;  // what they are
    const char* input;       // what standard input is for
    const char* output;      // what is written, and where
    const char* exit_status;
    int (*run)(const Arguments& args);
};

constexpr const char* kCarefulHelp =
    "Careful matching: title, artist and version compared word for word in\n"
    "folded text; each request gets a confidence (sure, check or none) and\n"
    "its reasons. A file that is not on disk is never sure.\n";

constexpr Option kRankOptions[] = {
    {"--library", "FILE", true, false,
     "The library: one file path per line, each made into a record from its\n"
     "file name (\"Artist - Title.mp3\") as the music folder scan does; a path\n"
     "seen before is skipped. \"-\" reads standard input (then give the\n"
     "REQUESTs as arguments).\n"},
    {"--careful", nullptr, false, false, kCarefulHelp},
};

constexpr Option kMatchOptions[] = {
    {"--folder", "DIR", false, true,
     "A music folder: every .m4a, .mp3, .wav, .aiff, .aif and .flac file\n"
     "in it and in its subfolders is a record named after its file.\n"},
    {"--lexicon", "DB", false, true, "A Lexicon database file (read-only).\n"},
    {"--vdj", "XML", false, true, "A VirtualDJ database file.\n"},
    {"--dnp", "FILE", false, false,
     "The do-not-play list, one title per line; requests that match one are\n"
     "marked DNP and link no file. \"-\" reads standard input.\n"},
    {"--requests", "FILE", true, false,
     "The request lines, as pasted into the window: blank and \"#EXT\" lines\n"
     "are skipped, a path to an audio file counts as its file name, and\n"
     "playlist links and PDF paths are named on standard error and skipped\n"
     "(extract reads those). \"-\" reads standard input.\n"},
    {"--gig", "OUT.json", false, false,
     "Also save the tracklist as a gig archive, as the window's gig save\n"
     "does (copy reads it).\n"},
    {"--m3u", "OUT.m3u", false, false, "Also save the tracks that have a file as an M3U playlist.\n"},
    {"--careful", nullptr, false, false,
     "Careful matching: title, artist and version compared word for word in\n"
     "folded text; each request gets a confidence (sure, check or none) and\n"
     "its reasons. A file that is not on disk is never sure. The tags of the\n"
     "--folder files are read too, through the tag cache the window keeps in\n"
     "the user's cache folder.\n"},
};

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

constexpr Option kCopyOptions[] = {
    {"--gig", "ARCHIVE.json", true, false,
     "The gig archive (saved by the window or by match --gig). \"-\" reads\n"
     "standard input.\n"},
    {"--name", "NAME", true, false,
     "The gig's folder name. The characters \\ / * ? : \" < > | are left out;\n"
     "a name that leaves nothing, \".\" or \"..\" copies into FOLDER itself.\n"},
    {"--to", "FOLDER", false, false,
     "The folder that holds the gig's folder. Default: the Desktop folder\n"
     "(XDG_DESKTOP_DIR, usually ~/Desktop).\n"},
};

const Subcommand kSubcommands[] = {
    {"keys", "search key, word list and numbering strip of each text", "[--] [TEXT...]",
     "The search key, the word list and the text without its leading\n"
     "numbering (\"01. \") that matching makes of each TEXT.\n",
     {}, "TEXT", "A text to work on; none at all reads standard input.\n",
     "Without TEXT arguments every line of standard input is one JSON string\n"
     "(\"...\", as this program writes strings), one answer per line.\n",
     "One line of JSON per text:\n"
     "{\"text\": ..., \"key\": ..., \"words\": [...], \"stripped\": ...}\n",
     "0  every text was answered\n"
     "2  bad usage, or a line of standard input that is not a JSON string\n"
     "   (the lines before it have been answered)\n",
     run_keys},
    {"rank", "ranked candidates of each request in a list of file paths", "--library FILE [--careful] [--] [REQUEST...]",
     "The candidates of each REQUEST in a library of file paths, best first,\n"
     "as the window ranks them: at most 20, each scoring at least 40 of 100.\n",
     kRankOptions, "REQUEST", "A request line; none at all reads standard input.\n",
     "Without REQUEST arguments every line of standard input is one JSON\n"
     "string (\"...\", as this program writes strings), one answer per line.\n"
     "\"--library -\" reads the library from standard input instead.\n",
     "One line of JSON per request:\n"
     "{\"request\": ..., \"candidates\": [{\"path\": ..., \"score\": ...}, ...]}\n"
     "With --careful: {\"request\": ..., \"confidence\": ..., \"reasons\": ...,\n"
     "\"candidates\": [{\"path\": ..., \"score\": ..., \"confidence\": ...,\n"
     "\"reasons\": ...}, ...]}; the first candidate is the chosen file unless\n"
     "the confidence is \"none\".\n",
     "0  every request was answered\n"
     "2  bad usage, a library file that cannot be read, or a line of standard\n"
     "   input that is not a JSON string (the lines before it have been\n"
     "   answered)\n",
     run_rank},
    {"match", "the tracklist of request lines matched against the music library",
     "[--folder DIR]... [--lexicon DB]... [--vdj XML]...\n"
     "       [--dnp FILE] --requests FILE [--gig OUT.json] [--m3u OUT.m3u]\n"
     "       [--careful]",
     "The window's main road without the window: the library sources in the\n"
     "order given (a path already read is not added again), then the\n"
     "do-not-play list, then every request line, then the tracklist sorted as\n"
     "the window shows it (matches, then missing, then do-not-play), then the\n"
     "outputs. A database that cannot be parsed is read as far as it goes,\n"
     "as the window does.\n",
     kMatchOptions, nullptr, nullptr,
     "\"--requests -\" or \"--dnp -\" reads that file from standard input\n"
     "(give \"-\" to one of them only).\n",
     "One line per tracklist entry on standard output, with tabs between:\n"
     "number, status (\"✔ 100% MATCH\", \"⚠️ 87% MATCH\", \"✖ MISSING\",\n"
     "\"🚫 DNP\"), the request as given, and the matched file's path (empty\n"
     "when there is none); with --careful, the status shows the confidence\n"
     "and a fifth field holds the reasons. A tab, line feed, carriage return or backslash in\n"
     "a field is written \\t, \\n, \\r or \\\\. Skipped lines and a summary of\n"
     "the library's records and the entries go to standard error. OUT.m3u\n"
     "leaves out a file whose path holds a line break (and names it on\n"
     "standard error). OUT.json and OUT.m3u are replaced whole, or left as\n"
     "they were when writing fails.\n",
     "0  the tracklist was made and every output written, matches or not\n"
     "2  bad usage, a --folder that is not a folder, a file that cannot be\n"
     "   read, or an output that cannot be written\n",
     run_match},
    {"extract", "the request lines of a saved page, service answer, CSV or PDF",
     "--youtube FILE | --web FILE [--url ADDRESS] |\n"
     "       --tunemymusic-page FILE | --tunemymusic-share FILE | --csv FILE |\n"
     "       --pdf FILE",
     "The request lines of one file exactly as the window's readers hand them\n"
     "to intake: give exactly one of --youtube, --web, --tunemymusic-page,\n"
     "--tunemymusic-share, --csv and --pdf. Pages are read with bytes that\n"
     "are not UTF-8 dropped. 'djvantorel-cli extract ... | djvantorel-cli\n"
     "match --requests - ...' is the whole road.\n",
     kExtractOptions, nullptr, nullptr, "FILE \"-\" reads the file from standard input (not for --pdf).\n",
     "The request lines, one per line.\n",
     "0  at least one request line was printed\n"
     "1  the file holds no request lines, or (--pdf) pdftotext ran for more\n"
     "   than 60 seconds or gave more than 16 MB of text\n"
     "2  bad usage, a file that cannot be read, or (--pdf) pdftotext missing\n"
     "   or failing\n",
     run_extract},
    {"copy", "numbered copies of a gig archive's audio files in one folder",
     "--gig ARCHIVE.json --name NAME [--to FOLDER]",
     "The window's audio copy export, for scripts that prepare USB sticks:\n"
     "every file of the archive's entries, in list order, copied into\n"
     "FOLDER/NAME (made when missing) as \"NN - Artist - Title.ext\". A file\n"
     "of that name is replaced; the copying stops at the first failure.\n",
     kCopyOptions, nullptr, nullptr, "\"--gig -\" reads the archive from standard input.\n",
     "\"SOURCE -> FOLDER/NAME/FILE\" for each copy, then \"copied N of M files\n"
     "into FOLDER/NAME\". Missing files and failures go to standard error.\n",
     "0  every file of the archive was copied\n"
     "1  not all: no entry has a file, files are missing, the gig's folder\n"
     "   cannot be made, or a copy failed\n"
     "2  bad usage, a gig archive that cannot be read or is none, or no\n"
     "   Desktop folder and no --to\n",
     run_copy},
};

const Subcommand* find_subcommand(std::string_view name) {
    for (const Subcommand& s : kSubcommands)
        if (name == s.name) return &s;
    return nullptr;
}

const Option* find_option(const Subcommand& sub, std::string_view name) {
    for (const Option& o : sub.options)
        if (name == o.name) return &o;
    return nullptr;
}

std::string subcommand_names(const char* between, const char* last) {
    std::string names;
    const std::size_t n = std::size(kSubcommands);
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) names += i + 1 == n ? last : between;
        names += kSubcommands[i].name;
    }
    return names;
}

// `text` (lines ending in a line feed) with each line indented.
std::string indented(std::string_view text, std::size_t by) {
    std::string out;
    bool line_start = true;
    for (const char c : text) {
        if (line_start && c != '\n') out.append(by, ' ');
        out += c;
        line_start = c == '\n';
    }
    return out;
}

std::string overall_help() {
    std::string h =
        "usage: djvantorel-cli SUBCOMMAND [OPTION...] [ARGUMENT...]\n"
        "       djvantorel-cli help [SUBCOMMAND]\n"
        "       djvantorel-cli --version\n"
        "\n"
        "DJ Vantorel's matching without the window, for scripts.\n"
        "\n"
        "Subcommands:\n";
    for (const Subcommand& s : kSubcommands) {
        std::string line = std::string("  ") + s.name;
        line.append(std::max<std::size_t>(11, line.size() + 2) - line.size(), ' ');
        h += line + s.summary + "\n";
    }
    h += "'djvantorel-cli SUBCOMMAND --help' (or 'djvantorel-cli help SUBCOMMAND')\n"
         "shows every option of one.\n"
         "\n"
         "General options:\n"
         "  -h, --help   this help; among a subcommand's options, that subcommand's\n"
         "               help (and nothing is run)\n"
         "  --version    the program's version\n"
         "  An option's value is the next argument (--library FILE) or follows\n"
         "  \"=\" (--library=FILE). \"--\" ends the options: the arguments after it\n"
         "  are TEXTs or REQUESTs even when they begin with \"-\", so\n"
         "  'djvantorel-cli keys -- --help' gives the keys of the text \"--help\".\n"
         "\n"
         "Standard input:\n"
         "  keys and rank without TEXT or REQUEST arguments read one JSON\n"
         "  string per line of standard input. A file name \"-\" reads standard\n"
         "  input: match --requests and --dnp, rank --library, copy --gig, and\n"
         "  every file of extract but --pdf.\n"
         "\n"
         "Exit status:\n"
         "  0  success\n"
         "  1  extract: the file holds no request lines; copy: not every file\n"
         "     was copied\n"
         "  2  bad usage, input that cannot be read, or output that cannot be\n"
         "     written (one line on standard error)\n";
    return h;
}

std::string subcommand_help(const Subcommand& s) {
    std::string h = std::string("usage: djvantorel-cli ") + s.name + " " + s.synopsis + "\n\n" + s.about + "\n";
    h += "Options:\n";
    for (const Option& o : s.options) {
        h += std::string("  ") + o.name + (o.value ? std::string(" ") + o.value : std::string());
        if (o.required) h += "  (required)";
        if (o.repeatable) h += "  (repeatable)";
        h += '\n';
        h += indented(o.help, 6);
    }
    h += "  -h, --help\n      Show this help and run nothing, wherever it stands among the options.\n";
    if (s.texts) {
        h += std::string("\nArguments:\n  ") + s.texts + "...\n" + indented(s.texts_help, 6);
        h += std::string("  --\n      Ends the options: every argument after it is a ") + s.texts +
             ",\n      even \"-h\" or \"--help\".\n";
    }
    h += std::string("\nStandard input:\n") + indented(s.input, 2);
    h += std::string("\nOutput:\n") + indented(s.output, 2);
    h += std::string("\nExit status:\n") + indented(s.exit_status, 2);
    return h;
}

// The arguments, or nothing when they ask for the help: "-h" or "--help"
// where an option may stand (not as an option's value, not after "--"),
// which wins over any mistake among them.
std::optional<Arguments> parse_arguments(const Subcommand& sub, const std::vector<std::string>& args) {
    Arguments parsed;
    std::optional<std::string> mistake;
    const auto note = [&mistake](std::string what) {
        if (!mistake) mistake = std::move(what);
    };
    bool options_ended = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (!options_ended) {
            if (a == "--help" || a == "-h") return std::nullopt;
            if (a == "--") {
                options_ended = true;
                continue;
            }
            if (a.rfind("--", 0) == 0) {
                const std::size_t equals = a.find('=');
                const std::string name = a.substr(0, equals);
                const Option* option = find_option(sub, name);
                if (!option) note(std::string("unknown option for ") + sub.name + ": " + name);
                else if (!option->value && equals != std::string::npos) note(name + " takes no value");
                else if (!option->value) parsed.options.emplace_back(name, "yes");
                else if (equals != std::string::npos) parsed.options.emplace_back(name, a.substr(equals + 1));
                else if (i + 1 < args.size()) parsed.options.emplace_back(name, args[++i]);
                else note(name + " needs a value (" + option->value + ")");
                continue;
            }
        }
        if (sub.texts) parsed.texts.push_back(a);
        else note(std::string("unexpected argument for ") + sub.name + ": " + a);
    }
    for (const Option& o : sub.options) {
        const auto given = std::count_if(parsed.options.begin(), parsed.options.end(),
                                         [&o](const auto& option) { return option.first == o.name; });
        if (given > 1 && !o.repeatable) note(std::string(o.name) + " given more than once");
        if (o.required && parsed.value(o.name).value_or("").empty())
            note(std::string(sub.name) + " needs " + o.name + " " + o.value);
    }
    if (mistake) throw UsageError(*mistake);
    return parsed;
}

int print_help(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    // Past a file-size limit (ulimit -f) a write then fails with EFBIG and is
    // reported like any other write error, instead of the signal ending the
    // program without a word.
    ::signal(SIGXFSZ, SIG_IGN);
    // The window's name: both keep their tag cache in the same folder.
    QCoreApplication::setApplicationName(QStringLiteral("DJ Vantorel"));
    const std::vector<std::string> args(argv + 1, argv + argc);
    // The help that a usage mistake points at.
    std::string help_command = "djvantorel-cli";
    try {
        if (args.empty()) throw UsageError("missing subcommand: " + subcommand_names(", ", " or "));
        const std::string& first = args[0];
        if (first == "--version") {
            if (args.size() > 1) throw UsageError("--version takes no argument");
            return print_help(std::string("djvantorel-cli ") + DJV_VERSION + "\n");
        }
        if (first == "--help" || first == "-h" || first == "help") {
            if (args.size() == 1) return print_help(overall_help());
            const Subcommand* sub = find_subcommand(args[1]);
            if (!sub) throw UsageError("no help for " + args[1] + ": the subcommands are " + subcommand_names(", ", " and "));
            if (args.size() > 2) throw UsageError(first + " takes one subcommand name at most");
            return print_help(subcommand_help(*sub));
        }
        const Subcommand* sub = find_subcommand(first);
        if (!sub) {
            if (first.rfind('-', 0) == 0) throw UsageError("unknown option: " + first);
            throw UsageError("unknown subcommand: " + first);
        }
        help_command += std::string(" ") + sub->name;
        const std::optional<Arguments> parsed =
            parse_arguments(*sub, std::vector<std::string>(args.begin() + 1, args.end()));
        if (!parsed) return print_help(subcommand_help(*sub));
        const int rc = sub->run(*parsed);
        std::fflush(stdout);
        return rc;
    } catch (const UsageError& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "djvantorel-cli: %s. Try '%s --help'.\n", e.what(), help_command.c_str());
        return kExitUsage;
    } catch (const IoError& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "djvantorel-cli: %s\n", e.what());
        return kExitUsage;
    }
}
