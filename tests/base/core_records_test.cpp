/*
 * Checks the records that stand for tracklist entries and match candidates, and above all the
 * order in which their members appear in JSON. An entry starts from one of three shapes or from
 * parsed JSON, then changes through typed members, set() or apply_candidate(), and to_json() shows
 * the result. A member holds its place from the moment it is first set, whichever way that
 * happens. Values that are absent, null or of the wrong type must still read without failing.
 */
#include "base/json_form.h"
#include "base/records.h"

#include <gtest/gtest.h>

namespace djv {
namespace {

// Reads the names from to_json(), so the tests see the order that would be written out and not the
// order of declaration.
std::vector<std::string> members(const TracklistEntry& e) {
    std::vector<std::string> names;
    const auto object = e.to_json();
    for (auto it = object.begin(); it != object.end(); ++it) names.push_back(it.key());
    return names;
}

using Names = std::vector<std::string>;

TEST(Records, TheThreeIntakeShapesInTheirOrder) {
    EXPECT_EQ(members(TracklistEntry::unmatched("x")),
              (Names{"id", "type", "path", "artist", "title", "original", "possible_matches"}));
    EXPECT_EQ(members(TracklistEntry::blocked("x")), (Names{"id", "type", "original", "possible_matches"}));
    // The values are given in the order artist, title, path, bpm, key, search_key; the 66 beside
    // the track is the match score.
    const TracklistEntry m =
        TracklistEntry::matched("x", {Candidate{LibraryTrack{"", "T", "C:\\Music\\Song.mp3", "128", "8A", "t"}, 66}});
    EXPECT_EQ(members(m), (Names{"id", "type", "path", "artist", "title", "bpm", "key", "original", "possible_matches",
                                 "match_score"}));
    // An empty artist reads as the file's name, extension included.
    EXPECT_EQ(m.text_or_empty("artist"), "Song.mp3");
    // The doubled backslashes are JSON escapes inside a raw literal; the stored path has single
    // ones. The candidate keeps its empty artist, although the entry reads the file's name
    // instead.
    EXPECT_EQ(
        write_json(m.candidates()[0]),
        R"({"artist": "", "title": "T", "path": "C:\\Music\\Song.mp3", "bpm": "128", "key": "8A", "search_key": "t", "match_score": 66})");
    EXPECT_EQ(write_json(TracklistEntry::blocked("Macarena").to_json()),
              R"({"id": null, "type": "dnp", "original": "Macarena", "possible_matches": []})");
}

TEST(Records, LaterMembersAreAppendedAndExistingOnesKeepTheirPlace) {
    // A hand link on a blocked entry appends path, artist and title.
    TracklistEntry blocked = TracklistEntry::blocked("x");
    // A blocked entry starts without these three members, so each call appends one, in call order.
    blocked.set("path", "/a.mp3");
    blocked.set("artist", "Manual");
    blocked.set("title", "a.mp3");
    EXPECT_EQ(members(blocked), (Names{"id", "type", "original", "possible_matches", "path", "artist", "title"}));
    // Linking by hand does not change the type. is_linked() goes by the path, so an entry can be
    // blocked and linked at once.
    EXPECT_EQ(blocked.type, "dnp");
    EXPECT_TRUE(blocked.is_linked());

    // Applying a candidate to an unmatched entry fills its members in place
    // and appends what it lacked.
    TracklistEntry unmatched = TracklistEntry::unmatched("x");
    // The candidate's search_key does not become a member of the entry, while its empty bpm and
    // key do.
    unmatched.apply_candidate(Candidate{LibraryTrack{"A", "T", "/t.mp3", "", "", "at"}, 80}.to_json());
    EXPECT_EQ(members(unmatched), (Names{"id", "type", "path", "artist", "title", "original", "possible_matches", "bpm",
                                         "key", "match_score"}));
    EXPECT_EQ(unmatched.score(), 80);
}

TEST(Records, AbsentAndNullReadTheSameAndUnknownMembersSurvive) {
    // Members the record has no typed field for, mood and extra, stand at both ends, so the test
    // shows their places are kept too.
    const TracklistEntry e(ordered_json::parse(
        R"({"mood": "happy", "id": null, "type": "track", "path": null, "title": "T", "match_score": null, "extra": [1]})"));
    EXPECT_EQ(e.id, std::nullopt);
    EXPECT_EQ(e.path, std::nullopt);
    EXPECT_FALSE(e.is_linked());
    EXPECT_FALSE(e.has_value("path"));
    EXPECT_FALSE(e.has_value("artist"));  // absent
    EXPECT_EQ(e.text("artist"), std::nullopt);
    EXPECT_EQ(e.score(), 100);  // null reads as absent: 100
    EXPECT_TRUE(e.candidates().empty());
    // Null members are written back as null and not dropped, although they read like absent ones.
    EXPECT_EQ(
        write_json(e.to_json()),
        R"({"mood": "happy", "id": null, "type": "track", "path": null, "title": "T", "match_score": null, "extra": [1]})");

    const TracklistEntry no_score(ordered_json::parse(R"({"type": "track", "path": "/x.mp3"})"));
    EXPECT_EQ(no_score.score(), 100);
    EXPECT_TRUE(no_score.is_linked());
    // An empty path is present but does not count as a link.
    const TracklistEntry empty_path(ordered_json::parse(R"({"path": ""})"));
    EXPECT_FALSE(empty_path.is_linked());
}

TEST(Records, StoredScoresOfAnyShapeReadSafely) {
    // A fraction is cut off, not rounded, so 87.9 gives 87. Numbers far outside the range of int,
    // even negative ones, give the default of 100 and not the nearest limit; strings and arrays
    // are not converted.
    const std::pair<const char*, int> cases[] = {
        {R"({"match_score": 85})", 85},
        {R"({"match_score": 87.9})", 87},
        {R"({"match_score": 1e300})", 100},
        {R"({"match_score": -1e300})", 100},
        {R"({"match_score": 18446744073709551615})", 100},
        {R"({"match_score": "85"})", 100},
        {R"({"match_score": [85]})", 100},
        {R"({})", 100},
    };
    for (const auto& [text, score] : cases) {
        EXPECT_EQ(TracklistEntry(ordered_json::parse(text)).score(), score) << text;
        TracklistEntry e = TracklistEntry::unmatched("x");
        // Applying a candidate stores the cleaned score, so odd input such as "85" or 1e300 does
        // not reach the written record. A candidate without a score stores 100.
        e.apply_candidate(ordered_json::parse(text));
        EXPECT_EQ(e.to_json()["match_score"], score) << text;
    }
}

TEST(Records, MembersSetLaterComeInTheOrderTheyWereSet) {
    // Careful matching finds nothing and gives its reasons; the DJ then
    // picks an alternative, which brings bpm, key and score, and careful
    // matching's verdict comes last.
    TracklistEntry picked = TracklistEntry::unmatched("x");
    // Assigning to a typed member fixes its place, which is why match_reasons comes before the
    // bpm, key and score that the candidate brings next.
    picked.match_reasons = "nothing close";
    picked.apply_candidate(Candidate{LibraryTrack{"A", "T", "/t.mp3", "120", "8A", "at"}, 70}.to_json());
    picked.match_confidence = "check";
    EXPECT_EQ(members(picked), (Names{"id", "type", "path", "artist", "title", "original", "possible_matches",
                                      "match_reasons", "bpm", "key", "match_score", "match_confidence"}));

    // Members known only by name take their turn with the typed ones.
    TracklistEntry e;
    // A default-made entry writes no members at first, so the order here comes wholly from the
    // assignments.
    e.title = "T";
    e.set("zeta", 1);
    e.artist = "A";
    e.set("title", "T2");  // already there: stays first
    e.id = std::nullopt;   // a member set to nothing is there, as null
    EXPECT_EQ(write_json(e.to_json()), R"({"title": "T2", "zeta": 1, "artist": "A", "id": null})");
}

TEST(Records, AMemberTakenFromAnotherEntryTakesOnlyItsValue) {
    const TracklistEntry loaded(ordered_json::parse(R"({"artist": "A", "title": "T", "path": "/a.mp3"})"));
    TracklistEntry blocked = TracklistEntry::blocked("x");
    // path is third in loaded but fifth in blocked: the value is copied, and the place comes from
    // the entry that receives it.
    blocked.path = loaded.path;
    blocked.artist = loaded.artist;
    EXPECT_EQ(members(blocked), (Names{"id", "type", "original", "possible_matches", "path", "artist"}));
    EXPECT_EQ(blocked.path, "/a.mp3");

    // A whole entry copied or assigned is the same entry.
    TracklistEntry copy = TracklistEntry::unmatched("y");
    // Assigning a whole entry replaces everything, so the seven members of the unmatched shape
    // give way to the three loaded ones.
    copy = loaded;
    EXPECT_EQ(members(copy), (Names{"artist", "title", "path"}));
    // The copy goes on counting from the order it took over, so a new member lands last, and the
    // source entry does not change with it.
    copy.bpm = "1";
    EXPECT_EQ(members(copy), (Names{"artist", "title", "path", "bpm"}));
    EXPECT_EQ(members(loaded), (Names{"artist", "title", "path"}));
}

TEST(Records, CandidateIsAnIndependentCopy) {
    LibraryTrack track{"A", "T", "/p.mp3", "1", "2", "at"};
    Candidate c{track, 99};
    c.track.title = "changed";
    EXPECT_EQ(track.title, "T");
    // Both slash and backslash end a folder name, whatever the platform, and a path without either
    // comes back whole.
    EXPECT_EQ(path_base_name("/a/b/c.flac"), "c.flac");
    EXPECT_EQ(path_base_name("c.flac"), "c.flac");
    EXPECT_EQ(path_base_name("D:\\x\\y.mp3"), "y.mp3");
}

}  // namespace
}  // namespace djv
