/*
 * Checks that write_gig_archive and read_gig_archive undo each other: a tracklist becomes one line
 * of printable ASCII JSON, and reading that line and writing it again gives the same bytes. The
 * tests first go from entries to text and back, then from text to entries and back, with null,
 * oddly typed and unknown members that must keep their values and places. The rest check which
 * input is refused, the message parse_gig_archive gives for it, and file names whose bytes are not
 * UTF-8. Two tests send the text through a real file, opened in binary mode so that no line-end
 * translation changes its bytes.
 */
#include "outputs/core/gig_archive.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace djv {
namespace {

// One entry for each state the archive has to carry: matched with candidates, linked by hand,
// missing, and blocked yet linked. The round-trip test looks at entries 0 and 3 by index, so the
// order here matters to it.
std::vector<TracklistEntry> sample_tracklist() {
    std::vector<Candidate> candidates = {
        Candidate{LibraryTrack{"Beyoncé", "Halo", "/m/Beyoncé - Halo.mp3", "80", "5A", "beyoncehalo"}, 100},
        Candidate{LibraryTrack{"", "Halo (Edit)", "/m/halo edit.mp3", "", "", "haloedit"}, 72},
    };
    TracklistEntry matched = TracklistEntry::matched("Beyonce - Halo 🎤", candidates);
    matched.set("id", "I001");
    TracklistEntry manual = TracklistEntry::unmatched("Café del Mar – Energy 52");
    manual.set("path", "/dl/Energy 52 - Café del Mar.mp3");
    manual.set("artist", "Manual");
    manual.set("title", "Energy 52 - Café del Mar.mp3");
    TracklistEntry blocked = TracklistEntry::blocked("Macarena \"live\"\n\t\\ 😀");
    blocked.set("path", "/dl/x.mp3");  // linked by hand: appended after possible_matches
    return {matched, manual, TracklistEntry::unmatched("Unknown"), blocked};
}

TEST(GigArchive, EmptyTracklistIsTwoCharacters) {
    EXPECT_EQ(write_gig_archive({}), "[]");
    auto loaded = read_gig_archive("[]");
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->empty());
}

TEST(GigArchive, WritesOneAsciiLineInEntryOrder) {
    std::vector<TracklistEntry> entries = {TracklistEntry::blocked("Beyoncé 😀")};
    // Compares the full text, so the spaces after colons and commas, the null id and the empty
    // possible_matches are part of the format. A change in any of them fails here.
    EXPECT_EQ(write_gig_archive(entries),
              R"([{"id": null, "type": "dnp", "original": "Beyonc\u00e9 \ud83d\ude00", "possible_matches": []}])");
}

TEST(GigArchive, RoundTripsThroughARealFile) {
    const auto entries = sample_tracklist();
    const std::string text = write_gig_archive(entries);
    // Read as unsigned char, because a plain char may be signed and a byte such as 0xC3 would then
    // print as a negative number. The range also shuts out raw newlines and tabs, which is what
    // keeps the archive on one line.
    for (unsigned char c : text) ASSERT_TRUE(c >= 0x20 && c < 0x7F) << "not printable ASCII: " << int(c);

    // The random number keeps two test runs on one machine from writing to the same file.
    const auto file =
        std::filesystem::temp_directory_path() / ("djv_gig_" + std::to_string(std::random_device{}()) + ".json");
    { std::ofstream(file, std::ios::binary) << text; }
    // The writing stream above was a temporary, destroyed at the end of its statement. That
    // flushes and closes the file before it is opened again here.
    std::stringstream back;
    back << std::ifstream(file, std::ios::binary).rdbuf();
    // Removed before the checks below, since a failing ASSERT leaves the test at once and would
    // leave the file behind.
    std::filesystem::remove(file);

    auto loaded = read_gig_archive(back.str());
    ASSERT_TRUE(loaded);
    // An ASSERT rather than an EXPECT: the loop indexes both lists by the size of entries and
    // would run past the end of a shorter one.
    ASSERT_EQ(loaded->size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ((*loaded)[i].to_json(), entries[i].to_json()) << i;
        // Same members in the same order, not just equal objects.
        EXPECT_EQ((*loaded)[i].to_json().dump(), entries[i].to_json().dump()) << i;
    }
    EXPECT_EQ((*loaded)[0].text("original"), "Beyonce - Halo 🎤");
    EXPECT_EQ((*loaded)[0].candidates().at(0).at("artist"), "Beyoncé");
    EXPECT_EQ((*loaded)[0].score(), 100);
    EXPECT_EQ((*loaded)[3].text("original"), "Macarena \"live\"\n\t\\ 😀");
    // Entries built in memory and entries read back must write alike, or an archive would change
    // just by being opened and saved.
    EXPECT_EQ(write_gig_archive(*loaded), text);
}

TEST(GigArchive, NullPathAndIdReadAsNoValue) {
    // A null path is present as a key but holds nothing, so the entry must not count as linked.
    // Testing for the key alone would get this wrong.
    auto loaded = read_gig_archive(R"([{"id": null, "type": "track", "path": null, "artist": "", "title": ""}])");
    ASSERT_TRUE(loaded);
    const auto& e = loaded->at(0);
    EXPECT_FALSE(e.id);
    EXPECT_FALSE(e.path);
    EXPECT_FALSE(e.is_linked());
    EXPECT_FALSE(e.has_value("id"));
    // Without a match_score the score reads as 100, not 0.
    EXPECT_EQ(e.score(), 100);
}

// Known members stand among unknown ones in an order the program would not choose itself, which
// shows that the order comes from the text read and not from a fixed list of members.
TEST(GigArchive, KeepsUnknownMembersAndOrderAndAddsNothing) {
    const std::string text =
        R"([{"zeta": 1, "type": "track", "extra": {"b": [1, 2.5, true], "a": null}, "path": "/x.mp3", "id": "old"}, {}])";
    auto loaded = read_gig_archive(text);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->size(), 2u);
    // The keys are collected by iterating, as looking them up by name would say nothing about
    // their order.
    std::vector<std::string> keys;
    const auto object = (*loaded)[0].to_json();
    for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"zeta", "type", "extra", "path", "id"}));
    // An entry made by the program writes id, type, original and possible_matches even when they
    // hold nothing. One read from {} must not gain them.
    EXPECT_TRUE((*loaded)[1].to_json().empty());
    EXPECT_EQ(write_gig_archive(*loaded), text);
}

// Archives the program did not write itself, or wrote long ago: each comes
// back byte for byte when read and written again, whatever the typed
// members make of it.
TEST(GigArchive, OddArchivesComeBackByteForByte) {
    // The score row holds numbers an int cannot carry: 87.9 would lose its fraction, 85.0 its
    // ".0", and 1e+300 and 18446744073709551615 (2^64 - 1) do not fit. They survive only if the
    // value as read is kept beside the typed one. The texts already have the writer's own spacing
    // and escapes, so a difference in bytes means a lost or changed member.
    const struct {
        const char* what;
        const char* text;
    } cases[] = {
        {"every known member null",
         R"([{"id": null, "type": null, "path": null, "artist": null, "title": null, "bpm": null, "key": null, "original": null, "possible_matches": null, "match_score": null, "match_confidence": null, "match_reasons": null}])"},
        {"known members of unexpected types",
         R"([{"id": 7, "type": -1, "path": {"p": 1}, "artist": 5, "title": true, "bpm": 128, "key": [8, "A"], "original": 1.5, "possible_matches": {"a": 1}, "match_score": "x", "match_confidence": false, "match_reasons": []}])"},
        {"scores that do not read as they are written",
         R"([{"match_score": 87.9}, {"match_score": 85.0}, {"match_score": 1e+300}, {"match_score": 18446744073709551615}, {"match_score": -3}, {"match_score": [85]}])"},
        {"unknown members between known ones",
         R"([{"mood": "happy", "id": "I3", "extra": [1, {"b": null}], "type": "track", "zz": null, "path": "/a.mp3", "tail": {}}])"},
        {"known members in reverse order",
         R"([{"match_reasons": "r", "match_confidence": "sure", "match_score": 90, "possible_matches": [], "original": "x", "key": "8A", "bpm": "120", "title": "T", "artist": "A", "path": "/p", "type": "track", "id": null}])"},
        {"a known member alone after unknown ones",
         R"([{"a": 1, "b": 2, "c": 3, "artist": "A"}, {}, {"only": "unknown"}])"},
        {"a file name that is not UTF-8", R"([{"path": "/m/\udce9t\u00e9.mp3", "\udcff": "\udcfe"}])"},
        {"candidates kept as they are",
         R"([{"possible_matches": [{"path": 1, "extra": null}, "not an object", null], "match_score": 100}])"},
    };
    for (const auto& c : cases) {
        const auto loaded = read_gig_archive(c.text);
        ASSERT_TRUE(loaded) << c.what;
        EXPECT_EQ(write_gig_archive(*loaded), c.text) << c.what;
        // A copy, and a list moved about as a redraw moves it, write the same.
        std::vector<TracklistEntry> moved;
        // Walking from the back and inserting at the front leaves the order as it was: C, then B
        // C, then A B C. On the way, entries are copied in and those already there are shifted
        // along.
        for (auto it = loaded->rbegin(); it != loaded->rend(); ++it) moved.insert(moved.begin(), *it);
        std::vector<TracklistEntry> assigned(moved.size());
        // Covers move assignment into entries that already exist, where whatever an entry keeps
        // for writing has to come along with its typed members.
        for (std::size_t i = 0; i < moved.size(); ++i) assigned[i] = std::move(moved[i]);
        EXPECT_EQ(write_gig_archive(assigned), c.text) << c.what;
    }
}

TEST(GigArchive, MembersThatDoNotReadStillWriteUntilTheyAreSet) {
    auto loaded =
        read_gig_archive(R"([{"mood": 1, "artist": 5, "bpm": 128, "title": null, "match_score": 87.9, "key": "8A"}])");
    ASSERT_TRUE(loaded);
    // A reference into the loaded list, so the changes made through it show up in the text written
    // at the end.
    TracklistEntry& e = loaded->at(0);
    EXPECT_FALSE(e.artist);
    EXPECT_FALSE(e.bpm);
    // holds_any tells two empty-looking members apart: bpm holds the number 128, which does not
    // read as a text, while title holds null and so nothing.
    EXPECT_TRUE(e.bpm.holds_any());
    EXPECT_FALSE(e.title.holds_any());
    // The fraction is cut off, not rounded: 87.9 reads as 87.
    EXPECT_EQ(e.match_score, 87);
    // text() gives an answer for text members only. The number 1 therefore reads as no text,
    // though has_value still reports that something is there.
    EXPECT_EQ(e.text("mood"), std::nullopt);
    EXPECT_TRUE(e.has_value("mood"));

    e.artist = "A";        // in its place, as a text
    e.bpm = std::nullopt;  // null, in its place
    e.title = "T";         // in the place of the null
    e.match_score = 90;    // a number of the program's own
    e.path = "/p.mp3";     // new: after every other member
    e.set("mood", "calm");
    // The untouched key keeps its place between the changed members, and path, which the text read
    // did not have, comes last.
    EXPECT_EQ(
        write_gig_archive(*loaded),
        R"([{"mood": "calm", "artist": "A", "bpm": null, "title": "T", "match_score": 90, "key": "8A", "path": "/p.mp3"}])");
}

// Reading is all or nothing: one element that is not an object refuses the entire list, even after
// good ones. Content after the closing bracket, a trailing comma and a raw byte that is not UTF-8
// are refused too.
TEST(GigArchive, RefusesWhatIsNotAnArrayOfObjects) {
    for (const char* text : {
             "",
             "   ",
             "not json",
             "[",
             "[{]",
             "[{\"a\": 1},]",
             "{\"a\": 1}",
             "\"text\"",
             "42",
             "null",
             "[1]",
             "[{\"a\": 1}, []]",
             "[{}, null]",
             "[[]]",
             "[] []",
             "[\"\xFF\"]",
         }) {
        EXPECT_FALSE(read_gig_archive(text)) << text;
    }
}

TEST(GigArchive, SaysWhatIsWrongWithARefusedFile) {
    // Byte positions count from 1, so in "[{]" the stray bracket is byte 3. The text cut short is
    // 8 bytes long, which gives "after 8 bytes". In the 1e999 case the number fills bytes 12 to 16
    // and the error is put at its last digit. Entries count from 1 as well, and the first bad one
    // is named: "[{}, 2, 3]" reports entry 2 and says nothing of 3.
    const std::pair<const char*, const char*> cases[] = {
        {"", "The file is empty."},
        {" \n", "The file is empty."},
        {"[{\"id\": ", "The file is not valid JSON: it breaks off after 8 bytes, so it was probably cut short."},
        {"[{]", "The file is not valid JSON (the error is at byte 3): it may be damaged, or not a gig archive at all."},
        {"{\"a\": 1}", "The file holds a JSON object, not a list of tracks."},
        {"42", "The file holds a number, not a list of tracks."},
        {"[{}, 2, 3]", "Entry 2 of the list is a number, not a track."},
        {"[[]]", "Entry 1 of the list is a list, not a track."},
        {"[\"x\"]", "Entry 1 of the list is a text, not a track."},
        // A number no double can hold is refused like any other damage.
        {"[{\"score\": 1e999}]",
         "The file is not valid JSON (the error is at byte 16): it may be damaged, or not a gig archive at all."},
    };
    for (const auto& [text, error] : cases) {
        // A result has either entries or an error text. The loop checks the refused side, the
        // lines after it the accepted one.
        const GigArchiveRead read = parse_gig_archive(text);
        EXPECT_FALSE(read.entries) << text;
        EXPECT_EQ(read.error, error) << text;
    }
    const GigArchiveRead good = parse_gig_archive("[{\"id\": null}]");
    ASSERT_TRUE(good.entries);
    EXPECT_EQ(good.entries->size(), 1u);
    EXPECT_TRUE(good.error.empty());
}

TEST(GigArchive, RefusesAbsurdNestingWithoutCrashing) {
    const std::size_t depth = 1'000'000;
    // The brackets balance and the text is valid JSON, so the depth alone is the reason to refuse
    // it. A reader that recursed once for each of the million levels would run out of stack before
    // it could answer.
    const std::string deep = "[{\"a\": " + std::string(depth, '[') + std::string(depth, ']') + "}]";
    EXPECT_FALSE(read_gig_archive(deep));
    // Brackets inside strings are text, not nesting.
    const std::string in_string = "[{\"a\": \"" + std::string(depth, '[') + "\"}]";
    // A depth check that counted brackets without following quotes and escapes would refuse this
    // text, whose real nesting is two levels.
    auto loaded = read_gig_archive(in_string);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->at(0).text_or_empty("a").size(), depth);
}

TEST(GigArchive, PathThatIsNotUtf8StillNamesItsFile) {
    test::TempDir dir("djv-gig-bytes");
    ASSERT_FALSE(dir.path().empty());
    // Latin-1 names from an old disk, and a name cut in the middle of a
    // character: both are file names, neither is UTF-8.
    const std::vector<std::string> names = {"Caf\xE9 del Mar - \xC9nergie.mp3", "Sigur R\xC3\xB3s \xE2\x82.flac",
                                            "\xFF\xFE raw.wav"};
    std::vector<TracklistEntry> entries;
    for (const std::string& name : names) {
        const std::string path = dir.file(name);
        { std::ofstream(path, std::ios::binary) << "audio"; }
        // Shows that the file system took these bytes as a name, so a failure further down points
        // to the archive and not to the disk.
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        TracklistEntry entry = TracklistEntry::unmatched("Some request");
        entry.set("path", path);
        entries.push_back(entry);
    }

    const std::string archive = dir.file("gig.json");
    { std::ofstream(archive, std::ios::binary) << write_gig_archive(entries); }
    std::stringstream text;
    text << std::ifstream(archive, std::ios::binary).rdbuf();
    EXPECT_NE(text.str().find(R"(Caf\udce9 del Mar - \udcc9nergie.mp3)"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find(R"(Sigur R\u00f3s \udce2\udc82.flac)"), std::string::npos) << text.str();

    const GigArchiveRead read = parse_gig_archive(text.str());
    ASSERT_TRUE(read.entries) << read.error;
    ASSERT_EQ(read.entries->size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string path = (*read.entries)[i].text_or_empty("path");
        // Compared with the original bytes and then looked up on disk, since a name that merely
        // looks alike would not open the file.
        EXPECT_EQ(path, dir.file(names[i]));
        EXPECT_TRUE(std::filesystem::exists(path)) << path;
    }
    EXPECT_EQ(write_gig_archive(*read.entries), text.str());
}

TEST(GigArchive, SurvivesRandomBytes) {
    // A fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 rng(1234);
    // Mostly characters that JSON gives a meaning to, with the letters of true, false and null, so
    // that random texts get further into the parser than plain noise would. The two bytes of é are
    // drawn one at a time and therefore often stand apart, as broken UTF-8.
    const std::string alphabet = "[]{}\",:0123456789.eE+-truefalsn \\u\xC3\xA9\xFF";
    for (int round = 0; round < 2000; ++round) {
        // Odd rounds begin inside an object, a place that a random start would seldom reach.
        std::string text = round % 2 ? "[{" : "";
        const int n = static_cast<int>(rng() % 200);
        for (int i = 0; i < n; ++i) text += alphabet[rng() % alphabet.size()];
        auto loaded = read_gig_archive(text);
        // Nothing is compared: an accepted text need not have the writer's spacing. The test
        // passes if neither call throws or crashes.
        if (loaded) (void)write_gig_archive(*loaded);
    }
}

}  // namespace
}  // namespace djv
