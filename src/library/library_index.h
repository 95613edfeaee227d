#pragma once
// The library's index (LibraryIndex) and the gram helpers that it shares
// with the rankings. An internal header: only the library and the rankings
// (matching/ranking.cpp, matching/overlap_ranking.cpp) include it; everyone
// else sees the library through library/library.h.

#include "library/key_automaton.h"
#include "library/key_table.h"
#include "library/text_store.h"
#include "library/track_view.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace djv {

// Keys hold a-z0-9; grams over that alphabet are indexed, anything else in a
// hand-made key simply leaves its grams out (queries only ask for a-z0-9).
inline int gram_symbol(char c) {
    if (c >= 'a' && c <= 'z') return c - 'a';
    if (c >= '0' && c <= '9') return 26 + (c - '0');
    return -1;
}
constexpr std::size_t kSymbols = 36;
constexpr std::size_t kBigrams = kSymbols * kSymbols;
constexpr std::size_t kTrigrams = kBigrams * kSymbols;

// Gram id of 2 or 3 characters, or -1 when one is outside the alphabet.
inline long gram_id(const char* p, std::size_t len) {
    const int a = gram_symbol(p[0]), b = gram_symbol(p[1]);
    if (a < 0 || b < 0) return -1;
    if (len == 2) return a * long(kSymbols) + b;
    const int c = gram_symbol(p[2]);
    if (c < 0) return -1;
    return long(kBigrams) + (a * long(kSymbols) + b) * long(kSymbols) + c;
}

// Substring test for the short keys of the library: cheaper than
// std::string::find's library calls at this size. `needle` has 2 or more
// characters.
inline bool contains(std::string_view hay, std::string_view needle) {
    const std::size_t n = needle.size();
    if (n > hay.size()) return false;
    const char a = needle[0], b = needle[1];
    const char* p = hay.data();
    const std::size_t last = hay.size() - n;
    for (std::size_t i = 0; i <= last; ++i)
        if (p[i] == a && p[i + 1] == b && std::memcmp(p + i + 2, needle.data() + 2, n - 2) == 0) return true;
    return false;
}

// The records and three structures that answer the two directions of the
// containment test and the word test without reading every key:
//  - the records: their texts in one arena, key first, each record's texts
//    after each other, so that checks of keys read memory in record order
//    instead of chasing each record's own strings.
//  - gram postings: for every 2- and 3-character gram, the records whose key
//    holds it (delta-coded varints, appended as records arrive). "w inside
//    key" is answered exactly by the gram list for words of 2 or 3, and by
//    the rarest trigram's list checked with a real substring test otherwise.
//  - for "key inside the request's key", a hash table of the distinct keys,
//    which follows the appends, and for requests too long for it an
//    Aho-Corasick automaton over the keys. The automaton cannot take keys
//    one at a time: it is built by the first long request after records
//    were added, and kept while none are.
struct LibraryIndex {
    struct Posting {
        std::vector<std::uint8_t> bytes;
        std::uint32_t last_plus1 = 0;  // last record added, plus one
        std::uint32_t count = 0;
    };

    std::vector<std::uint32_t> gram_slot = std::vector<std::uint32_t>(kBigrams + kTrigrams, 0);
    std::vector<Posting> postings;

    // Record r: its key at key_at[r], its other texts at record_at[r], in
    // the order path, artist, title, tempo, musical key, each after its
    // length. Written by the
    // appending thread only; the indexing thread reads the records below
    // `published`, whose bytes never move.
    TextArena arena;
    StableArray<const char*> record_at;
    // The keys on their own, in record order, so that the checks of keys
    // along a gram list read memory forwards.
    TextArena key_arena;
    StableArray<const char*> key_at;
    std::atomic<std::uint32_t> published{0};

    KeyTable table;

    // The gram lists and the table of keys are filled by a second thread
    // while a long read goes on, records in order; whoever reads the index
    // first waits for it to finish (sync). Appends and rankings come from
    // one thread at a time, as the library is not changed during a ranking.
    // Records in the gram lists and the table; written only by whoever
    // indexes (the second thread, or sync once it has joined it), read by
    // appends to see the backlog.
    std::atomic<std::uint32_t> indexed{0};
    std::thread worker;
    std::mutex wake_mutex;
    std::condition_variable wake;
    bool stop = false;                     // under wake_mutex
    std::atomic<bool> worker_done{false};  // the thread has returned (or is about to)
    std::mutex sync_mutex;

    // Rankings may come from more than one thread; they build and mark the
    // automaton one at a time.
    mutable std::mutex automaton_mutex;
    mutable KeyAutomaton automaton;

    // Records appended and not yet indexed that call for the second thread:
    // below this, the first ranking indexes them itself.
    static constexpr std::uint32_t kWorkerBacklog = 4096;

    LibraryIndex() {
        table.set_key_of([this](std::uint32_t r) { return key(r); });
    }
    ~LibraryIndex() { stop_worker(); }
    LibraryIndex(const LibraryIndex&) = delete;
    LibraryIndex& operator=(const LibraryIndex&) = delete;

    std::size_t size() const { return record_at.size(); }

    [[gnu::always_inline]] std::string_view key(std::uint32_t r) const {
        const char* p = key_at[r];
        return take_text(p);
    }
    void prefetch_key_place(std::uint32_t r) const { __builtin_prefetch(&key_at[r]); }
    void prefetch_key(std::uint32_t r) const { __builtin_prefetch(key_at[r]); }

    TrackView view(std::size_t r) const {
        const char* p = record_at[r];
        TrackView v;
        v.search_key = key(std::uint32_t(r));
        v.path = take_text(p);
        v.artist = take_text(p);
        v.title = take_text(p);
        v.bpm = take_text(p);
        v.key = take_text(p);
        return v;
    }

    // Writes the record's texts anew (their lengths change) and points the
    // record at them; the indexing thread reads only keys, which stay.
    void fill_tempo_and_key(std::size_t r, std::string_view bpm, std::string_view key);

    void add(const TrackView& t) {
        char* key_out = nullptr;
        key_arena.allocate(stored_size(t.search_key), key_out);
        key_at.push_back(key_out);
        put_text(key_out, t.search_key);

        const std::string_view texts[] = {t.path, t.artist, t.title, t.bpm, t.key};
        std::size_t total = 0;
        for (std::string_view text : texts) total += stored_size(text);
        char* out = nullptr;
        arena.allocate(total, out);
        record_at.push_back(out);
        for (std::string_view text : texts) out = put_text(out, text);
        const std::uint32_t n = std::uint32_t(record_at.size());
        published.store(n, std::memory_order_release);
        if (n % 1024 == 0 && n - indexed.load(std::memory_order_relaxed) >= kWorkerBacklog) {
            if (worker.joinable() && worker_done.load(std::memory_order_acquire)) worker.join();
            if (!worker.joinable()) start_worker();
        }
    }

    // Waits for the second thread and indexes what is left: after it, the
    // index covers every record.
    void sync();

    void start_worker();
    void stop_worker();
    void index_records(std::uint32_t until);

    void post(long gram, std::uint32_t id) {
        if (gram < 0) return;
        std::uint32_t& slot = gram_slot[std::size_t(gram)];
        if (slot == 0) {
            postings.emplace_back();
            slot = std::uint32_t(postings.size());
        }
        Posting& p = postings[slot - 1];
        if (p.last_plus1 == id + 1) return;  // gram repeated inside one key
        std::uint32_t delta = id + 1 - p.last_plus1;
        while (delta >= 0x80) {
            p.bytes.push_back(std::uint8_t(delta | 0x80));
            delta >>= 7;
        }
        p.bytes.push_back(std::uint8_t(delta));
        p.last_plus1 = id + 1;
        ++p.count;
    }

    const Posting* posting(long gram) const {
        if (gram < 0) return nullptr;
        const std::uint32_t slot = gram_slot[std::size_t(gram)];
        return slot == 0 ? nullptr : &postings[slot - 1];
    }

    // The posting list to walk for `needle` (a-z0-9, 2 or more characters),
    // or null when no key can hold it; `exact` tells whether every record on
    // it holds the needle.
    const Posting* list_for(std::string_view needle, bool& exact) const {
        exact = needle.size() <= 3;
        if (exact) return posting(gram_id(needle.data(), needle.size()));
        const Posting* best = nullptr;
        for (std::size_t i = 0; i + 3 <= needle.size(); ++i) {
            const Posting* p = posting(gram_id(needle.data() + i, 3));
            if (p == nullptr) return nullptr;  // some gram is in no key at all
            if (best == nullptr || p->count < best->count) best = p;
        }
        return best;
    }

    // Upper bound of the records holding `needle`.
    std::size_t estimate(std::string_view needle) const {
        bool exact = false;
        const Posting* p = list_for(needle, exact);
        return p == nullptr ? 0 : p->count;
    }

    // Calls f(record) for every record whose key holds `needle`, ascending,
    // until f returns false. Unverified, it also calls f for records that
    // only hold the grams of `needle`: a superset, for upper bounds.
    template <class F>
    void for_each_containing(std::string_view needle, F&& f, bool verified = true) const {
        bool exact = false;
        const Posting* list = list_for(needle, exact);
        if (list == nullptr) return;
        std::uint32_t cur = 0;
        const std::uint8_t* p = list->bytes.data();
        const std::uint8_t* end = p + list->bytes.size();
        while (p < end) {
            std::uint32_t delta = 0;
            int shift = 0;
            while (*p & 0x80) {
                delta |= std::uint32_t(*p++ & 0x7F) << shift;
                shift += 7;
            }
            delta |= std::uint32_t(*p++) << shift;
            cur += delta;
            const std::uint32_t id = cur - 1;
            if (exact || !verified || contains(key(id), needle))
                if (!f(id)) return;
        }
    }

    // Above this many windows a request goes through the automaton: some
    // milliseconds of lookups, against a walk of the request's length.
    static constexpr std::size_t kMaxWindows = std::size_t(1) << 16;

    // Records whose key lies inside `target`, ascending.
    void records_inside(std::string_view target, std::vector<std::uint32_t>& out, detail::InsideSearch how) const;

    std::size_t posting_bytes() const;
    std::size_t table_bytes() const { return table.heap_bytes(); }
    std::size_t automaton_bytes() const;
};

}  // namespace djv
