/*
 * Composes property-list XML in memory and checks which tracks the reader takes from it. The track
 * helper writes one entry, library wraps the entries in a whole file, and most tests hand that
 * text to Reader::read, which runs parse_music_xml_text. The last test goes through
 * parse_music_xml instead, with real files and the same kind of sink. A Reader remembers the paths
 * it has met, so a folder scan done first, or a second read, changes what counts as new.
 */
#include "library/music_reader.h"
#include "library/database_common.h"
#include "library/folder_scan.h"
#include "support/library_reading.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace djv {
namespace {

using Reader = test::ReaderUnderTest<parse_music_xml_text>;
using test::numbered;

// A track's dict as iTunes and the Music app write it: one key and value
// a line, the fields we read among many others. An empty `bpm` or
// `location` leaves that key out.
std::string track(int id, const std::string& name, const std::string& artist, const std::string& bpm,
                  const std::string& location) {
    // The id serves both as the key of the dict and as its Track ID. Name, artist and location go
    // in as they are, so callers must pass text already escaped for XML, such as "&amp;".
    const std::string n = std::to_string(id);
    std::string s = "\t\t<key>" + n + "</key>\n\t\t<dict>\n\t\t\t<key>Track ID</key><integer>" + n +
                    "</integer>\n\t\t\t<key>Name</key><string>" + name + "</string>\n\t\t\t<key>Artist</key><string>" +
                    artist +
                    "</string>\n\t\t\t<key>Album</key><string>An Awesome Wave</string>\n"
                    "\t\t\t<key>Kind</key><string>MPEG audio file</string>\n"
                    "\t\t\t<key>Total Time</key><integer>182674</integer>\n";
    // Only empty text leaves the key out; "0" is written as a BPM of 0.
    if (!bpm.empty()) s += "\t\t\t<key>BPM</key><integer>" + bpm + "</integer>\n";
    s += "\t\t\t<key>Date Added</key><date>2014-04-24T09:28:38Z</date>\n"
         "\t\t\t<key>Album Rating Computed</key><true/>\n"
         "\t\t\t<key>Persistent ID</key><string>20E89D1580C31363</string>\n"
         "\t\t\t<key>Track Type</key><string>File</string>\n";
    if (!location.empty()) s += "\t\t\t<key>Location</key><string>" + location + "</string>\n";
    s += "\t\t\t<key>File Folder Count</key><integer>-1</integer>\n\t\t</dict>\n";
    return s;
}

std::string library(const std::string& tracks) {
    // The parts around the tracks are bait as well: Music Folder holds a file URL, and the
    // playlist has a Name and a Track ID, yet none of them may turn into a track.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n<dict>\n"
           "\t<key>Major Version</key><integer>1</integer>\n"
           "\t<key>Application Version</key><string>1.4.5.7</string>\n"
           "\t<key>Music Folder</key><string>file:///Users/dj/Music/Music/Media/</string>\n"
           "\t<key>Tracks</key>\n\t<dict>\n" +
           tracks +
           "\t</dict>\n"
           "\t<key>Playlists</key>\n\t<array>\n\t\t<dict>\n"
           "\t\t\t<key>Name</key><string>Library</string>\n"
           "\t\t\t<key>Playlist Items</key>\n\t\t\t<array>\n"
           "\t\t\t\t<dict><key>Track ID</key><integer>180</integer></dict>\n"
           "\t\t\t</array>\n\t\t</dict>\n\t</array>\n</dict>\n</plist>\n";
}

TEST(MusicLibrary, ReadsTheTracksInTheirRealShape) {
    Reader r;
    const std::string text = library(
        track(180, "Tessellate", "alt-J", "", "file:///Users/dj/Music/Alt-J/An%20Awesome%20Wave/03%20Tessellate.mp3") +
        track(183, "Breezeblocks", "alt-J", "150", "file://localhost/G:/Music/Alt-J/04%20Breezeblocks.mp3") +
        // A character reference before the escapes, as in real files.
        track(185, "\xE2\x9D\xA6 (Ripe &amp; Ruin)", "alt-J", "0",
              "file:///Users/dj/Music/02%20%E2%9D%A6%20(Ripe%20&#38;%20Ruin).mp3") +
        // In the cloud only: no file here.
        track(187, "Something Good", "alt-J", "120", ""));
    // Four entries, three tracks: the one without a Location is left out.
    ASSERT_EQ(r.read(text), 3u);
    ASSERT_EQ(r.database.size(), 3u);

    const LibraryTrack a = r.database[0];
    EXPECT_EQ(a.artist, "alt-J");
    EXPECT_EQ(a.title, "Tessellate");
    EXPECT_EQ(a.path, "/Users/dj/Music/Alt-J/An Awesome Wave/03 Tessellate.mp3");
    EXPECT_EQ(a.bpm, "");
    // These files have no field for the musical key, so it stays empty.
    EXPECT_EQ(a.key, "");
    EXPECT_EQ(a.search_key, database_search_key("alt-J", "Tessellate", a.path));

    // The scheme, the host and the slash before the drive letter are gone, and the separators are
    // backslashes.
    EXPECT_EQ(r.database[1].path, "G:\\Music\\Alt-J\\04 Breezeblocks.mp3");
    EXPECT_EQ(r.database[1].bpm, "150");

    EXPECT_EQ(r.database[2].title, "\xE2\x9D\xA6 (Ripe & Ruin)");
    // Two decodings in turn: XML makes "&#38;" into "&", then the percent escapes give the spaces
    // and the three bytes of the symbol.
    EXPECT_EQ(r.database[2].path, "/Users/dj/Music/02 \xE2\x9D\xA6 (Ripe & Ruin).mp3");
    // A BPM of 0 reads as no tempo, just like a missing one.
    EXPECT_EQ(r.database[2].bpm, "");
}

TEST(MusicLibrary, OnlyTheTracksDictCountsAndValuesOfTheirKindOnly) {
    Reader r;
    const std::string text =
        "<plist version=\"1.0\"><dict>"
        // A "Tracks" inside something else, and a top key that is not Tracks.
        "<key>Other</key><dict><key>1</key><dict><key>Location</key><string>file:///m/other.mp3</string></dict></dict>"
        "<key>Tracks</key><dict>"
        "<key>1</key><dict><key>Name</key><string>A<![CDATA[ & B]]></string>"
        "<key>Artist</key><true/><key>BPM</key><string>128</string>"
        "<key>Location</key><string>file:///m/1.mp3</string></dict>"
        "<key>2</key><dict><key>Location</key><data>ZmlsZTovLy9tLzIubXAz</data><key>Name</key><string>x</string></dict>"
        "<key>3</key><dict><key>Location</key>\n<string>file:///m/3.mp3</string><key>Name</key><string>Line\r\nbreak</"
        "string></dict>"
        "</dict></dict></plist>";
    // Tracks 1 and 3 count. Track 2 has its Location in a data element rather than a string, so it
    // has no path, and the entry under "Other" lies outside Tracks.
    ASSERT_EQ(r.read(text), 2u);
    // Plain text and the CDATA section after it join into one value.
    EXPECT_EQ(r.database[0].title, "A & B");
    EXPECT_EQ(r.database[0].artist, "");  // <true/> is no name
    // The tempo is accepted from a string element too, not only from an integer.
    EXPECT_EQ(r.database[0].bpm, "128");
    EXPECT_EQ(r.database[1].path, "/m/3.mp3");
    // XML turns a carriage return and line feed into a single line feed.
    EXPECT_EQ(r.database[1].title, "Line\nbreak");
}

TEST(MusicLibrary, APathTheFolderScanKnowsFillsItsTempoOnly) {
    test::TempDir dir("djv-music");
    const std::string music = dir.file("Music");
    std::filesystem::create_directories(music);
    std::ofstream(music + "/Robyn - Dancing On My Own.mp3") << "ID3";
    Reader r;
    // The scan comes first so that the XML meets a path already in the database.
    ASSERT_EQ(scan_folder_into(music, r.sink), 1u);
    const LibraryTrack scanned = r.database[0];
    const std::string text = library(
        track(1, "Dancing On My Own", "Robyn", "117", "file://" + music + "/Robyn%20-%20Dancing%20On%20My%20Own.mp3") +
        track(2, "Waves", "Mr. Probz", "90", "file:///m/waves.mp3"));
    // Waves is the one new track; the other only gains its tempo.
    EXPECT_EQ(r.read(text), 1u);
    ASSERT_EQ(r.database.size(), 2u);
    EXPECT_EQ(r.database[0].artist, scanned.artist);
    EXPECT_EQ(r.database[0].title, scanned.title);
    EXPECT_EQ(r.database[0].bpm, "117");
    EXPECT_EQ(r.read(text), 0u);
}

TEST(MusicLibrary, ADamagedFileKeepsTheTracksBeforeTheDamage) {
    std::string tracks;
    for (int i = 0; i < 6; ++i) tracks += track(i, numbered("T", i, ""), "A", "120", numbered("file:///m/", i, ".mp3"));
    const std::string whole = library(tracks);
    // Ids start at 0, so key 3 opens the fourth track and three whole ones stand before it.
    const std::size_t fourth = whole.find("<key>3</key>");
    // Four kinds of damage within the fourth track: a cut in the closing tag of its Name, a cut
    // just before the Location value, a closing plist tag while inner elements are still open, and
    // an entity that is not defined.
    for (const std::string& damaged :
         {whole.substr(0, fourth + 100), whole.substr(0, whole.find("<key>Location", fourth) + 20),
          whole.substr(0, fourth + 100) + "</plist>",
          whole.substr(0, whole.find("T3</string>")) + "T3 &bogus;" + whole.substr(whole.find("T3</string>") + 2)}) {
        // A new reader for each text, since a shared one would know the three paths after the
        // first round and add nothing.
        Reader r;
        // The fourth track is dropped whole, even where its Name could still be read.
        EXPECT_EQ(r.read(damaged), 3u);
        for (std::size_t i = 0; i < r.database.size(); ++i) EXPECT_EQ(r.database[i].path, numbered("/m/", i, ".mp3"));
    }
}

TEST(MusicLibrary, ReadsTheFileInPiecesAndRefusesWhatIsNoRegularFile) {
    test::TempDir dir("djv-music");
    std::string tracks;
    for (int i = 0; i < 2500; ++i)
        tracks += track(i, "Title " + std::to_string(i), "Art\xC3\xAFst", "124",
                        "file:///Users/dj/Music/S%C3%B8ng%20" + std::to_string(i) + ".m4a");
    const std::string text = library(tracks);
    // Guards the test itself: the text has to be larger than 1 MiB to be worth reading in pieces.
    ASSERT_GT(text.size(), std::size_t(1) << 20);
    const std::string file = dir.file("Library.xml");
    // The unnamed stream is closed at the end of this statement, so the whole text is on disk
    // before the parser opens the file.
    std::ofstream(file, std::ios::binary) << text;
    Reader from_file;
    EXPECT_EQ(parse_music_xml(file, from_file.sink), 2500u);
    // The last track shows that none was lost or garbled on the way, and that an escaped two-byte
    // character came through.
    EXPECT_EQ(from_file.database[2499].path, "/Users/dj/Music/S\xC3\xB8ng 2499.m4a");
    EXPECT_EQ(from_file.database[2499].title, "Title 2499");

    const std::string pipe = dir.file("pipe.xml");
    // Nobody writes to this pipe, so a plain blocking open for reading would never return.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    Reader r;
    EXPECT_EQ(parse_music_xml(pipe, r.sink), 0u);
    EXPECT_EQ(parse_music_xml(dir.path(), r.sink), 0u);
    EXPECT_EQ(parse_music_xml(dir.file("missing.xml"), r.sink), 0u);
    // One reader served all three refusals, so this covers the pipe, the directory and the missing
    // file together.
    EXPECT_TRUE(r.database.empty());
}

}  // namespace
}  // namespace djv
