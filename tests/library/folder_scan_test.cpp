/*
 * Runs scan_folder_into on real folder trees made under a temporary folder and compares the stored
 * records with what the tree should give. A Scan ties the record list, the set of seen paths and a
 * tick counter to one sink, so a test builds its tree, runs the scan and then reads the results
 * from the same object. Where order matters, listing_order walks the same tree with plain
 * directory calls to supply the expected list. The tree has to be complete before either walk
 * starts, since both depend on the order in which the file system lists it.
 */
#include "library/folder_scan.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/capability.h>
#include <sys/syscall.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace djv {
namespace {

namespace fs = std::filesystem;

// Each file's folders carry its own prefix, to tell them apart in /tmp.
struct TempDir : test::TempDir {
    TempDir() : test::TempDir("djv-scan") {}
};

// Stream errors are not checked here, so a file that could not be made shows up later as a wrong
// count. The content is one byte and no real audio.
void touch(const std::string& path) { std::ofstream(path, std::ios::binary) << "x"; }

// ASSERT_EQ returns from this helper alone: after a failure the calling test is marked failed but
// carries on.
void make_dir(const std::string& path) { ASSERT_EQ(::mkdir(path.c_str(), 0755), 0) << path; }

// The sink is built from database and seen, so both must be declared before it. The tick callback
// captures this, so a copied Scan would go on counting in the original.
struct Scan {
    Library database;
    PathSet seen;
    int ticks = 0;
    LibrarySink sink{database, seen, [this] { ++ticks; }};

    // Gives the number of records added, which is less than the number of audio files found when
    // some paths are known already.
    std::size_t run(const std::string& root) { return scan_folder_into(root, sink); }
    // Keeps the order in which records were stored, so comparing this list also checks the order
    // of the walk.
    std::vector<std::string> paths() const {
        std::vector<std::string> out;
        for (const auto& t : database.tracks()) out.push_back(t.path);
        return out;
    }
};

// The order a plain recursive listing gives: a folder's audio files in
// listing order, then each sub-folder in listing order.
void listing_order(const std::string& folder, std::vector<std::string>& out) {
    DIR* dir = ::opendir(folder.c_str());
    // A folder that cannot be opened adds nothing and the recursion carries on with the next one.
    if (!dir) return;
    // readdir mixes files and folders, so they are gathered apart. Descending after closedir also
    // keeps just one directory handle open at a time, however deep the tree is.
    std::vector<std::string> files, folders;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st;
        const std::string full = folder + "/" + name;
        // lstat reports a link as a link, which is neither a folder nor a regular file below, so
        // links are left out. The scan does count links to files, so this helper fits trees
        // without links.
        if (::lstat(full.c_str(), &st) != 0) continue;
        // The name check is the library's own, so a comparison with this list tests order and
        // completeness; which extensions count is tested by FolderScanExtension.
        if (S_ISDIR(st.st_mode))
            folders.push_back(full);
        else if (S_ISREG(st.st_mode) && is_audio_file_name(name))
            files.push_back(full);
    }
    ::closedir(dir);
    // A listing of z/, b.mp3, a/, c.mp3 gives b.mp3 and c.mp3, then everything below z, then
    // everything below a.
    out.insert(out.end(), files.begin(), files.end());
    for (const auto& f : folders) listing_order(f, out);
}

TEST(FolderScan, FollowsListingOrderOwnFilesFirst) {
    TempDir tmp;
    // Enough names per folder that the file system's listing order differs
    // from creation and from sorted order.
    std::mt19937 rng(7);
    // The seed is fixed and mt19937 gives the same sequence everywhere, so each run makes the same
    // names.
    std::vector<std::string> folders = {tmp.path()};
    for (int level = 0; level < 3; ++level) {
        std::vector<std::string> next;
        for (const auto& f : folders) {
            for (int i = 0; i < 4; ++i) {
                // Numbers below 1000 can repeat. mkdir then fails and the name is not pushed
                // again, so no folder is filled twice.
                const std::string sub = f + "/Folder " + std::to_string(rng() % 1000);
                if (::mkdir(sub.c_str(), 0755) == 0) next.push_back(sub);
            }
            // A repeated number just rewrites the same file. With 1 + 4 + 16 folders at most,
            // there can be up to 252 songs; the exact number is taken from the listing.
            for (int i = 0; i < 12; ++i) touch(f + "/Artist " + std::to_string(rng() % 100000) + " - Title.mp3");
            touch(f + "/cover.jpg");
        }
        // The folders made in the last round get no files, so the scan also passes through empty
        // ones.
        folders = std::move(next);
    }

    std::vector<std::string> expected;
    listing_order(tmp.path(), expected);
    ASSERT_GT(expected.size(), 100u);

    Scan scan;
    EXPECT_EQ(scan.run(tmp.path()), expected.size());
    EXPECT_EQ(scan.paths(), expected);
    EXPECT_GT(scan.ticks, 0);
    EXPECT_EQ(scan.seen.size(), expected.size());
}

TEST(FolderScan, RecordComesFromFileName) {
    TempDir tmp;
    make_dir(tmp.path() + "/Sub");
    touch(tmp.path() + "/Sub/Daft Punk - One More Time (Radio Edit).MP3");
    touch(tmp.path() + "/.Song.mp3");

    Scan scan;
    ASSERT_EQ(scan.run(tmp.path()), 2u);
    // The root's own file comes before anything in Sub, although Sub was filled first.
    const auto& own = scan.database[0];
    EXPECT_EQ(own.path, tmp.path() + "/.Song.mp3");
    // Without " - " in the name there is no artist to split off, so the whole name before the
    // extension becomes the title.
    EXPECT_EQ(own.artist, "Unknown");
    EXPECT_EQ(own.title, ".Song");
    EXPECT_EQ(own.search_key, "song");
    const auto& sub = scan.database[1];
    EXPECT_EQ(sub.path, tmp.path() + "/Sub/Daft Punk - One More Time (Radio Edit).MP3");
    EXPECT_EQ(sub.artist, "Daft Punk");
    EXPECT_EQ(sub.title, "One More Time (Radio Edit)");
    EXPECT_EQ(sub.bpm, "");
    EXPECT_EQ(sub.key, "");
}

TEST(FolderScan, SkipsTheAppleDoubleTwinsOfAnExfatDrive) {
    // What macOS leaves on a drive formatted for Windows: a 4 KB "._" twin of
    // metadata beside every song, in every folder.
    TempDir tmp;
    make_dir(tmp.path() + "/House");
    for (const char* name : {"/Daft Punk - Da Funk.mp3", "/._Daft Punk - Da Funk.mp3", "/House/Robyn - Honey.flac",
                             "/House/._Robyn - Honey.flac", "/._House"}) {
        // Songs and twins get identical content, so the name is the one thing that can tell them
        // apart.
        std::ofstream(tmp.path() + name, std::ios::binary) << std::string(4096, '\0');
    }
    Scan scan;
    EXPECT_EQ(scan.run(tmp.path()), 2u);
    EXPECT_EQ(scan.paths(), (std::vector<std::string>{tmp.path() + "/Daft Punk - Da Funk.mp3",
                                                      tmp.path() + "/House/Robyn - Honey.flac"}));
}

struct ExtensionCase {
    const char* name;
    bool counts;
};

class FolderScanExtension : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(FolderScanExtension, CountsOnlyAudio) {
    TempDir tmp;
    // The file is alone in a new folder, so the count is 1 or 0 by its name.
    touch(tmp.path() + "/" + GetParam().name);
    Scan scan;
    EXPECT_EQ(scan.run(tmp.path()), GetParam().counts ? 1u : 0u) << GetParam().name;
}

// Case is ignored and the last extension decides, so "a.mp3.part" fails, as does "a.mp3 " with its
// trailing space. One leading dot is allowed, but "._" is not, and ".mp3" has nothing before its
// extension.
INSTANTIATE_TEST_SUITE_P(Names, FolderScanExtension,
                         ::testing::Values(ExtensionCase{"a.mp3", true}, ExtensionCase{"a.MP3", true},
                                           ExtensionCase{"a.Flac", true}, ExtensionCase{"a.m4a", true},
                                           ExtensionCase{"a.wav", true}, ExtensionCase{"a.aiff", true},
                                           ExtensionCase{"._Song.mp3", false}, ExtensionCase{".Song.mp3", true},
                                           ExtensionCase{"a.aif", true}, ExtensionCase{"b.AIF", true},
                                           ExtensionCase{"a.ogg", false}, ExtensionCase{"a.mp3.part", false},
                                           ExtensionCase{".mp3", false}, ExtensionCase{"mp3", false},
                                           ExtensionCase{"a.mp3 ", false}));

TEST(FolderScan, RootWithTrailingSeparatorGivesSinglePaths) {
    TempDir tmp;
    make_dir(tmp.path() + "/Sub");
    touch(tmp.path() + "/a.mp3");
    touch(tmp.path() + "/Sub/b.mp3");
    Scan scan;
    // Plain joining would give "//a.mp3", a different string from the path stored by a scan of the
    // same root without the slash.
    ASSERT_EQ(scan.run(tmp.path() + "/"), 2u);
    EXPECT_EQ(scan.paths(), (std::vector<std::string>{tmp.path() + "/a.mp3", tmp.path() + "/Sub/b.mp3"}));
}

TEST(FolderScan, SecondScanAddsNothingAndKnownPathsAreSkipped) {
    TempDir tmp;
    touch(tmp.path() + "/a.mp3");
    touch(tmp.path() + "/b.mp3");
    touch(tmp.path() + "/cover.jpg");
    Scan scan;
    // A record read earlier from a DJ database under the same path wins.
    scan.sink.add(LibraryTrack{"DB", "Song", tmp.path() + "/b.mp3", "128", "8A", "dbsong"});
    // Audio files found are counted whether they were added or known.
    std::size_t found = 0;
    // Only a.mp3 is new, so 1 is returned, while found is 2 because b.mp3 counts too; cover.jpg is
    // in neither number.
    EXPECT_EQ(scan_folder_into(tmp.path(), scan.sink, &found), 1u);
    EXPECT_EQ(found, 2u);
    found = 0;
    EXPECT_EQ(scan_folder_into(tmp.path(), scan.sink, &found), 0u);
    EXPECT_EQ(found, 2u);
    ASSERT_EQ(scan.database.size(), 2u);
    EXPECT_EQ(scan.database[0].bpm, "128");
    EXPECT_EQ(scan.database[1].path, tmp.path() + "/a.mp3");
}

TEST(FolderScan, MissingRootAddsNothing) {
    Scan scan;
    EXPECT_EQ(scan.run("/nonexistent/djv/folder"), 0u);
    EXPECT_EQ(scan.run(""), 0u);
    // Starts at a value other than 0, to show that the scan resets it even when the root cannot be
    // opened.
    std::size_t found = 5;
    EXPECT_EQ(scan_folder_into("/nonexistent/djv/folder", scan.sink, &found), 0u);
    EXPECT_EQ(found, 0u);
}

TEST(FolderScan, LinksToFoldersAreNotFollowedAndLoopsEnd) {
    TempDir tmp;
    const std::string& r = tmp.path();
    make_dir(r + "/Real");
    make_dir(r + "/Other");
    touch(r + "/Real/song.mp3");
    touch(r + "/Other/elsewhere.mp3");
    ASSERT_EQ(::symlink("..", (r + "/Real/up").c_str()), 0);                // loop to the parent
    ASSERT_EQ(::symlink(r.c_str(), (r + "/Real/root.mp3").c_str()), 0);     // folder link, audio name
    ASSERT_EQ(::symlink("self.mp3", (r + "/self.mp3").c_str()), 0);         // link to itself
    ASSERT_EQ(::symlink("missing.mp3", (r + "/dangling.mp3").c_str()), 0);  // points at nothing
    ASSERT_EQ(::symlink("../Other", (r + "/Real/other-link").c_str()), 0);
    // A link to a file counts as that file, under the link's own path.
    ASSERT_EQ(::symlink("Real/song.mp3", (r + "/linked song.mp3").c_str()), 0);

    Scan scan;
    // The song in Real, the one in Other and the file link make three. The linked song counts
    // twice because it has two paths; the songs behind folder links are reached once, by their
    // real folders.
    EXPECT_EQ(scan.run(r), 3u);
    auto paths = scan.paths();
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths,
              (std::vector<std::string>{r + "/Other/elsewhere.mp3", r + "/Real/song.mp3", r + "/linked song.mp3"}));
}

TEST(FolderScan, ChosenFolderMayBeALink) {
    TempDir tmp;
    make_dir(tmp.path() + "/Music");
    touch(tmp.path() + "/Music/a.mp3");
    ASSERT_EQ(::symlink("Music", (tmp.path() + "/Link").c_str()), 0);
    Scan scan;
    // A link given as the root is followed, unlike folder links met below it, and the records keep
    // the link's name in their paths.
    ASSERT_EQ(scan.run(tmp.path() + "/Link"), 1u);
    EXPECT_EQ(scan.database[0].path, tmp.path() + "/Link/a.mp3");
}

#ifdef __linux__
// Root reads every folder whatever its mode; dropping the two capabilities
// that allow it (for this thread only) makes a mode-000 folder unreadable.
class WithoutFileAccessOverride {
public:
    WithoutFileAccessOverride() {
        // Version 3 splits the capability sets over two 32-bit structs, hence the arrays of two.
        // The zeroed pid in the header means the calling thread.
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        if (::syscall(SYS_capget, &header_, saved_) != 0) return;
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        const unsigned mask = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
        // Both capabilities have numbers below 32, so they sit in the first struct. The permitted
        // set is left as it was, which is what lets the destructor raise them again.
        reduced[0].effective &= ~mask;
        active_ = ::syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~WithoutFileAccessOverride() {
        if (active_) ::syscall(SYS_capset, &header_, saved_);
    }
    bool active() const { return active_; }

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
};
#endif

TEST(FolderScan, UnreadableFolderIsSkippedWithEverythingBelow) {
    TempDir tmp;
    const std::string& r = tmp.path();
    make_dir(r + "/Open");
    make_dir(r + "/Closed");
    make_dir(r + "/Closed/Inner");
    touch(r + "/Open/a.mp3");
    touch(r + "/Closed/b.mp3");
    touch(r + "/Closed/Inner/c.mp3");
    touch(r + "/z.mp3");
    // Comes last, because an ordinary user could no longer create anything inside Closed after
    // this.
    ASSERT_EQ(::chmod((r + "/Closed").c_str(), 0), 0);

    Scan scan;
    if (::geteuid() == 0) {
#ifdef __linux__
        // Lives just for this block, so the old rights are back before the results are checked and
        // the folder is cleaned up.
        WithoutFileAccessOverride guard;
        if (!guard.active()) GTEST_SKIP() << "running as root and cannot drop the override";
        scan.run(r);
#else
        GTEST_SKIP() << "running as root: every folder is readable";
#endif
    } else {
        scan.run(r);
    }
    auto paths = scan.paths();
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{r + "/Open/a.mp3", r + "/z.mp3"}));
}

// Creates `depth` nested folders named `name` below `root` without ever
// naming a long path (the chain is far deeper than the path limit).
void make_chain(const std::string& root, int depth, const char* name, const char* file_at_bottom) {
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    for (int i = 0; i < depth; ++i) {
        ASSERT_EQ(::mkdirat(fd, name, 0755), 0) << "level " << i;
        // The child is opened relative to its parent, so the parent's descriptor can be closed
        // only after this call.
        const int next = ::openat(fd, name, O_RDONLY | O_DIRECTORY);
        ::close(fd);
        ASSERT_GE(next, 0);
        fd = next;
    }
    const int file = ::openat(fd, file_at_bottom, O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(file, 0);
    ::close(file);
    ::close(fd);
}

TEST(FolderScan, TenThousandNestedLevels) {
    TempDir tmp;
    touch(tmp.path() + "/top.mp3");
    make_chain(tmp.path(), 10000, "d", "deep.mp3");

    Scan scan;
    ASSERT_EQ(scan.run(tmp.path()), 2u);
    std::string deep = tmp.path();
    // Gives 20,000 characters after the root, far above Linux's path limit of 4096, so the scan
    // must build this path without ever opening it whole.
    for (int i = 0; i < 10000; ++i) deep += "/d";
    deep += "/deep.mp3";
    EXPECT_EQ(scan.database[0].path, tmp.path() + "/top.mp3");
    EXPECT_EQ(scan.database[1].path, deep);
    EXPECT_EQ(scan.database[1].search_key, "deep");
}

TEST(FolderScan, DeepBranchingTreeKeepsOrder) {
    // Every level has a folder that goes on and two that end, so the walk
    // holds many unfinished folders at once and has to reopen some by name.
    TempDir tmp;
    std::string folder = tmp.path();
    for (int level = 0; level < 150; ++level) {
        for (const char* name : {"a", "b", "c"}) make_dir(folder + "/" + name);
        // Go on through the sub-folder listed first, so that it is visited
        // while its two siblings still wait.
        std::vector<std::string> listed;
        DIR* dir = ::opendir(folder.c_str());
        while (const dirent* e = ::readdir(dir))
            if (e->d_name[0] != '.') listed.push_back(e->d_name);
        ::closedir(dir);
        ASSERT_EQ(listed.size(), 3u);
        touch(folder + "/" + listed[1] + "/" + std::to_string(level) + "b.mp3");
        touch(folder + "/" + listed[2] + "/" + std::to_string(level) + "c.mp3");
        touch(folder + "/" + std::to_string(level) + ".mp3");
        // Three files per level over 150 levels give 450. The waiting siblings are visited from
        // the deepest level back up to level 0.
        folder += "/" + listed[0];
    }
    std::vector<std::string> expected;
    listing_order(tmp.path(), expected);
    ASSERT_EQ(expected.size(), 450u);

    Scan scan;
    EXPECT_EQ(scan.run(tmp.path()), 450u);
    EXPECT_EQ(scan.paths(), expected);
}

TEST(FolderScan, NamesThatAreNotUtf8KeepTheirBytes) {
    TempDir tmp;
    // 0xE9 followed by a space is not valid UTF-8. The path keeps the byte, while the search key
    // drops it: "cafdelmar".
    const std::string name = "Caf\xE9 - Del Mar.mp3";  // Latin-1 byte in the name
    touch(tmp.path() + "/" + name);
    Scan scan;
    ASSERT_EQ(scan.run(tmp.path()), 1u);
    const auto& t = scan.database[0];
    EXPECT_EQ(t.path, tmp.path() + "/" + name);
    EXPECT_TRUE(std::ifstream(t.path).good());  // the file opens by its record's path
    EXPECT_EQ(t.search_key, "cafdelmar");
}

}  // namespace
}  // namespace djv
