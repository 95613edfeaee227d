/*
 * Asks who owns a file, going by its name together with the folders around it: the same name on
 * the desktop belongs to nobody. The first test feeds a table of Unix and Windows paths through
 * dj_software_collection_owner as plain text. The second builds a real folder with links in a
 * temporary directory, since following a link needs a file system, and also checks the yes-or-no
 * form, is_dj_software_collection.
 */
#include "outputs/core/dj_collections.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace djv {
namespace {

TEST(DjSoftwareCollection, KnowsTheFilesOtherProgramsKeepTheirCollectionsIn) {
    struct Case {
        const char* path;
        // nullopt means that no other program claims the path, which is also the answer for an
        // empty path.
        std::optional<std::string> owner;
    };
    const Case cases[] = {
        {"/Users/dj/Documents/Native Instruments/Traktor 3.11.1/collection.nml", "Traktor"},
        {"C:\\Users\\dj\\Documents\\Native Instruments\\Traktor 2.6.8\\Collection.NML", "Traktor"},
        {"/Users/dj/Library/Pioneer/rekordbox/master.db", "rekordbox"},
        {"C:\\Users\\dj\\AppData\\Roaming\\Pioneer\\rekordbox\\datafile.edb", "rekordbox"},
        {"/home/dj/.mixxx/mixxxdb.sqlite", "Mixxx"},
        {"/Users/dj/Library/Containers/org.mixxx.mixxx/Data/Library/Application Support/Mixxx/mixxxdb.sqlite", "Mixxx"},
        {"/Users/dj/Documents/VirtualDJ/database.xml", "VirtualDJ"},
        {"E:\\VirtualDJ\\database.xml", "VirtualDJ"},
        {"C:\\Users\\dj\\Documents\\VirtualDJ\\VirtualDJ Local Database v6.xml", "VirtualDJ"},
        {"/Users/dj/Music/iTunes/iTunes Music Library.xml", "Music"},
        {"/Users/dj/Music/iTunes/iTunes Library.xml", "Music"},
        {"/Users/dj/Music/iTunes/iTunes Library.itl", "Music"},
        {"/Users/dj/Music/Music/Music Library.musiclibrary/Library.musicdb", "Music"},
        {"/Users/dj/Library/Application Support/Lexicon/main.db", "Lexicon"},
        {"/Volumes/USB/Engine Library/Database2/m.db", "Engine DJ"},
        {"/Users/dj/Music/_Serato_/database V2", "Serato"},
        // New files beside them, and the same names elsewhere, are the DJ's.
        {"/Users/dj/Documents/Native Instruments/Traktor 3.11.1/Gig.nml", std::nullopt},
        {"/Users/dj/Desktop/collection.nml", std::nullopt},
        {"/Users/dj/Desktop/master.db", std::nullopt},
        {"/Users/dj/Documents/VirtualDJ/MyLists/Gig.vdjfolder", std::nullopt},
        {"/Users/dj/Documents/database.xml", std::nullopt},
        {"/Users/dj/Music/iTunes/Wedding.xml", std::nullopt},
        {"/home/dj/gig.m3u8", std::nullopt},
        {"", std::nullopt},
    };
    // The path is printed on failure because all rows share this one expectation.
    for (const Case& c : cases) EXPECT_EQ(dj_software_collection_owner(c.path), c.owner) << c.path;
}

TEST(DjSoftwareCollection, FollowsALinkToACollection) {
    test::TempDir dir;
    const std::filesystem::path traktor = std::filesystem::path(dir.path()) / "Native Instruments" / "Traktor 3.11.1";
    std::filesystem::create_directories(traktor);
    { std::ofstream(traktor / "collection.nml") << "<NML/>"; }
    // The name gig.nml alone would pass for the DJ's own file, so only the link's target can give
    // the answer Traktor.
    std::filesystem::create_symlink(traktor / "collection.nml", dir.file("gig.nml"));
    // Here the file name is right but the visible path lacks the "Native Instruments/Traktor
    // 3.11.1" folders; they appear only once the folder link is followed.
    std::filesystem::create_directory_symlink(traktor, dir.file("traktor-folder"));
    EXPECT_EQ(dj_software_collection_owner(dir.file("gig.nml")), "Traktor");
    EXPECT_EQ(dj_software_collection_owner(dir.file("traktor-folder/collection.nml")), "Traktor");
    // Neither this file nor the Gig.nml below exists, as is usual for an export about to be
    // written, and the answer must still be a plain no. Lying inside Traktor's folder does not
    // make Gig.nml a collection.
    EXPECT_FALSE(is_dj_software_collection(dir.file("new.nml")));
    EXPECT_FALSE(is_dj_software_collection(dir.file("traktor-folder/Gig.nml")));
}

}  // namespace
}  // namespace djv
