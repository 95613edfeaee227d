#pragma once
// The in-memory music library: its records and the index over their search
// keys that the rankings (matching/ranking.h) use.

#include "base/records.h"
#include "library/track_view.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace djv {

struct LibraryIndex;  // library/library_index.h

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

    using Index = LibraryIndex;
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

}  // namespace djv
