#pragma once
// How the working tracklist is shown: the group of each entry, the row
// values of the table, and the inspector's lines. Pure functions, shared by
// the window and the command-line tool.

#include "base/records.h"

#include <array>
#include <string>
#include <vector>

namespace djv {

// Groups in table order.
enum class RowGroup { matched = 1, manual = 2, missing = 3, blocked = 4 };

RowGroup entry_group(const TracklistEntry& entry);

// True for a request whose file (or lack of one) intake chose: an entry of
// type "track" that was neither linked by hand nor auto-linked.
bool matched_by_intake(const TracklistEntry& entry);

// Row tag names, as the theme colours them.
const char* row_tag_name(RowGroup group);
// The tag of an entry's row: its group's, but "check" for a file that
// careful matching chose without being sure of it.
const char* row_tag_name(const TracklistEntry& entry);

// Stable sort into group order, in place.
void sort_into_groups(std::vector<TracklistEntry>& entries);
// What a redraw does to the list itself: sorts it into groups and gives each
// entry a fresh row identifier ("I" and a number that is never reused; the
// counter lives with the caller).
void regroup_and_number(std::vector<TracklistEntry>& entries, unsigned long long& next_row_id);

// Where the entry at `index` will stand once the list is sorted into groups.
std::size_t position_after_grouping(const std::vector<TracklistEntry>& entries, std::size_t index);

// The table's columns, in their order on screen. An enum in a namespace
// rather than an enum class: the names index row values and model columns.
namespace tree_column {
enum Index : int { number, status, artist, title, bpm, key, request, path, count };
}  // namespace tree_column

inline constexpr int kTreeColumnCount = tree_column::count;
// Values of the eight columns for the entry shown at position n (from 1).
std::array<std::string, kTreeColumnCount> row_values(const TracklistEntry& entry, std::size_t n);

// The status column. An entry of careful matching shows its confidence:
// "✔ SURE", "⚠️ CHECK", "✖ MISSING" or "💬 NOT A SONG"; a file linked by
// hand or a blocked request shows what any other entry shows.
std::string row_status(const TracklistEntry& entry);

// Inspector: "🔥 {score}% MATCH  |  BPM: {bpm}  |  KEY: {key}"; for a file
// that careful matching chose, "BPM: {bpm}  |  KEY: {key}" (its confidence
// is on the reasons line).
std::string inspector_meta_line(const TracklistEntry& entry);
// Inspector, under the meta line: "🎯 {CONFIDENCE} · {reasons}" for an entry
// of careful matching ("🎯 NOT A SONG" for chatter), empty for any other.
std::string inspector_reasons_line(const TracklistEntry& entry);
// Alternatives list: "[{score}%] {artist} - {title}  [BPM: {bpm}]"; a
// candidate of careful matching shows its confidence instead of the score,
// "[SURE]", "[CHECK]" or "[NONE]".
std::string alternative_line(const ordered_json& candidate);

// The reasons careful matching gives for a line it takes to be no request.
inline constexpr const char* kNotASongReasons = "not a song request";

}  // namespace djv
