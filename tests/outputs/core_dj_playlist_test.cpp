/*
 * Covers the steps shared by the playlist formats: playlist_tracks picks the tracklist entries
 * that have a file, add_file_facts fills in size and length from disk, and the text helpers escape
 * XML and read or print tempos. The entries come out of playlist_tracks without size or length, so
 * the facts are a separate, later step that changes the tracks in place. The helpers at the top
 * build entries as a library match or as a file linked by hand.
 */
#include "outputs/core/dj_playlist.h"

#include "support/tagged_files.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace djv {
namespace {

// Builds an entry with a single candidate, so the track's path, tempo and key come from that
// library record.
TracklistEntry matched(const std::string& artist, const std::string& title, const std::string& path,
                       const std::string& bpm, const std::string& key) {
    return TracklistEntry::matched(artist + " - " + title,
                                   {Candidate{LibraryTrack{artist, title, path, bpm, key, "k"}, 95}});
}

// Starts from an unmatched entry and sets the fields afterwards, so the entry has a path but no
// library candidate behind it.
TracklistEntry linked_file(const std::string& path) {
    TracklistEntry entry = TracklistEntry::unmatched("Auto");
    entry.set("path", path);
    entry.set("artist", "Auto-Linked");
    entry.set("title", "Hello, Goodbye");
    return entry;
}

TEST(PlaylistTracks, TakesTheEntriesTheM3uExportWritesWithTheirPathsAsTheyAre) {
    // A blocked entry normally stays out of the playlist, but one that was given a path counts
    // again: the path decides, not the blocked state.
    TracklistEntry blocked_but_linked = TracklistEntry::blocked("Chicken Dance");
    blocked_but_linked.set("path", "/dl/Chicken Dance.mp3");
    blocked_but_linked.set("artist", "Manual");
    blocked_but_linked.set("title", "Chicken Dance.mp3");
    TracklistEntry empty_path = TracklistEntry::unmatched("Empty");
    empty_path.set("path", "");
    const std::vector<TracklistEntry> entries = {
        matched("Beyoncé", "Halo", "/Users/dj/Beyoncé - Halo.mp3", "80", "Ebm"),
        TracklistEntry::unmatched("Still missing"),
        empty_path,
        TracklistEntry::blocked("Macarena"),
        blocked_but_linked,
        matched("X", "Y", "C:/Music/Rock &amp; Roll.mp3", "", ""),
        // A name downloaded with a web escape in it is that file's name.
        linked_file("/dl/Hello%2C Goodbye 100%41.mp3"),
    };
    const std::vector<PlaylistTrack> tracks = playlist_tracks(entries);
    // Of the seven entries, three drop out: the unmatched one, the one whose path is set but
    // empty, and the blocked one without a path. The rest keep their order, so the indexes below
    // follow the list above.
    ASSERT_EQ(tracks.size(), 4u);
    EXPECT_EQ(tracks[0].path, "/Users/dj/Beyoncé - Halo.mp3");
    EXPECT_EQ(tracks[0].artist, "Beyoncé");
    EXPECT_EQ(tracks[0].title, "Halo");
    EXPECT_EQ(tracks[0].bpm, "80");
    EXPECT_EQ(tracks[0].key, "Ebm");
    // Size and length stay unset here, as nothing has looked at the disk; these paths need not
    // exist.
    EXPECT_FALSE(tracks[0].size_bytes);
    EXPECT_FALSE(tracks[0].length_seconds);
    EXPECT_EQ(tracks[1].path, "/dl/Chicken Dance.mp3");
    EXPECT_EQ(tracks[1].artist, "Manual");
    // An entry that never had a tempo gives an empty string.
    EXPECT_EQ(tracks[1].bpm, "");
    // The library's paths are local already: only a drive path's slashes
    // turn, and nothing is decoded a second time.
    EXPECT_EQ(tracks[2].path, "C:\\Music\\Rock &amp; Roll.mp3");
    EXPECT_EQ(tracks[3].path, "/dl/Hello%2C Goodbye 100%41.mp3");
}

TEST(AddFileFacts, GivesSizeAndLengthOfTheFilesThatAreThere) {
    test::TempDir dir;
    ASSERT_TRUE(test::write_tagged_mp3(QString::fromStdString(dir.file("song.mp3")), "A", "T"));
    { std::ofstream(dir.file("notes.mp3")) << "not audio"; }
    std::filesystem::create_directory(dir.file("folder.mp3"));
    // One track for each case: real audio, a file that is not audio, a missing file, and a folder
    // with an audio file's name.
    std::vector<PlaylistTrack> tracks(4);
    tracks[0].path = dir.file("song.mp3");
    tracks[1].path = dir.file("notes.mp3");
    tracks[2].path = dir.file("gone.mp3");
    tracks[3].path = dir.file("folder.mp3");
    add_file_facts(tracks);
    EXPECT_EQ(tracks[0].size_bytes, static_cast<std::int64_t>(std::filesystem::file_size(dir.file("song.mp3"))));
    // Length is rounded to the nearest second, not cut off: 1499 ms would give 1 and 1500 ms would
    // give 2.
    EXPECT_EQ(tracks[0].length_seconds, (test::kTaggedMp3Ms + 500) / 1000);
    // The text "not audio" is 9 bytes long. Size and length are found independently, so a file
    // that cannot be read as audio still reports its size.
    EXPECT_EQ(tracks[1].size_bytes, 9);
    EXPECT_FALSE(tracks[1].length_seconds);
    EXPECT_FALSE(tracks[2].size_bytes);
    // The folder does exist, so testing for existence alone would not be enough to leave its size
    // unset.
    EXPECT_FALSE(tracks[3].size_bytes);
}

TEST(XmlEscaped, KeepsTheDocumentWellFormed) {
    struct Case {
        // A std::string rather than a char pointer, so that a row can hold a NUL byte in the
        // middle.
        std::string text;
        std::string escaped;
    };
    // Tab and line breaks become character references because an XML reader turns raw ones inside
    // an attribute into spaces. Characters that XML 1.0 forbids each become one space, and a byte
    // that is not valid UTF-8 becomes U+FFFD. The NUL row passes its length, 14, since the text
    // would otherwise end at "nul".
    const Case cases[] = {
        {"Rock & Roll <Live> \"Mix\" 'Edit'", "Rock &amp; Roll &lt;Live&gt; &quot;Mix&quot; &apos;Edit&apos;"},
        {"Beyoncé 東京 🎧", "Beyoncé 東京 🎧"},
        {"a\tb\nc\rd", "a&#9;b&#10;c&#13;d"},
        {std::string("nul\0bell\a esc\x1B", 14), "nul bell  esc "},
        {"\xEF\xBF\xBE\xEF\xBF\xBF", "  "},
        {"Caf\xE9 \xFF", "Caf\xEF\xBF\xBD \xEF\xBF\xBD"},
        {"\x7F\xC2\x85", "\x7F\xC2\x85"},  // allowed in XML 1.0
    };
    for (const Case& c : cases) EXPECT_EQ(xml_escaped(c.text), c.escaped) << c.text;
}

TEST(TempoValue, TakesPlainDecimalsAboveZero) {
    EXPECT_EQ(tempo_value("128"), 128.0);
    EXPECT_EQ(tempo_value(" 127.5 "), 127.5);
    EXPECT_EQ(tempo_value(".5"), 0.5);
    // The whole text must be a plain number above zero, so exponents, units, a second point and
    // the words a C number parser would take, such as inf and nan, all give no value.
    for (const char* none : {"", " ", "0", "0.0", "-120", "1e3", "inf", "nan", "128 bpm", "1.2.3", "."})
        EXPECT_FALSE(tempo_value(none)) << none;
    // fixed_decimals pads with zeros to the count asked for, while shortest_decimal drops a
    // fraction that is not needed.
    EXPECT_EQ(fixed_decimals(126.5, 2), "126.50");
    EXPECT_EQ(fixed_decimals(80, 6), "80.000000");
    EXPECT_EQ(shortest_decimal(127.5), "127.5");
    EXPECT_EQ(shortest_decimal(128), "128");
}

}  // namespace
}  // namespace djv
