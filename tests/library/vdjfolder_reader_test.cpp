/*
 * Checks how song lists become library records, from text through Reader::read and from disk
 * through parse_vdjfolder. The tests build on kList, which holds three songs that count and two
 * elements that must not: a "songs" element and a song with an empty path. The returned number is
 * the count of records added, and the database behind the sink is then inspected to confirm what
 * was stored.
 */
#include "library/vdjfolder_reader.h"

#include "library/database_common.h"
#include "support/library_reading.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace djv {
namespace {

struct Reader : test::ReaderUnderTest<parse_vdjfolder_text> {
    std::vector<LibraryTrack> records() const {
        std::vector<LibraryTrack> out;
        for (std::size_t i = 0; i < database.size(); ++i) out.push_back(database.view(i).copy());
        return out;
    }
};

// A list as VirtualDJ 2024 keeps one in MyLists: attributes in its order,
// a song without tempo and key, one with the beat period of its database.
constexpr std::string_view kList = R"(<?xml version="1.0" encoding="UTF-8"?>
<VirtualFolder noDuplicates="no" ordered="yes">
 <song path="C:\Música\Beyoncé - Halo.mp3" size="5120000" songlength="261.3" artist="Beyoncé" title="Halo &amp; &quot;Live&quot;" bpm="80" key="Ebm" idx="0" />
 <song path="/Users/dj/Music/Rock &amp; Roll/AC_DC - T.N.T..mp3" artist='AC/DC' title='T.N.T. &apos;Loud&apos; &lt;Edit&gt;' idx="1"/>
 <song
   path="/Volumes/USB/Sigur Rós/Hoppípolla.flac" bpm="0.468750" key="8A" title="Hoppípolla" idx="2"></song>
 <songs path="/not/a/song.mp3" />
 <song path="" title="No file" idx="3" />
</VirtualFolder>
)";

TEST(ParseVdjfolder, ReadsEverySongInOrder) {
    Reader r;
    EXPECT_EQ(r.read(kList), 3u);
    const std::vector<LibraryTrack> records = r.records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].path, "C:\\Música\\Beyoncé - Halo.mp3");
    EXPECT_EQ(records[0].artist, "Beyoncé");
    EXPECT_EQ(records[0].title, "Halo & \"Live\"");
    // 80 is taken as beats per minute and kept as written, while the third song's 0.468750 is a
    // beat period in seconds and has to be converted.
    EXPECT_EQ(records[0].bpm, "80");
    EXPECT_EQ(records[0].key, "Ebm");
    EXPECT_EQ(records[0].search_key, database_search_key("Beyoncé", "Halo & \"Live\"", records[0].path));
    EXPECT_EQ(records[1].path, "/Users/dj/Music/Rock & Roll/AC_DC - T.N.T..mp3");
    EXPECT_EQ(records[1].artist, "AC/DC");
    EXPECT_EQ(records[1].title, "T.N.T. 'Loud' <Edit>");
    EXPECT_EQ(records[1].bpm, "");
    EXPECT_EQ(records[1].key, "");
    EXPECT_EQ(records[2].path, "/Volumes/USB/Sigur Rós/Hoppípolla.flac");
    EXPECT_EQ(records[2].artist, "");
    EXPECT_EQ(records[2].bpm, "128");  // 60 / 0.46875
    EXPECT_EQ(records[2].key, "8A");
}

TEST(ParseVdjfolder, ADamagedListKeepsTheSongsBeforeTheDamage) {
    const std::string list(kList);
    // Only the third song breaks the line right after its tag name, so this search cannot hit the
    // first two. The cut at third + 20 passes the 7 characters found here and the 9 up to the
    // opening quote, which leaves "/Vol" of the path.
    const std::size_t third = list.find(" <song\n");
    struct Case {
        std::size_t cut;
        std::size_t songs;
    };
    const Case cases[] = {
        {list.find("artist='AC/DC'"), 1},  // inside the second song's tag
        {third + 20, 2},                   // inside the third one's path
        {third, 2},                        // between two songs
        {list.size() / 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cut);
        Reader r;
        EXPECT_EQ(r.read(std::string_view(list).substr(0, c.cut)), c.songs);
        EXPECT_EQ(r.database.size(), c.songs);
    }
    // A tag that does not read as a tag ends the list there too.
    Reader r;
    // The unquoted path ends the reading, so /c.mp3 is not added although its own tag is well
    // formed.
    EXPECT_EQ(r.read("<VirtualFolder><song path=\"/a.mp3\"/><song path=/b.mp3 /><song path=\"/c.mp3\"/>"), 1u);
}

TEST(ParseVdjfolder, AKnownPathFillsItsEmptyTempoAndKey) {
    Reader r;
    r.sink.add(LibraryTrack{"AC/DC", "T.N.T.", "/Users/dj/Music/Rock & Roll/AC_DC - T.N.T..mp3", "", "", "acdc tnt"});
    r.sink.add(LibraryTrack{"Sigur Rós", "Hoppípolla", "/Volumes/USB/Sigur Rós/Hoppípolla.flac", "", "", "sigur"});
    // Two of the three songs match the records above by path and only fill them, so 1 is returned.
    // The new song lands at index 2 although it comes first in the list.
    EXPECT_EQ(r.read(kList), 1u);
    const std::vector<LibraryTrack> records = r.records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].title, "T.N.T.");  // the folder scan's record stays
    EXPECT_EQ(records[1].bpm, "128");
    EXPECT_EQ(records[1].key, "8A");
    EXPECT_EQ(records[2].path, "C:\\Música\\Beyoncé - Halo.mp3");
}

TEST(ParseVdjfolder, ReadsARegularFileAndNothingElse) {
    test::TempDir dir;
    // The stream lives only in the block below, so its destructor has flushed and closed the file
    // before parse_vdjfolder opens it.
    const std::string file = dir.file("Gig ünd Tanz.vdjfolder");
    { std::ofstream(file, std::ios::binary) << kList; }
    Reader r;
    EXPECT_EQ(parse_vdjfolder(file, r.sink), 3u);
    EXPECT_EQ(parse_vdjfolder(dir.file("gone.vdjfolder"), r.sink), 0u);
    EXPECT_EQ(parse_vdjfolder(dir.path(), r.sink), 0u);
    EXPECT_EQ(r.database.size(), 3u);
    // Bytes that are not UTF-8 are dropped before the list is read.
    Reader bad;
    // 0xE9 would open a three-byte UTF-8 sequence, but a "." follows, so that byte alone goes and
    // the rest of the name stays.
    EXPECT_EQ(bad.read("<VirtualFolder><song path=\"/m/Caf\xE9.mp3\" title=\"\xFF\"/></VirtualFolder>"), 1u);
    EXPECT_EQ(bad.records()[0].path, "/m/Caf.mp3");
}

TEST(ParseVdjfolder, SurvivesRandomDamage) {
    std::mt19937 random(21);
    const std::string list(kList);
    for (int round = 0; round < 2000; ++round) {
        std::string damaged = list;
        // The same position may be drawn twice, so at most 8 bytes change. The fixed seed repeats
        // the same damage on every run.
        for (int n = 0; n < 8; ++n) damaged[random() % damaged.size()] = static_cast<char>(random() % 256);
        Reader r;
        // Damage may make "<songs" a song, or give the last one a path.
        EXPECT_LE(r.read(damaged), 5u);
    }
}

}  // namespace
}  // namespace djv
