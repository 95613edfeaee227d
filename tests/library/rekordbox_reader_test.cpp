/*
 * Builds rekordbox XML exports as strings, parses them and checks the library records that come
 * out. One helper writes a single TRACK element and another wraps such elements into a complete
 * export with a playlist. A Reader parses the text into its own database and returns how many
 * records were added, so a second reading with the same Reader meets the records of the first.
 * Tests that need an empty start therefore make a new Reader for each input. The last test reads
 * from disk instead and compares the result with a reading of the same text from memory.
 */
#include "library/rekordbox_reader.h"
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

using Reader = test::ReaderUnderTest<parse_rekordbox_xml_text>;
using test::numbered;

// A track as rekordbox 6 exports it: every attribute present, most empty,
// its beat grid and cues as children.
std::string track(const std::string& id, const std::string& name, const std::string& artist, const std::string& bpm,
                  const std::string& tonality, const std::string& location) {
    // The arguments are pasted in unescaped, so a caller has to pass "&amp;" and percent-encoding
    // itself, and can pass broken text on purpose. The tempo is written twice, as AverageBpm and
    // in the TEMPO child.
    return "    <TRACK TrackID=\"" + id + "\" Name=\"" + name + "\" Artist=\"" + artist +
           "\" Composer=\"\" Album=\"\"\n"
           "           Grouping=\"\" Genre=\"House\" Kind=\"MP3 File\" Size=\"6899624\" TotalTime=\"172\"\n"
           "           DiscNumber=\"0\" TrackNumber=\"0\" Year=\"0\" AverageBpm=\"" +
           bpm +
           "\" DateAdded=\"2023-04-09\"\n"
           "           BitRate=\"320\" SampleRate=\"44100\" Comments=\"\" PlayCount=\"0\" Rating=\"0\"\n"
           "           Location=\"" +
           location + "\" Remixer=\"\" Tonality=\"" + tonality +
           "\" Label=\"\" Mix=\"\">\n"
           "      <TEMPO Inizio=\"0.025\" Bpm=\"" +
           bpm +
           "\" Metro=\"4/4\" Battito=\"1\"/>\n"
           "      <POSITION_MARK Name=\"\" Type=\"0\" Start=\"0.025\" Num=\"-1\"/>\n"
           "    </TRACK>\n";
}

// The count only fills the Entries attribute and is not checked against the tracks given. The
// playlist refers to its track by an element that is also named TRACK, so a reader that goes by
// the element name alone would find one record too many.
std::string collection(const std::string& tracks, int count) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<DJ_PLAYLISTS Version=\"1.0.0\">\n"
           "  <PRODUCT Name=\"rekordbox\" Version=\"6.7.4\" Company=\"AlphaTheta\"/>\n"
           "  <COLLECTION Entries=\"" +
           std::to_string(count) + "\">\n" + tracks +
           "  </COLLECTION>\n"
           "  <PLAYLISTS>\n"
           "    <NODE Type=\"0\" Name=\"ROOT\" Count=\"1\">\n"
           "      <NODE Name=\"Friday\" Type=\"1\" KeyType=\"0\" Entries=\"1\">\n"
           "        <TRACK Key=\"1\"/>\n"
           "      </NODE>\n"
           "    </NODE>\n"
           "  </PLAYLISTS>\n"
           "</DJ_PLAYLISTS>\n";
}

TEST(Rekordbox, ReadsTheCollectionInItsRealShape) {
    Reader r;
    const std::string text =
        collection(track("1", "Da Funk", "Daft Punk", "111.00", "Gm",
                         "file://localhost/Users/dj/Music/Daft%20Punk/Da%20Funk.mp3") +
                       track("2", "Rock &amp; Roll", "Led Zeppelin", "169.52", "A",
                             "file://localhost/C:/Music/PioneerDJ/Demo%20Tracks/Rock%20&amp;%20Roll.mp3") +
                       // Not analysed: rekordbox writes a tempo of zero and no key.
                       track("3", "HORN", "", "0.00", "",
                             "file://localhost/C:/Music/PioneerDJ/Sampler/OSC_SAMPLER/PRESET%20ONESHOT/HORN.wav") +
                       track("4", "Halo", "Beyonc\xC3\xA9", "79.95", "Am",
                             "file://localhost/Volumes/USB/Beyonc%C3%A9%20-%20Halo%20%E2%80%93%20Live.mp3"),
                   4);
    // The sizes are asserted rather than expected because the lines below index into the database.
    ASSERT_EQ(r.read(text), 4u);
    ASSERT_EQ(r.database.size(), 4u);  // the playlist's TRACK is no record

    const LibraryTrack a = r.database[0];
    EXPECT_EQ(a.artist, "Daft Punk");
    EXPECT_EQ(a.title, "Da Funk");
    // The scheme and the host "localhost" are gone and each %20 is a space.
    EXPECT_EQ(a.path, "/Users/dj/Music/Daft Punk/Da Funk.mp3");
    // "111.00" loses its zeros, while "169.52" further down stays as it is.
    EXPECT_EQ(a.bpm, "111");
    EXPECT_EQ(a.key, "Gm");
    EXPECT_EQ(a.search_key, database_search_key("Daft Punk", "Da Funk", a.path));

    EXPECT_EQ(r.database[1].title, "Rock & Roll");
    // Two decodings happen here: "&amp;" becomes "&" as XML, then %20 becomes a space. The drive
    // letter makes it a Windows path, without the leading slash and with backslashes.
    EXPECT_EQ(r.database[1].path, "C:\\Music\\PioneerDJ\\Demo Tracks\\Rock & Roll.mp3");
    EXPECT_EQ(r.database[1].bpm, "169.52");

    // A tempo of "0.00" means unknown and is stored as empty text, not as "0".
    EXPECT_EQ(r.database[2].bpm, "");
    EXPECT_EQ(r.database[2].key, "");
    // The record does have a path, yet its search key equals one built with an empty path: with a
    // title present, the path adds nothing here.
    EXPECT_EQ(r.database[2].search_key, database_search_key("", "HORN", ""));

    // Percent-encoded bytes are joined back into UTF-8, so %E2%80%93 gives the three bytes of one
    // dash.
    EXPECT_EQ(r.database[3].path, "/Volumes/USB/Beyonc\xC3\xA9 - Halo \xE2\x80\x93 Live.mp3");
    EXPECT_EQ(r.database[3].artist, "Beyonc\xC3\xA9");
    EXPECT_EQ(r.database[3].bpm, "79.95");
}

// A location as it stands in the export and the path the library should hold for it.
struct LocationCase {
    const char* location;
    const char* path;  // empty: the track is left out
};

class RekordboxLocation : public ::testing::TestWithParam<LocationCase> {};

TEST_P(RekordboxLocation, BecomesTheLibrarysPathForm) {
    Reader r;
    r.read(collection(track("1", "T", "A", "120.00", "", GetParam().location), 1));
    // A location without a local file must leave no record at all, not a record with an empty
    // path.
    if (std::string(GetParam().path).empty()) {
        EXPECT_TRUE(r.database.empty()) << GetParam().location;
    } else {
        ASSERT_EQ(r.database.size(), 1u) << GetParam().location;
        EXPECT_EQ(r.database[0].path, GetParam().path);
    }
}

// The host decides the form: "localhost" in either case, or no host, gives a local path, while
// another host such as "nas" is kept in front as "//nas/". Drive letters keep their case. In
// "100%2541.mp3" only "%25" is decoded, which leaves "%41"; a second pass would turn that into
// "A". "#" and "?" belong to the file name here and do not end the path.
INSTANTIATE_TEST_SUITE_P(
    Table, RekordboxLocation,
    ::testing::Values(
        LocationCase{"file://localhost/Users/dj/Music/a%20b.mp3", "/Users/dj/Music/a b.mp3"},
        LocationCase{"file:///Users/dj/Music/a.mp3", "/Users/dj/Music/a.mp3"},
        LocationCase{"FILE://LocalHost/Users/dj/a.mp3", "/Users/dj/a.mp3"},
        LocationCase{"file://localhost/C:/Users/dj/Music/a.mp3", "C:\\Users\\dj\\Music\\a.mp3"},
        LocationCase{"file://localhost/d:/set/a.mp3", "d:\\set\\a.mp3"},
        LocationCase{"file://localhost/C%3A/Music/a.mp3", "C:\\Music\\a.mp3"},
        LocationCase{"file://nas/share/Music/a.mp3", "//nas/share/Music/a.mp3"},
        // Cyrillic, Japanese and an emoji, percent-encoded as UTF-8.
        LocationCase{
            "file://localhost/Users/dj/%D0%9C%D1%83%D0%B7%D1%8B%D0%BA%D0%B0/%E6%9D%B1%E4%BA%AC%F0%9F%8E%B5.mp3",
            "/Users/dj/\xD0\x9C\xD1\x83\xD0\xB7\xD1\x8B\xD0\xBA\xD0\xB0/\xE6\x9D\xB1\xE4\xBA\xAC\xF0\x9F\x8E\xB5.mp3"},
        // Decoded once: an escaped "%" stays a "%".
        LocationCase{"file://localhost/Users/dj/100%2541.mp3", "/Users/dj/100%41.mp3"},
        LocationCase{"file://localhost/Users/dj/Hits%20#1?.mp3", "/Users/dj/Hits #1?.mp3"},
        // No local file behind these.
        LocationCase{"", ""}, LocationCase{"https://soundcloud.com/a/b", ""}, LocationCase{"file://localhost/", ""},
        LocationCase{"/Users/dj/Music/a.mp3", ""}));

TEST(Rekordbox, APathTheFolderScanKnowsFillsItsTempoAndKeyOnly) {
    test::TempDir dir("djv-rekordbox");
    const std::string music = dir.file("Music");
    std::filesystem::create_directories(music);
    std::ofstream(music + "/Robyn - Dancing On My Own.mp3") << "ID3";
    Reader r;
    ASSERT_EQ(scan_folder_into(music, r.sink), 1u);
    // A copy, taken before the reading below changes the record in place.
    const LibraryTrack scanned = r.database[0];

    // The first location has to decode to exactly the path the scan stored, since the two are
    // matched by path. The second track is unknown to the scan.
    const std::string text =
        collection(track("1", "Dancing On My Own", "Robyn", "117.00", "F#",
                         "file://localhost" + music + "/Robyn%20-%20Dancing%20On%20My%20Own.mp3") +
                       track("2", "Waves", "Mr. Probz", "90.00", "Am", "file://localhost/m/waves.mp3"),
                   2);
    // Only new records are counted: the first track fills the scanned record, the second is added,
    // so two tracks give 1.
    EXPECT_EQ(r.read(text), 1u);
    ASSERT_EQ(r.database.size(), 2u);
    const LibraryTrack filled = r.database[0];
    EXPECT_EQ(filled.path, scanned.path);
    EXPECT_EQ(filled.artist, scanned.artist);
    EXPECT_EQ(filled.title, scanned.title);
    EXPECT_EQ(filled.search_key, scanned.search_key);
    EXPECT_EQ(filled.bpm, "117");
    EXPECT_EQ(filled.key, "F#");
    EXPECT_EQ(r.database[1].path, "/m/waves.mp3");
    EXPECT_EQ(r.read(text), 0u);  // a second reading adds nothing
}

TEST(Rekordbox, ADamagedFileKeepsTheTracksBeforeTheDamage) {
    std::string tracks;
    for (int i = 0; i < 6; ++i)
        tracks += track(std::to_string(i), numbered("T", i, ""), "A", "120.00", "Am",
                        numbered("file://localhost/m/", i, ".mp3"));
    const std::string whole = collection(tracks, 6);
    // Cut inside the fourth track's start tag, inside its children, and
    // with garbage written over the rest.
    const std::size_t fourth = whole.find("<TRACK TrackID=\"3\"");
    // Each text goes wrong within the fourth track, so the three before it are complete. In the
    // last one a "<" breaks into the open start tag and the whole track follows again.
    for (const std::string& damaged :
         {whole.substr(0, fourth + 40), whole.substr(0, whole.find("<TEMPO", fourth)),
          whole.substr(0, fourth + 40) + "\x01\x02 junk <<\"\" >>" + whole.substr(fourth + 40),
          whole.substr(0, fourth + 40) + "<" + whole.substr(fourth)}) {
        Reader r;
        const std::size_t added = r.read(damaged);
        // Three tracks must survive. Whether the broken fourth still counts depends on where the
        // damage falls, so both 3 and 4 are accepted.
        EXPECT_GE(added, 3u);
        EXPECT_LE(added, 4u);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(r.database[i].path, numbered("/m/", i, ".mp3"));
    }
    // A malformed reference or an end tag of another element ends the file.
    Reader bad_reference;
    // XML itself defines only five named references and "&nbsp;" is not among them, so reading
    // stops in the second track and the first is kept.
    EXPECT_EQ(bad_reference.read(collection(track("1", "A", "B", "1", "", "file:///m/1.mp3") +
                                                track("2", "A &nbsp; B", "B", "1", "", "file:///m/2.mp3"),
                                            2)),
              1u);
    Reader crossed;
    // "</NODE>" closes an element that was never opened. The well-formed track after it is no
    // longer read.
    EXPECT_EQ(crossed.read("<DJ_PLAYLISTS><COLLECTION>" + track("1", "A", "B", "1", "", "file:///m/1.mp3") + "</NODE>" +
                           track("2", "A", "B", "1", "", "file:///m/2.mp3")),
              1u);
}

TEST(Rekordbox, InvalidUtf8IsDroppedAsTheVirtualDjReaderDoes) {
    Reader r;
    // A lone E9 byte and an FF byte are not valid UTF-8. Just those bytes are dropped and the text
    // around them stays, so "Caf\xE9 del Mar" becomes "Caf del Mar".
    ASSERT_EQ(r.read(collection(track("1", "Caf\xE9 del Mar", "Sigur R\xC3\xB3s\xFF", "120.00", "",
                                      "file://localhost/m/Caf\xE9%C3%A9.mp3"),
                                1)),
              1u);
    EXPECT_EQ(r.database[0].title, "Caf del Mar");
    EXPECT_EQ(r.database[0].artist, "Sigur R\xC3\xB3s");
    // The raw E9 byte is dropped, but the %C3%A9 right after it decodes to a valid letter and
    // remains.
    EXPECT_EQ(r.database[0].path, "/m/Caf\xC3\xA9.mp3");
}

TEST(Rekordbox, OtherFilesReadAsNothing) {
    // The last text has a COLLECTION with a TRACK and a usable Location, but below another root
    // element, and that alone has to rule it out.
    for (const std::string& text :
         {std::string(), std::string("not xml at all"),
          std::string("<VirtualDJ_Database><Song FilePath=\"/m/a.mp3\"/>"),
          std::string("<NML VERSION=\"19\"><COLLECTION><TRACK Location=\"file:///m/a.mp3\"/></COLLECTION></NML>")}) {
        Reader r;
        EXPECT_EQ(r.read(text), 0u) << text;
    }
}

TEST(Rekordbox, ReadsTheFileInPiecesAndRefusesWhatIsNoRegularFile) {
    test::TempDir dir("djv-rekordbox");
    std::string tracks;
    for (int i = 0; i < 4000; ++i)
        tracks += track(std::to_string(i), "Title " + std::to_string(i), "Art\xC3\xAFst", "128.00", "8A",
                        "file://localhost/Users/dj/S%C3%B8ng%20" + numbered("", i, ".mp3"));
    const std::string text = collection(tracks, 4000);
    // Ensures the file is larger than 2 MiB, so that reading it in smaller pieces has to cut
    // through tracks and rejoin them.
    ASSERT_GT(text.size(), std::size_t(2) << 20);
    const std::string file = dir.file("rekordbox.xml");
    std::ofstream(file, std::ios::binary) << text;
    Reader from_file, from_text;
    EXPECT_EQ(parse_rekordbox_xml(file, from_file.sink), 4000u);
    EXPECT_EQ(from_text.read(text), 4000u);
    // The first, one from the middle and the last record: a piece joined wrongly would shift or
    // spoil the later ones.
    for (std::size_t i : {std::size_t(0), std::size_t(2500), std::size_t(3999)}) {
        EXPECT_EQ(from_file.database[i].path, from_text.database[i].path);
        EXPECT_EQ(from_file.database[i].bpm, "128");
    }

    const std::string pipe = dir.file("pipe.xml");
    // A plain blocking open of a pipe for reading waits until someone opens it for writing, which
    // would hang the test here.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    Reader r;
    EXPECT_EQ(parse_rekordbox_xml(pipe, r.sink), 0u);  // nobody writes to it: it must not wait
    EXPECT_EQ(parse_rekordbox_xml(dir.path(), r.sink), 0u);
    EXPECT_EQ(parse_rekordbox_xml(dir.file("missing.xml"), r.sink), 0u);
    // All three refusals used the same Reader, so this covers the pipe, the folder and the absent
    // file together.
    EXPECT_TRUE(r.database.empty());
}

}  // namespace
}  // namespace djv
