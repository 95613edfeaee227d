#pragma once
// How the working tracklist is shown: the group of each entry, the row
// values of the table, and the inspector's lines. Pure functions, shared by
// the window and the command-line tool.

#include "app/core/records.h"

#include <array>
#include <string>
#include <vector>

namespace djv {

// Groups in table order.
enum class RowGroup { matched = 1, manual = 2, missing = 3, blocked = 4 };

RowGroup entry_group(const TracklistEntry& entry);

// Row tag names, as the theme colours them.
const char* row_tag_name(RowGroup group);

// Stable sort into group order, in place.
void sort_into_groups(std::vector<TracklistEntry>& entries);
// What a redraw does to the list itself: sorts it into groups and gives each
// entry a fresh row identifier ("I" and a number that is never reused; the
// counter lives with the caller).
void regroup_and_number(std::vector<TracklistEntry>& entries, unsigned long long& next_row_id);

// Where the entry at `index` will stand once the list is sorted into groups.
std::size_t position_after_grouping(const std::vector<TracklistEntry>& entries, std::size_t index);

inline constexpr int kTreeColumnCount = 8;
// Values of the eight columns for the entry shown at position n (from 1).
std::array<std::string, kTreeColumnCount> row_values(const TracklistEntry& entry, std::size_t n);

// Inspector: "🔥 {score}% MATCH  |  BPM: {bpm}  |  KEY: {key}".
std::string inspector_meta_line(const TracklistEntry& entry);
// Alternatives list: "[{score}%] {artist} - {title}  [BPM: {bpm}]".
std::string alternative_line(const ordered_json& candidate);

}  // namespace djv
