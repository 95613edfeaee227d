// djvantorel-cli: batch front end over the matching core.
//
//   djvantorel-cli keys [TEXT...]
//   djvantorel-cli rank --library FILE [REQUEST...]
//
// Without TEXT / REQUEST arguments each line of standard input is read as one
// JSON string. Every result is one line of JSON on standard output. Exit
// status 0 on success, 2 on bad usage or unreadable input (one line on
// standard error).

#include "app/core/json_form.h"
#include "library/folder_scan.h"
#include "matching/ranking.h"
#include "matching/search_key.h"

#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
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
        ordered_json value;
        try {
            value = ordered_json::parse(line);
        } catch (const nlohmann::json::exception&) {
            throw UsageError("line " + std::to_string(number) + " of standard input is not a JSON string");
        }
        if (!value.is_string())
            throw UsageError("line " + std::to_string(number) + " of standard input is not a JSON string");
        each(value.get<std::string>());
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

// One record per line of the file, as the music folder scan would make it
// for that file. A path seen before is skipped, as the scan's seen_paths
// does, so the first record of a path is the one that ranks.
djv::Library read_library_file(const std::string& file) {
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec))
        throw UsageError("cannot read library file: " + file + " is a folder");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw UsageError("cannot read library file: " + file);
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
    if (in.bad()) throw UsageError("cannot read library file: " + file);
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

struct Subcommand {
    const char* name;
    int (*run)(const std::vector<std::string>& args);
};

const Subcommand kSubcommands[] = {
    {"keys", run_keys},
    {"rank", run_rank},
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
