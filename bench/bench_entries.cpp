// Working-tracklist entries: making them as intake does, and the gig
// archive's write and read of a long night's list. Every entry carries ten
// candidates, as a common request does.
//
//   bench_entries --benchmark_counters_tabular=true
// "items" are entries, so time/item is the cost of one entry.

#include "base/records.h"
#include "outputs/core/gig_archive.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace djv;

// For n = 3, k = 2 this gives "Artist 5", "Title 32", bpm "92", key "3A" and score 98. Titles
// never repeat between requests, while neighbouring requests share nine of their ten artists.
// Scores fall from 100 to 91, so the list is already in ranking order.
std::vector<Candidate> candidates_for(int n) {
    std::vector<Candidate> list;
    for (int k = 0; k < 10; ++k) {
        const std::string artist = "Artist " + std::to_string((n + k) % 97);
        const std::string title = "Title " + std::to_string(n * 10 + k);
        list.push_back(Candidate{
            LibraryTrack{artist, title, "/music/" + artist + " - " + title + ".mp3", std::to_string(90 + k),
                         std::to_string(k % 12 + 1) + "A", "artist" + std::to_string(n) + "title" + std::to_string(k)},
            100 - k});
    }
    return list;
}

// The order of the tests matters where both hold: n = 73 leaves 3 by 5 and 5 by 17, and becomes
// unmatched. A night of 2000 has 400 unmatched, 95 blocked and 1505 matched entries.
std::vector<TracklistEntry> night(int count) {
    std::vector<TracklistEntry> entries;
    for (int n = 0; n < count; ++n) {
        const std::string original = "Request number " + std::to_string(n);
        if (n % 5 == 3)
            entries.push_back(TracklistEntry::unmatched(original));
        else if (n % 17 == 5)
            entries.push_back(TracklistEntry::blocked(original));
        else
            entries.push_back(TracklistEntry::matched(original, candidates_for(n)));
    }
    return entries;
}

void BM_MakeEntries(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    std::vector<std::vector<Candidate>> lists;
    // The candidate lists are made ahead of the loop, so building their strings is not timed.
    for (int n = 0; n < count; ++n) lists.push_back(candidates_for(n));
    for (auto _ : state) {
        std::vector<TracklistEntry> entries;
        // Keeps regrowth of the vector out of the cost per entry. Destroying the entries at the
        // end of each pass is still timed.
        entries.reserve(lists.size());
        // The list is passed without a move because the next iteration needs it again.
        for (int n = 0; n < count; ++n) entries.push_back(TracklistEntry::matched("Request", lists[n]));
        benchmark::DoNotOptimize(entries.data());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_MakeEntries)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_WriteArchive(benchmark::State& state) {
    const std::vector<TracklistEntry> entries = night(static_cast<int>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = write_gig_archive(entries);
        // The input never changes between iterations, so the size from the last one stands for
        // all.
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["archive_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WriteArchive)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_ReadArchive(benchmark::State& state) {
    // Written once, untimed, by the same writer that BM_WriteArchive measures, so the two figures
    // concern the same text.
    const std::string text = write_gig_archive(night(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        auto read = read_gig_archive(text);
        // The result is dereferenced without a test, which relies on the reader accepting what
        // write_gig_archive() has just produced.
        benchmark::DoNotOptimize(read->data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ReadArchive)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
