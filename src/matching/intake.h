#pragma once
// Request intake and the do-not-play list, as pure functions over the library
// and the registered keys. The application's commands wrap these.

#include "app/core/records.h"
#include "matching/ranking.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace djv {

// True when one of the keys lies inside `search_key` or `search_key` lies
// inside one of them.
bool is_dnp(const std::vector<std::string>& dnp_keys, std::string_view search_key);

// The keys that the do-not-play box registers, in line order, repeats kept.
std::vector<std::string> dnp_keys_from_text(std::string_view box_text);

// The entry that intake appends for one request line, or nothing for a
// blank line.
std::optional<TracklistEntry> make_intake_entry(std::string_view original_text,
                                                const Library& database,
                                                const std::vector<std::string>& dnp_keys);

}  // namespace djv
