/*
 * Checks how a tracklist entry is shown. entry_group puts it in one of four groups (matched,
 * manual, missing, blocked), sort_into_groups orders the list by them, and row_values,
 * row_tag_name and the inspector functions turn an entry into the texts of the table and its
 * details. The members match_confidence and match_reasons, when present, change those texts and
 * the tag but not the group. Most checks compare complete strings, signs and spacing included, so
 * a change of wording has to be made here too.
 */
#include "outputs/core/tracklist_view.h"

#include <gtest/gtest.h>

namespace djv {
namespace {

// BPM and key default to empty text, not to absent members. The display differs: an empty one
// shows as nothing, an absent one as "--".
Candidate candidate(const std::string& artist, const std::string& title, const std::string& path, int score,
                    const std::string& bpm = "", const std::string& key = "") {
    return Candidate{LibraryTrack{artist, title, path, bpm, key, "k"}, score};
}

TracklistEntry matched(const std::string& original, int score = 100) {
    return TracklistEntry::matched(original, {candidate("A", "T", "/m/" + original + ".mp3", score)});
}

// The marker goes into the artist member because that is where a link made by hand is recognised:
// "Manual" and "Auto-Linked" put the entry in the manual group.
TracklistEntry manual(const std::string& original, const char* marker = "Manual") {
    TracklistEntry e = TracklistEntry::unmatched(original);
    e.set("path", "/dl/" + original + ".mp3");
    e.set("artist", marker);
    e.set("title", original + ".mp3");
    return e;
}

TEST(TracklistView, GroupsSortStablyAndRowsCarryTheirGroupsValues) {
    // The groups come in the wrong order on purpose, while the two matches are already in theirs:
    // the sort has to move entries and still keep "first match" ahead of "second match", despite
    // their scores of 100 and 85.
    std::vector<TracklistEntry> list = {TracklistEntry::unmatched("missing one"),
                                        TracklistEntry::blocked("blocked one"), manual("linked one"),
                                        matched("first match"), matched("second match", 85)};
    sort_into_groups(list);
    ASSERT_EQ(list.size(), 5u);
    EXPECT_EQ(*list[0].original, "first match");
    EXPECT_EQ(*list[1].original, "second match");
    EXPECT_EQ(*list[2].original, "linked one");
    EXPECT_EQ(*list[3].original, "missing one");
    EXPECT_EQ(*list[4].original, "blocked one");

    using Row = std::array<std::string, kTreeColumnCount>;
    // The row number is handed in by the caller, and comes back as the text of the first column.
    EXPECT_EQ(row_values(list[0], 1),
              (Row{"1", "✔ 100% MATCH", "A", "T", "", "", "first match", "/m/first match.mp3"}));
    // A score below 100 swaps the tick for the warning sign but leaves the entry in the matched
    // group.
    EXPECT_EQ(row_values(list[1], 2)[tree_column::status], "⚠️ 85% MATCH");
    EXPECT_EQ(row_values(list[2], 3),
              (Row{"3", "⚠️ MANUAL", "Manual", "linked one.mp3", "", "", "linked one", "/dl/linked one.mp3"}));
    // Without a file to show, the path column carries a message instead, here a hint and for a
    // blocked entry the reason.
    EXPECT_EQ(row_values(list[3], 4),
              (Row{"4", "✖ MISSING", "", "", "", "", "missing one", "NOT FOUND (Right-Click to Search)"}));
    EXPECT_EQ(row_values(list[4], 5), (Row{"5", "🚫 DNP", "", "", "", "", "blocked one", "BLOCKED BY DNP LIST"}));

    EXPECT_STREQ(row_tag_name(entry_group(list[0])), "matched");
    EXPECT_STREQ(row_tag_name(entry_group(list[2])), "manual");
    EXPECT_STREQ(row_tag_name(entry_group(list[3])), "missing");
    EXPECT_STREQ(row_tag_name(entry_group(list[4])), "dnp_warn");

    // Sorting again changes nothing.
    auto again = list;
    sort_into_groups(again);
    for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(again[i].to_json(), list[i].to_json());
}

TEST(TracklistView, GroupRules) {
    EXPECT_EQ(entry_group(manual("x", "Auto-Linked")), RowGroup::manual);
    // A blocked entry linked by hand stays blocked.
    TracklistEntry blocked_linked = TracklistEntry::blocked("x");
    // Being blocked is decided before the path and the marker are looked at. The path column
    // follows the group, so it shows the block message and not /a.mp3.
    blocked_linked.set("path", "/a.mp3");
    blocked_linked.set("artist", "Manual");
    EXPECT_EQ(entry_group(blocked_linked), RowGroup::blocked);
    EXPECT_EQ(row_values(blocked_linked, 1)[tree_column::path], "BLOCKED BY DNP LIST");
    // Empty path text means no file.
    TracklistEntry empty_path = TracklistEntry::unmatched("x");
    empty_path.set("path", "");
    EXPECT_EQ(entry_group(empty_path), RowGroup::missing);
    // A linked entry with any other artist, whatever its score, is matched.
    TracklistEntry manual_score = manual("x");
    manual_score.set("match_score", 55);
    EXPECT_EQ(row_values(manual_score, 1)[tree_column::status], "⚠️ MANUAL");
}

TEST(TracklistView, AbsentAndNullMembersReadAsNothing) {
    TracklistEntry e(ordered_json::parse(R"({"id": null, "type": "track", "path": "/a.mp3", "artist": null})"));
    const auto row = row_values(e, 7);
    // The artist is null here, so it matches no marker and the entry counts as matched.
    EXPECT_EQ(row[tree_column::status], "✔ 100% MATCH");  // no score reads as 100
    EXPECT_EQ(row[tree_column::artist], "");
    EXPECT_EQ(row[tree_column::request], "---");  // no original
    TracklistEntry missing(ordered_json::parse(R"({"type": "track", "path": null})"));
    EXPECT_EQ(row_values(missing, 1)[tree_column::request], "---");
}

TEST(TracklistView, PositionAfterGroupingFollowsTheStableSort) {
    // The groups sort this list to a, c, d, b, e. So b goes from index 1 to 3, c from 2 to 1 and d
    // from 3 to 2, while a and e stay.
    std::vector<TracklistEntry> list = {matched("a"), TracklistEntry::unmatched("b"), matched("c"), manual("d"),
                                        TracklistEntry::blocked("e")};
    for (std::size_t i = 0; i < list.size(); ++i) {
        auto sorted = list;
        list[i].set("id", "mark");
        // The id serves as a mark that travels with the entry, since after the sort its old index
        // no longer finds it.
        sorted[i].set("id", "mark");
        // Has to be asked before the sort, as it works out the new place from the order the list
        // has now.
        const std::size_t predicted = position_after_grouping(sorted, i);
        sort_into_groups(sorted);
        EXPECT_EQ(sorted[predicted].id, std::optional<std::string>("mark")) << i;
        // Takes the mark off again, so that the copy made in the next round carries a single one.
        list[i].set("id", nullptr);
    }
}

TEST(TracklistView, InspectorLines) {
    TracklistEntry scanned = TracklistEntry::matched("q", {candidate("A", "T", "/a.mp3", 100)});
    // The BPM and key of the candidate are empty texts and show as nothing. The entry linked by
    // hand below never had these members and shows "--", with its missing score read as 100.
    EXPECT_EQ(inspector_meta_line(scanned), "🔥 100% MATCH  |  BPM:   |  KEY: ");
    TracklistEntry db = TracklistEntry::matched("q", {candidate("A", "T", "/a.mp3", 66, "128", "8A")});
    EXPECT_EQ(inspector_meta_line(db), "🔥 66% MATCH  |  BPM: 128  |  KEY: 8A");
    EXPECT_EQ(inspector_meta_line(manual("x")), "🔥 100% MATCH  |  BPM: --  |  KEY: --");

    EXPECT_EQ(alternative_line(candidate("Daft Punk", "Da Funk", "/a.mp3", 99, "124").to_json()),
              "[99%] Daft Punk - Da Funk  [BPM: 124]");
    EXPECT_EQ(alternative_line(candidate("", "Title", "/a.mp3", 40).to_json()), "[40%]  - Title  [BPM: ]");
    // An alternative is plain JSON and may lack members: no score shows as 100%, no BPM as "--".
    EXPECT_EQ(alternative_line(ordered_json::parse(R"({"artist": "A", "title": "T"})")), "[100%] A - T  [BPM: --]");
}

// An entry as careful matching leaves it: its confidence (none: no file
// chosen) and its reasons.
TracklistEntry careful(TracklistEntry e, const char* confidence, const std::string& reasons) {
    // A null pointer leaves the member out altogether, which is how an entry without a chosen file
    // looks. The reasons are set either way.
    if (confidence) e.set("match_confidence", confidence);
    e.set("match_reasons", reasons);
    return e;
}

TEST(TracklistView, CarefulEntriesShowTheirConfidence) {
    const TracklistEntry sure_file = TracklistEntry::matched(
        "Crazy in Love - Beyonce", {candidate("Beyoncé", "Crazy in Love", "/m/c.mp3", 100, "99", "4A")});
    // Careful matching found no file, and the link came later. The old reasons are still in the
    // entry but must no longer show, because they speak of a search the link has overruled.
    TracklistEntry linked_by_hand = careful(TracklistEntry::unmatched("Halo"), nullptr, "no file with this title");
    linked_by_hand.set("path", "/dl/halo.mp3");
    linked_by_hand.set("artist", "Manual");
    // A null meta_line means the line is not checked for that case.
    const struct {
        const char* what;
        TracklistEntry entry;
        const char* status;
        const char* tag;
        const char* reasons_line;
        const char* meta_line;
    } cases[] = {
        {"sure", careful(sure_file, "sure", "title and artist match · original version"), "✔ SURE", "matched",
         "🎯 SURE · title and artist match · original version", "BPM: 99  |  KEY: 4A"},
        {"check", careful(matched("Blinding Lights", 80), "check", "title matches · another version"), "⚠️ CHECK",
         "check", "🎯 CHECK · title matches · another version", "BPM:   |  KEY: "},
        {"no file", careful(TracklistEntry::unmatched("Nothing Like It"), nullptr, "no file with this title"),
         "✖ MISSING", "missing", "🎯 MISSING · no file with this title", nullptr},
        {"chatter", careful(TracklistEntry::unmatched("Hi Alex!"), nullptr, "not a song request"), "💬 NOT A SONG",
         "missing", "🎯 NOT A SONG", nullptr},
        {"linked by hand", linked_by_hand, "⚠️ MANUAL", "manual", "", "🔥 100% MATCH  |  BPM: --  |  KEY: --"},
        {"blocked", TracklistEntry::blocked("Macarena"), "🚫 DNP", "dnp_warn", "", nullptr},
        // Without the careful members: as always.
        {"plain match", matched("x", 85), "⚠️ 85% MATCH", "matched", "", "🔥 85% MATCH  |  BPM:   |  KEY: "},
        {"plain full match", matched("x"), "✔ 100% MATCH", "matched", "", "🔥 100% MATCH  |  BPM:   |  KEY: "},
        {"plain missing", TracklistEntry::unmatched("Hi Alex!"), "✖ MISSING", "missing", "", nullptr},
        // Reasons without a confidence for a file: the score shows.
        {"no confidence", careful(matched("x", 70), nullptr, "chosen"), "⚠️ 70% MATCH", "matched", "",
         "🔥 70% MATCH  |  BPM:   |  KEY: "},
    };
    // With a confidence the percentage disappears from the status and the meta line, as the
    // reasons line already states the verdict. The reason "not a song request" turns a missing
    // entry into NOT A SONG and is itself not repeated, while the tag stays "missing".
    for (const auto& c : cases) {
        EXPECT_EQ(row_status(c.entry), c.status) << c.what;
        EXPECT_EQ(row_values(c.entry, 1)[tree_column::status], c.status) << c.what;
        // This overload takes the entry and not its group: a "check" row belongs to the matched
        // group, so the group alone could not give it a tag of its own.
        EXPECT_STREQ(row_tag_name(c.entry), c.tag) << c.what;
        EXPECT_EQ(inspector_reasons_line(c.entry), c.reasons_line) << c.what;
        if (c.meta_line) EXPECT_EQ(inspector_meta_line(c.entry), c.meta_line) << c.what;
    }

    // A check row stays in the matched group, in its place.
    std::vector<TracklistEntry> list = {TracklistEntry::unmatched("m"), careful(matched("c", 80), "check", "r"),
                                        matched("p"), careful(matched("s"), "sure", "r")};
    // Confidence plays no part in the order: c, which needs a check, stays ahead of the full match
    // p and the sure s, and m, without a file, goes last.
    sort_into_groups(list);
    EXPECT_EQ(*list[0].original, "c");
    EXPECT_EQ(*list[1].original, "p");
    EXPECT_EQ(*list[2].original, "s");
    EXPECT_EQ(*list[3].original, "m");
}

TEST(TracklistView, CarefulAlternativesShowTheirConfidence) {
    ordered_json c = candidate("The Weeknd", "Blinding Lights", "/a.mp3", 100, "171").to_json();
    const struct {
        const char* confidence;
        const char* line;
    } cases[] = {
        {"sure", "[SURE] The Weeknd - Blinding Lights  [BPM: 171]"},
        {"check", "[CHECK] The Weeknd - Blinding Lights  [BPM: 171]"},
        {"none", "[NONE] The Weeknd - Blinding Lights  [BPM: 171]"},
        {"unheard of", "[100%] The Weeknd - Blinding Lights  [BPM: 171]"},
    };
    // The candidate keeps its score of 100 throughout. A known confidence takes the place of the
    // percentage, and a word that is not known falls back to it.
    for (const auto& k : cases) {
        c["match_confidence"] = k.confidence;
        EXPECT_EQ(alternative_line(c), k.line) << k.confidence;
    }
}

TEST(TracklistView, OnlyWhatIntakeMatchedIsMatchedByIntake) {
    const struct {
        const char* what;
        TracklistEntry entry;
        bool by_intake;
    } cases[] = {
        {"matched", matched("a"), true},
        {"missing", TracklistEntry::unmatched("b"), true},
        {"careful", careful(matched("c"), "sure", "r"), true},
        {"linked by hand", manual("d"), false},
        {"auto-linked", manual("e", "Auto-Linked"), false},
        {"blocked", TracklistEntry::blocked("f"), false},
        {"no type", TracklistEntry(ordered_json::parse(R"({"path": "/a.mp3"})")), false},
    };
    // A missing entry counts as well, because intake looked for it and found nothing. Entries
    // linked afterwards, blocked ones and those without a type do not count.
    for (const auto& c : cases) EXPECT_EQ(matched_by_intake(c.entry), c.by_intake) << c.what;
}

}  // namespace
}  // namespace djv
