// djvantorel-cli: batch front end over the matching core.
//
//   djvantorel-cli keys [TEXT...]
//   djvantorel-cli rank --library FILE [REQUEST...]
//   djvantorel-cli match [--folder DIR] [--lexicon DB] [--vdj XML] [--dnp FILE]
//                        --requests FILE|- [--gig OUT.json] [--m3u OUT.m3u]
//   djvantorel-cli copy --gig ARCHIVE.json --name NAME [--to FOLDER]
//   djvantorel-cli extract --youtube FILE | --web FILE [--url ADDRESS] |
//                          --tunemymusic-page FILE | --tunemymusic-share FILE |
//                          --csv FILE | --pdf FILE
//
// keys and rank: without TEXT / REQUEST arguments each line of standard input
// is read as one JSON string, and every result is one line of JSON on
// standard output. copy makes the numbered audio copies of a gig archive in
// a folder named NAME below FOLDER (the Desktop folder by default), one line
// per copied file and a summary; exit status 1 when files were missing or a
// copy failed. Exit status 0 on success, 2 on bad usage or unreadable input
// (one line on standard error). extract prints the request lines of a file,
// one per line, exactly as intake receives them; exit status 1 when it has
// none.

#include "app/core/json_form.h"
#include "app/core/tracklist_view.h"
#include "importers/core/paste_dispatch.h"
#include "library/db_readers.h"
#include "library/folder_scan.h"
#include "matching/intake.h"
#include "matching/ranking.h"
#include "matching/search_key.h"
#include "importers/core/csv_import.h"
#include "importers/core/pdf_import.h"
#include "importers/core/text_scan.h"
#include "importers/core/tunemymusic.h"
#include "importers/core/web_page.h"
#include "importers/core/youtube_page.h"
#include "app/core/endpoints.h"
#include "app/core/file_write.h"
#include "importers/core/utf8.h"
#include "outputs/core/audio_copy.h"
#include "outputs/core/gig_archive.h"
#include "outputs/core/m3u.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <nlohmann/json.hpp>

#include <fcntl.h>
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
#include <sstream>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

using djv::ordered_json;

constexpr int kExitUsage = 2;

struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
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
            throw UsageError("line " + std::to_string(number) + " of standard input is not a JSON string");
        each(value.value->get<std::string>());
    }
}

ordered_json string_array(const std::vector<std::string>& items) {
    ordered_json a = ordered_json::array();
    for (const std::string& s : items) a.push_back(s);
    return a;
}

int run_keys(const std::vector<std::string>& args) {
    for (const std::string& a : args)
        if (a.rfind("--", 0) == 0) throw UsageError("keys takes no option: " + a);
    for_each_input(args, [](const std::string& text) {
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
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw UsageError("cannot read " + what + ": " + file + ": " + std::strerror(errno));
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const bool folder = S_ISDIR(info.st_mode);
        ::close(fd);
        throw UsageError("cannot read " + what + ": " + file + (folder ? " is a folder" : " is not a regular file"));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// The whole text of a file, or of standard input for "-".
std::string read_text(const std::string& file, const char* what) {
    if (file == "-") return std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    const int fd = open_input(file, what);
    std::string text;
    char chunk[1 << 16];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            throw UsageError(std::string("cannot read ") + what + ": " + file + ": " + std::strerror(error));
        }
        text.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return text;
}

// Replaced whole or not at all: a failed write (a full disk) keeps the old
// file and says why.
void write_text(const std::string& file, const std::string& text, const char* what) {
    if (const std::optional<std::string> error = djv::write_file_replacing(file, text))
        throw UsageError(std::string("cannot write ") + what + ": " + *error);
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

int run_rank(const std::vector<std::string>& args) {
    std::string library_file;
    bool have_library = false;
    std::vector<std::string> requests;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--library") {
            if (i + 1 >= args.size()) throw UsageError("--library needs a file");
            library_file = args[++i];
            have_library = true;
        } else if (a.rfind("--library=", 0) == 0) {
            library_file = a.substr(10);
            have_library = true;
        } else if (a.rfind("--", 0) == 0) {
            throw UsageError("unknown option for rank: " + a);
        } else {
            requests.push_back(a);
        }
    }
    if (!have_library) throw UsageError("rank needs --library FILE");
    const djv::Library library = read_library_file(library_file);
    for_each_input(requests, [&library](const std::string& request) {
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

// The window's main road without the window: library sources in the order
// given, then the do-not-play list, then every request line, then the
// redraw's ordering, then the outputs.
int run_match(const std::vector<std::string>& args) {
    struct Source {
        std::string kind;
        std::string path;
    };
    std::vector<Source> sources;
    std::string dnp_file, requests_file, gig_file, m3u_file;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
            return args[++i];
        };
        if (a == "--folder" || a == "--lexicon" || a == "--vdj") sources.push_back({a.substr(2), value()});
        else if (a == "--dnp") dnp_file = value();
        else if (a == "--requests") requests_file = value();
        else if (a == "--gig") gig_file = value();
        else if (a == "--m3u") m3u_file = value();
        else throw UsageError("unknown argument for match: " + a);
    }
    if (requests_file.empty()) throw UsageError("match needs --requests FILE (or - for standard input)");

    djv::Library database;
    djv::PathSet seen_paths;
    djv::LibrarySink sink{database, seen_paths, {}};
    for (const Source& source : sources) {
        std::error_code ec;
        if (source.kind == "folder") {
            if (!std::filesystem::is_directory(source.path, ec)) throw UsageError("not a folder: " + source.path);
            djv::scan_folder_into(source.path, sink);
        } else {
            // The readers themselves stop silently on bad content; a file
            // that cannot be opened at all is a mistake on the command line.
            ::close(open_input(source.path, source.kind + " file"));
            if (source.kind == "lexicon") djv::parse_lexicon(source.path, sink);
            else djv::parse_vdj(source.path, sink);
        }
    }

    const std::vector<std::string> dnp_keys =
        dnp_file.empty() ? std::vector<std::string>{} : djv::dnp_keys_from_text(read_text(dnp_file, "do-not-play file"));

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
        if (auto entry = djv::make_intake_entry(step.text, database, dnp_keys)) tracklist.push_back(std::move(*entry));
    }
    unsigned long long next_row_id = 0;
    djv::regroup_and_number(tracklist, next_row_id);

    std::size_t n = 0;
    for (const djv::TracklistEntry& entry : tracklist) {
        const auto row = djv::row_values(entry, ++n);
        const std::string path = entry.is_linked() && djv::entry_group(entry) != djv::RowGroup::blocked
                                     ? entry.text_or_empty("path")
                                     : std::string();
        std::printf("%s\t%s\t%s\t%s\n", row[0].c_str(), row[1].c_str(), row[6].c_str(), path.c_str());
    }
    if (!gig_file.empty()) write_text(gig_file, djv::write_gig_archive(tracklist), "gig archive");
    if (!m3u_file.empty()) write_text(m3u_file, djv::write_m3u(tracklist, djv::platform_eol()), "playlist");
    std::fprintf(stderr, "djvantorel-cli: library %zu records, %zu entries\n", database.size(), tracklist.size());
    return 0;
}

// The audio copy export of the window, for scripts that prepare USB sticks.
int run_copy(const std::vector<std::string>& args) {
    std::string gig_file, name, to;
    bool have_name = false, have_to = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
            return args[++i];
        };
        if (a == "--gig") gig_file = value();
        else if (a == "--name") { name = value(); have_name = true; }
        else if (a == "--to") { to = value(); have_to = true; }
        else throw UsageError("unknown argument for copy: " + a);
    }
    if (gig_file.empty()) throw UsageError("copy needs --gig ARCHIVE.json");
    if (!have_name || name.empty()) throw UsageError("copy needs --name NAME (the gig's folder name)");
    if (have_to && to.empty()) throw UsageError("--to needs a folder");
    if (!have_to) to = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation).toStdString();
    if (to.empty()) throw UsageError("no Desktop folder here: give --to FOLDER");

    djv::GigArchiveRead archive = djv::parse_gig_archive(read_text(gig_file, "gig archive"));
    if (!archive.entries) throw UsageError("not a gig archive: " + gig_file + ": " + archive.error);

    const djv::AudioExportPlan plan = djv::plan_audio_export(*archive.entries);
    if (plan.with_path == 0) {
        std::fprintf(stderr, "djvantorel-cli: no matched tracks found to export\n");
        return 1;
    }
    for (const std::string& path : plan.missing) std::fprintf(stderr, "djvantorel-cli: missing: %s\n", path.c_str());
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
    if (result.error) std::printf(" (stopped by a failed copy)");
    std::printf("\n");
    return result.copied == plan.with_path ? 0 : 1;
}

// The text a PDF reads as, through the same tool as the window.
std::string pdf_text(const std::string& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) throw UsageError("cannot read PDF: " + file);
    const djv::TextTool tool = djv::pdf_text_tool(QFileInfo(QString::fromStdString(file)).absoluteFilePath().toStdString());
    const QString program = QStandardPaths::findExecutable(QString::fromStdString(tool.program));
    if (program.isEmpty()) throw UsageError(tool.program + " is not installed: install " + tool.install_hint);
    QStringList args;
    for (const std::string& a : tool.args) args << QString::fromStdString(a);
    QProcess process;
    process.start(program, args);
    process.closeWriteChannel();
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        // One line on standard error: the tool's last word is its most telling.
        const QStringList said = QString::fromUtf8(process.readAllStandardError()).trimmed().split(QLatin1Char('\n'));
        throw UsageError("cannot read PDF: " + file + ": " +
                         (said.last().isEmpty() ? tool.program + " failed" : said.last().trimmed().toStdString()));
    }
    const QByteArray out = process.readAllStandardOutput();
    std::string text(out.constData(), static_cast<std::size_t>(out.size()));
    if (!djv::is_valid_utf8(text)) throw UsageError("cannot read PDF: " + file + ": its text is not valid UTF-8");
    return text;
}

// The readers without the window: the request lines of one saved page,
// service answer or file ("-" reads standard input), exactly as intake
// would receive them.
int run_extract(const std::vector<std::string>& args) {
    std::string kind, file, url;
    bool have_url = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= args.size()) throw UsageError(a + " needs a value");
            return args[++i];
        };
        if (a == "--url") {
            url = value();
            have_url = true;
        } else if (a == "--youtube" || a == "--web" || a == "--tunemymusic-page" || a == "--tunemymusic-share" ||
                   a == "--csv" || a == "--pdf") {
            if (!kind.empty()) throw UsageError("extract reads one file at a time");
            kind = a;
            file = value();
        } else {
            throw UsageError("unknown argument for extract: " + a);
        }
    }
    if (kind.empty())
        throw UsageError("extract needs one of --youtube, --web, --tunemymusic-page, --tunemymusic-share, --csv, --pdf");
    if (have_url && kind != "--web") throw UsageError("--url goes with --web only");

    std::vector<std::string> lines;
    if (kind == "--pdf") {
        lines = djv::pdf_request_lines(pdf_text(file));
    } else {
        const std::string bytes = read_text(file, "file");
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
            else lines = djv::extract_web_playlist_lines(page, url, have_url ? djv::Endpoints{}.apple_music_domain : "");
        }
    }
    for (const std::string& line : lines) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    }
    return lines.empty() ? 1 : 0;
}

struct Subcommand {
    const char* name;
    int (*run)(const std::vector<std::string>& args);
};

const Subcommand kSubcommands[] = {
    {"keys", run_keys},
    {"rank", run_rank},
    {"match", run_match},
    {"copy", run_copy},
    {"extract", run_extract},
};

std::string usage() {
    std::string names;
    for (const Subcommand& s : kSubcommands) {
        if (!names.empty()) names += "|";
        names += s.name;
    }
    return "usage: djvantorel-cli " + names + " [ARGS...]";
}

}  // namespace

int main(int argc, char** argv) {
    try {
        if (argc < 2) throw UsageError(usage());
        const std::string name = argv[1];
        const std::vector<std::string> args(argv + 2, argv + argc);
        for (const Subcommand& s : kSubcommands) {
            if (name == s.name) {
                const int rc = s.run(args);
                std::fflush(stdout);
                return rc;
            }
        }
        throw UsageError("unknown subcommand: " + name + " (" + usage() + ")");
    } catch (const UsageError& e) {
        std::fflush(stdout);
        std::fprintf(stderr, "djvantorel-cli: %s\n", e.what());
        return kExitUsage;
    }
}
