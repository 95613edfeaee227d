/*
 * Builds Traktor NML collections as strings, parses them and checks the records, paths and key
 * names that result. One helper turns a small struct into an ENTRY element and another wraps the
 * entries in a complete file with a playlist. A Reader collects the records in its own database
 * and returns how many were new, which is how filling a known record is told apart from adding
 * one. The rules for locations and key numbers are also tested directly, through the functions
 * that convert them.
 */
#include "library/traktor_reader.h"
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

using Reader = test::ReaderUnderTest<parse_traktor_nml_text>;
using test::numbered;

// The values of one entry, pasted into the XML unescaped. An empty file, bpm or key_value leaves
// out its whole element, which is how an entry without a location or without analysis is made.
struct Entry {
    std::string artist, title, volume, dir, file, bpm, key_value, shown_key = "1m";
};

// An entry as Traktor Pro 3 writes it: explicit end tags, the location
// first, the key twice (as a number and as Traktor shows it).
std::string entry(const Entry& e) {
    std::string s = "<ENTRY MODIFIED_DATE=\"2024/3/9\" MODIFIED_TIME=\"40227\" AUDIO_ID=\"AWUAAAAAAAAA\" TITLE=\"" +
                    e.title + "\" ARTIST=\"" + e.artist + "\">";
    if (!e.file.empty())
        s += "<LOCATION DIR=\"" + e.dir + "\" FILE=\"" + e.file + "\" VOLUME=\"" + e.volume + "\" VOLUMEID=\"" +
             e.volume + "\"></LOCATION>\n";
    // The shown key is always written, so a test can tell which of the two keys the reader
    // prefers.
    s += "<ALBUM TRACK=\"1\" TITLE=\"Homework\"></ALBUM><MODIFICATION_INFO AUTHOR_TYPE=\"user\"></MODIFICATION_INFO>\n"
         "<INFO BITRATE=\"320000\" GENRE=\"House\" KEY=\"" +
         e.shown_key +
         "\" PLAYCOUNT=\"2\" PLAYTIME=\"330\" PLAYTIME_FLOAT=\"329.534\" IMPORT_DATE=\"2024/3/9\" FLAGS=\"12\" "
         "FILESIZE=\"12908\"></INFO>\n";
    if (!e.bpm.empty()) s += "<TEMPO BPM=\"" + e.bpm + "\" BPM_QUALITY=\"100.000000\"></TEMPO>\n";
    s += "<LOUDNESS PEAK_DB=\"-0.5\" PERCEIVED_DB=\"0.2\" ANALYZED_DB=\"0.2\"></LOUDNESS>\n";
    if (!e.key_value.empty()) s += "<MUSICAL_KEY VALUE=\"" + e.key_value + "\"></MUSICAL_KEY>\n";
    s += "<CUE_V2 NAME=\"AutoGrid\" DISPL_ORDER=\"0\" TYPE=\"4\" START=\"31.7\" LEN=\"0\" REPEATS=\"-1\" "
         "HOTCUE=\"0\"></CUE_V2>\n</ENTRY>\n";
    return s;
}

// The playlist holds an ENTRY too, with a PRIMARYKEY instead of a LOCATION, and it must not become
// a record. The count only fills the ENTRIES attribute.
std::string nml(const std::string& entries, int count) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n<NML VERSION=\"19\">"
           "<HEAD COMPANY=\"www.native-instruments.com\" PROGRAM=\"Traktor\"></HEAD>\n"
           "<MUSICFOLDERS></MUSICFOLDERS>\n<COLLECTION ENTRIES=\"" +
           std::to_string(count) + "\">" + entries +
           "</COLLECTION>\n<SETS ENTRIES=\"0\"></SETS>\n"
           "<PLAYLISTS><NODE TYPE=\"FOLDER\" NAME=\"$ROOT\"><SUBNODES COUNT=\"1\">\n"
           "<NODE TYPE=\"PLAYLIST\" NAME=\"Friday\"><PLAYLIST ENTRIES=\"1\" TYPE=\"LIST\" UUID=\"4c9a\">\n"
           "<ENTRY><PRIMARYKEY TYPE=\"TRACK\" KEY=\"Macintosh HD/:Users/:dj/:Music/:Da Funk.mp3\"></PRIMARYKEY>"
           "</ENTRY>\n</PLAYLIST></NODE></SUBNODES></NODE></PLAYLISTS>\n<INDEXING></INDEXING>\n</NML>\n";
}

TEST(Traktor, ReadsTheCollectionInItsRealShape) {
    Reader r;
    const std::string text =
        nml(entry({"Daft Punk", "Da Funk", "Macintosh HD", "/:Users/:dj/:Music/:", "Da Funk.mp3", "111.000000", "19"}) +
                entry({"Simon &amp; Garfunkel", "The Boxer", "C:", "/:Users/:dj/:Music/:Folk/:", "Boxer.mp3",
                       "103.456000", "0"}) +
                // Not analysed: no tempo, no key number; Traktor's shown key stays.
                entry({"Bj\xC3\xB6rk", "J\xC3\xB3ga", "USB Stick", "/:Sets/:Caf\xC3\xA9/:", "J\xC3\xB3ga.flac", "", "",
                       "8d"}) +
                entry({"", "", "", "", "", "120.0", "21"}),  // no LOCATION: no file
            4);
    // Four entries give three records, because the last has a tempo and a key but no file.
    ASSERT_EQ(r.read(text), 3u);
    ASSERT_EQ(r.database.size(), 3u);  // nor is the playlist's ENTRY a record

    const LibraryTrack a = r.database[0];
    EXPECT_EQ(a.artist, "Daft Punk");
    EXPECT_EQ(a.title, "Da Funk");
    EXPECT_EQ(a.path, "/Users/dj/Music/Da Funk.mp3");
    EXPECT_EQ(a.bpm, "111");
    // The key number wins over the shown key, which is "1m" for this entry: 19 - 12 = 7 in the
    // minor row is Gm.
    EXPECT_EQ(a.key, "Gm");
    EXPECT_EQ(a.search_key, database_search_key("Daft Punk", "Da Funk", a.path));

    EXPECT_EQ(r.database[1].artist, "Simon & Garfunkel");
    EXPECT_EQ(r.database[1].path, "C:\\Users\\dj\\Music\\Folk\\Boxer.mp3");
    // Tempos are rounded to two decimals: 103.456000 becomes "103.46".
    EXPECT_EQ(r.database[1].bpm, "103.46");
    // Key number 0 is a real key, C major, and must not be taken for "no key".
    EXPECT_EQ(r.database[1].key, "C");

    // Another volume's name becomes a folder below /Volumes, while "Macintosh HD" leaves no trace
    // in the first record's path.
    EXPECT_EQ(r.database[2].path, "/Volumes/USB Stick/Sets/Caf\xC3\xA9/J\xC3\xB3ga.flac");
    EXPECT_EQ(r.database[2].bpm, "");
    // Without a key number the shown key is stored unchanged, not translated into a musical name.
    EXPECT_EQ(r.database[2].key, "8d");
}

// The three parts of a LOCATION and the path they should make; an empty path means there is none.
struct LocationCase {
    const char* volume;
    const char* dir;
    const char* file;
    const char* path;
};

class TraktorLocation : public ::testing::TestWithParam<LocationCase> {};

TEST_P(TraktorLocation, BecomesTheLibrarysPathForm) {
    const LocationCase& c = GetParam();
    // The last argument names the volume whose folders start at "/". Any other named volume
    // without a drive letter goes below /Volumes.
    EXPECT_EQ(traktor_location_path(c.volume, c.dir, c.file, "Macintosh HD"), c.path);
}

// "/:" is the separator, not the bare colon, so "/:Music/:Best: Of/:" splits into "Music" and
// "Best: Of". A volume such as "C:" gives backslashes, an empty one a path from "/", and an empty
// file name no path at all.
INSTANTIATE_TEST_SUITE_P(
    Table, TraktorLocation,
    ::testing::Values(LocationCase{"Macintosh HD", "/:Users/:dj/:Music/:", "a.mp3", "/Users/dj/Music/a.mp3"},
                      LocationCase{"Macintosh HD", "/:", "a.mp3", "/a.mp3"},
                      LocationCase{"DJ USB", "/:Music/:House/:", "a.mp3", "/Volumes/DJ USB/Music/House/a.mp3"},
                      LocationCase{"C:", "/:Users/:dj/:Music/:", "a.mp3", "C:\\Users\\dj\\Music\\a.mp3"},
                      LocationCase{"e:", "/:Sets/:", "b.wav", "e:\\Sets\\b.wav"},
                      LocationCase{"", "/:home/:dj/:Music/:", "a.mp3", "/home/dj/Music/a.mp3"},
                      // A folder named "Best: Of" keeps its colon.
                      LocationCase{"Macintosh HD", "/:Music/:Best: Of/:", "a.mp3", "/Music/Best: Of/a.mp3"},
                      LocationCase{"Macintosh HD", "/:Music/:", "", ""}));

TEST(Traktor, KeyNumbersAreMusicalNames) {
    // Numbers 0 to 11 are the major keys from C upwards in semitones, and 12 to 23 the minor keys
    // in the same order, written with sharps only. So 21 is 21 - 12 = 9, the A, in minor: "Am".
    const char* const names[24] = {"C",  "C#",  "D",  "D#",  "E",  "F",  "F#",  "G",  "G#",  "A",  "A#",  "B",
                                   "Cm", "C#m", "Dm", "D#m", "Em", "Fm", "F#m", "Gm", "G#m", "Am", "A#m", "Bm"};
    for (int n = 0; n < 24; ++n) EXPECT_EQ(traktor_key_name(std::to_string(n)), names[n]) << n;
    // Only a whole number from 0 to 23 counts. Even a leading space or a decimal point gives an
    // empty name.
    for (const char* value : {"24", "-1", "", "1.0", "abc", " 3"}) EXPECT_EQ(traktor_key_name(value), "") << value;
}

TEST(Traktor, APathTheFolderScanKnowsFillsItsTempoAndKeyOnly) {
    test::TempDir dir("djv-traktor");
    const std::string music = dir.file("M\xC3\xBAsica");
    std::filesystem::create_directories(music);
    std::ofstream(music + "/Robyn - Dancing On My Own.mp3") << "ID3";
    Reader r;
    ASSERT_EQ(scan_folder_into(music, r.sink), 1u);
    const LibraryTrack scanned = r.database[0];

    // The temp folder as Traktor would write it, "/tmp/x" as "/:tmp/:x/:".
    std::string traktor_dir;
    // Each slash gains a colon, and the folder's last separator is added where the entry is built.
    // The path has to come back byte for byte, the accented folder name included, or it would not
    // match the scanned one.
    for (const char c : music) traktor_dir += c == '/' ? std::string("/:") : std::string(1, c);
    const std::string text =
        nml(entry({"Robyn", "Dancing", "", traktor_dir + "/:", "Robyn - Dancing On My Own.mp3", "117.000000", "6"}), 1);
    // Nothing is added although the record changes: the count covers new records only. The entry's
    // title, "Dancing", is shorter than the one in the file name, so a search key taken from the
    // entry would differ from the scanned one below.
    EXPECT_EQ(r.read(text), 0u);
    ASSERT_EQ(r.database.size(), 1u);
    EXPECT_EQ(r.database[0].artist, scanned.artist);
    EXPECT_EQ(r.database[0].search_key, scanned.search_key);
    EXPECT_EQ(r.database[0].bpm, "117");
    EXPECT_EQ(r.database[0].key, "F#");
}

TEST(Traktor, ADamagedFileKeepsTheEntriesBeforeTheDamage) {
    std::string entries;
    for (int i = 0; i < 6; ++i)
        entries +=
            entry({"A", numbered("T", i, ""), "Macintosh HD", "/:m/:", numbered("", i, ".mp3"), "120.000000", "21"});
    const std::string whole = nml(entries, 6);
    // Offsets are counted from the fourth entry's TITLE attribute. TITLE="T3" is 10 characters
    // long, so the last text below swaps exactly that attribute for one with a bare "&", which is
    // not well-formed XML.
    const std::size_t fourth = whole.find("TITLE=\"T3\"");
    // Cut inside the fourth entry (its start tag, its children), or broken there.
    for (const std::string& damaged : {whole.substr(0, fourth + 5), whole.substr(0, whole.find("<TEMPO", fourth)),
                                       whole.substr(0, whole.find("<TEMPO", fourth)) + "</COLLECTION></NML>",
                                       whole.substr(0, fourth) + "TITLE=\"a&b\"" + whole.substr(fourth + 10)}) {
        Reader r;
        // Exactly three: where the text breaks off at TEMPO, the fourth entry's title and location
        // have already been read, yet an entry that never reaches its end tag adds nothing.
        // Closing the collection around it does not change that.
        EXPECT_EQ(r.read(damaged), 3u);
        for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(r.database[i].path, numbered("/m/", i, ".mp3"));
    }
}

TEST(Traktor, ReadsTheFileInPiecesAndRefusesWhatIsNoRegularFile) {
    test::TempDir dir("djv-traktor");
    std::string entries;
    for (int i = 0; i < 3000; ++i)
        entries += entry({"Art\xC3\xAFst", "Title " + std::to_string(i),
                          "C:", "/:Music/:S\xC3\xB8ngs/:", numbered("", i, ".mp3"), "128.000000", "21"});
    const std::string text = nml(entries, 3000);
    // More than 2 MiB, so that smaller pieces must cut through entries, and possibly through the
    // two-byte letters in their names.
    ASSERT_GT(text.size(), std::size_t(2) << 20);
    const std::string file = dir.file("collection.nml");
    std::ofstream(file, std::ios::binary) << text;
    Reader from_file, from_text;
    EXPECT_EQ(parse_traktor_nml(file, from_file.sink), 3000u);
    EXPECT_EQ(from_text.read(text), 3000u);
    for (std::size_t i : {std::size_t(0), std::size_t(1700), std::size_t(2999)}) {
        // Reading from disk must agree with reading the same text from memory, at the start, in
        // the middle and at the end.
        EXPECT_EQ(from_file.database[i].path, from_text.database[i].path);
        EXPECT_EQ(from_file.database[i].key, "Am");
    }

    const std::string pipe = dir.file("pipe.nml");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    Reader r;
    // The pipe has no writer, so an open or a read that waits would never return.
    EXPECT_EQ(parse_traktor_nml(pipe, r.sink), 0u);
    EXPECT_EQ(parse_traktor_nml(dir.path(), r.sink), 0u);
    EXPECT_EQ(parse_traktor_nml(dir.file("missing.nml"), r.sink), 0u);
    // A rekordbox file is no collection of Traktor's.
    EXPECT_EQ(r.read("<DJ_PLAYLISTS><COLLECTION><ENTRY TITLE=\"x\"><LOCATION FILE=\"a.mp3\" DIR=\"/:\"></LOCATION>"
                     "</ENTRY></COLLECTION></DJ_PLAYLISTS>"),
              0u);
    // Still empty after the pipe, the folder, the absent file and the text with a foreign root
    // element.
    EXPECT_TRUE(r.database.empty());
}

}  // namespace
}  // namespace djv
