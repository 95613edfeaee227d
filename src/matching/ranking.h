#pragma once
// Candidate ranking: for one request, the library records whose key contains
// or is contained in the request's key (score 100), or that hold enough of
// its words (word overlap, at most 99), best first, at most 20.

#include "base/records.h"
#include "library/library.h"
#include "matching/ranking_limits.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace djv {

// The ranking, using the library's index. Gives exactly the results of
// get_matches_linear.
std::vector<Candidate> get_matches(const Library& database, std::string_view original_text);

// The plain definition: one linear pass with substring tests. Kept as the
// reference for the differential tests and the benchmarks.
std::vector<Candidate> get_matches_linear(const std::vector<LibraryTrack>& database, std::string_view original_text);

namespace detail {
// The records whose key (of 2 characters or more) lies inside `key`, a
// request's key, ascending: the index's half of the containment test,
// exposed so that tests can hold all of it (both ways of finding it) to the
// plain substring test, not only the twenty records that rank.
std::vector<std::uint32_t> records_inside(const Library& database, std::string_view key,
                                          InsideSearch how = InsideSearch::automatic);
}  // namespace detail

}  // namespace djv
