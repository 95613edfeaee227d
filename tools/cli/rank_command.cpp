// rank: the candidates of each request in a library of file paths.
#include "cli/cli_common.h"

#include "library/folder_scan.h"
#include "matching/careful.h"
#include "matching/ranking.h"

#include <sstream>
#include <string>
#include <unordered_set>
#include <utility>

namespace djv::cli {

namespace {

// One record per line of the file, as the music folder scan would make it
// for that file. A path seen before is skipped, as the scan's seen_paths
// does, so the first record of a path is the one that ranks.
djv::Library read_library_file(const std::string& file) {
    // The whole file is read before the first line is split, so an unreadable library fails before
    // any request is answered. With "-" this uses up standard input, which is why the requests
    // must then be arguments.
    std::istringstream in(read_text(file, "library file"));
    djv::Library library;
    std::unordered_set<std::string> seen_paths;
    std::string line;
    while (std::getline(in, line)) {
        // Drops the carriage return of a CRLF line end. This comes before the empty check, so a
        // blank line of such a file is skipped too.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        // insert reports false in second for a path already present. Paths are compared as exact
        // text, so "/a/b.mp3" and "/a//b.mp3" make two records.
        if (!seen_paths.insert(line).second) continue;
        // "/music/House/A - B.mp3" splits into the folder "/music/House" and the name "A - B.mp3".
        // Without a slash the folder is empty and the whole line is the name; "/x.mp3" also gives
        // an empty folder, and its slash survives only through the path set below.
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
    // The parser has already refused a missing or empty --library, so the empty fallback is not
    // reached from main.
    const djv::Library library = read_library_file(args.value("--library").value_or(""));
    if (args.value("--careful")) {
        // Declared outside the callback so that all requests share one index over the same
        // library, which must stay unchanged meanwhile.
        djv::CarefulIndex index;
        // The null pointer stands where match passes its tag table: rank works from a list of
        // paths and reads no tags.
        const djv::CarefulSources sources{library, index, nullptr, {}};
        for_each_input(args.texts, [&sources](const std::string& request) {
            const djv::CarefulResult r = djv::careful_match(sources, request);
            // Made as an array explicitly: a default JSON value would print as null, not [], when
            // there are no candidates.
            ordered_json list = ordered_json::array();
            for (const djv::CarefulCandidate& c : r.candidates) {
                ordered_json item = ordered_json::object();
                item["path"] = c.candidate.track.path;
                item["score"] = c.candidate.match_score;
                // This is the confidence of the single candidate; the one set on the outer object
                // is the verdict on the request as a whole.
                item["confidence"] = djv::confidence_name(c.confidence);
                item["reasons"] = c.reasons;
                list.push_back(std::move(item));
            }
            // ordered_json keeps the order of insertion, so the order of these assignments is the
            // field order that the help describes.
            ordered_json o = ordered_json::object();
            o["request"] = request;
            o["confidence"] = djv::confidence_name(r.confidence);
            o["reasons"] = r.reasons;
            o["candidates"] = std::move(list);
            print_line(o);
        });
        // Ends careful mode here; otherwise the plain ranking below would run for the same
        // arguments as well.
        return 0;
    }
    for_each_input(args.texts, [&library](const std::string& request) {
        ordered_json list = ordered_json::array();
        // Candidates keep the order in which get_matches returns them. A request without any still
        // gets its line, with an empty list, so answers can be paired with requests by position.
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

constexpr const char* kCarefulHelp =
    "Careful matching: title, artist and version compared word for word in\n"
    "folded text; each request gets a confidence (sure, check or none) and\n"
    "its reasons. A file that is not on disk is never sure.\n";

// --careful has a null value name, which makes it a switch: the parser stores it without taking
// the next argument, and run_rank only asks whether it is present.
constexpr Option kRankOptions[] = {
    {"--library", "FILE", true, false,
     "The library: one file path per line, each made into a record from its\n"
     "file name (\"Artist - Title.mp3\") as the music folder scan does; a path\n"
     "seen before is skipped. \"-\" reads standard input (then give the\n"
     "REQUESTs as arguments).\n"},
    {"--careful", nullptr, false, false, kCarefulHelp},
};

}  // namespace

// The limits of 20 candidates and 40 points are only words here; run_rank applies neither and
// prints all it gets. If the ranking changes its limits, this text must be changed by hand.
const Subcommand kRankCommand{"rank",
                              "ranked candidates of each request in a list of file paths",
                              "--library FILE [--careful] [--] [REQUEST...]",
                              "The candidates of each REQUEST in a library of file paths, best first,\n"
                              "as the window ranks them: at most 20, each scoring at least 40 of 100.\n",
                              kRankOptions,
                              "REQUEST",
                              "A request line; none at all reads standard input.\n",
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
                              run_rank};

}  // namespace djv::cli
