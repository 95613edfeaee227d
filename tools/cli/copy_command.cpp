// copy: numbered copies of a gig archive's audio files, for USB sticks.
#include "cli/cli_common.h"

#include "outputs/core/audio_copy.h"
#include "outputs/core/gig_archive.h"

#include <QStandardPaths>

#include <cstdio>
#include <optional>
#include <string>

namespace djv::cli {

namespace {

// The audio copy export of the window, for scripts that prepare USB sticks.
int run_copy(const Arguments& args) {
    // parse_arguments has already refused a missing or empty --gig or --name, since both are
    // marked required in kCopyOptions, so these fallbacks only unwrap the optional.
    const std::string gig_file = args.value("--gig").value_or("");
    const std::string name = args.value("--name").value_or("");
    const std::optional<std::string> given_to = args.value("--to");
    // --to is not required, so parse_arguments lets "--to=" through with an empty value. It is
    // refused here, before it could reach the check below and be reported as a missing Desktop
    // folder.
    if (given_to && given_to->empty()) throw UsageError("--to needs a folder");
    const std::string to =
        given_to ? *given_to : QStandardPaths::writableLocation(QStandardPaths::DesktopLocation).toStdString();
    if (to.empty()) throw UsageError("no Desktop folder here: give --to FOLDER");

    // The options are checked first, so a usage mistake is reported before any standard input is
    // consumed. read_text gets no size limit here, and its IoError leaves this function as it is.
    djv::GigArchiveRead archive = djv::parse_gig_archive(read_text(gig_file, "gig archive"));
    if (!archive.entries) throw IoError("not a gig archive: " + gig_file + ": " + archive.error);

    const djv::AudioExportPlan plan = djv::plan_audio_export(*archive.entries);
    if (plan.with_path == 0) {
        std::fprintf(stderr, "djvantorel-cli: no matched tracks found to export\n");
        return 1;
    }
    // Missing files and files that are not audio are named but stop nothing. They are listed
    // before the check for an empty plan, so the reasons appear even when there is nothing to
    // copy.
    for (const std::string& path : plan.missing) std::fprintf(stderr, "djvantorel-cli: missing: %s\n", path.c_str());
    for (const std::string& path : plan.not_audio)
        std::fprintf(stderr, "djvantorel-cli: not an audio file, skipped: %s\n", path.c_str());
    // Returning before make_folder means that a run with nothing to copy leaves no new gig folder
    // behind.
    if (plan.copies.empty()) {
        std::fprintf(stderr, "djvantorel-cli: none of the %zu audio files could be found\n", plan.with_path);
        return 1;
    }

    const std::string folder = djv::gig_folder_path(to, djv::safe_gig_folder(name));
    // make_folder gives a reason only when it fails; an empty result means the copying can go on.
    if (auto reason = djv::make_folder(folder)) {
        std::fprintf(stderr, "djvantorel-cli: cannot create %s: %s\n", folder.c_str(), reason->c_str());
        return 1;
    }
    const djv::AudioCopyResult result =
        djv::copy_audio_files(plan.copies, folder, [&folder](std::size_t, const djv::AudioCopy& copy) {
            std::printf("%s -> %s/%s\n", copy.source.c_str(), folder.c_str(), copy.name.c_str());
            // Standard output is usually buffered in blocks when it goes to a pipe or a file. The
            // flush lets a script see each line as it is printed.
            std::fflush(stdout);
        });
    // A failed copy does not return here: the summary below still has to say how many files were
    // copied before it.
    if (result.error)
        std::fprintf(stderr, "djvantorel-cli: copy failed, nothing more copied: %s\n", result.error->c_str());
    std::printf("copied %zu of %zu files into %s", result.copied, plan.with_path, folder.c_str());
    if (!plan.missing.empty()) std::printf(" (%zu missing)", plan.missing.size());
    if (!plan.not_audio.empty()) std::printf(" (%zu not audio)", plan.not_audio.size());
    if (result.error) std::printf(" (stopped by a failed copy)");
    std::printf("\n");
    // The count is held against with_path, not against the planned copies. With 12 files in the
    // archive, 2 missing and 1 not audio, nine good copies print "copied 9 of 12 files" and still
    // give status 1.
    return result.copied == plan.with_path ? 0 : 1;
}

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

}  // namespace

// The null texts field makes parse_arguments report any free argument as a mistake. The extern
// declaration in cli_common.h gives this const object external linkage; without it the name would
// stay local to this file.
const Subcommand kCopyCommand{"copy",
                              "numbered copies of a gig archive's audio files in one folder",
                              "--gig ARCHIVE.json --name NAME [--to FOLDER]",
                              "The window's audio copy export, for scripts that prepare USB sticks:\n"
                              "every file of the archive's entries, in list order, copied into\n"
                              "FOLDER/NAME (made when missing) as \"NN - Artist - Title.ext\". A file\n"
                              "of that name is replaced; the copying stops at the first failure.\n",
                              kCopyOptions,
                              nullptr,
                              nullptr,
                              "\"--gig -\" reads the archive from standard input.\n",
                              "\"SOURCE -> FOLDER/NAME/FILE\" for each copy, then \"copied N of M files\n"
                              "into FOLDER/NAME\". Missing files and failures go to standard error.\n",
                              "0  every file of the archive was copied\n"
                              "1  not all: no entry has a file, files are missing, the gig's folder\n"
                              "   cannot be made, or a copy failed\n"
                              "2  bad usage, a gig archive that cannot be read or is none, or no\n"
                              "   Desktop folder and no --to\n",
                              run_copy};

}  // namespace djv::cli
