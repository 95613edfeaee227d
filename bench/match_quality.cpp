// How often matching gives a DJ the right file, on a match set: a folder
// with library.txt (one relative path per line), requests.txt (the client's
// message) and answers.json ({"answers": {LINE: [PATHS] | [] | null}}).
//
//   match_quality SET_DIR [--verbose]
//
// The library is made as a tree of empty files in a temporary folder and
// read by the music folder scan, as the window reads a DJ's folder. Every
// line of the message is taken in as the window takes in a pasted line,
// once with the defined matching and once with careful matching.
//
// Per request line: right (a listed file chosen, or none chosen for []),
// wrong (another file chosen; "at sure" when shown as certain: the defined
// mode's 100% and careful mode's sure), missed (none chosen though some are
// listed). Lines answered null are chatter: counted apart, as matched when
// they get a file.

#include "base/search_key.h"
#include "importers/core/paste_dispatch.h"
#include "library/folder_scan.h"
#include "matching/careful.h"
#include "matching/intake.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

std::string read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct Tally {
    int right = 0, wrong = 0, wrong_sure = 0, missed = 0, chatter = 0, chatter_matched = 0, requests = 0;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: match_quality SET_DIR [--verbose]\n");
        return 2;
    }
    const fs::path set = argv[1];
    const bool verbose = argc > 2 && std::string(argv[2]) == "--verbose";
    const auto answers = nlohmann::json::parse(read_all(set / "answers.json")).at("answers");

    const fs::path root = fs::temp_directory_path() / ("match_quality_" + std::to_string(::getpid()));
    fs::create_directories(root);
    {
        std::istringstream lib(read_all(set / "library.txt"));
        std::string line;
        while (std::getline(lib, line)) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty()) continue;
            const fs::path p = root / fs::u8path(line);
            fs::create_directories(p.parent_path());
            std::ofstream(p).put('\0');
        }
    }
    djv::Library database;
    djv::PathSet seen;
    djv::LibrarySink sink{database, seen, {}};
    djv::scan_folder_into(root.string(), sink);
    const std::string prefix = root.string() + "/";
    auto relative = [&](const std::string& path) {
        return path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : path;
    };

    djv::CarefulIndex index;
    const djv::CarefulSources sources{database, index, nullptr, {}};
    const djv::DnpList no_dnp;
    Tally tally[2];
    double seconds[2] = {0, 0};
    const std::string message = read_all(set / "requests.txt");
    for (const std::string& line : djv::paste_lines(message)) {
        if (djv::trim_unicode_space(line).empty()) continue;
        auto it = answers.find(line);
        if (it == answers.end()) {
            std::fprintf(stderr, "no answer for line: %s\n", line.c_str());
            continue;
        }
        for (int careful = 0; careful < 2; ++careful) {
            const auto t0 = std::chrono::steady_clock::now();
            const auto entry = careful ? djv::make_careful_intake_entry(line, sources, no_dnp)
                                       : djv::make_intake_entry(line, database, no_dnp);
            seconds[careful] += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
            if (!entry) continue;
            const std::string chosen = entry->is_linked() ? relative(*entry->path) : std::string();
            const bool sure = careful ? djv::stored_confidence(*entry) == djv::Confidence::sure : entry->score() == 100;
            Tally& t = tally[careful];
            const std::string reasons = entry->match_reasons.value_or("");
            if (it->is_null()) {
                ++t.chatter;
                if (!chosen.empty()) {
                    ++t.chatter_matched;
                    if (verbose)
                        std::printf("[%s] CHATTER GOT FILE: %s -> %s\n", careful ? "careful" : "defined", line.c_str(),
                                    chosen.c_str());
                }
                continue;
            }
            ++t.requests;
            bool listed = false;
            for (const auto& a : *it) listed = listed || a.get<std::string>() == chosen;
            const char* verdict;
            if (chosen.empty()) {
                if (it->empty())
                    ++t.right, verdict = nullptr;
                else
                    ++t.missed, verdict = "MISSED";
            } else if (listed) {
                ++t.right, verdict = nullptr;
            } else {
                ++t.wrong, verdict = sure ? "WRONG AT SURE" : "WRONG";
                if (sure) ++t.wrong_sure;
            }
            if (verbose && (verdict || careful)) {
                std::printf("[%s] %s%s%s -> %s  {%s}\n", careful ? "careful" : "defined", verdict ? verdict : "ok",
                            verdict ? ": " : " ", line.c_str(), chosen.empty() ? "(none)" : chosen.c_str(),
                            careful ? (std::string(djv::confidence_name(
                                           djv::stored_confidence(*entry).value_or(djv::Confidence::none))) +
                                       " | " + reasons)
                                          .c_str()
                                    : "");
                if (verbose && careful && std::getenv("MQ_CANDIDATES"))
                    for (const auto& c : entry->candidates())
                        std::printf("      %s %s | %s\n", djv::json_text(c, "match_confidence").c_str(),
                                    relative(djv::json_text(c, "path")).c_str(),
                                    djv::json_text(c, "match_reasons").c_str());
            }
        }
    }
    fs::remove_all(root);
    std::printf("set: %s (%zu files, %d requests, %d chatter lines)\n", set.string().c_str(), database.size(),
                tally[0].requests, tally[0].chatter);
    for (int careful = 0; careful < 2; ++careful) {
        const Tally& t = tally[careful];
        std::printf("%-8s right %d (%.1f%%)  wrong %d  wrong-at-sure %d  missed %d  chatter matched %d  (%.1f ms)\n",
                    careful ? "careful" : "defined", t.right, t.requests ? 100.0 * t.right / t.requests : 0.0, t.wrong,
                    t.wrong_sure, t.missed, t.chatter_matched, seconds[careful] * 1000);
    }
    return 0;
}
