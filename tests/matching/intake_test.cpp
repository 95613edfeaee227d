/*
 * Follows a request text from the do-not-play box to the finished intake entry. The first tests
 * take the pieces alone: the containment test on keys, the keys registered from the box's lines,
 * and the two orders of a two-sided text. The later ones pass a request, a library and a DnpList
 * to make_intake_entry, which gives nothing for blank text, a "dnp" entry for a blocked song, and
 * otherwise a "track" entry with or without a match.
 */
#include "matching/intake.h"
#include "library/folder_scan.h"
#include "matching/ranking.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace djv {
namespace {

using Keys = std::vector<std::string>;

// The keys of these records are "dapunkonemoretime", "socelltaintedlove" and "losdelriomacarena";
// the expected matches below rest on them.
Library example_library() {
    Library lib;
    for (const char* name :
         {"Daft Punk - One More Time.mp3", "Soft Cell - Tainted Love (Extended).mp3", "Los Del Rio - Macarena.mp3"})
        lib.append(track_from_file("/music", name));
    return lib;
}

// A request is blocked when either key contains the other: "socelltaintedlove" holds
// "taintedlove", and "taintedlove" holds "ed". Even a two-letter request can therefore be blocked
// by a longer line.
TEST(IsDnp, BothDirectionsAndEmptyList) {
    const Keys keys = {"taintedlove"};
    EXPECT_TRUE(is_dnp(keys, "socelltaintedlove"));
    EXPECT_TRUE(is_dnp(keys, "taintedlove"));
    EXPECT_TRUE(is_dnp(keys, "love"));
    EXPECT_TRUE(is_dnp(keys, "ed"));
    EXPECT_FALSE(is_dnp(keys, "macarena"));
    EXPECT_FALSE(is_dnp(Keys{}, "love"));
}

struct BoxCase {
    std::string box;
    Keys keys;
};

class DnpRegistration : public ::testing::TestWithParam<BoxCase> {};

TEST_P(DnpRegistration, Registers) { EXPECT_EQ(dnp_keys_from_text(GetParam().box).keys, GetParam().keys); }

// Numbering stays in a registered key, so "1. Macarena" gives "1macarena". Letters outside ASCII
// drop out, which leaves "caf" of "Café" and nothing of a line made only of them. Repeated lines
// register again.
INSTANTIATE_TEST_SUITE_P(Boxes, DnpRegistration,
                         ::testing::Values(BoxCase{"", {}}, BoxCase{"  \n\n \t", {}},
                                           BoxCase{"Tainted Love\n1. Macarena", {"taintedlove", "1macarena"}},
                                           // Short lines and lines whose key is too short register nothing.
                                           BoxCase{"Intro\n12B\nA!!\nab\n ab \nabc", {"abc"}},
                                           BoxCase{"Macarena\nMacarena", {"macarena", "macarena"}},
                                           // Whitespace around the box and around lines, CR line ends.
                                           BoxCase{"\n  Tainted Love  \r\n\u00e9\u00e9\u00e9\nCaf\u00e9\n",
                                                   {"taintedlove", "caf"}}));

struct SidesCase {
    std::string text;
    Keys keys;
};

class TwoSides : public ::testing::TestWithParam<SidesCase> {};

TEST_P(TwoSides, KeysOfBothOrders) { EXPECT_EQ(two_sided_keys(GetParam().text), GetParam().keys); }

// The word "by" separates in either case, but only as a word of its own with text after it, so
// "Baby Shark" and "Stand by" have no sides. A hyphen needs a space on at least one side, while a
// dash needs none. A no-break space counts as a space.
INSTANTIATE_TEST_SUITE_P(
    Texts, TwoSides,
    ::testing::Values(SidesCase{"Tainted Love", {}}, SidesCase{"Baby Shark", {}}, SidesCase{"Stand by", {}},
                      SidesCase{"Los Del Rio - Macarena", {"losdelriomacarena", "macarenalosdelrio"}},
                      // The first separator from the left: a hyphen inside a name is none.
                      SidesCase{"Jay-Z - Empire State - Live", {"jayzempirestatelive", "empirestatelivejayz"}},
                      SidesCase{"Soft Cell -Tainted Love", {"socelltaintedlove", "taintedlovesocell"}},
                      SidesCase{"Tom\u2013Jerry", {"tomjerry", "jerrytom"}},
                      SidesCase{"Tom \u2014 Jerry", {"tomjerry", "jerrytom"}},
                      SidesCase{"Celebration BY Kool & The Gang", {"celebrationkoolthegang", "koolthegangcelebration"}},
                      SidesCase{"Celebration\u00a0by\u00a0Kool", {"celebrationkool", "koolcelebration"}},
                      // A join shorter than 2 characters is no key.
                      SidesCase{"a - !", {}}));

struct OrderCase {
    std::string dnp_box;
    std::string request;
    bool blocked;
};

class DnpBothOrders : public ::testing::TestWithParam<OrderCase> {};

TEST_P(DnpBothOrders, BlocksTheSongWrittenEitherWay) {
    const Library lib = example_library();
    const auto e = make_intake_entry(GetParam().request, lib, dnp_keys_from_text(GetParam().dnp_box));
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->type, GetParam().blocked ? "dnp" : "track") << GetParam().request;
}

// In the first case the box yields the side keys "losdelriomacarena" and "macarenalosdelrio", and
// the request's key equals the second. "1. Macarena" has one side, so it keeps its number as
// "1macarena", which "losdelriomacarena" does not contain.
INSTANTIATE_TEST_SUITE_P(
    Requests, DnpBothOrders,
    ::testing::Values(OrderCase{"Los Del Rio - Macarena", "Macarena - Los Del Rio", true},
                      OrderCase{"Los Del Rio - Macarena", "Los Del Rio - Macarena", true},
                      OrderCase{"Kool & The Gang - Celebration", "Celebration by Kool & The Gang", true},
                      OrderCase{"Celebration by Kool & The Gang", "Kool & The Gang - Celebration", true},
                      // Numbering is left out of the sides on both ends, as intake leaves it out.
                      OrderCase{"3. Los Del Rio - Macarena", "07. Macarena \u2013 Los Del Rio", true},
                      OrderCase{"Soft Cell - Tainted Love\nIntro", "TAINTED LOVE \u2014 SOFT CELL (Extended)", true},
                      // Another song of the same artist stays playable.
                      OrderCase{"Los Del Rio - Macarena", "Los Del Rio - Sevilla", false},
                      OrderCase{"Los Del Rio - Macarena", "Sevilla - Los Del Rio", false},
                      // Lines of one side behave as before.
                      OrderCase{"1. Macarena", "Los Del Rio - Macarena", false},
                      OrderCase{"Macarena", "Macarena - Los Del Rio", true}));

// There is one entry in keys for each line that registers, so its size counts lines. The two
// orders go to side_keys instead: three lines here give three keys and four side keys. Only the
// side keys lose the numbering.
TEST(DnpRegistration, CountsLinesNotKeys) {
    const DnpList dnp = dnp_keys_from_text("Los Del Rio - Macarena\nTainted Love\n2. Kool & The Gang - Celebration");
    EXPECT_EQ(dnp.keys, (Keys{"losdelriomacarena", "taintedlove", "2koolthegangcelebration"}));
    EXPECT_EQ(dnp.side_keys,
              (Keys{"losdelriomacarena", "macarenalosdelrio", "koolthegangcelebration", "celebrationkoolthegang"}));
}

// Blank includes Unicode spaces, here the ideographic and the no-break space.
TEST(Intake, BlankTextGivesNothing) {
    const Library lib = example_library();
    EXPECT_FALSE(make_intake_entry("", lib, {}).has_value());
    EXPECT_FALSE(make_intake_entry("   \t ", lib, {}).has_value());
    EXPECT_FALSE(make_intake_entry("\u3000\u00a0", lib, {}).has_value());
}

// The do-not-play test must be skipped for keys under two characters. "A" has the key "a", which
// lies inside "taintedlove", and an empty key lies inside every string, so running the test would
// block these requests.
TEST(Intake, ShortKeyIsUnmatchedWithoutDnpTest) {
    const Library lib = example_library();
    for (const char* text : {"Intro", "12.", "A"}) {
        const auto e = make_intake_entry(text, lib, dnp_keys_from_text("Tainted Love"));
        // The comparison is on the dumped text, so it also fixes the order of the members. The
        // request can be spliced in unescaped because none of these texts holds a quote or a
        // backslash.
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->to_json().dump(),
                  std::string(R"({"id":null,"type":"track","path":null,"artist":"","title":"","original":")") + text +
                      R"(","possible_matches":[]})");
    }
}

// The first text matches a library record, yet its entry carries no path, artist or candidates,
// because a blocked request is not ranked.
TEST(Intake, BlockedBeforeRanking) {
    const Library lib = example_library();
    const DnpList dnp = dnp_keys_from_text("Tainted Love\n1. Macarena");
    for (const char* text : {"Soft Cell - Tainted Love (Extended)", "Love", "Ed", "Macarena"}) {
        const auto e = make_intake_entry(text, lib, dnp);
        ASSERT_TRUE(e.has_value());
        EXPECT_EQ(e->to_json().dump(),
                  std::string(R"({"id":null,"type":"dnp","original":")") + text + R"(","possible_matches":[]})");
    }
    // "1macarena" does not occur in "losdelriomacarena", so this request passes, although plain
    // "Macarena" was blocked above for lying inside "1macarena".
    const auto e = make_intake_entry("Los Del Rio - Macarena", lib, dnp);
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->type, "track");
    EXPECT_EQ(e->path, "/music/Los Del Rio - Macarena.mp3");
}

// The numbering and outer spaces are ignored for matching, which gives the key "dapunkonemoretime"
// and a score of 100, but they survive in original.
TEST(Intake, MatchedKeepsOriginalAndTakesBest) {
    const Library lib = example_library();
    const std::string original = " 01. Daft Punk - One More Time ";
    const auto e = make_intake_entry(original, lib, {});
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->original, original);
    EXPECT_EQ(e->type, "track");
    EXPECT_EQ(e->path, "/music/Daft Punk - One More Time.mp3");
    EXPECT_EQ(e->text("artist"), "Daft Punk");
    EXPECT_EQ(e->text("title"), "One More Time");
    EXPECT_EQ(e->text("bpm"), "");
    EXPECT_EQ(e->score(), 100);
    std::vector<std::string> members;
    const auto object = e->to_json();
    for (auto it = object.begin(); it != object.end(); ++it) members.push_back(it.key());
    EXPECT_EQ(members, (std::vector<std::string>{"id", "type", "path", "artist", "title", "bpm", "key", "original",
                                                 "possible_matches", "match_score"}));
    ASSERT_EQ(e->candidates().size(), get_matches(lib, original).size());
    EXPECT_EQ(e->candidates()[0]["search_key"], "dapunkonemoretime");
}

// The record has no artist, so the entry shows the last part of its path, extension included.
TEST(Intake, EmptyArtistFallsBackToFileName) {
    Library lib;
    LibraryTrack t;
    t.path = "/music/Song Title.mp3";
    t.search_key = "songtitle";
    lib.append(t);
    const auto e = make_intake_entry("Song Title", lib, {});
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->text("artist"), "Song Title.mp3");
}

// An unmatched request is still a "track" entry. What sets it apart is the missing path and the
// empty candidate list, not the type.
TEST(Intake, NoCandidatesIsUnmatched) {
    const Library lib = example_library();
    const auto e = make_intake_entry("Harder Better Faster Stronger", lib, {});
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->type, "track");
    EXPECT_FALSE(e->has_value("path"));
    EXPECT_TRUE(e->candidates().empty());
    EXPECT_EQ(e->original, "Harder Better Faster Stronger");
}

}  // namespace
}  // namespace djv
