// match: the window's main road, from library sources and request lines to
// the tracklist and its outputs.
#include "cli/cli_common.h"

#include "importers/core/paste_dispatch.h"
#include "library/folder_scan.h"
#include "library/lexicon_reader.h"
#include "library/mixxx_reader.h"
#include "library/music_reader.h"
#include "library/rekordbox_reader.h"
#include "library/tags.h"
#include "library/traktor_reader.h"
#include "library/vdj_reader.h"
#include "matching/careful.h"
#include "matching/intake.h"
#include "outputs/core/gig_archive.h"
#include "outputs/core/m3u.h"
#include "outputs/core/tracklist_view.h"

#include <QStandardPaths>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace djv::cli {

namespace {

// Builds one library from all the given sources, matches request lines against it and prints the
// resulting tracklist as tab-separated rows, with a gig archive and an M3U on request. run_match
// works in a fixed order: sources, do-not-play list, tags for careful matching, requests, sorting,
// output. The later steps use what the earlier ones left in the shared database, and record
// indexes tie the scanned files to their tags. Rows go to standard output, while skipped lines,
// warnings and the summary go to standard error, so a script can read the rows alone.
const char* paste_action_name(djv::PasteAction action) {
    switch (action) {
    case djv::PasteAction::youtube: return "YouTube playlist";
    case djv::PasteAction::spotify: return "Spotify playlist";
    case djv::PasteAction::tunemymusic: return "TuneMyMusic link";
    case djv::PasteAction::web_page: return "web playlist";
    case djv::PasteAction::pdf: return "PDF file";
    // Also covers skip and request, but run_match deals with those two before it asks for a name.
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
        // Escaping the backslash itself keeps the output reversible: a path that really holds a
        // backslash and a "t" comes out with two backslashes, so it cannot be taken for an escaped
        // tab. Going byte by byte is fine for UTF-8, whose multi-byte characters contain none of
        // these four bytes.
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
    // Walks the raw option list because value() would give only the first --folder and would lose
    // the order between different kinds of source. substr(2) drops the dashes, so "--folder"
    // becomes the kind "folder".
    for (const auto& [option, value] : args.options)
        if (option == "--folder" || option == "--lexicon" || option == "--vdj" || option == "--rekordbox" ||
            option == "--traktor" || option == "--mixxx" || option == "--music")
            sources.push_back({option.substr(2), value});
    const std::string dnp_file = args.value("--dnp").value_or("");
    const std::string requests_file = args.value("--requests").value_or("");
    // The first to read standard input would take all of it.
    if (dnp_file == "-" && requests_file == "-")
        throw UsageError("--dnp and --requests cannot both read standard input");
    const std::string gig_file = args.value("--gig").value_or("");
    const std::string m3u_file = args.value("--m3u").value_or("");

    // A switch has no value of its own, so only its presence among the options counts.
    const bool careful = args.value("--careful").has_value();
    djv::Library database;
    djv::PathSet seen_paths;
    // One sink serves all the sources, so the paths seen so far carry over from one to the next. A
    // track found in a folder and again in a database is added once, by whichever source came
    // first.
    djv::LibrarySink sink{database, seen_paths, {}};
    // Careful matching also reads the tags of the files a folder gave.
    std::vector<std::size_t> scanned;
    for (const Source& source : sources) {
        std::error_code ec;
        if (source.kind == "folder") {
            // With an error_code this overload does not throw: a missing or unreadable path gives
            // false and ends in the same message as a plain file.
            if (!std::filesystem::is_directory(source.path, ec)) throw IoError("not a folder: " + source.path);
            // Records carry absolute paths, as the window's folder picker and
            // the databases give them: a relative folder would bring the same
            // files in a second time beside a database that lists them.
            const std::filesystem::path absolute = std::filesystem::absolute(source.path, ec).lexically_normal();
            if (ec) throw IoError("not a folder: " + source.path);
            // Records are taken to be appended, so those from this index on came from this folder.
            // With 100 records before the scan and 3 new files, scanned gains 100, 101 and 102.
            const std::size_t before = database.size();
            djv::scan_folder_into(absolute.string(), sink);
            for (std::size_t i = before; i < database.size(); ++i) scanned.push_back(i);
        } else {
            // The readers themselves stop silently on bad content; a file
            // that cannot be opened at all is a mistake on the command line.
            ::close(open_input(source.path, source.kind + " file"));
            // The last else stands for "vdj", the only kind left of those the option filter above
            // lets through. A new kind added there without a branch here would be handed to
            // parse_vdj.
            if (source.kind == "lexicon")
                djv::parse_lexicon(source.path, sink);
            else if (source.kind == "rekordbox")
                djv::parse_rekordbox_xml(source.path, sink);
            else if (source.kind == "traktor")
                djv::parse_traktor_nml(source.path, sink);
            else if (source.kind == "mixxx")
                djv::parse_mixxx_db(source.path, sink);
            else if (source.kind == "music")
                djv::parse_music_xml(source.path, sink);
            else
                djv::parse_vdj(source.path, sink);
        }
    }

    // Needed before the first request, because each entry is made with these keys at hand. Without
    // --dnp the list is simply empty.
    const djv::DnpList dnp_keys =
        dnp_file.empty() ? djv::DnpList{} : djv::dnp_keys_from_text(read_text(dnp_file, "do-not-play file"));

    djv::TagTable tags;
    if (careful && !scanned.empty()) {
        std::vector<std::string> paths;
        // Keeps paths in step with scanned: paths[k] belongs to the record scanned[k]. The tag
        // loop below depends on that.
        for (const std::size_t i : scanned) paths.emplace_back(database.view(i).path);
        djv::TagCache cache;
        // Qt builds the cache location from the application name, so main has to set that name
        // before the subcommand runs.
        cache.load(QStandardPaths::writableLocation(QStandardPaths::CacheLocation).toStdString());
        // Here i is a position in paths, not a record index, and scanned[i] translates it. With
        // scanned holding 100, 101 and 102, a result for i = 1 sets the tags of record 101.
        for (auto& [i, file_tags] : djv::read_tags_for_paths(paths, &cache, {}))
            tags.set(scanned[i], std::move(file_tags));
        // A cache that cannot be saved costs only a warning: the tags are already in the table,
        // and matching goes on.
        if (const auto failed = cache.save())
            std::fprintf(stderr, "djvantorel-cli: tag cache not saved: %s\n", failed->c_str());
    }
    djv::CarefulIndex careful_index;
    // Made once, outside the request loop, so all requests share the same index. The library and
    // the tags are complete by now, and tags is passed by address, so it has to stay alive until
    // the loop ends.
    const djv::CarefulSources careful_sources{database, careful_index, &tags, {}};
    std::vector<djv::TracklistEntry> tracklist;
    const auto exists = [](const std::string& path) {
        std::error_code ec;
        // The error_code form turns a failed lookup into false, so an odd request line cannot end
        // the run with an exception.
        return std::filesystem::exists(path, ec);
    };
    for (const std::string& line : djv::paste_lines(read_text(requests_file, "requests"))) {
        const djv::PasteStep step = djv::classify_paste_line(line, exists, /*windows_paths=*/false);
        if (step.action == djv::PasteAction::skip) continue;
        // Links and PDF paths are named and passed over without changing the exit status. The
        // message shows the line as pasted, while the matching below works on step.text.
        if (step.action != djv::PasteAction::request) {
            std::fprintf(stderr, "djvantorel-cli: skipped %s (not read here): %s\n", paste_action_name(step.action),
                         line.c_str());
            continue;
        }
        auto entry = careful ? djv::make_careful_intake_entry(step.text, careful_sources, dnp_keys)
                             : djv::make_intake_entry(step.text, database, dnp_keys);
        // A request may yield no entry; it then gets no row and no number.
        if (entry) tracklist.push_back(std::move(*entry));
    }
    // Runs after the loop because files shared between entries can only be found once the whole
    // tracklist is there.
    if (careful) djv::note_shared_files(tracklist);
    unsigned long long next_row_id = 0;
    // The rows, the gig archive and the M3U all take their order from the tracklist as this call
    // leaves it, so it has to come before them.
    djv::regroup_and_number(tracklist, next_row_id);

    std::size_t n = 0;
    for (const djv::TracklistEntry& entry : tracklist) {
        const auto row = djv::row_values(entry, ++n);
        // A do-not-play entry shows an empty path even when it is linked to a file, so a script
        // reading the fourth field does not pick up a blocked track.
        const std::string path = entry.is_linked() && djv::entry_group(entry) != djv::RowGroup::blocked
                                     ? entry.path.value_or("")
                                     : std::string();
        std::printf("%s\t%s\t%s\t%s", tsv_field(row[djv::tree_column::number]).c_str(),
                    tsv_field(row[djv::tree_column::status]).c_str(), tsv_field(row[djv::tree_column::request]).c_str(),
                    tsv_field(path).c_str());
        // Without --careful a row has four fields. With it the fifth is there even when an entry
        // has no reasons, so the field count stays the same within a run.
        if (careful) std::printf("\t%s", tsv_field(entry.match_reasons.value_or("")).c_str());
        std::printf("\n");
    }
    // The rows are already printed by now. If the archive cannot be written, write_text throws,
    // the M3U is not attempted and the status is 2.
    if (!gig_file.empty()) write_text(gig_file, djv::write_gig_archive(tracklist), "gig archive");
    if (!m3u_file.empty()) {
        // The indexes refer to the sorted tracklist. tsv_field turns the line break in such a path
        // into an escape, which keeps the warning on one line.
        for (const std::size_t i : djv::m3u_left_out(tracklist))
            std::fprintf(stderr, "djvantorel-cli: left out of the playlist, a line break in its path: %s\n",
                         tsv_field(tracklist[i].path.value_or("")).c_str());
        write_text(m3u_file, djv::write_m3u(tracklist, djv::platform_eol()), "playlist");
    }
    std::fprintf(stderr, "djvantorel-cli: library %zu records, %zu entries\n", database.size(), tracklist.size());
    return 0;
}

// The seven library options are repeatable and only --requests is required. The null value makes
// --careful a switch, so the argument after it is not taken as its value.
constexpr Option kMatchOptions[] = {
    {"--folder", "DIR", false, true,
     "A music folder: every .m4a, .mp3, .wav, .aiff, .aif and .flac file\n"
     "in it and in its subfolders is a record named after its file.\n"},
    {"--lexicon", "DB", false, true, "A Lexicon database file (read-only).\n"},
    {"--vdj", "XML", false, true, "A VirtualDJ database file.\n"},
    {"--rekordbox", "XML", false, true, "A rekordbox collection exported as XML.\n"},
    {"--traktor", "NML", false, true, "A Traktor collection (collection.nml).\n"},
    {"--mixxx", "DB", false, true,
     "A Mixxx database (mixxxdb.sqlite, read-only; Mixxx may be running).\n"
     "Tracks Mixxx has deleted are left out.\n"},
    {"--music", "XML", false, true, "A Music app or iTunes library XML.\n"},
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

}  // namespace

// The two nulls rule out free arguments: requests come only through --requests. The output text
// describes the fields and escapes that run_match and tsv_field produce, so a change to the rows
// has to be made here as well.
const Subcommand kMatchCommand{
    "match",
    "the tracklist of request lines matched against the music library",
    "[--folder DIR]... [--lexicon DB]... [--vdj XML]...\n"
    "       [--rekordbox XML]... [--traktor NML]... [--mixxx DB]...\n"
    "       [--music XML]... [--dnp FILE] --requests FILE [--gig OUT.json]\n"
    "       [--m3u OUT.m3u] [--careful]",
    "The window's main road without the window: the library sources in the\n"
    "order given (a path already read is not added again), then the\n"
    "do-not-play list, then every request line, then the tracklist sorted as\n"
    "the window shows it (matches, then missing, then do-not-play), then the\n"
    "outputs. A database that cannot be parsed is read as far as it goes,\n"
    "as the window does.\n",
    kMatchOptions,
    nullptr,
    nullptr,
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
    run_match};

}  // namespace djv::cli
