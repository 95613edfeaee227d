#pragma once
// Request intake and the do-not-play list, as pure functions over the library
// and the registered keys. The application's commands wrap these.

#include "base/records.h"
#include "library/library.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace djv {

// What the do-not-play box registers. A client writes "Artist - Title" as
// often as "Title - Artist" or "Title by Artist", so a line of two sides is
// also known by the keys of both orders of its sides.
struct DnpList {
    // One key a registered line, in line order, repeats kept: its count is
    // the number of lines registered.
    std::vector<std::string> keys;
    // The keys of both orders of the sides of each two-sided line.
    std::vector<std::string> side_keys;
    // The registered lines as typed (trimmed), for the folded-word test of
    // careful matching.
    std::vector<std::string> lines;

    bool empty() const { return keys.empty() && side_keys.empty(); }
};

// True when one of the keys lies inside `search_key` or `search_key` lies
// inside one of them.
bool is_dnp(const std::vector<std::string>& dnp_keys, std::string_view search_key);
// The same test against every key of the list.
bool is_dnp(const DnpList& dnp, std::string_view search_key);

// The keys of "A B" and "B A" for a text written as two sides A and B,
// split at the first hyphen with white space on at least one side, en or em
// dash, or the word "by" between spaces; only keys of at least 2 characters.
// Empty for a text of one side. The text is taken as it stands: callers strip
// list numbering first.
std::vector<std::string> two_sided_keys(std::string_view text);

// The defined do-not-play test of a request: its key, or the key of either
// order of its two sides, against every registered key. `target_text` is
// the request lower-cased without its numbering, `target_key` its key (of
// 2 characters or more: an empty key lies inside every key).
bool blocked_by_dnp(const DnpList& dnp, const std::string& target_text, const std::string& target_key);

// The lines of the do-not-play box that register, in line order.
DnpList dnp_keys_from_text(std::string_view box_text);

// The entry that intake appends for one request line, or nothing for a
// blank line.
std::optional<TracklistEntry> make_intake_entry(std::string_view original_text, const Library& database,
                                                const DnpList& dnp);

}  // namespace djv
