#include "base/json_form.h"
#include "base/records.h"

#include <gtest/gtest.h>

namespace djv {
namespace {

std::vector<std::string> members(const TracklistEntry& e) {
    std::vector<std::string> names;
    for (auto it = e.json().begin(); it != e.json().end(); ++it) names.push_back(it.key());
    return names;
}

using Names = std::vector<std::string>;

TEST(Records, TheThreeIntakeShapesInTheirOrder) {
    EXPECT_EQ(members(TracklistEntry::unmatched("x")),
              (Names{"id", "type", "path", "artist", "title", "original", "possible_matches"}));
    EXPECT_EQ(members(TracklistEntry::blocked("x")), (Names{"id", "type", "original", "possible_matches"}));
    const TracklistEntry m = TracklistEntry::matched(
        "x", {Candidate{LibraryTrack{"", "T", "C:\\Music\\Song.mp3", "128", "8A", "t"}, 66}});
    EXPECT_EQ(members(m), (Names{"id", "type", "path", "artist", "title", "bpm", "key", "original",
                                 "possible_matches", "match_score"}));
    // An empty artist reads as the file's name, extension included.
    EXPECT_EQ(m.text_or_empty("artist"), "Song.mp3");
    EXPECT_EQ(write_json(m.possible_matches()[0]),
              R"({"artist": "", "title": "T", "path": "C:\\Music\\Song.mp3", "bpm": "128", "key": "8A", "search_key": "t", "match_score": 66})");
    EXPECT_EQ(write_json(TracklistEntry::blocked("Macarena").json()),
              R"({"id": null, "type": "dnp", "original": "Macarena", "possible_matches": []})");
}

TEST(Records, LaterMembersAreAppendedAndExistingOnesKeepTheirPlace) {
    // A hand link on a blocked entry appends path, artist and title.
    TracklistEntry blocked = TracklistEntry::blocked("x");
    blocked.set("path", "/a.mp3");
    blocked.set("artist", "Manual");
    blocked.set("title", "a.mp3");
    EXPECT_EQ(members(blocked), (Names{"id", "type", "original", "possible_matches", "path", "artist", "title"}));
    EXPECT_EQ(blocked.type(), "dnp");
    EXPECT_TRUE(blocked.is_linked());

    // Applying a candidate to an unmatched entry fills its members in place
    // and appends what it lacked.
    TracklistEntry unmatched = TracklistEntry::unmatched("x");
    unmatched.apply_candidate(Candidate{LibraryTrack{"A", "T", "/t.mp3", "", "", "at"}, 80}.to_json());
    EXPECT_EQ(members(unmatched), (Names{"id", "type", "path", "artist", "title", "original", "possible_matches",
                                         "bpm", "key", "match_score"}));
    EXPECT_EQ(unmatched.match_score(), 80);
}

TEST(Records, AbsentAndNullReadTheSameAndUnknownMembersSurvive) {
    const TracklistEntry e(ordered_json::parse(
        R"({"mood": "happy", "id": null, "type": "track", "path": null, "title": "T", "match_score": null, "extra": [1]})"));
    EXPECT_EQ(e.id(), std::nullopt);
    EXPECT_EQ(e.path(), std::nullopt);
    EXPECT_FALSE(e.is_linked());
    EXPECT_FALSE(e.has_value("path"));
    EXPECT_FALSE(e.has_value("artist"));  // absent
    EXPECT_EQ(e.text("artist"), std::nullopt);
    EXPECT_EQ(e.match_score(), 100);      // null reads as absent: 100
    EXPECT_TRUE(e.possible_matches().empty());
    EXPECT_EQ(write_json(e.json()),
              R"({"mood": "happy", "id": null, "type": "track", "path": null, "title": "T", "match_score": null, "extra": [1]})");

    const TracklistEntry no_score(ordered_json::parse(R"({"type": "track", "path": "/x.mp3"})"));
    EXPECT_EQ(no_score.match_score(), 100);
    EXPECT_TRUE(no_score.is_linked());
    const TracklistEntry empty_path(ordered_json::parse(R"({"path": ""})"));
    EXPECT_FALSE(empty_path.is_linked());
}

TEST(Records, StoredScoresOfAnyShapeReadSafely) {
    const std::pair<const char*, int> cases[] = {
        {R"({"match_score": 85})", 85},          {R"({"match_score": 87.9})", 87},
        {R"({"match_score": 1e300})", 100},      {R"({"match_score": -1e300})", 100},
        {R"({"match_score": 18446744073709551615})", 100},
        {R"({"match_score": "85"})", 100},       {R"({"match_score": [85]})", 100},
        {R"({})", 100},
    };
    for (const auto& [text, score] : cases) {
        EXPECT_EQ(TracklistEntry(ordered_json::parse(text)).match_score(), score) << text;
        TracklistEntry e = TracklistEntry::unmatched("x");
        e.apply_candidate(ordered_json::parse(text));
        EXPECT_EQ(e.json()["match_score"], score) << text;
    }
}

TEST(Records, CandidateIsAnIndependentCopy) {
    LibraryTrack track{"A", "T", "/p.mp3", "1", "2", "at"};
    Candidate c{track, 99};
    c.track.title = "changed";
    EXPECT_EQ(track.title, "T");
    EXPECT_EQ(path_base_name("/a/b/c.flac"), "c.flac");
    EXPECT_EQ(path_base_name("c.flac"), "c.flac");
    EXPECT_EQ(path_base_name("D:\\x\\y.mp3"), "y.mp3");
}

}  // namespace
}  // namespace djv
