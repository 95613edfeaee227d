/*
 * Derives what a table row and the inspector show from the entry alone, so the same entry gives
 * the same texts wherever it is asked for. The group is decided first, from the entry's type, link
 * and artist; careful matching's confidence then refines the tag and status inside a group.
 * Sorting and position prediction both compare the groups' numeric values, so renumbering the
 * groups reorders the table.
 */
#include "outputs/core/tracklist_view.h"

#include "matching/careful.h"

#include <algorithm>

namespace djv {

// The block is tested before the link, so a "dnp" entry stays blocked even when it has a file. A
// linked entry counts as manual purely by its artist text, "Manual" or "Auto-Linked"; writing
// another artist into it moves it to the matched group.
RowGroup entry_group(const TracklistEntry& entry) {
    if (entry.type == "dnp") return RowGroup::blocked;
    if (entry.is_linked()) {
        const std::string artist = entry.artist.value_or("");
        if (artist == "Manual" || artist == "Auto-Linked") return RowGroup::manual;
        return RowGroup::matched;
    }
    return RowGroup::missing;
}

// Only the manual group is ruled out, so a missing track passes as well; a blocked entry already
// fails on its type.
bool matched_by_intake(const TracklistEntry& entry) {
    return entry.type == "track" && entry_group(entry) != RowGroup::manual;
}

const char* row_tag_name(RowGroup group) {
    switch (group) {
    case RowGroup::matched: return "matched";
    case RowGroup::manual: return "manual";
    case RowGroup::missing: return "missing";
    case RowGroup::blocked: return "dnp_warn";
    }
    return "missing";
}

namespace {

// The confidence careful matching gave the file an entry stands matched to.
std::optional<Confidence> chosen_confidence(const TracklistEntry& entry) {
    // A confidence counts only while the entry is in the matched group. Whatever is stored on a
    // manual, missing or blocked entry is disregarded here, so the row, tag and inspector cannot
    // show it for a file linked by hand.
    if (!is_careful_entry(entry) || entry_group(entry) != RowGroup::matched) return std::nullopt;
    return stored_confidence(entry);
}

bool careful_not_a_song(const TracklistEntry& entry) {
    // The reasons must equal the constant exactly; with anything added to them the entry reads as
    // plainly missing.
    return is_careful_entry(entry) && entry_group(entry) == RowGroup::missing &&
           entry.match_reasons.value_or("") == kNotASongReasons;
}

std::string upper_confidence(Confidence confidence) {
    std::string name = confidence_name(confidence);
    // Shifts each byte by the distance from 'a' to 'A', with no test for letters. Confidence names
    // must therefore consist of lower-case ASCII letters: a space or digit would come out as a
    // different character.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(c - 'a' + 'A'); });
    return name;
}

}  // namespace

const char* row_tag_name(const TracklistEntry& entry) {
    // An empty optional never equals a value, so entries without a confidence fall through to
    // their group's tag.
    if (chosen_confidence(entry) == Confidence::check) return "check";
    return row_tag_name(entry_group(entry));
}

std::string row_status(const TracklistEntry& entry) {
    switch (entry_group(entry)) {
    case RowGroup::matched: {
        // A confidence other than these two, or none at all, falls through to the score: 100 gives
        // "✔ 100% MATCH" and 87 gives "⚠️ 87% MATCH".
        if (const auto confidence = chosen_confidence(entry)) {
            if (*confidence == Confidence::sure) return "✔ SURE";
            if (*confidence == Confidence::check) return "⚠️ CHECK";
        }
        const int score = entry.score();
        return score == 100 ? "✔ 100% MATCH" : "⚠️ " + std::to_string(score) + "% MATCH";
    }
    case RowGroup::manual: return "⚠️ MANUAL";
    case RowGroup::missing: return careful_not_a_song(entry) ? "💬 NOT A SONG" : "✖ MISSING";
    case RowGroup::blocked: return "🚫 DNP";
    }
    return "✖ MISSING";
}

void sort_into_groups(std::vector<TracklistEntry>& entries) {
    // Stability matters beyond looks: position_after_grouping assumes that entries of one group
    // keep their relative order.
    std::stable_sort(entries.begin(), entries.end(), [](const TracklistEntry& a, const TracklistEntry& b) {
        return static_cast<int>(entry_group(a)) < static_cast<int>(entry_group(b));
    });
}

void regroup_and_number(std::vector<TracklistEntry>& entries, unsigned long long& next_row_id) {
    sort_into_groups(entries);
    // The counter holds the last number given out, so it is raised before use: with 7 passed in,
    // the first entry becomes "I8". Every entry is renamed on each call, so an identifier kept
    // from before no longer finds its row.
    for (TracklistEntry& entry : entries) entry.id = "I" + std::to_string(++next_row_id);
}

// Predicts the sorted place without sorting, by counting the entries that will stand before this
// one: those of a lower group, and those of the same group that come earlier. For groups missing,
// matched, missing and index 2, both others count, giving position 2. The index must be within the
// list, and the result counts from 0.
std::size_t position_after_grouping(const std::vector<TracklistEntry>& entries, std::size_t index) {
    const int group = static_cast<int>(entry_group(entries[index]));
    std::size_t position = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int g = static_cast<int>(entry_group(entries[i]));
        if (g < group || (g == group && i < index)) ++position;
    }
    return position;
}

std::array<std::string, kTreeColumnCount> row_values(const TracklistEntry& entry, std::size_t n) {
    // The strings start empty, and the missing and blocked cases below rely on that for the
    // artist, title, BPM and key columns they leave unset.
    std::array<std::string, kTreeColumnCount> v;
    v[tree_column::number] = std::to_string(n);
    const std::string original = entry.original.value_or("---");
    switch (entry_group(entry)) {
    case RowGroup::matched:
    case RowGroup::manual: {
        v[tree_column::status] = row_status(entry);
        v[tree_column::artist] = entry.artist.value_or("");
        v[tree_column::title] = entry.title.value_or("");
        v[tree_column::bpm] = entry.bpm.value_or("");
        v[tree_column::key] = entry.key.value_or("");
        v[tree_column::request] = original;
        v[tree_column::path] = entry.path.value_or("");
        break;
    }
    case RowGroup::missing:
        v[tree_column::status] = row_status(entry);
        v[tree_column::request] = original;
        v[tree_column::path] = "NOT FOUND (Right-Click to Search)";
        break;
    case RowGroup::blocked:
        v[tree_column::status] = row_status(entry);
        // A blocked entry with no original has nothing else to show.
        v[tree_column::request] = entry.original.value_or(std::string());
        v[tree_column::path] = "BLOCKED BY DNP LIST";
        break;
    }
    return v;
}

std::string inspector_meta_line(const TracklistEntry& entry) {
    // The dashes depend on whether the field holds anything, not on whether its text comes out
    // empty.
    const std::string bpm = entry.bpm.holds_any() ? entry.bpm.value_or("") : "--";
    const std::string key = entry.key.holds_any() ? entry.key.value_or("") : "--";
    if (chosen_confidence(entry)) return "BPM: " + bpm + "  |  KEY: " + key;
    return "🔥 " + std::to_string(entry.score()) + "% MATCH  |  BPM: " + bpm + "  |  KEY: " + key;
}

std::string inspector_reasons_line(const TracklistEntry& entry) {
    if (!is_careful_entry(entry)) return {};
    const std::string reasons = entry.match_reasons.value_or("");
    switch (entry_group(entry)) {
    case RowGroup::matched:
        // An entry that is matched but has no stored confidence gets an empty line rather than
        // reasons with no verdict before them.
        if (const auto confidence = chosen_confidence(entry))
            return "🎯 " + upper_confidence(*confidence) + " · " + reasons;
        return {};
    case RowGroup::missing:
        if (careful_not_a_song(entry)) return "🎯 NOT A SONG";
        return "🎯 MISSING · " + reasons;
    case RowGroup::manual:
    case RowGroup::blocked: return {};
    }
    return {};
}

// Candidates are raw JSON and have no group, so a stored confidence alone decides the mark.
// Without one, a score of 92 and no BPM give "[92%] Artist - Title  [BPM: --]".
std::string alternative_line(const ordered_json& candidate) {
    const auto confidence = stored_confidence(candidate);
    const std::string mark =
        confidence ? upper_confidence(*confidence) : std::to_string(json_match_score(candidate)) + "%";
    const std::string bpm = json_has_value(candidate, "bpm") ? json_text(candidate, "bpm") : "--";
    return "[" + mark + "] " + json_text(candidate, "artist") + " - " + json_text(candidate, "title") +
           "  [BPM: " + bpm + "]";
}

}  // namespace djv
