/*
 * Checks write_m3u, which writes a header and then, for an entry with a usable path, an #EXTINF
 * line with artist and title followed by the path. The caller chooses the line end and whether
 * paths are turned into local ones. The tests compare the complete output, so an extra or missing
 * line fails them. m3u_left_out goes with the writer: it gives the positions of linked entries
 * that cannot be written because their path holds a line break.
 */
#include "outputs/core/m3u.h"

#include <gtest/gtest.h>

namespace djv {
namespace {

TracklistEntry matched(const std::string& artist, const std::string& title, const std::string& path) {
    return TracklistEntry::matched(artist + " - " + title,
                                   {Candidate{LibraryTrack{artist, title, path, "128", "8A", "k"}, 95}});
}

// Takes the entry by value, so the caller's stays as it was. It sets the members of a link but not
// the type, so a blocked entry passed in is still blocked.
TracklistEntry linked_by_hand(TracklistEntry entry, const std::string& path) {
    entry.set("path", path);
    entry.set("artist", "Manual");
    entry.set("title", path_base_name(path));
    return entry;
}

TEST(WriteM3u, NothingLinkedGivesTheHeaderOnly) {
    EXPECT_EQ(write_m3u({}, "\n", false), "#EXTM3U\n");
    std::vector<TracklistEntry> none = {TracklistEntry::unmatched("Missing Song"), TracklistEntry::blocked("Macarena")};
    EXPECT_EQ(write_m3u(none, "\n", false), "#EXTM3U\n");
}

TEST(WriteM3u, WritesEveryEntryWithAPathInListOrder) {
    // A path that is present but empty counts as no path. Written out, it would leave an #EXTINF
    // line with no file below it.
    TracklistEntry empty_path = TracklistEntry::unmatched("Empty");
    empty_path.set("path", "");
    std::vector<TracklistEntry> entries = {
        matched("Daft Punk", "Da Funk", "/music/Daft Punk - Da Funk.mp3"),
        linked_by_hand(TracklistEntry::unmatched("Some request"), "/dl/Found It.mp3"),
        TracklistEntry::unmatched("Still missing"),
        empty_path,
        TracklistEntry::blocked("Blocked, left alone"),
        linked_by_hand(TracklistEntry::blocked("Blocked but linked"), "/dl/Chicken Dance.mp3"),
    };
    // Three of the six entries are written. Having a path decides it, not the state: the blocked
    // entry that was linked is in, the one without a path is out.
    EXPECT_EQ(write_m3u(entries, "\n", false),
              "#EXTM3U\n"
              "#EXTINF:0,Daft Punk - Da Funk\n"
              "/music/Daft Punk - Da Funk.mp3\n"
              "#EXTINF:0,Manual - Found It.mp3\n"
              "/dl/Found It.mp3\n"
              "#EXTINF:0,Manual - Chicken Dance.mp3\n"
              "/dl/Chicken Dance.mp3\n");
}

TEST(WriteM3u, EndsEveryLineWithTheGivenLineEnd) {
    std::vector<TracklistEntry> entries = {matched("A", "B", "C:\\m\\a.mp3")};
    // The given line end also closes the header and the last line, and the backslashes of the path
    // stay as they are.
    EXPECT_EQ(write_m3u(entries, "\r\n", false), "#EXTM3U\r\n#EXTINF:0,A - B\r\nC:\\m\\a.mp3\r\n");
}

TEST(WriteM3u, WritesPathsAsLocalPaths) {
    std::vector<TracklistEntry> entries = {
        matched("Beyoncé", "Halo", "file://localhost/Users/dj/Beyonc%C3%A9%20-%20Halo.mp3"),
        matched("X", "Y", "C:/Music/Rock &amp; Roll.mp3"),
        matched("Z", "W", "Users/dj/Song.mp3"),
    };
    // With the last argument true, a file URL loses its scheme and host and has its percent codes
    // decoded, &amp; becomes &, a drive path gets backslashes, and a path starting at Users gains
    // its leading slash.
    EXPECT_EQ(write_m3u(entries, "\n", true),
              "#EXTM3U\n"
              "#EXTINF:0,Beyoncé - Halo\n/Users/dj/Beyoncé - Halo.mp3\n"
              "#EXTINF:0,X - Y\nC:\\Music\\Rock & Roll.mp3\n"
              "#EXTINF:0,Z - W\n/Users/dj/Song.mp3\n");
    // The same entry with the argument false keeps its path as held, without the slash.
    EXPECT_EQ(write_m3u({entries[2]}, "\n", false), "#EXTM3U\n#EXTINF:0,Z - W\nUsers/dj/Song.mp3\n");
}

TEST(WriteM3u, WritesArtistAndTitleExactlyAsHeld) {
    TracklistEntry bare(ordered_json::parse(R"({"type": "track", "path": "/a.mp3"})"));
    TracklistEntry nulls(ordered_json::parse(R"({"path": "/b.mp3", "artist": null, "title": null})"));
    std::vector<TracklistEntry> entries = {
        matched(" Artist - With Dash ", "Title - Remix ", "/c.mp3"),
        bare,
        nulls,
    };
    // Nothing is trimmed: the space ending the artist and the one starting " - " both stay, which
    // gives two in a row. A member that is absent and one that is null both write as empty text.
    EXPECT_EQ(write_m3u(entries, "\n", false),
              "#EXTM3U\n"
              "#EXTINF:0, Artist - With Dash  - Title - Remix \n/c.mp3\n"
              "#EXTINF:0, - \n/a.mp3\n"
              "#EXTINF:0, - \n/b.mp3\n");
}

TEST(WriteM3u, LineBreaksInTagsStartNoTrackOfTheirOwn) {
    // Tags come from files and databases that anyone can write.
    std::vector<TracklistEntry> entries = {
        matched("Evil\n/home/dj/Music/Planted.mp3\n#EXTINF:0,x", "Song\r\n", "/m/evil.mp3"),
        matched("Tab\tBell\x07"
                "Del\x7f",
                "C1\xc2\x85Next\xe2\x80\xa8Line\xe2\x80\xa9Para", "/m/ctl.mp3"),
        matched("Caf\xc3\xa9 \xe2\x80\x94 Ok", "\xc2\xa0Nbsp", "/m/ok.mp3"),
        matched("Path", "Broken", "/m/new\nline.mp3"),
        matched("Path", "Return", "/m/car\rriage.mp3"),
    };
    // One space replaces one character, not one byte: \r\n gives two spaces, but U+2028, three
    // bytes long, gives one. The dash and the no-break space begin with the same bytes as the
    // characters replaced and must come through whole, so looking at lead bytes is not enough.
    EXPECT_EQ(write_m3u(entries, "\n", false),
              "#EXTM3U\n"
              "#EXTINF:0,Evil /home/dj/Music/Planted.mp3 #EXTINF:0,x - Song  \n/m/evil.mp3\n"
              "#EXTINF:0,Tab Bell Del  - C1 Next Line Para\n/m/ctl.mp3\n"
              "#EXTINF:0,Caf\xc3\xa9 \xe2\x80\x94 Ok - \xc2\xa0Nbsp\n/m/ok.mp3\n");
    // A path cannot be mended as a tag can, because with a space in place of the break it would
    // name another file. Such entries are left out entirely and reported by their index from 0.
    EXPECT_EQ(m3u_left_out(entries), (std::vector<std::size_t>{3, 4}));
    // Breaks in the tags alone do not leave an entry out, and an entry without a path is not
    // reported, as it had nothing to write.
    EXPECT_TRUE(m3u_left_out({entries[0], TracklistEntry::unmatched("x\ny")}).empty());
}

TEST(VdjPlaylistsFolder, LiesBelowHome) {
    EXPECT_EQ(vdj_playlists_folder("/home/dj"), "/home/dj/Library/Application Support/VirtualDJ/Playlists");
    // A slash at the end of the home folder is not doubled, and a home of "/" gives a path with
    // one leading slash.
    EXPECT_EQ(vdj_playlists_folder("/home/dj/"), "/home/dj/Library/Application Support/VirtualDJ/Playlists");
    EXPECT_EQ(vdj_playlists_folder("/"), "/Library/Application Support/VirtualDJ/Playlists");
}

}  // namespace
}  // namespace djv
