// Auto-link from Downloads: which files count as recent downloads, and which
// entries they link.

#include "outputs/core/auto_link.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

namespace djv {
namespace {

namespace fs = std::filesystem;

// Checks the two halves of linking downloads: finding recent audio files in a folder, and giving
// them to tracklist entries that have no file. The scan tests create real files whose times are
// set relative to this fixed moment, which is also passed in as the current time, so ages are
// exact and don't depend on the clock. Each file found carries a path, a comparison key and a file
// name. The link tests build such records by hand and check which entries of the list, changed in
// place, received a path.
constexpr std::int64_t kNow = 1'800'000'000;

// Writes the file first and sets its times afterwards, because writing would move the modification
// time. The nanoseconds are added to the moment, so they make the file slightly newer, not older.
void place(const std::string& path, std::int64_t age_seconds, long nsec = 0) {
    std::ofstream(path, std::ios::binary) << "audio";
    const struct timespec t = {static_cast<time_t>(kNow - age_seconds), nsec};
    const struct timespec times[2] = {t, t};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// Keeps the order of the scan, which the test compares as well.
std::vector<std::string> names_of(const std::vector<RecentDownload>& found) {
    std::vector<std::string> names;
    for (const auto& f : found) names.push_back(f.filename);
    return names;
}

// Results are grouped by extension, mp3, m4a, wav, aiff and then flac, whatever the age: "b.m4a"
// is newer than "a.mp3" but comes after it.
TEST(RecentDownloads, OnlyFilesOfTheLastTwoDaysDirectlyInsideInPatternOrder) {
    test::TempDir dl("djv-dl");
    place(dl.file("b.m4a"), 60);
    place(dl.file("a.mp3"), 3600);
    place(dl.file("c.flac"), 47 * 3600);
    place(dl.file("old.mp3"), 49 * 3600);
    place(dl.file("edge.mp3"), kRecentDownloadSeconds);  // exactly at the limit: not later
    place(dl.file("just.wav"), kRecentDownloadSeconds - 1);
    place(dl.file("SONG.MP3"), 60);  // case counts here
    place(dl.file(".hidden.mp3"), 60);
    place(dl.file("notes.txt"), 60);
    place(dl.file("x.aif"), 60);
    place(dl.file("y.aiff"), 60);
    fs::create_directories(dl.file("Album"));
    place(dl.file("Album/inside.mp3"), 60);
    fs::create_directories(dl.file("folder.mp3"));

    const auto found = list_recent_downloads(dl.path(), kNow, /*ignore_case=*/false);
    ASSERT_TRUE(found);
    EXPECT_EQ(names_of(*found), (std::vector<std::string>{"a.mp3", "b.m4a", "just.wav", "y.aiff", "c.flac"}));
    EXPECT_EQ((*found)[0].path, dl.file("a.mp3"));
    // The key is made from the whole file name, extension included, with the dot dropped.
    EXPECT_EQ((*found)[0].key, "amp3");

    const auto any_case = list_recent_downloads(dl.path(), kNow, /*ignore_case=*/true);
    ASSERT_TRUE(any_case);
    // Ignoring case adds only "SONG.MP3" to the five; "x.aif" still fits no pattern.
    EXPECT_EQ(any_case->size(), 6u);

    // A second past the limit by a nanosecond counts.
    test::TempDir fine("djv-dl");
    // Same age in seconds as "edge.mp3" above, which was left out, so the comparison must include
    // the nanoseconds.
    place(fine.file("n.mp3"), kRecentDownloadSeconds, 1);
    EXPECT_EQ(list_recent_downloads(fine.path(), kNow, false)->size(), 1u);
}

// One dangling link makes the whole scan return no value, even with a good file beside it. A
// folder that doesn't exist is a different case and gives an empty list.
TEST(RecentDownloads, ALinkThatLeadsNowhereEndsTheScan) {
    test::TempDir dl("djv-dl");
    place(dl.file("a.mp3"), 60);
    ASSERT_EQ(::symlink(dl.file("gone.mp3").c_str(), dl.file("b.mp3").c_str()), 0);
    EXPECT_EQ(list_recent_downloads(dl.path(), kNow, false), std::nullopt);
    EXPECT_TRUE(list_recent_downloads(dl.file("no-such-folder"), kNow, false)->empty());
}

// The pattern is an ending with at least one character before it, and a single space is enough. A
// name shorter than the ending must simply not fit.
TEST(RecentDownloads, PatternsFitAsTheFileManagerWould) {
    EXPECT_TRUE(fits_download_pattern("a.mp3", ".mp3", false));
    EXPECT_TRUE(fits_download_pattern(" .mp3", ".mp3", false));
    EXPECT_FALSE(fits_download_pattern(".mp3", ".mp3", false));
    EXPECT_FALSE(fits_download_pattern("a.MP3", ".mp3", false));
    EXPECT_TRUE(fits_download_pattern("a.MP3", ".mp3", true));
    EXPECT_FALSE(fits_download_pattern("a.mp3x", ".mp3", true));
    EXPECT_FALSE(fits_download_pattern("mp3", ".mp3", true));
}

// An entry is linked when its key is contained in the key of a file, and the files are tried in
// their given order. "12." is enough to find "track12mp3".
TEST(AutoLink, LinksByKeyContainmentFirstFileWins) {
    const std::vector<RecentDownload> downloads = {
        {"/dl/Daft Punk - One More Time.mp3", "dapunkonemoretimemp3", "Daft Punk - One More Time.mp3"},
        {"/dl/Track 12.mp3", "track12mp3", "Track 12.mp3"},
        {"/dl/One More Time.m4a", "onemoretimem4a", "One More Time.m4a"},
    };
    std::vector<TracklistEntry> list;
    list.push_back(TracklistEntry::unmatched("Daft Punk - One More Time"));
    list.push_back(TracklistEntry::unmatched("01. Daft Punk - One More Time"));  // numbering stays: no link
    list.push_back(TracklistEntry::unmatched("12."));
    list.push_back(TracklistEntry::unmatched("x"));  // key too short
    // Shares its words with the first file, but in another order and with more text, so its key
    // isn't contained in any file's key.
    list.push_back(TracklistEntry::unmatched("One More Time Daft Punk Remix Extended Edition mp3"));
    // Already has a library file and keeps it, although its request would fit two of the
    // downloads.
    list.push_back(TracklistEntry::matched(
        "One More Time", {Candidate{LibraryTrack{"DP", "OMT", "/m/omt.mp3", "122", "6A", "dpomt"}, 90}}));
    list.push_back(TracklistEntry::blocked("One More Time"));
    ordered_json loaded = TracklistEntry::unmatched("One More Time").to_json();
    // An extra member added at the end, to show that linking leaves it in place.
    loaded["bpm"] = "128";
    list.push_back(TracklistEntry(loaded));

    // Entries 0, 2 and 7 are linked.
    EXPECT_EQ(auto_link_downloads(list, downloads), 3u);
    EXPECT_EQ(list[0].path, "/dl/Daft Punk - One More Time.mp3");
    EXPECT_EQ(list[0].text("artist"), "Auto-Linked");
    EXPECT_EQ(list[0].text("title"), "Daft Punk - One More Time.mp3");
    EXPECT_FALSE(list[1].is_linked());
    EXPECT_EQ(list[2].path, "/dl/Track 12.mp3");
    EXPECT_FALSE(list[3].is_linked());
    EXPECT_FALSE(list[4].is_linked());
    EXPECT_EQ(list[5].path, "/m/omt.mp3");
    EXPECT_FALSE(list[6].is_linked());
    // The loaded entry keeps its order and extra members; one file may serve
    // several requests.
    EXPECT_EQ(list[7].path, "/dl/Daft Punk - One More Time.mp3");
    EXPECT_EQ(list[7].text("bpm"), "128");
    std::vector<std::string> keys;
    // Kept in a variable because the iterators of the loop must belong to one object that outlives
    // it.
    const auto object = list[7].to_json();
    for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "type", "path", "artist", "title", "original", "possible_matches",
                                              "bpm"}));
}

// The key "macarena" is contained in that of the file, so only the block keeps the entry from
// being linked. Comparing the full JSON also rules out a changed member.
TEST(AutoLink, ABlockedEntryStaysUnlinkedAndItsShapeUntouched) {
    std::vector<TracklistEntry> list{TracklistEntry::blocked("Macarena")};
    const ordered_json before = list[0].to_json();
    EXPECT_EQ(auto_link_downloads(list, {{"/dl/Macarena.mp3", "macarenamp3", "Macarena.mp3"}}), 0u);
    EXPECT_EQ(list[0].to_json(), before);
}

}  // namespace
}  // namespace djv
