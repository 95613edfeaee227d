/*
 * Tests the reader that turns a VirtualDJ database into library records, mostly by passing it
 * hand-built XML and checking the stored fields. Texts go through a sink that adds to a library
 * and keeps a set of seen paths, so several reads into one sink behave like several databases
 * loaded in turn. The reader searches for text patterns and does not parse a full XML tree, and
 * many cases pin down what follows from that. Others cover tempo conversion, broken UTF-8, hostile
 * input, and reading from disk or in pieces.
 */
#include "library/vdj_reader.h"
#include "base/utf8.h"
#include "library/database_common.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>

namespace djv {
namespace {

namespace fs = std::filesystem;

// Joins a library, a seen set and the sink that writes to both. The sink is built from the other
// two, so they must be declared before it. Repeated reads on one object add up, and a fresh object
// starts with no known paths.
struct Reader {
    Library database;
    PathSet seen;
    LibrarySink sink{database, seen, {}};
    std::size_t read(std::string_view text) { return parse_vdj_text(text, sink); }
};

// A song as current VirtualDJ versions write it: the tempo is the beat
// period in seconds, in the <Scan> element, after no other "Bpm=".
std::string scan_song(const std::string& path, const std::string& author, const std::string& title,
                      const std::string& bpm, const std::string& key) {
    // The values are pasted in as they are, so a caller that wants valid XML passes "&amp;" and
    // not "&". Bpm stands before AltBpm because the name AltBpm also ends in the text the tempo
    // search looks for, and the first match counts.
    return " <Song FilePath=\"" + path +
           "\" FileSize=\"8123456\" Flag=\"1\">\n"
           "  <Tags Author=\"" +
           author + "\" Title=\"" + title +
           "\" Genre=\"House\" />\n"
           "  <Infos SongLength=\"215.3\" FirstSeen=\"1700000000\" />\n"
           "  <Scan Version=\"801\" Bpm=\"" +
           bpm + "\" AltBpm=\"0.380975\" Volume=\"1.02\" Key=\"" + key +
           "\" Flag=\"32768\" />\n"
           "  <Poi Pos=\"0.512\" Type=\"beatgrid\" />\n"
           " </Song>\n";
}

// Older files, and songs tagged by hand, carry a whole tempo in <Tags>.
std::string tags_song(const std::string& path, const std::string& author, const std::string& title,
                      const std::string& bpm, const std::string& key) {
    // An empty tempo or key still writes the attribute, as Bpm="", which the reader takes as none.
    return " <Song FilePath=\"" + path +
           "\" FileSize=\"5000000\">\n"
           "  <Tags Author=\"" +
           author + "\" Title=\"" + title + "\" Bpm=\"" + bpm + "\" Key=\"" + key +
           "\" />\n"
           " </Song>\n";
}

std::string database(const std::string& songs) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VirtualDJ_Database Version=\"2023\">\n" + songs +
           "</VirtualDJ_Database>\n";
}

// Three shapes of path and tempo: a plain path with a beat period, a drive-letter path with
// slashes, and a file URL with percent escapes.
TEST(VirtualDj, ReadsRealShapes) {
    Reader r;
    const std::string text =
        database(scan_song("/Users/dj/Music/Daft Punk - Da Funk.mp3", "Daft Punk", "Da Funk", "0.468750", "Am") +
                 tags_song("C:/Music/Rock &amp; Roll.mp3", "Led Zeppelin", "Rock and Roll", "128", "8A") +
                 tags_song("file:///Volumes/USB/Beyonc%C3%A9%20-%20Halo.mp3", "Beyonc\xC3\xA9", "Halo", "79.8", ""));
    ASSERT_EQ(r.read(text), 3u);

    const auto& a = r.database[0];
    EXPECT_EQ(a.artist, "Daft Punk");
    EXPECT_EQ(a.title, "Da Funk");
    EXPECT_EQ(a.path, "/Users/dj/Music/Daft Punk - Da Funk.mp3");
    EXPECT_EQ(a.bpm, "128");  // 60 / 0.46875 s per beat
    EXPECT_EQ(a.key, "Am");
    // Lower case, without spaces, and with the "ft" of "Daft" gone: "Daft Punk" and "Da Funk" give
    // "dapunk" and "dafunk".
    EXPECT_EQ(a.search_key, "dapunkdafunk");

    // A path with a drive letter gets backslashes, and its character reference is decoded, so it
    // matches the name the file has on disk.
    EXPECT_EQ(r.database[1].path, "C:\\Music\\Rock & Roll.mp3");
    EXPECT_EQ(r.database[1].bpm, "128");
    EXPECT_EQ(r.database[1].key, "8A");

    // The URL scheme is removed and the escapes decoded: %C3%A9 becomes the two bytes of one
    // accented letter and %20 a space.
    EXPECT_EQ(r.database[2].path, "/Volumes/USB/Beyonc\xC3\xA9 - Halo.mp3");
    EXPECT_EQ(r.database[2].artist, "Beyonc\xC3\xA9");
    // 79.8 is above the range taken as a beat period, so it is only rounded, to 80.
    EXPECT_EQ(r.database[2].bpm, "80");
    EXPECT_EQ(r.database[2].key, "");  // an empty attribute counts as none
}

// The expected value has three forms: a number as text, an empty string for a number that yields
// no usable tempo, and nullopt for text that is no number. The reader treats the last two
// differently.
struct TempoCase {
    const char* text;
    std::optional<std::string> bpm;  // nullopt: not a number
};

class VirtualDjTempo : public ::testing::TestWithParam<TempoCase> {};

// Positive values below 5 are seconds per beat and become 60 / value; others are taken as the
// tempo itself. So "4.999" gives 60 / 4.999 = 12.002, hence "12", while "5" stays "5". Halves
// round to the even neighbour: 127.5 and 128.5 both give 128, and 129.5 gives 130. A period of
// 1e-308 would give 6e309, beyond a double, so the text is empty. "-0.4" rounds to "0" without a
// minus sign.
TEST_P(VirtualDjTempo, ToWholeNumber) { EXPECT_EQ(vdj_tempo_text(GetParam().text), GetParam().bpm); }

// Expected values are Python's round(float(t)) after the beat-period rule.
INSTANTIATE_TEST_SUITE_P(
    Table, VirtualDjTempo,
    ::testing::Values(TempoCase{"0.46875", "128"}, TempoCase{"0.468750", "128"}, TempoCase{"0.380975", "157"},
                      TempoCase{"127.5", "128"}, TempoCase{"128.5", "128"}, TempoCase{"129.5", "130"},
                      TempoCase{"128", "128"}, TempoCase{"0", "0"}, TempoCase{"0.4", "150"}, TempoCase{"-0.4", "0"},
                      TempoCase{"-128.5", "-128"}, TempoCase{"5", "5"}, TempoCase{"4.999", "12"},
                      TempoCase{"2.5e0", "24"}, TempoCase{" 126.7 ", "127"}, TempoCase{"\t128\n", "128"},
                      TempoCase{"+1.2e2", "120"}, TempoCase{"1E2", "100"}, TempoCase{"1.", "60"},
                      TempoCase{".5", "120"}, TempoCase{"1e-400", "0"},
                      TempoCase{"1e300",
                                "1000000000000000052504760255204420248704468581108159154915854115511802457"
                                "988908195786371375080447864043704443832883878176942523235360430575644792184"
                                "786706982848387200926575803737830233794788090059368953234970799945081119038"
                                "967640880074652742780142494579258788820056842838115669472196386865459400540"
                                "160"},
                      TempoCase{"abc", std::nullopt}, TempoCase{"inf", std::nullopt}, TempoCase{"nan", std::nullopt},
                      TempoCase{"-Infinity", std::nullopt}, TempoCase{"1e400", std::nullopt},
                      TempoCase{"1e-310", std::string()}, TempoCase{"1e-308", std::string()},
                      TempoCase{".", std::nullopt}, TempoCase{"1e", std::nullopt}, TempoCase{"12 8", std::nullopt},
                      TempoCase{"0x10", std::nullopt}, TempoCase{"128bpm", std::nullopt},
                      TempoCase{"1,5", std::nullopt}, TempoCase{"  ", std::nullopt}));

TEST(VirtualDj, TempoThatIsNoNumberEndsThatFileOnly) {
    Reader r;
    const std::string text =
        database(tags_song("/m/1.mp3", "A", "One", "120", "1A") + tags_song("/m/2.mp3", "B", "Two", "abc", "2A") +
                 tags_song("/m/3.mp3", "C", "Three", "122", "3A"));
    // The first song is kept, the second has the tempo "abc" and stops the read, and the third is
    // not reached although its own values are good.
    EXPECT_EQ(r.read(text), 1u);
    ASSERT_EQ(r.database.size(), 1u);
    EXPECT_EQ(r.database[0].path, "/m/1.mp3");
    // The stop does not stick to the sink: a later text is read as usual. An empty tempo is no
    // error, so the song is added without one.
    EXPECT_EQ(r.read(database(tags_song("/m/4.mp3", "D", "Four", "", ""))), 1u);
    EXPECT_EQ(r.database[1].bpm, "");
}

TEST(VirtualDj, AttributesAreFoundAsText) {
    Reader r;
    const std::string text =
        // An empty value does not count; the next non-empty one does, even
        // as the end of a longer attribute name.
        "<Song FilePath=\"/m/1.mp3\"><Tags Author=\"\" AltAuthor=\"Alt\" Title=\"T\"/></Song>"
        // The first tempo in text order wins, whichever element holds it.
        "<Song FilePath=\"/m/2.mp3\"><Scan AltBpm=\"0.5\" Bpm=\"0.46875\"/></Song>"
        // A character reference is read as the character it stands for.
        "<Song FilePath=\"/m/3.mp3\"><Tags Author=\"Simon &amp; Garfunkel\" Title=\"The Boxer\"/></Song>"
        // Line breaks inside a song are part of it; a value may hold any non-quote.
        "<Song FilePath=\"/m/4.mp3\">\n<Tags\nTitle=\"a > b\nc\"\n/>\n</Song>";
    ASSERT_EQ(r.read(text), 4u);
    // Author is empty, so the search moves on and finds the same text at the end of AltAuthor.
    EXPECT_EQ(r.database[0].artist, "Alt");
    EXPECT_EQ(r.database[0].title, "T");
    // AltBpm comes first in the text and 60 / 0.5 is 120; taking the Bpm attribute by its exact
    // name would give 128.
    EXPECT_EQ(r.database[1].bpm, "120");
    EXPECT_EQ(r.database[2].artist, "Simon & Garfunkel");
    // The key is built from the decoded artist, so the "&amp;" of the file must leave no "amp"
    // behind in it.
    EXPECT_EQ(r.database[2].search_key, database_search_key("Simon & Garfunkel", "The Boxer", "/m/3.mp3"));
    // Only a quote ends a value, so the ">" does not close the tag early and the line break stays
    // in the title.
    EXPECT_EQ(r.database[3].title, "a > b\nc");
    EXPECT_EQ(r.database[3].artist, "");
}

// VirtualDJ writes its attribute values as XML: "&", quotes and, in some
// versions, the apostrophe as character references. Older versions keep
// artist and title in <Display>, newer ones in <Tags>.
TEST(VirtualDj, CharacterReferencesAreReadAsTheirCharacters) {
    Reader r;
    const std::string text = database(
        " <Song FilePath=\"C:\\Music\\Sargon&apos;s Birth.mp3\" FileSize=\"9113600\">\r\n"
        "  <Display Author=\"O&apos;Nel &amp; Co\" Title=\"Sargon&apos;s Birth\" Genre=\"R&amp;B\" />\r\n"
        "  <FAME Key=\"C&#x23;m\" />\r\n"
        " </Song>\r\n" +
        tags_song("/Users/dj/Music/05 - Marvin Gaye &amp; Tammi Terrell - Ain&#x27;t No Mountain High Enough.mp3",
                  "Marvin Gaye &amp; Tammi Terrell", "Ain&#x27;t No Mountain High Enough", "1&#50;8", "8&#65;") +
        tags_song("/m/3.mp3", "&lt;Unknown&gt;", "&quot;Heroes&quot; &#8212; Live &#X2014;", "", "") +
        // Decoded once: a reference to "&amp;" gives "&amp;", and an "&" that
        // starts no reference stays.
        tags_song("/m/4.mp3", "Tom & Jerry &amp;amp; AT&T", "&#38;amp;", "", ""));
    ASSERT_EQ(r.read(text), 4u);

    EXPECT_EQ(r.database[0].path, "C:\\Music\\Sargon's Birth.mp3");
    EXPECT_EQ(r.database[0].artist, "O'Nel & Co");
    EXPECT_EQ(r.database[0].title, "Sargon's Birth");
    // The key sits in an element called FAME and is still found, since the search goes by
    // attribute text and not by element.
    EXPECT_EQ(r.database[0].key, "C#m");

    EXPECT_EQ(r.database[1].artist, "Marvin Gaye & Tammi Terrell");
    EXPECT_EQ(r.database[1].title, "Ain't No Mountain High Enough");
    // References are decoded before the number is read: "1&#50;8" holds the code of the digit 2
    // and becomes "128". In the same way "8&#65;" becomes "8A".
    EXPECT_EQ(r.database[1].bpm, "128");
    EXPECT_EQ(r.database[1].key, "8A");
    EXPECT_EQ(r.database[1].search_key,
              database_search_key("Marvin Gaye & Tammi Terrell", "Ain't No Mountain High Enough", ""));

    EXPECT_EQ(r.database[2].artist, "<Unknown>");
    // The decimal 8212 and the hexadecimal 2014, here with a capital X, are the same character,
    // stored as the three bytes E2 80 94.
    EXPECT_EQ(r.database[2].title, "\"Heroes\" \xE2\x80\x94 Live \xE2\x80\x94");

    // A second decoding pass would turn "&amp;amp;" into "&" instead of "&amp;", and would do the
    // same to the title below.
    EXPECT_EQ(r.database[3].artist, "Tom & Jerry &amp; AT&T");
    EXPECT_EQ(r.database[3].title, "&amp;");
}

// Attribute values and the stored path are decoded alike, so a file's
// name and its title never disagree about a reference, well-formed XML or not.
TEST(VirtualDj, ValuesDecodeAsThePathDoes) {
    // The values hold an HTML name that XML does not define, a zero character, a surrogate, a code
    // one past the last valid 0x10FFFF, a control code and a reference without its semicolon.
    for (const std::string value :
         {"Caf&eacute; del Mar", "A &#0; B &#xD800; C &#1114112;", "&#150; &amp", "&unknown;"}) {
        Reader r;
        ASSERT_EQ(r.read(database(tags_song("/m/" + value, value, value, "", ""))), 1u) << value;
        // What each value decodes to is left open; the path serves as the yardstick, and artist
        // and title have to match it after its "/m/" prefix.
        const std::string decoded_path = r.database[0].path;
        EXPECT_EQ("/m/" + std::string(r.database[0].artist), decoded_path) << value;
        EXPECT_EQ("/m/" + std::string(r.database[0].title), decoded_path) << value;
    }
}

TEST(VirtualDj, SongsThatAreNotFound) {
    Reader r;
    const std::string text =
        "<Song FileSize=\"1\" FilePath=\"/m/other-first.mp3\"><Tags Author=\"A\"/></Song>"
        "<Song FilePath=\"\"><Tags Author=\"B\"/></Song>"
        "<Song  FilePath=\"/m/two-spaces.mp3\"></Song>"
        "<song FilePath=\"/m/lower.mp3\"></song>"
        "<Song FilePath=\"/m/ok.mp3\"><Tags Author=\"C\" Title=\"D\"/></Song>";
    // A song is recognised by the exact text "<Song", one space and a non-empty FilePath. Another
    // attribute first, an empty path, two spaces or lower case each prevent a match, which leaves
    // one of the five.
    ASSERT_EQ(r.read(text), 1u);
    EXPECT_EQ(r.database[0].path, "/m/ok.mp3");
    // The empty path's song was no match, so its "</Song>" ended nothing.
    EXPECT_EQ(r.database[0].artist, "C");
}

TEST(VirtualDj, SongWithoutItsOwnEndRunsIntoTheNext) {
    Reader r;
    const std::string text =
        "<Song FilePath=\"/m/first.mp3\"><Tags Author=\"First\"/>"
        "<Song FilePath=\"/m/second.mp3\"><Tags Author=\"Second\" Title=\"Two\" Bpm=\"100\"/></Song>"
        "<Song FilePath=\"/m/third.mp3\"><Tags Author=\"Third\"/></Song>"
        "<Song FilePath=\"/m/unended.mp3\"><Tags Author=\"Fourth\"/>";
    // A song reaches to the next "</Song>", whoever it belongs to. The first therefore takes in
    // the second whole, the third stands alone, and the last has no end and is not added.
    ASSERT_EQ(r.read(text), 2u);
    EXPECT_EQ(r.database[0].path, "/m/first.mp3");
    EXPECT_EQ(r.database[0].artist, "First");
    EXPECT_EQ(r.database[0].title, "Two");  // taken from the next song's attributes
    EXPECT_EQ(r.database[0].bpm, "100");
    EXPECT_EQ(r.database[1].path, "/m/third.mp3");
    // A swallowed or unended song must not be marked as seen, or a later source that has it
    // properly would be turned away.
    EXPECT_EQ(r.seen.count("/m/second.mp3"), 0u);
    EXPECT_EQ(r.seen.count("/m/unended.mp3"), 0u);
}

TEST(VirtualDj, MissingArtistAndTitleFallBackToFileName) {
    Reader r;
    ASSERT_EQ(r.read("<Song FilePath=\"D:\\Music\\Set 1\\Song.mp3\"></Song>"), 1u);
    EXPECT_EQ(r.database[0].path, "D:\\Music\\Set 1\\Song.mp3");
    // With neither artist nor title the key comes from the file name, extension included:
    // "Song.mp3" becomes "songmp3".
    EXPECT_EQ(r.database[0].search_key, "songmp3");
    EXPECT_EQ(r.database[0].bpm, "");
}

TEST(VirtualDj, InvalidUtf8BytesAreDropped) {
    Reader r;
    const std::string text =
        "<Song FilePath=\"/m/Caf\xE9.mp3\"><Tags Author=\"Sigur R\xC3\xB3s\" Title=\"Ho\xFF\xFEppípolla\"/></Song>"
        "<Song Fi\x80lePath=\"/m/split.mp3\"></Song>";
    ASSERT_EQ(r.read(text), 2u);
    // The byte E9 would begin a three-byte sequence, but the dot after it does not continue one,
    // so that byte alone goes and ".mp3" stays.
    EXPECT_EQ(r.database[0].path, "/m/Caf.mp3");
    EXPECT_EQ(r.database[0].artist, "Sigur R\xC3\xB3s");
    EXPECT_EQ(r.database[0].title, "Hoppípolla");
    // Dropping a byte can join the text around it.
    EXPECT_EQ(r.database[1].path, "/m/split.mp3");
}

struct Utf8Case {
    std::string in;
    std::string out;
};

class DropInvalidUtf8 : public ::testing::TestWithParam<Utf8Case> {};

// Dropping stops where a new sequence could begin. In E2 82 E2 82 AC the first two bytes are cut
// off and go, but the second E2 is not lost with them, so the euro sign survives. A stray
// continuation byte between two whole letters goes on its own. Overlong forms, surrogates and
// codes above 10FFFF are removed entirely.
TEST_P(DropInvalidUtf8, KeepsOnlyValidSequences) { EXPECT_EQ(drop_invalid_utf8(GetParam().in), GetParam().out); }

// Expected values are Python's bytes.decode("utf-8", "ignore").
INSTANTIATE_TEST_SUITE_P(
    Table, DropInvalidUtf8,
    ::testing::Values(Utf8Case{"plain", "plain"},
                      Utf8Case{"a\xFF"
                               "b",
                               "ab"},
                      Utf8Case{"\xE2\x82\xE2\x82\xAC", "\xE2\x82\xAC"},        // cut-off, then a whole euro
                      Utf8Case{"\xC0\xAF", ""}, Utf8Case{"\xED\xA0\x80", ""},  // overlong, surrogate
                      Utf8Case{"\xF4\x90\x80\x80", ""}, Utf8Case{"\xF0\x9F\x8E\xB5", "\xF0\x9F\x8E\xB5"},
                      Utf8Case{"x\xE2\x82", "x"}, Utf8Case{"\xE0\x80\x80z", "z"},
                      Utf8Case{"\xC3\xA9\x80\xC3\xA9", "\xC3\xA9\xC3\xA9"}));

TEST(VirtualDj, RandomBytesDoNotBreakTheReader) {
    // The fixed seed makes the same texts on each run, so a failing round can be repeated.
    std::mt19937 rng(42);
    const std::string pieces[] = {"<Song FilePath=\"", "\"",   "</Song>", "Author=\"", "Bpm=\"", "Key=\"",
                                  "Title=\"",          "\xC3", "\xFF",    "1.5",       "a",      " "};
    for (int round = 0; round < 300; ++round) {
        std::string text;
        const int n = static_cast<int>(rng() % 200);
        for (int i = 0; i < n; ++i) {
            // About one step in three adds a raw byte and the rest add a fragment of a real song;
            // pure noise would hardly ever form an opening that the reader follows.
            if (rng() % 3 == 0)
                text += static_cast<char>(rng() % 256);
            else
                text += pieces[rng() % std::size(pieces)];
        }
        Reader r;
        const std::size_t added = r.read(text);
        // With a new reader each round, the returned count must equal the library's size, so songs
        // skipped as already seen may not be counted.
        EXPECT_EQ(added, r.database.size());
        for (const auto& t : r.database.tracks()) EXPECT_FALSE(t.path.empty());
    }
}

TEST(VirtualDj, HostileFilesEndInOnePass) {
    // Megabytes of song openings that never end, and of empty attributes:
    // these must not make the reader go over the text again and again.
    std::string open_only;
    // At 26 bytes each this makes 5.2 million bytes. A reader that looked for the missing end
    // again from each opening would scan about 2.6 million bytes 200,000 times. No time limit is
    // set, so such a reader would show as a test that hardly finishes.
    for (int i = 0; i < 200000; ++i) open_only += "<Song FilePath=\"/m/x.mp3\">";
    Reader a;
    EXPECT_EQ(a.read(open_only), 0u);

    std::string empty_attributes = "<Song FilePath=\"/m/y.mp3\">";
    // Each empty value sends the search on to the next match, so this checks that 400,000 such
    // steps stay within one pass.
    for (int i = 0; i < 200000; ++i) empty_attributes += "Author=\"\" Bpm=\"\" ";
    empty_attributes += "</Song>";
    Reader b;
    ASSERT_EQ(b.read(empty_attributes), 1u);
    EXPECT_EQ(b.database[0].artist, "");
}

// Each file's folders carry its own prefix, to tell them apart in /tmp.
struct TempDir : test::TempDir {
    TempDir() : test::TempDir("djv-vdj") {}
};

// Both files name /m/shared.mp3 and go through the same sink, so the second adds just its own song
// and the shared one keeps the artist and tempo it got first.
TEST(VirtualDj, FilesShareSeenPathsFirstWins) {
    TempDir tmp;
    const std::string first = tmp.file("database.xml");
    const std::string second = tmp.file("other.xml");
    std::ofstream(first, std::ios::binary) << database(tags_song("/m/shared.mp3", "First", "Copy", "120", "1A") +
                                                       tags_song("/m/only-first.mp3", "X", "Y", "121", "2A"));
    std::ofstream(second, std::ios::binary) << database(tags_song("/m/shared.mp3", "Second", "Copy", "90", "9B") +
                                                        scan_song("/m/only-second.mp3", "Z", "W", "0.5", "Dm"));

    Reader r;
    EXPECT_EQ(parse_vdj(first, r.sink), 2u);
    EXPECT_EQ(parse_vdj(second, r.sink), 1u);
    ASSERT_EQ(r.database.size(), 3u);
    EXPECT_EQ(r.database[0].artist, "First");
    EXPECT_EQ(r.database[0].bpm, "120");
    EXPECT_EQ(r.database[2].path, "/m/only-second.mp3");
    EXPECT_EQ(r.database[2].bpm, "120");
    // Reading the same file again adds nothing because its paths are already in the seen set; a
    // missing file also gives 0 and throws nothing.
    EXPECT_EQ(parse_vdj(first, r.sink), 0u);
    EXPECT_EQ(parse_vdj(tmp.file("missing.xml"), r.sink), 0u);
}

TEST(VirtualDj, APeriodTooShortForAnyTempoLeavesThatSongWithoutOne) {
    TempDir tmp;
    const std::string file = tmp.file("database.xml");
    std::ofstream(file, std::ios::binary)
        << database(scan_song("/m/1.mp3", "A", "One", "0.5", "1A") + scan_song("/m/2.mp3", "B", "Two", "1e-308", "2A") +
                    scan_song("/m/3.mp3", "C", "Three", "0.4", "3A"));
    Reader r;
    // All three songs arrive: the tempo "1e-308" is a number whose result overflows, so it comes
    // back as empty text. Unlike "abc", which has no value at all, that does not end the file.
    EXPECT_EQ(parse_vdj(file, r.sink), 3u);
    ASSERT_EQ(r.database.size(), 3u);
    EXPECT_EQ(r.database[0].bpm, "120");
    EXPECT_EQ(r.database[1].bpm, "");
    // The rest of the song is kept, so losing the tempo does not cost it the key.
    EXPECT_EQ(r.database[1].key, "2A");
    EXPECT_EQ(r.database[2].bpm, "150");
}

TEST(VirtualDj, ANamedPipeOfThatNameReadsAsNothingWithoutWaiting) {
    TempDir tmp;
    const std::string pipe = tmp.file("database.xml");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    Reader r;
    // Nobody ever writes to it: a reader that opened it would wait for ever.
    EXPECT_EQ(parse_vdj(pipe, r.sink), 0u);
    EXPECT_TRUE(r.database.empty());
}

TEST(VirtualDj, AFolderOfThatNameReadsAsNothing) {
    TempDir tmp;
    const std::string folder = tmp.file("database.xml");
    // On Linux a folder can be opened for reading and fails only at the read, so a successful open
    // does not prove there is a file.
    std::filesystem::create_directory(folder);
    Reader r;
    EXPECT_EQ(parse_vdj(folder, r.sink), 0u);
    EXPECT_TRUE(r.database.empty());
}

// The file is read in pieces: wherever a piece ends (inside a tag, a path,
// a character of several bytes, a broken byte sequence), the records are
// those of the whole text.
TEST(VirtualDj, PiecesGiveTheRecordsOfTheWholeText) {
    std::string songs;
    for (int i = 0; i < 40; ++i) {
        const std::string n = std::to_string(i);
        if (i % 5 == 0) songs += " <Song FilePath=\"\" Flag=\"1\">\n </Song>\n";  // empty path: no song
        // Happens for i = 3, 10, 17 and so on. Both sequences lack their last byte, so a piece
        // that ends here must not wait for it or join it to the next song.
        if (i % 7 == 3) songs += "\xE2\x82 \xC3";                                 // broken sequences
        songs +=
            i % 2 ? scan_song("/m/Beyonc\xC3\xA9 " + n + ".mp3", "Beyonc\xC3\xA9\xF0\x9F\x8E\xB5", "Halo " + n,
                              "0.468750", "Am")
                  : tags_song("C:/Music/Rock &amp; Roll " + n + ".mp3", "Led \xE6\x97\xA5", "Rock " + n, "128", "8A");
    }
    // The opening at the end has no "</Song>", so it must still be pending when the text runs out
    // and must add no song, whatever the piece size.
    const std::string text = database(songs) + " <Song FilePath=\"/m/unended.mp3\">";
    // Joins the six text fields of each record, in library order, so one comparison covers content
    // and order together.
    auto records_of = [](const Library& lib) {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < lib.size(); ++i) {
            const LibraryTrack t = lib[i];
            out.push_back(t.path + "|" + t.artist + "|" + t.title + "|" + t.bpm + "|" + t.key + "|" + t.search_key);
        }
        return out;
    };
    Reader whole;
    const std::size_t added = whole.read(text);
    // One song per round; the eight with an empty path, at i = 0, 5, 10 and so on, do not count.
    ASSERT_EQ(added, 40u);
    // A piece of 1 splits the text at each possible place, even inside a character. The opening
    // text up to the path's quote is 16 bytes long, so 16 and 17 lie right at its length, and 4096
    // holds several songs at once.
    for (std::size_t piece : {std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(5), std::size_t(16),
                              std::size_t(17), std::size_t(100), std::size_t(4096)}) {
        Reader r;
        // Each size gets a new reader, since paths seen in an earlier round would otherwise be
        // skipped and the count would drop to 0.
        EXPECT_EQ(detail::parse_vdj_pieces(text, piece, r.sink), added) << piece;
        EXPECT_EQ(records_of(r.database), records_of(whole.database)) << piece;
    }
}

// A file larger than one piece of the reader, read from disk.
TEST(VirtualDj, FileOfManyPiecesReadsWhole) {
    TempDir dir;
    std::string songs;
    for (int i = 0; i < 12000; ++i) {
        // Built in steps: GCC 12 warns falsely (-Wrestrict) about short
        // literals concatenated into strings.
        std::string path = "/m/S\xC3\xB8ng ", title = "T";
        path += std::to_string(i);
        path += ".mp3";
        title += std::to_string(i);
        songs += scan_song(path, "Art\xC3\xAFst", title, "0.5", "Am");
    }
    const std::string text = database(songs);
    // Guards the purpose of the test: 3 << 20 is 3,145,728 bytes, so the 12,000 songs must average
    // more than 262 bytes each.
    ASSERT_GT(text.size(), std::size_t(3) << 20);
    const std::string path = dir.path() + "/database.xml";
    std::ofstream(path, std::ios::binary) << text;
    Reader from_file, from_text;
    EXPECT_EQ(parse_vdj(path, from_file.sink), 12000u);
    EXPECT_EQ(from_text.read(text), 12000u);
    // The first, a middle and the last song are compared with the text read in memory; a piece
    // lost or read twice would shift or spoil the later ones. The period of 0.5 s gives 120 in
    // each.
    for (std::size_t i : {std::size_t(0), std::size_t(5000), std::size_t(11999)}) {
        EXPECT_EQ(from_file.database[i].path, from_text.database[i].path);
        EXPECT_EQ(from_file.database[i].bpm, "120");
    }
}

}  // namespace
}  // namespace djv
