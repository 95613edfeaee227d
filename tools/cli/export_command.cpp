// export: a gig archive's tracks as a playlist for the DJ's other software.
#include "cli/cli_common.h"

#include "outputs/core/dj_collections.h"
#include "outputs/core/dj_playlist.h"
#include "outputs/core/gig_archive.h"
#include "outputs/core/m3u8.h"
#include "outputs/core/rekordbox_xml.h"
#include "outputs/core/traktor_nml.h"
#include "outputs/core/vdjfolder.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace djv::cli {

namespace {

// Turns a saved gig archive into one playlist file for another DJ program. run_export settles the
// options first, then reads the archive, collects its tracks, adds facts from the files on disk,
// has one of four writers build the whole playlist in memory and hands that to write_text.
// Mistakes leave as UsageError or IoError, which main turns into exit status 2. The option table
// and kExportCommand at the end supply the parser and the help.
djv::PathStyle path_style(const std::optional<std::string>& given) {
    if (!given) return djv::running_path_style();
    if (*given == "posix") return djv::PathStyle::posix;
    if (*given == "windows") return djv::PathStyle::windows;
    if (*given == "mac") return djv::PathStyle::mac;
    // Only the exact lower-case words match: "Windows" or an empty value ends here too.
    throw UsageError("--paths is posix, windows or mac, not " + *given);
}

// The file's name without its folder and its last extension.
std::string base_name_without_extension(const std::string& file) {
    const std::size_t slash = file.find_last_of('/');
    std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    // A dot in first place belongs to the name, so ".m3u8" stays whole. "sets/friday.late.m3u8"
    // first loses its folder, then its last extension, and gives "friday.late".
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

// The window's playlist export for the DJ's other software, for scripts.
int run_export(const Arguments& args) {
    const std::string gig_file = args.value("--gig").value_or("");
    const std::string format = args.value("--format").value_or("");
    const std::string out = args.value("--out").value_or("");
    // The writer chain further down relies on this check: its final else takes whatever is left to
    // be m3u8. A new format needs a place in both.
    if (format != "vdjfolder" && format != "rekordbox" && format != "nml" && format != "m3u8")
        throw UsageError("--format is vdjfolder, rekordbox, nml or m3u8, not " + format);
    // Resolved whatever the format, so a bad --paths is refused even for m3u8, though only the nml
    // writer is given the style.
    const djv::PathStyle style = path_style(args.value("--paths"));
    const std::optional<std::string> given_name = args.value("--name");
    // --name is not a required option, so an empty value is caught here. Without this, value_or
    // would keep the empty string instead of falling back to the name taken from --out.
    if (given_name && given_name->empty()) throw UsageError("--name needs a name");
    const std::string name = given_name.value_or(base_name_without_extension(out));
    // Before anything is read: a script pointed at the program's own
    // collection must not get as far as writing it.
    if (const std::optional<std::string> owner = djv::dj_software_collection_owner(out))
        throw IoError("will not write over " + *owner + "'s own collection: " + out +
                      "; export to a new file and import that in " + *owner);

    djv::GigArchiveRead archive = djv::parse_gig_archive(read_text(gig_file, "gig archive"));
    if (!archive.entries) throw IoError("not a gig archive: " + gig_file + ": " + archive.error);

    std::vector<djv::PlaylistTrack> tracks = djv::playlist_tracks(*archive.entries);
    // Returns before write_text, so a file already at --out stays untouched. Status 1 lets a
    // script tell "nothing to export" from the errors that give 2.
    if (tracks.empty()) {
        std::fprintf(stderr, "djvantorel-cli: no matched tracks found to export\n");
        return 1;
    }
    // Fills in the tracks in place, so it has to run before the size check below and before a
    // writer sees them. A track without a size is only reported; it stays in the list and in the
    // count.
    djv::add_file_facts(tracks);
    for (const djv::PlaylistTrack& t : tracks)
        if (!t.size_bytes)
            std::fprintf(stderr, "djvantorel-cli: not on this disk, listed all the same: %s\n", t.path.c_str());

    // Starts at the full count, and only the m3u8 branch lowers it. With 10 tracks, one of them
    // with a line break in its path, the last line reads "wrote 9 of 10 tracks".
    std::size_t written = tracks.size();
    std::string bytes;
    if (format == "vdjfolder") {
        bytes = djv::write_vdjfolder(tracks);
    } else if (format == "rekordbox") {
        bytes = djv::write_rekordbox_xml(name, tracks);
    } else if (format == "nml") {
        bytes = djv::write_traktor_nml(name, tracks, style);
    } else {
        for (const djv::PlaylistTrack& t : tracks) {
            if (djv::m3u8_can_hold(t)) continue;
            std::fprintf(stderr, "djvantorel-cli: left out of the playlist, a line break in its path: %s\n",
                         t.path.c_str());
            --written;
        }
        // Gets the full list: the loop above names and counts the tracks that cannot be held but
        // removes none of them.
        bytes = djv::write_m3u8(name, tracks);
    }
    // Throws when the file cannot be written, so the "wrote" line and status 0 are reached only
    // once the playlist is in place.
    write_text(out, bytes, "playlist");
    std::printf("wrote %zu of %zu tracks to %s\n", written, tracks.size(), out.c_str());
    return 0;
}

// run_export looks these names up again as plain strings. A name changed in one place only would
// make value() return nothing there, without a compile error.
constexpr Option kExportOptions[] = {
    {"--gig", "ARCHIVE.json", true, false,
     "The gig archive (saved by the window or by match --gig). \"-\" reads\n"
     "standard input.\n"},
    {"--format", "FORM", true, false,
     "vdjfolder  a VirtualDJ list (VirtualDJ 2024 on); put FILE in\n"
     "           Documents/VirtualDJ/MyLists, where VirtualDJ looks\n"
     "rekordbox  a rekordbox collection XML, for rekordbox's XML pane\n"
     "nml        a Traktor collection NML, for Traktor's Import Collection\n"
     "m3u8       a UTF-8 M3U with each track's length, for Serato, Engine\n"
     "           DJ and Mixxx\n"},
    {"--name", "NAME", false, false,
     "The playlist's name in rekordbox, Traktor and the M3U8. Default:\n"
     "FILE's name without its extension. VirtualDJ names a list after its\n"
     "file, so vdjfolder does not write it.\n"},
    {"--out", "FILE", true, false,
     "The playlist file, replaced whole (or left as it was when writing\n"
     "fails). A DJ program's own collection or database (Traktor's\n"
     "collection.nml, rekordbox's master.db, Mixxx's mixxxdb.sqlite,\n"
     "VirtualDJ's database.xml, the Music library...) is refused.\n"},
    {"--paths", "STYLE", false, false,
     "posix, windows or mac: the platform the program that imports the file\n"
     "runs on. It decides how nml names a file's volume (\"C:\", \"Macintosh\n"
     "HD\", or none for Mixxx on Linux). Default: this platform.\n"},
};

}  // namespace

// The extern declaration in cli_common.h gives this const object external linkage, which main
// needs to take its address. The two nulls mean that export takes no free arguments.
const Subcommand kExportCommand{"export",
                                "a gig archive's tracks as a playlist for other DJ software",
                                "--gig ARCHIVE.json --format FORM [--name NAME] --out FILE\n"
                                "       [--paths STYLE]",
                                "The window's export for the DJ's other software, for scripts: every\n"
                                "entry of the archive that has a file, in list order, as a whole new\n"
                                "playlist file to import. The size of each file on this disk is\n"
                                "written where the form has room for it, and its length where its tags\n"
                                "give one; a file that is not here is listed without either.\n",
                                kExportOptions,
                                nullptr,
                                nullptr,
                                "\"--gig -\" reads the archive from standard input.\n",
                                "\"wrote N of M tracks to FILE\" once FILE is written. Files that are\n"
                                "not on this disk, and tracks the M3U8 leaves out (a line break in the\n"
                                "path), are named on standard error.\n",
                                "0  the playlist was written\n"
                                "1  no entry of the archive has a file: nothing was written\n"
                                "2  bad usage, a gig archive that cannot be read or is none, a FILE\n"
                                "   that is a DJ program's own collection, or a FILE that cannot be\n"
                                "   written\n",
                                run_export};

}  // namespace djv::cli
