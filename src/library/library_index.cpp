/*
 * Keeps the gram lists and key table in step with the appended records, and answers which keys lie
 * inside a request. A worker thread indexes up to the published count, and sync() joins it before
 * indexing the rest itself, so the two never write at once. Lookups read these structures without
 * a lock and therefore need a sync() first.
 */
#include "library/library_index.h"

#include <algorithm>
#include <chrono>

namespace djv {

void LibraryIndex::fill_tempo_and_key(std::size_t r, std::string_view bpm, std::string_view key) {
    const TrackView old = view(r);
    const std::string_view new_bpm = old.bpm.empty() ? bpm : old.bpm;
    const std::string_view new_key = old.key.empty() ? key : old.key;
    // A text is replaced only when it was empty, so equal lengths mean that nothing was filled in.
    if (new_bpm.size() == old.bpm.size() && new_key.size() == old.key.size()) return;
    const std::string_view texts[] = {old.path, old.artist, old.title, new_bpm, new_key};
    std::size_t total = 0;
    for (std::string_view text : texts) total += stored_size(text);
    char* out = nullptr;
    arena.allocate(total, out);
    record_at.set(r, out);
    for (std::string_view text : texts) out = put_text(out, text);
}

void LibraryIndex::sync() {
    const std::lock_guard<std::mutex> lock(sync_mutex);
    stop_worker();
    index_records(std::uint32_t(record_at.size()));
}

void LibraryIndex::start_worker() {
    {
        const std::lock_guard<std::mutex> lock(wake_mutex);
        // An earlier stop_worker() left this true, and the new thread would quit at its first
        // catch-up.
        stop = false;
    }
    worker_done.store(false, std::memory_order_relaxed);
    worker = std::thread([this] {
        struct Done {
            std::atomic<bool>& flag;
            // Runs on each way out of the thread, telling add() that a join will not hold it up
            // for long.
            ~Done() { flag.store(true, std::memory_order_release); }
        } done{worker_done};
        int idle = 0;
        for (;;) {
            const std::uint32_t until = published.load(std::memory_order_acquire);
            if (until > indexed.load(std::memory_order_relaxed)) {
                index_records(until);
                idle = 0;
                continue;
            }
            std::unique_lock<std::mutex> lock(wake_mutex);
            // A stop request alone does not end the thread; it first indexes what is already
            // published.
            if (stop && published.load(std::memory_order_acquire) == indexed.load(std::memory_order_relaxed)) return;
            // Appends stopped without anyone asking for the index: leave
            // the rest to the first use (sync joins this thread then).
            if (++idle > 50) return;
            // Appends do not knock; a short nap keeps them free of locks.
            wake.wait_for(lock, std::chrono::milliseconds(1));
        }
    });
}

void LibraryIndex::stop_worker() {
    if (!worker.joinable()) return;
    {
        const std::lock_guard<std::mutex> lock(wake_mutex);
        stop = true;
    }
    wake.notify_one();
    worker.join();
}

void LibraryIndex::index_records(std::uint32_t until) {
    constexpr std::uint32_t kAhead = 8;  // keys whose table place is fetched ahead
    for (std::uint32_t id = indexed.load(std::memory_order_relaxed); id < until; ++id) {
        if (id + kAhead < until) table.prefetch(key(id + kAhead));
        const std::string_view key_text = key(id);
        table.add(key_text, id);
        if (key_text.size() < kMinKeyLength) continue;  // never a candidate
        // The key "abc" posts "ab", "abc" and "bc".
        for (std::size_t i = 0; i + 2 <= key_text.size(); ++i) {
            post(gram_id(key_text.data() + i, 2), id);
            if (i + 3 <= key_text.size()) post(gram_id(key_text.data() + i, 3), id);
        }
    }
    indexed.store(until, std::memory_order_relaxed);
}

void LibraryIndex::records_inside(std::string_view target, std::vector<std::uint32_t>& out,
                                  detail::InsideSearch how) const {
    out.clear();
    std::vector<std::uint32_t> newest;  // one per distinct key found
    // With keys of every length from 2 to 71, a request of 1000 characters costs 999 + 998 + ... +
    // 930 = 67515 windows, over the limit of 65536, and goes to the automaton.
    const bool by_table = how == detail::InsideSearch::key_table ||
                          (how == detail::InsideSearch::automatic && table.windows(target.size()) <= kMaxWindows);
    if (by_table) {
        table.find(target, newest);
    } else {
        const std::lock_guard<std::mutex> lock(automaton_mutex);
        // Comparing counts is enough to notice a stale automaton, since records are never removed
        // and their keys never change.
        if (automaton.records() != size()) automaton.build(size(), [this](std::uint32_t r) { return key(r); });
        automaton.find(target, newest);
    }
    // Both chain the records of one key alike, newest first.
    for (std::uint32_t r : newest)
        for (std::uint32_t x = r; x != KeyTable::kNone; x = table.older_same_key(x)) out.push_back(x);
    // Each chain runs downwards, such as 9, 7, 3, and chains of different keys interleave.
    std::sort(out.begin(), out.end());
}

std::size_t LibraryIndex::posting_bytes() const {
    std::size_t n = gram_slot.capacity() * sizeof(std::uint32_t) + postings.capacity() * sizeof(Posting);
    for (const Posting& p : postings) n += p.bytes.capacity();
    return n;
}

std::size_t LibraryIndex::automaton_bytes() const {
    const std::lock_guard<std::mutex> lock(automaton_mutex);
    return automaton.heap_bytes();
}

}  // namespace djv
