/*
 * Checks the M3U8 writer against exact text and the reader against a file with mixed line endings
 * and foreign tags. The format is line based, so the writer must keep line breaks out of names and
 * leave out tracks whose path contains one, while the reader ties each info line to the next path.
 */
#include "outputs/core/m3u8.h"

#include "support/playlist_samples.h"

#include <gtest/gtest.h>

namespace djv {
namespace {

TEST(WriteM3u8, WritesNameLengthsAndPaths) {
    EXPECT_EQ(write_m3u8("Smith & Jones \"Wedding\"", test::sample_playlist()),
              "#EXTM3U\n"
              "#PLAYLIST:Smith & Jones \"Wedding\"\n"
              "#EXTINF:261,Beyoncé - Halo\n"
              "C:\\Música\\Beyoncé - Halo.mp3\n"
              "#EXTINF:-1,AC/DC - T.N.T. \"Live\" & 'Loud' <Edit>\n"
              "/Users/dj/Music/Rock & Roll/AC_DC - T.N.T..mp3\n"
              "#EXTINF:270,Sigur Rós - Hoppípolla\n"
              "/Volumes/USB Stick/Sigur Rós/Hoppípolla.flac\n");
}

TEST(WriteM3u8, KeepsEveryTrackOnItsOwnTwoLines) {
    // A line break in a path cannot be replaced without naming another file, so the first track is
    // left out whole. In an artist or title it simply becomes a space.
    const std::vector<PlaylistTrack> tracks = {
        {"/m/line\nbreak.mp3", "A", "Left out", "", "", std::nullopt, std::nullopt},
        {"/m/Caf\xE9.mp3", "Two\nLines", "Tab\there \xFF", "", "", std::nullopt, 7},
    };
    EXPECT_FALSE(m3u8_can_hold(tracks[0]));
    EXPECT_TRUE(m3u8_can_hold(tracks[1]));
    // CR and LF are replaced one by one, hence two spaces in "Set  2". The path keeps its lone
    // \xE9 byte, because it must still name the file on disk.
    EXPECT_EQ(write_m3u8("Set\r\n2", tracks),
              "#EXTM3U\n"
              "#PLAYLIST:Set  2\n"
              "#EXTINF:7,Two Lines - Tab here \n"
              "/m/Caf\xE9.mp3\n");
    // With an empty name there is no #PLAYLIST line.
    EXPECT_EQ(write_m3u8("", {}), "#EXTM3U\n");
}

TEST(ReadM3u8, ReadsPathsWithTheirLengthsAndNames) {
    const std::vector<PlaylistTrack> tracks = read_m3u8(
        "\xEF\xBB\xBF#EXTM3U\r\n"
        "#PLAYLIST:Friday\r\n"
        "#EXTINF:261,Beyoncé - Halo - Live\r\n"
        "C:\\Música\\Halo.mp3\r\n"
        "\r\n"
        "/Users/dj/no info.mp3\n"
        "#EXTINF:-1,Just a title\n"
        "#EXTVDJ:<artist>x</artist>\n"
        "/Volumes/USB/b.flac");
    ASSERT_EQ(tracks.size(), 3u);
    EXPECT_EQ(tracks[0].path, "C:\\Música\\Halo.mp3");
    EXPECT_EQ(tracks[0].length_seconds, 261);
    EXPECT_EQ(tracks[0].artist, "Beyoncé");
    // The split falls on the first " - ", so later ones stay in the title.
    EXPECT_EQ(tracks[0].title, "Halo - Live");
    EXPECT_EQ(tracks[1].path, "/Users/dj/no info.mp3");
    // The info line was used up by the track before; it must not carry over to a path that has
    // none.
    EXPECT_FALSE(tracks[1].length_seconds);
    EXPECT_EQ(tracks[1].title, "");
    EXPECT_EQ(tracks[2].path, "/Volumes/USB/b.flac");
    // A length of -1 means unknown and is read as no length.
    EXPECT_FALSE(tracks[2].length_seconds);
    // The #EXTVDJ line in between does not discard the pending info, and the last path counts
    // without a line break after it.
    EXPECT_EQ(tracks[2].title, "Just a title");
    EXPECT_TRUE(read_m3u8("#EXTM3U\n").empty());
}

}  // namespace
}  // namespace djv
