/*
 * Decides which group a tracklist entry belongs to and builds the text shown for it. Sorting,
 * position prediction and row values all go through entry_group, so a change to its rule moves
 * rows and changes their wording together. Nothing is cached: the group is worked out again from
 * the entry's fields on each call.
 */
#include "app/core/tracklist_view.h"

#include <algorithm>

namespace djv {

RowGroup entry_group(const TracklistEntry& entry) {
    // Tested before the link, so a blocked entry stays blocked even when it has a file.
    if (entry.type() == "dnp") return RowGroup::blocked;
    if (entry.is_linked()) {
        const std::string artist = entry.text_or_empty("artist");
        if (artist == "Manual" || artist == "Auto-Linked") return RowGroup::manual;
        return RowGroup::matched;
    }
    return RowGroup::missing;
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

void sort_into_groups(std::vector<TracklistEntry>& entries) {
    std::stable_sort(entries.begin(), entries.end(), [](const TracklistEntry& a, const TracklistEntry& b) {
        // Compares the numeric values of RowGroup, so renumbering the enum reorders the table.
        return static_cast<int>(entry_group(a)) < static_cast<int>(entry_group(b));
    });
}

void regroup_and_number(std::vector<TracklistEntry>& entries, unsigned long long& next_row_id) {
    sort_into_groups(entries);
    // Numbering follows the sort, so identifiers rise down the table. The counter holds the last
    // number used: from 7, the first entry gets "I8".
    for (TracklistEntry& entry : entries) entry.set("id", "I" + std::to_string(++next_row_id));
}

std::size_t position_after_grouping(const std::vector<TracklistEntry>& entries, std::size_t index) {
    // `index` must be below entries.size(); it is not checked.
    const int group = static_cast<int>(entry_group(entries[index]));
    std::size_t position = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int g = static_cast<int>(entry_group(entries[i]));
        // Counts the entries that a stable sort puts ahead, without moving any. With missing,
        // matched, missing, manual and index 2, the matched, the manual and the first missing
        // entry count, giving position 3 (from 0).
        if (g < group || (g == group && i < index)) ++position;
    }
    return position;
}

std::array<std::string, kTreeColumnCount> row_values(const TracklistEntry& entry, std::size_t n) {
    // Cells start empty, so missing and blocked rows leave columns 2 to 5 blank.
    std::array<std::string, kTreeColumnCount> v;
    v[0] = std::to_string(n);
    const std::string original = entry.original().value_or("---");
    switch (entry_group(entry)) {
    case RowGroup::matched:
    case RowGroup::manual: {
        const int score = entry.match_score();
        if (entry_group(entry) == RowGroup::manual) {
            // Manual links show no score, whatever match_score gives.
            v[1] = "⚠️ MANUAL";
        } else if (score == 100) {
            v[1] = "✔ 100% MATCH";
        } else {
            v[1] = "⚠️ " + std::to_string(score) + "% MATCH";
        }
        v[2] = entry.text_or_empty("artist");
        v[3] = entry.text_or_empty("title");
        v[4] = entry.text_or_empty("bpm");
        v[5] = entry.text_or_empty("key");
        v[6] = original;
        v[7] = entry.text_or_empty("path");
        break;
    }
    case RowGroup::missing:
        v[1] = "✖ MISSING";
        v[6] = original;
        v[7] = "NOT FOUND (Right-Click to Search)";
        break;
    case RowGroup::blocked:
        v[1] = "🚫 DNP";
        // A blocked entry with no original has nothing else to show.
        v[6] = entry.original().value_or(std::string());
        v[7] = "BLOCKED BY DNP LIST";
        break;
    }
    return v;
}

std::string inspector_meta_line(const TracklistEntry& entry) {
    const std::string bpm = entry.has_value("bpm") ? entry.text_or_empty("bpm") : "--";
    const std::string key = entry.has_value("key") ? entry.text_or_empty("key") : "--";
    return "🔥 " + std::to_string(entry.match_score()) + "% MATCH  |  BPM: " + bpm + "  |  KEY: " + key;
}

std::string alternative_line(const ordered_json& candidate) {
    const int score = json_match_score(candidate);
    // Only the BPM gets a placeholder here.
    const std::string bpm = json_has_value(candidate, "bpm") ? json_text(candidate, "bpm") : "--";
    return "[" + std::to_string(score) + "%] " + json_text(candidate, "artist") + " - " +
           json_text(candidate, "title") + "  [BPM: " + bpm + "]";
}

}  // namespace djv
