#pragma once
// Candidate ranking: for one request, the library records whose key contains
// or is contained in the request's key (score 100), or that hold enough of
// its words (word overlap, at most 99), best first, at most 20.

#include "app/core/records.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace djv {

// The in-memory music library: records in the order they were added, plus an
// index over their search keys. Records are never removed. Most of the index
// follows each append; its automaton for keys inside a request is built by
// the first ranking after appends, so loading a library builds it once, not
// once a record.
class Library {
public:
    Library();
    ~Library();
    Library(Library&&) noexcept;
    Library& operator=(Library&&) noexcept;

    void append(LibraryTrack track);
    const std::vector<LibraryTrack>& tracks() const { return tracks_; }
    std::size_t size() const { return tracks_.size(); }
    bool empty() const { return tracks_.empty(); }
    const LibraryTrack& operator[](std::size_t i) const { return tracks_[i]; }

    struct Index;  // defined in ranking.cpp
    const Index& index() const { return *index_; }
    // Heap bytes held by the index (not counting the records themselves);
    // the automaton counts once a ranking has built it.
    std::size_t index_bytes() const;

private:
    std::vector<LibraryTrack> tracks_;
    std::unique_ptr<Index> index_;
};

inline constexpr int kMaxCandidates = 20;
inline constexpr int kMinScore = 40;

// The ranking, using the library's index. Gives exactly the results of
// get_matches_linear.
std::vector<Candidate> get_matches(const Library& database, std::string_view original_text);

// The plain definition: one linear pass with substring tests. Kept as the
// reference for the differential tests and the benchmarks.
std::vector<Candidate> get_matches_linear(const std::vector<LibraryTrack>& database,
                                          std::string_view original_text);

namespace detail {
// The records whose key (of 2 characters or more) lies inside `key`, a
// request's key, ascending: the index's half of the containment test,
// exposed so that tests can hold all of it to the plain substring test, not
// only the twenty records that rank.
std::vector<std::uint32_t> records_inside(const Library& database, std::string_view key);
}  // namespace detail

}  // namespace djv
