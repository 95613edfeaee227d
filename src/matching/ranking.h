#pragma once
// Candidate ranking: for one request, the library records whose key contains
// or is contained in the request's key (score 100), or that hold enough of
// its words (word overlap, at most 99), best first, at most 20.

#include "base/records.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace djv {

// One record of the library as stored: views into the library's own text
// arena, valid while the library lives.
struct TrackView {
    std::string_view artist, title, path, bpm, key, search_key;
    // Views of the texts of `t`, valid while `t` lives unchanged.
    static TrackView of(const LibraryTrack& t) { return TrackView{t.artist, t.title, t.path, t.bpm, t.key, t.search_key}; }
    LibraryTrack copy() const {
        return LibraryTrack{std::string(artist), std::string(title), std::string(path),
                            std::string(bpm),    std::string(key),   std::string(search_key)};
    }
};

// The in-memory music library: records in the order they were added, plus an
// index over their search keys. Records are never removed. The texts of all
// records live in one arena (a record costs its text bytes and a few bytes
// more, not six heap strings). The index follows the appends on a second
// thread during a long read, so a library just read is ready for ranking;
// only its automaton for very long requests is built by the first such
// request after appends.
class Library {
public:
    Library();
    ~Library();
    Library(Library&&) noexcept;
    Library& operator=(Library&&) noexcept;

    void append(const LibraryTrack& track);
    void append(const TrackView& track);
    // Gives record i the tempo and musical key it lacks: an empty tempo
    // becomes `bpm`, an empty key becomes `key`. Everything else of the
    // record, and its place, stay. Views of the record taken before stay
    // valid (and show the old texts).
    void fill_tempo_and_key(std::size_t i, std::string_view bpm, std::string_view key);
    std::size_t size() const;
    bool empty() const { return size() == 0; }
    TrackView view(std::size_t i) const;
    // A copy of record i.
    LibraryTrack operator[](std::size_t i) const { return view(i).copy(); }
    // Copies of all records, in order: for the plain definition and tests.
    std::vector<LibraryTrack> tracks() const;

    // Finishes the index over every record appended so far. A second thread
    // fills it while a long read goes on; this waits for that thread, so
    // that a read that ends with it ends ready for ranking. Any use of the
    // index does it first.
    void complete_index() const;

    struct Index;  // defined in ranking.cpp
    const Index& index() const;

    // Heap bytes held, by part.
    struct MemoryUse {
        std::size_t keys = 0;       // the arena of search keys
        std::size_t texts = 0;      // the arena of paths, artists, titles, tempos and musical keys
        std::size_t records = 0;    // the tables of where each record and key starts
        std::size_t postings = 0;   // gram lists
        std::size_t key_table = 0;  // the distinct keys, for keys inside a request
        std::size_t automaton = 0;  // counts once a very long request has built it
    };
    MemoryUse memory_use() const;
    // Heap bytes held by the index (gram lists, key table, automaton).
    std::size_t index_bytes() const;

private:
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
// How the index finds the keys inside a request's key: by the table of keys
// for ordinary requests, by the automaton for very long ones.
enum class InsideSearch { automatic, key_table, automaton };
// The records whose key (of 2 characters or more) lies inside `key`, a
// request's key, ascending: the index's half of the containment test,
// exposed so that tests can hold all of it (both ways of finding it) to the
// plain substring test, not only the twenty records that rank.
std::vector<std::uint32_t> records_inside(const Library& database, std::string_view key,
                                          InsideSearch how = InsideSearch::automatic);
}  // namespace detail

}  // namespace djv
