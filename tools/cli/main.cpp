// djvantorel-cli: batch front end over the matching core.
//
//   djvantorel-cli keys|rank|match|extract|copy|export [OPTION...] [ARGUMENT...]
//   djvantorel-cli --help | help [SUBCOMMAND] | SUBCOMMAND --help
//   djvantorel-cli --version
//
// Each subcommand lives in a file of its own (keys_command.cpp, ...), with
// its options, inputs, outputs and exit statuses written once, in its
// Subcommand: the argument parser takes exactly the options listed there
// and the help shows exactly those. This file picks the subcommand.
// Results go to standard output; a usage mistake or input that cannot be
// read is one line on standard error and exit status 2.

#include "cli/cli_common.h"

#include <QCoreApplication>

#include <signal.h>

#include <cstdio>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace djv::cli;

const Subcommand* const kSubcommands[] = {
    &kKeysCommand, &kRankCommand, &kMatchCommand, &kExtractCommand, &kCopyCommand, &kExportCommand,
};

const Subcommand* find_subcommand(std::string_view name) {
    for (const Subcommand* s : kSubcommands)
        if (name == s->name) return s;
    return nullptr;
}

std::string subcommand_names(const char* between, const char* last) {
    std::string names;
    const std::size_t n = std::size(kSubcommands);
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) names += i + 1 == n ? last : between;
        names += kSubcommands[i]->name;
    }
    return names;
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
            if (args.size() == 1) return print_help(overall_help(kSubcommands));
            const Subcommand* sub = find_subcommand(args[1]);
            if (!sub)
                throw UsageError("no help for " + args[1] + ": the subcommands are " + subcommand_names(", ", " and "));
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
