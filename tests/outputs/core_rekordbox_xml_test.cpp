/*
 * Pins the rekordbox XML export to exact text: a collection of numbered tracks, then one playlist
 * that refers to them by number. Each path becomes a file address through rekordbox_location,
 * which is also tested on its own. A file that occurs several times in the set is stored once and
 * referred to repeatedly.
 */
#include "outputs/core/rekordbox_xml.h"

#include "support/playlist_samples.h"

#include <gtest/gtest.h>

namespace djv {
namespace {

TEST(WriteRekordboxXml, WritesTheCollectionAndOnePlaylistOfIt) {
    // Each TrackID must agree with the Key in the playlist below. Tempo is written with two
    // decimals, so 126.5 becomes 126.50, and an unknown size, length, tempo or key leaves its
    // attribute out instead of writing it empty.
    EXPECT_EQ(write_rekordbox_xml("Smith & Jones \"Wedding\"", test::sample_playlist()),
              R"(<?xml version="1.0" encoding="UTF-8"?>
<DJ_PLAYLISTS Version="1.0.0">
  <PRODUCT Name="DJ Vantorel" Company="DJ Vantorel"/>
  <COLLECTION Entries="3">
    <TRACK TrackID="1" Name="Halo" Artist="Beyoncé" Size="5120000" TotalTime="261" AverageBpm="80.00" Location="file://localhost/C:/M%C3%BAsica/Beyonc%C3%A9%20-%20Halo.mp3" Tonality="Ebm"/>
    <TRACK TrackID="2" Name="T.N.T. &quot;Live&quot; &amp; &apos;Loud&apos; &lt;Edit&gt;" Artist="AC/DC" AverageBpm="126.50" Location="file://localhost/Users/dj/Music/Rock%20%26%20Roll/AC_DC%20-%20T.N.T..mp3" Tonality="8A"/>
    <TRACK TrackID="3" Name="Hoppípolla" Artist="Sigur Rós" Size="33000000" TotalTime="270" Location="file://localhost/Volumes/USB%20Stick/Sigur%20R%C3%B3s/Hopp%C3%ADpolla.flac"/>
  </COLLECTION>
  <PLAYLISTS>
    <NODE Type="0" Name="ROOT" Count="1">
      <NODE Name="Smith &amp; Jones &quot;Wedding&quot;" Type="1" KeyType="0" Entries="3">
        <TRACK Key="1"/>
        <TRACK Key="2"/>
        <TRACK Key="3"/>
      </NODE>
    </NODE>
  </PLAYLISTS>
</DJ_PLAYLISTS>
)");
}

TEST(WriteRekordboxXml, AFileListedTwiceIsOneTrackNamedTwice) {
    // The first and third tracks share a path, which makes them one collection entry.
    const std::vector<PlaylistTrack> tracks = {
        {"/m/a.mp3", "A", "One", "", "", std::nullopt, std::nullopt},
        {"/m/b.mp3", "B", "Two", "", "", std::nullopt, std::nullopt},
        {"/m/a.mp3", "A", "One", "", "", std::nullopt, std::nullopt},
    };
    const std::string file = write_rekordbox_xml("Gig", tracks);
    // The two counts differ on purpose: the collection counts distinct files, 2, while the
    // playlist counts places in the set, 3.
    EXPECT_NE(file.find("<COLLECTION Entries=\"2\">"), std::string::npos) << file;
    // The third place points back to track 1, so the repeat keeps its position. The search text
    // includes the indentation, so a change in layout fails here as well.
    EXPECT_NE(file.find("Entries=\"3\">\n"
                        "        <TRACK Key=\"1\"/>\n"
                        "        <TRACK Key=\"2\"/>\n"
                        "        <TRACK Key=\"1\"/>\n"),
              std::string::npos)
        << file;
}

TEST(RekordboxLocation, IsAFileAddressOfThePath) {
    struct Case {
        const char* path;
        const char* location;
    };
    // Escaping works byte by byte: ü is two bytes in UTF-8 and gives %C3%BC, while a lone \xE9
    // gives %E9. Slashes and the drive colon stay as they are, backslashes turn into slashes, and
    // a path without a leading slash gets one after the host.
    const Case cases[] = {
        {"/Users/dj/Music/a b.mp3", "file://localhost/Users/dj/Music/a%20b.mp3"},
        {"C:\\Music\\Daft Punk\\Da Funk.mp3", "file://localhost/C:/Music/Daft%20Punk/Da%20Funk.mp3"},
        {"/home/dj/Müsic/100%+#?.mp3", "file://localhost/home/dj/M%C3%BCsic/100%25%2B%23%3F.mp3"},
        // Bytes that are not UTF-8 (a Linux file name) keep their value.
        {"/home/dj/Caf\xE9.mp3", "file://localhost/home/dj/Caf%E9.mp3"},
        {"Music/relative.mp3", "file://localhost/Music/relative.mp3"},
    };
    for (const Case& c : cases) EXPECT_EQ(rekordbox_location(c.path), c.location) << c.path;
}

}  // namespace
}  // namespace djv
