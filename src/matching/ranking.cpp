#include "matching/ranking.h"

#include "base/search_key.h"
#include "library/text_store.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <string>
#include <unordered_set>

namespace djv {
namespace {

constexpr std::size_t kMinKeyLength = 2;
constexpr int kFullScore = 100;
constexpr int kBestOverlapScore = 99;

// Division first, in double precision, then truncation: 29 of 50 words give
// 57, where integer arithmetic would give 58.
int overlap_score(std::size_t count, std::size_t words) {
    const double share = static_cast<double>(count) / static_cast<double>(words);
    const int score = static_cast<int>(share * 100.0);
    return score == kFullScore ? kBestOverlapScore : score;
}

struct Target {
    std::string key;
    std::vector<std::string> words;
};

Target target_of(std::string_view original_text) {
    Target t;
    clean_search_key_and_words(strip_numbering_prefix(unicode_lower(original_text)), t.key, t.words);
    return t;
}

// Walks records best first and keeps the first of each path, up to the cap.
class Picker {
public:
    explicit Picker(const Library& library) : library_(library) {}

    // False once the result is full.
    bool offer(std::uint32_t record, int score) {
        const TrackView track = library_.view(record);
        for (const Candidate& c : result_)
            if (c.track.path == track.path) return !full();
        result_.push_back(Candidate{track.copy(), score});
        return !full();
    }
    bool full() const { return result_.size() >= static_cast<std::size_t>(kMaxCandidates); }
    std::vector<Candidate> take() { return std::move(result_); }

private:
    const Library& library_;
    std::vector<Candidate> result_;
};

// Keys hold a-z0-9; grams over that alphabet are indexed, anything else in a
// hand-made key simply leaves its grams out (queries only ask for a-z0-9).
int gram_symbol(char c) {
    if (c >= 'a' && c <= 'z') return c - 'a';
    if (c >= '0' && c <= '9') return 26 + (c - '0');
    return -1;
}
constexpr std::size_t kSymbols = 36;
constexpr std::size_t kBigrams = kSymbols * kSymbols;
constexpr std::size_t kTrigrams = kBigrams * kSymbols;

// Gram id of 2 or 3 characters, or -1 when one is outside the alphabet.
long gram_id(const char* p, std::size_t len) {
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
        if (p[i] == a && p[i + 1] == b && std::memcmp(p + i + 2, needle.data() + 2, n - 2) == 0)
            return true;
    return false;
}

// One bit a node, in node order, with the count of set bits before each
// word: a sparse set of nodes numbered in node order, for values kept only
// for its members.
class NodeBits {
public:
    void push_back(bool bit) {
        if (size_ % 64 == 0) {
            before_.push_back(words_.empty() ? 0 : before_.back() + std::uint32_t(std::popcount(words_.back())));
            words_.push_back(0);
        }
        if (bit) words_.back() |= std::uint64_t(1) << (size_ % 64);
        ++size_;
    }
    bool test(std::uint32_t v) const { return (words_[v >> 6] >> (v & 63)) & 1; }
    // Set bits before v.
    std::uint32_t rank(std::uint32_t v) const {
        const std::uint64_t below = (std::uint64_t(1) << (v & 63)) - 1;
        return before_[v >> 6] + std::uint32_t(std::popcount(words_[v >> 6] & below));
    }
    std::size_t heap_bytes() const {
        return words_.capacity() * sizeof(std::uint64_t) + before_.capacity() * sizeof(std::uint32_t);
    }

private:
    std::vector<std::uint64_t> words_;
    std::vector<std::uint32_t> before_;
    std::uint32_t size_ = 0;
};

// Aho-Corasick automaton over the record keys of 2 or more characters: all
// keys lying inside a request's key come out of one pass over the request,
// in time proportional to the request plus the keys found, however many
// lengths the keys have and however they overlap.
//
// A million records of "Artist - Title" names make some 17 million trie
// nodes, so a node costs about 7.5 bytes: the trie is stored in breadth-first
// order with the children of each node next to each other and sorted by
// byte, which leaves a byte for the label, 2 for where the children start
// (relative to a base per 64 nodes, which have fewer than 64 * 256 children
// together) and 4 for the suffix link. Few nodes end in a whole key (one in
// sixteen there), so the key found at a node is kept only for those.
class KeyAutomaton {
public:
    static constexpr std::uint32_t kNone = UINT32_MAX;

    std::size_t records() const { return records_; }

    // Over records [0, records); key_of(r) gives record r's key.
    template <class KeyOf>
    void build(std::size_t records, KeyOf key_of);

    // Appends the newest record of every distinct key inside `target`, once
    // each, in no particular order.
    void find(std::string_view target, std::vector<std::uint32_t>& newest);

    // Older record with the same key, or kNone.
    std::uint32_t older_same_key(std::uint32_t r) const { return older_same_key_[r]; }

    std::size_t heap_bytes() const {
        return label_.capacity() + first_child_offset_.capacity() * sizeof(std::uint16_t) +
               has_key_.heap_bytes() +
               sizeof(std::uint32_t) * (first_child_base_.capacity() + fail_.capacity() + key_at_.capacity() +
                                        newest_.capacity() + next_key_.capacity() + seen_.capacity() +
                                        older_same_key_.capacity());
    }

private:
    // A key on its way down the trie while it is built.
    struct Pending {
        std::uint64_t ahead;  // 8 key bytes from the last depth divisible by 8, first in the low byte
        std::uint32_t record;
        std::uint32_t length;
        std::uint32_t node;  // reached so far
    };
    static std::uint8_t byte_at(const Pending& p, std::size_t depth) {
        return std::uint8_t(p.ahead >> (8 * (depth % 8)));
    }
    static void sort_by_byte(Pending* begin, Pending* end, std::size_t depth, std::vector<Pending>& scratch);

    std::uint32_t first_child(std::uint32_t v) const {
        return first_child_base_[v >> 6] + first_child_offset_[v];
    }
    void push_first_child(std::uint32_t first) {
        if (first_child_offset_.size() % 64 == 0) first_child_base_.push_back(first);
        first_child_offset_.push_back(std::uint16_t(first - first_child_base_.back()));
    }

    // Child of node v by byte c, or 0 (the root is nobody's child).
    std::uint32_t child(std::uint32_t v, std::uint8_t c) const {
        if (v == 0) return root_child_[c];
        std::uint32_t b = first_child(v);
        const std::uint32_t e = first_child(v + 1);
        if (e - b > 8) {
            b = std::uint32_t(std::lower_bound(label_.begin() + b, label_.begin() + e, c) - label_.begin());
            return b < e && label_[b] == c ? b : 0;
        }
        for (; b < e; ++b)
            if (label_[b] == c) return b;
        return 0;
    }

    // Longest key (its id) that is node v's text or a suffix of it, or kNone.
    std::uint32_t key_at(std::uint32_t v) const { return has_key_.test(v) ? key_at_[has_key_.rank(v)] : kNone; }

    void link(const NodeBits& own_key);

    std::size_t records_ = 0;
    // Per node, in breadth-first order; node 0 is the root.
    std::vector<std::uint8_t> label_;  // byte of the edge into the node
    std::vector<std::uint32_t> first_child_base_;
    std::vector<std::uint16_t> first_child_offset_;  // one more than nodes: the last ends the children
    std::vector<std::uint32_t> fail_;  // longest proper suffix in the trie
    std::array<std::uint32_t, 256> root_child_{};
    NodeBits has_key_;
    std::vector<std::uint32_t> key_at_;  // per node in has_key_
    // Per distinct key, numbered in the order of the nodes where they end.
    std::vector<std::uint32_t> newest_;    // newest record holding it
    std::vector<std::uint32_t> next_key_;  // next shorter key that is a suffix of it, or kNone
    // Request in which the key was last reported: the shorter keys on its
    // chain were reported with it, so a walk down a chain stops there.
    std::vector<std::uint32_t> seen_;
    std::uint32_t generation_ = 0;
    std::vector<std::uint32_t> older_same_key_;  // per record
};

// Stable, so that records stay ascending within a byte.
void KeyAutomaton::sort_by_byte(Pending* begin, Pending* end, std::size_t depth, std::vector<Pending>& scratch) {
    const std::size_t n = std::size_t(end - begin);
    if (n <= 32) {
        for (Pending* p = begin + 1; p < end; ++p) {
            const Pending moving = *p;
            Pending* q = p;
            for (; q > begin && byte_at(q[-1], depth) > byte_at(moving, depth); --q) *q = q[-1];
            *q = moving;
        }
        return;
    }
    std::array<std::size_t, 257> start{};
    for (const Pending* p = begin; p < end; ++p) ++start[std::size_t(byte_at(*p, depth)) + 1];
    for (std::size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
    scratch.resize(n);
    for (const Pending* p = begin; p < end; ++p) scratch[start[byte_at(*p, depth)]++] = *p;
    std::copy(scratch.begin(), scratch.end(), begin);
}

// Level by level: the keys that go deeper than the level are held grouped by
// their node on it, in node order and with records ascending within a node;
// each group is split by the keys' next byte into the node's children, which
// so come out in breadth-first order with their bytes sorted. The groups
// visit the keys in no useful order, so each key's bytes are fetched eight
// at a time.
template <class KeyOf>
void KeyAutomaton::build(std::size_t records, KeyOf key_of) {
    *this = KeyAutomaton();  // frees the old automaton before the new one grows
    records_ = records;
    older_same_key_.assign(records, kNone);
    NodeBits own_key;  // nodes where a key ends
    label_.push_back(0);
    own_key.push_back(false);
    std::vector<Pending> at, next, scratch;
    for (std::uint32_t r = 0; r < records; ++r) {
        const std::size_t length = key_of(r).size();
        if (length >= kMinKeyLength) at.push_back(Pending{0, r, std::uint32_t(length), 0});
    }
    std::uint32_t placed = 0;  // nodes whose children are known
    for (std::size_t depth = 0; !at.empty(); ++depth) {
        if (depth % 8 == 0) {
            for (Pending& p : at) {
                const std::string_view rest = key_of(p.record).substr(depth, 8);
                p.ahead = 0;
                for (std::size_t i = 0; i < rest.size(); ++i) p.ahead |= std::uint64_t(std::uint8_t(rest[i])) << (8 * i);
            }
        }
        const std::uint32_t level_end = std::uint32_t(label_.size());
        next.clear();
        std::size_t i = 0;
        for (; placed < level_end; ++placed) {
            push_first_child(std::uint32_t(label_.size()));
            std::size_t j = i;
            while (j < at.size() && at[j].node == placed) ++j;
            sort_by_byte(at.data() + i, at.data() + j, depth, scratch);
            while (i < j) {
                const std::uint8_t c = byte_at(at[i], depth);
                const std::uint32_t node = std::uint32_t(label_.size());
                label_.push_back(c);
                bool ends = false;
                for (; i < j && byte_at(at[i], depth) == c; ++i) {
                    Pending p = at[i];
                    if (p.length > depth + 1) {
                        p.node = node;
                        next.push_back(p);
                    } else if (!ends) {
                        newest_.push_back(p.record);
                        ends = true;
                    } else {
                        older_same_key_[p.record] = newest_.back();
                        newest_.back() = p.record;
                    }
                }
                own_key.push_back(ends);
            }
        }
        at.swap(next);
    }
    for (; placed <= label_.size(); ++placed) push_first_child(std::uint32_t(label_.size()));
    label_.shrink_to_fit();
    first_child_base_.shrink_to_fit();
    first_child_offset_.shrink_to_fit();
    newest_.shrink_to_fit();
    for (std::uint32_t v = first_child(0); v < first_child(1); ++v) root_child_[label_[v]] = v;
    link(own_key);
}

// Suffix links and key chains, parents before children and so in node
// order: a node's longest proper suffix is shallower than the node, so its
// own links are final.
void KeyAutomaton::link(const NodeBits& own_key) {
    const std::uint32_t nodes = std::uint32_t(label_.size());
    fail_.assign(nodes, 0);
    next_key_.assign(newest_.size(), kNone);
    seen_.assign(newest_.size(), 0);
    has_key_.push_back(false);
    for (std::uint32_t p = 0; p < nodes; ++p) {
        for (std::uint32_t v = first_child(p); v < first_child(p + 1); ++v) {
            std::uint32_t f = 0;
            if (p != 0) {
                for (std::uint32_t s = fail_[p];; s = fail_[s]) {
                    f = child(s, label_[v]);
                    if (f != 0 || s == 0) break;
                }
            }
            fail_[v] = f;
            std::uint32_t key = key_at(f);
            if (own_key.test(v)) {
                const std::uint32_t own = own_key.rank(v);
                next_key_[own] = key;
                key = own;
            }
            has_key_.push_back(key != kNone);
            if (key != kNone) key_at_.push_back(key);
        }
    }
    key_at_.shrink_to_fit();
}

void KeyAutomaton::find(std::string_view target, std::vector<std::uint32_t>& newest) {
    if (label_.empty()) return;  // never built: no records
    if (++generation_ == 0) {    // wrapped: marks of old requests would pass for this one
        std::fill(seen_.begin(), seen_.end(), 0);
        generation_ = 1;
    }
    std::uint32_t v = 0;
    for (const char ch : target) {
        const std::uint8_t c = std::uint8_t(ch);
        for (;;) {
            const std::uint32_t next = child(v, c);
            if (next != 0 || v == 0) {
                v = next;
                break;
            }
            v = fail_[v];
        }
        for (std::uint32_t k = key_at(v); k != kNone && seen_[k] != generation_; k = next_key_[k]) {
            seen_[k] = generation_;
            newest.push_back(newest_[k]);
        }
    }
}

// Hash table of the distinct record keys of 2 or more characters, for "key
// inside the request's key" on requests of ordinary length: every window of
// the request whose length some key has is looked up. It follows each
// append (a key costs one hash and one insertion), so a library just read
// needs no build; the automaton above serves requests so long that their
// windows would cost more than its walk.
//
// A bit filter in cache answers most of the windows, which hold no key,
// without touching the table.
class KeyTable {
public:
    static constexpr std::uint32_t kNone = UINT32_MAX;

    void add(std::string_view key, std::uint32_t record) {
        older_same_key_.resize(std::size_t(record) + 1, kNone);
        if (key.size() < kMinKeyLength) return;
        if ((distinct_ + 1) * 2 > slots_.size()) grow();
        const std::uint64_t h = hash_of(key);
        std::size_t s = slot_of(h);
        for (;; s = (s + 1) & (slots_.size() - 1)) {
            Slot& slot = slots_[s];
            if (slot.newest_plus1 == 0) break;
            if (slot.hash == h && slot.length == key.size() && key_of_(slot.newest_plus1 - 1) == key) {
                older_same_key_[record] = slot.newest_plus1 - 1;
                slot.newest_plus1 = record + 1;
                return;
            }
        }
        slots_[s] = Slot{h, record + 1, std::uint32_t(key.size())};
        ++distinct_;
        set_filter(h);
        if (lengths_.size() <= key.size()) lengths_.resize(key.size() + 1, 0);
        ++lengths_[key.size()];
    }

    // Asks for the cache line where `key` would go: while a long read is
    // indexed, the insertion a few keys later then finds it there.
    void prefetch(std::string_view key) const {
        if (key.size() < kMinKeyLength || slots_.empty()) return;
        __builtin_prefetch(&slots_[slot_of(hash_of(key))]);
    }

    // Windows that a lookup of `target` would cost.
    std::size_t windows(std::size_t target_length) const {
        std::size_t n = 0;
        for (std::size_t len = kMinKeyLength; len < lengths_.size() && len <= target_length; ++len)
            if (lengths_[len] != 0) n += target_length - len + 1;
        return n;
    }

    // Appends the newest record of every distinct key inside `target`, once
    // each, in no particular order.
    void find(std::string_view target, std::vector<std::uint32_t>& newest) const {
        if (distinct_ == 0) return;
        std::vector<std::size_t> found;  // slots
        for (std::size_t len = kMinKeyLength; len < lengths_.size() && len <= target.size(); ++len) {
            if (lengths_[len] == 0) continue;
            for (std::size_t i = 0; i + len <= target.size(); ++i) {
                const std::string_view window = target.substr(i, len);
                const std::uint64_t h = hash_of(window);
                if (!filter_has(h)) continue;
                for (std::size_t s = slot_of(h);; s = (s + 1) & (slots_.size() - 1)) {
                    const Slot& slot = slots_[s];
                    if (slot.newest_plus1 == 0) break;
                    if (slot.hash == h && slot.length == len && key_of_(slot.newest_plus1 - 1) == window) {
                        found.push_back(s);
                        break;
                    }
                }
            }
        }
        std::sort(found.begin(), found.end());
        found.erase(std::unique(found.begin(), found.end()), found.end());
        for (std::size_t s : found) newest.push_back(slots_[s].newest_plus1 - 1);
    }

    std::uint32_t older_same_key(std::uint32_t r) const { return older_same_key_[r]; }

    template <class KeyOf>
    void set_key_of(KeyOf key_of) { key_of_ = key_of; }

    std::size_t heap_bytes() const {
        return slots_.capacity() * sizeof(Slot) + filter_.capacity() * sizeof(std::uint64_t) +
               lengths_.capacity() * sizeof(std::uint32_t) + older_same_key_.capacity() * sizeof(std::uint32_t);
    }

private:
    struct Slot {
        std::uint64_t hash;
        std::uint32_t newest_plus1;  // 0: empty
        std::uint32_t length;
    };

    static std::uint64_t hash_of(std::string_view s) { return text_hash(s); }
    // A multiply mixes the hash into the high bits used for places.
    std::size_t slot_of(std::uint64_t h) const {
        return std::size_t((h * 0x9E3779B97F4A7C15ull) >> 32) & (slots_.size() - 1);
    }
    std::size_t filter_bit(std::uint64_t h) const {
        return std::size_t((h * 0xC2B2AE3D27D4EB4Full) >> 20) & (filter_.size() * 64 - 1);
    }
    bool filter_has(std::uint64_t h) const {
        const std::size_t b = filter_bit(h);
        return (filter_[b >> 6] >> (b & 63)) & 1;
    }
    void set_filter(std::uint64_t h) {
        const std::size_t b = filter_bit(h);
        filter_[b >> 6] |= std::uint64_t(1) << (b & 63);
    }

    void grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{0, 0, 0});
        // Four filter bits a slot, eight a key: about one window in eight
        // that holds no key still reaches the table.
        filter_.assign(slots_.size() / 16, 0);
        for (const Slot& slot : old) {
            if (slot.newest_plus1 == 0) continue;
            std::size_t s = slot_of(slot.hash);
            while (slots_[s].newest_plus1 != 0) s = (s + 1) & (slots_.size() - 1);
            slots_[s] = slot;
            set_filter(slot.hash);
        }
    }

    std::function<std::string_view(std::uint32_t)> key_of_;
    std::vector<Slot> slots_;
    std::vector<std::uint64_t> filter_;
    std::vector<std::uint32_t> lengths_;  // distinct keys of each length
    std::size_t distinct_ = 0;
    std::vector<std::uint32_t> older_same_key_;  // per record
};

}  // namespace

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
struct Library::Index {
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
    bool stop = false;  // under wake_mutex
    std::atomic<bool> worker_done{false};  // the thread has returned (or is about to)
    std::mutex sync_mutex;

    // Rankings may come from more than one thread; they build and mark the
    // automaton one at a time.
    mutable std::mutex automaton_mutex;
    mutable KeyAutomaton automaton;

    // Records appended and not yet indexed that call for the second thread:
    // below this, the first ranking indexes them itself.
    static constexpr std::uint32_t kWorkerBacklog = 4096;

    Index() {
        table.set_key_of([this](std::uint32_t r) { return key(r); });
    }
    ~Index() { stop_worker(); }
    Index(const Index&) = delete;
    Index& operator=(const Index&) = delete;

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
    void fill_tempo_and_key(std::size_t r, std::string_view bpm, std::string_view key) {
        const TrackView old = view(r);
        const std::string_view new_bpm = old.bpm.empty() ? bpm : old.bpm;
        const std::string_view new_key = old.key.empty() ? key : old.key;
        if (new_bpm.size() == old.bpm.size() && new_key.size() == old.key.size()) return;
        const std::string_view texts[] = {old.path, old.artist, old.title, new_bpm, new_key};
        std::size_t total = 0;
        for (std::string_view text : texts) total += stored_size(text);
        char* out = nullptr;
        arena.allocate(total, out);
        record_at.set(r, out);
        for (std::string_view text : texts) out = put_text(out, text);
    }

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
    void sync() {
        const std::lock_guard<std::mutex> lock(sync_mutex);
        stop_worker();
        index_records(std::uint32_t(record_at.size()));
    }


    void start_worker() {
        {
            const std::lock_guard<std::mutex> lock(wake_mutex);
            stop = false;
        }
        worker_done.store(false, std::memory_order_relaxed);
        worker = std::thread([this] {
            struct Done {
                std::atomic<bool>& flag;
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
                if (stop && published.load(std::memory_order_acquire) == indexed.load(std::memory_order_relaxed))
                    return;
                // Appends stopped without anyone asking for the index: leave
                // the rest to the first use (sync joins this thread then).
                if (++idle > 50) return;
                // Appends do not knock; a short nap keeps them free of locks.
                wake.wait_for(lock, std::chrono::milliseconds(1));
            }
        });
    }

    void stop_worker() {
        if (!worker.joinable()) return;
        {
            const std::lock_guard<std::mutex> lock(wake_mutex);
            stop = true;
        }
        wake.notify_one();
        worker.join();
    }

    void index_records(std::uint32_t until) {
        constexpr std::uint32_t kAhead = 8;  // keys whose table place is fetched ahead
        for (std::uint32_t id = indexed.load(std::memory_order_relaxed); id < until; ++id) {
            if (id + kAhead < until) table.prefetch(key(id + kAhead));
            const std::string_view key_text = key(id);
            table.add(key_text, id);
            if (key_text.size() < kMinKeyLength) continue;  // never a candidate
            for (std::size_t i = 0; i + 2 <= key_text.size(); ++i) {
                post(gram_id(key_text.data() + i, 2), id);
                if (i + 3 <= key_text.size()) post(gram_id(key_text.data() + i, 3), id);
            }
        }
        indexed.store(until, std::memory_order_relaxed);
    }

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
    void records_inside(std::string_view target, std::vector<std::uint32_t>& out,
                        detail::InsideSearch how) const {
        out.clear();
        std::vector<std::uint32_t> newest;  // one per distinct key found
        const bool by_table = how == detail::InsideSearch::key_table ||
                              (how == detail::InsideSearch::automatic && table.windows(target.size()) <= kMaxWindows);
        if (by_table) {
            table.find(target, newest);
        } else {
            const std::lock_guard<std::mutex> lock(automaton_mutex);
            if (automaton.records() != size()) automaton.build(size(), [this](std::uint32_t r) { return key(r); });
            automaton.find(target, newest);
        }
        // Both chain the records of one key alike, newest first.
        for (std::uint32_t r : newest)
            for (std::uint32_t x = r; x != KeyTable::kNone; x = table.older_same_key(x)) out.push_back(x);
        std::sort(out.begin(), out.end());
    }

    std::size_t posting_bytes() const {
        std::size_t n = gram_slot.capacity() * sizeof(std::uint32_t) + postings.capacity() * sizeof(Posting);
        for (const Posting& p : postings) n += p.bytes.capacity();
        return n;
    }
    std::size_t table_bytes() const { return table.heap_bytes(); }
    std::size_t automaton_bytes() const {
        const std::lock_guard<std::mutex> lock(automaton_mutex);
        return automaton.heap_bytes();
    }
};

namespace {

// Word overlap, best score first, into the picker.
//
// Walking the word lists gives each record an upper bound of its count
// (trigram lists are supersets of the records holding a longer word, and the
// largest lists are not walked at all: their words may add at most their
// weight). A record's exact count costs a look at its key, a cache miss in a
// big library, so it is taken only when the ranking gets down to the
// record's upper-bound score; records found lower wait in the bucket of
// their exact score. The lowest score that the result reaches is walked in
// library order and stops with the twentieth path, so most records of a
// common word are never looked at. Those counted once, the bulk of them,
// are not even put in a bucket: their score is read off the counts.
//
// The largest lists skipped are those whose weights add up to less than the
// least count that scores 40: a record reaching that count must appear on
// some other list.
template <class Count>
void rank_overlap(const Library::Index& index, const std::vector<std::string>& target_words,
                  const std::vector<std::uint32_t>& full, Picker& picker) {
    const std::size_t n = target_words.size();
    std::size_t least = 1;
    while (overlap_score(least, n) < kMinScore) ++least;
    // The score of each count, worked out once: the division is slow next
    // to everything else that a record costs.
    std::vector<int> score_of(n + 1, 0);
    for (std::size_t c = 1; c <= n; ++c) score_of[c] = overlap_score(c, n);

    struct Word {
        std::string_view text;
        std::uint32_t weight;
        std::size_t estimate;
    };
    std::vector<std::string_view> sorted(target_words.begin(), target_words.end());
    std::sort(sorted.begin(), sorted.end());
    std::vector<Word> words;
    for (std::size_t i = 0; i < sorted.size();) {
        std::size_t j = i;
        while (j < sorted.size() && sorted[j] == sorted[i]) ++j;
        const std::size_t est = index.estimate(sorted[i]);
        if (est > 0) words.push_back(Word{sorted[i], std::uint32_t(j - i), est});
        i = j;
    }
    std::sort(words.begin(), words.end(), [](const Word& a, const Word& b) { return a.estimate > b.estimate; });
    std::size_t skipped_weight = 0, first_walked = 0;
    while (first_walked < words.size() && skipped_weight + words[first_walked].weight < least)
        skipped_weight += words[first_walked++].weight;
    if (first_walked == words.size()) return;  // nothing can reach the threshold
    const std::size_t need = least - skipped_weight;

    const std::size_t records = index.size();
    // The counts live on between rankings of this thread, zero outside
    // them: a big library is not cleared for every request, only the blocks
    // of 512 records that this one touched, which the block bits mark.
    constexpr std::size_t kBlockShift = 9;
    thread_local std::vector<Count> count_buffer;
    if (count_buffer.size() < records) count_buffer.resize(records, 0);
    Count* const counts = count_buffer.data();
    std::vector<std::uint64_t> blocks(((records >> kBlockShift) >> 6) + 1, 0);
    struct Clear {
        Count* counts;
        std::size_t records;
        const std::vector<std::uint64_t>& blocks;
        ~Clear() {
            for (std::size_t w = 0; w < blocks.size(); ++w)
                for (std::uint64_t bits = blocks[w]; bits; bits &= bits - 1) {
                    const std::size_t b = (w << 6) + std::size_t(std::countr_zero(bits));
                    const std::size_t from = b << kBlockShift;
                    std::memset(counts + from, 0, std::min(std::size_t(1) << kBlockShift, records - from) * sizeof(Count));
                }
        }
    } clear{counts, records, blocks};

    // Records that reach a count of two or more, once each: few next to
    // those that one common word touches, which only the last score that
    // the result reaches needs, and only its first few in library order.
    std::vector<std::uint32_t> many;
    std::vector<std::uint32_t> touched;
    std::size_t walked = 0;
    const std::size_t few = records / 32;
    for (std::size_t w = first_walked; w < words.size(); ++w) {
        const Count weight = Count(words[w].weight);
        index.for_each_containing(
            words[w].text,
            [&](std::uint32_t r) {
                const Count c = counts[r];
                if (c == 0) {
                    if (walked < few) touched.push_back(r);
                    blocks[r >> (kBlockShift + 6)] |= std::uint64_t(1) << ((r >> kBlockShift) & 63);
                }
                const Count now = Count(c + weight);
                if (c < 2 && now >= 2) many.push_back(r);
                counts[r] = now;
                ++walked;
                return true;
            },
            false);
    }

    // Calls f(r) for every record on a walked list from `start` on,
    // ascending, until f returns false.
    if (walked < few) std::sort(touched.begin(), touched.end());
    auto visit = [&](std::uint32_t start, auto&& f) {
        if (walked < few) {
            // Few hits: visit just those rather than the whole array.
            for (auto it = std::lower_bound(touched.begin(), touched.end(), start); it != touched.end(); ++it)
                if (!f(*it)) return;
            return;
        }
        // Only the blocks touched, and in them most counts are zero: skip
        // those eight bytes at a time.
        constexpr std::size_t kPerWord = 8 / sizeof(Count);
        const std::size_t first_block = std::size_t(start) >> kBlockShift;
        for (std::size_t w = first_block >> 6; w < blocks.size(); ++w) {
            std::uint64_t bits = blocks[w];
            if (w == first_block >> 6) bits &= ~std::uint64_t(0) << (first_block & 63);
            for (; bits; bits &= bits - 1) {
                const std::size_t block_start = ((w << 6) + std::size_t(std::countr_zero(bits))) << kBlockShift;
                const std::size_t from = std::max<std::size_t>(block_start, start);
                const std::size_t to = std::min(block_start + (std::size_t(1) << kBlockShift), records);
                std::size_t r = from;
                for (; r + kPerWord <= to; r += kPerWord) {
                    std::uint64_t word;
                    std::memcpy(&word, counts + r, 8);
                    if (word == 0) continue;
                    for (std::size_t i = r; i < r + kPerWord; ++i)
                        if (counts[i] != 0 && !f(std::uint32_t(i))) return;
                }
                for (; r < to; ++r)
                    if (counts[r] != 0 && !f(std::uint32_t(r))) return;
            }
        }
    };

    // The score that a record's count allows at most.
    const std::size_t top = n - skipped_weight;  // every walked word
    auto level_of = [&](std::size_t count) { return score_of[std::min(n, count + skipped_weight)]; };
    // A record's exact count reads its key once, not once a word: a bit for
    // every pair of bytes that starts some word tells where to compare.
    const bool one_pass = words.size() <= 64;
    std::vector<std::uint64_t> starts;
    if (one_pass) {
        starts.assign(std::size_t(1) << 10, 0);
        for (const Word& w : words) {
            const unsigned code = unsigned(std::uint8_t(w.text[0])) << 8 | std::uint8_t(w.text[1]);
            starts[code >> 6] |= std::uint64_t(1) << (code & 63);
        }
    }
    auto exact_score = [&](std::uint32_t r) {
        const std::string_view key = index.key(r);
        std::size_t count = 0;
        if (!one_pass) {
            for (const Word& w : words)
                if (contains(key, w.text)) count += w.weight;
            return score_of[count];
        }
        std::uint64_t found = 0;
        const char* p = key.data();
        for (std::size_t i = 0; i + 1 < key.size(); ++i) {
            const unsigned code = unsigned(std::uint8_t(p[i])) << 8 | std::uint8_t(p[i + 1]);
            if (!((starts[code >> 6] >> (code & 63)) & 1)) continue;
            for (std::size_t k = 0; k < words.size(); ++k) {
                const std::string_view t = words[k].text;
                if ((found >> k) & 1 || t[0] != p[i] || t[1] != p[i + 1] || t.size() > key.size() - i) continue;
                if (std::memcmp(p + i + 2, t.data() + 2, t.size() - 2) == 0) found |= std::uint64_t(1) << k;
            }
        }
        for (std::size_t k = 0; k < words.size(); ++k)
            if ((found >> k) & 1) count += words[k].weight;
        return score_of[count];
    };

    // Records by their bound (pending) and by their exact score (settled),
    // ascending within each.
    std::array<std::vector<std::uint32_t>, kFullScore> pending, settled;

    // Offers the records of one score in library order: those settled there
    // and those whose bound it is, which `refill(open)` hands over in
    // ascending runs while it returns true. False once the result is full.
    auto settle = [&](int score, auto&& refill) {
        std::vector<std::uint32_t>& done = settled[std::size_t(score)];
        std::sort(done.begin(), done.end());
        std::size_t d = 0;
        std::vector<std::uint32_t> run;
        for (bool more = true; more;) {
            more = refill(run);
            const std::vector<std::uint32_t>& open = run;
            for (std::size_t o = 0; o < open.size();) {
                if (d < done.size() && done[d] < open[o]) {
                    if (!picker.offer(done[d++], score)) return false;
                    continue;
                }
                // Two loads stand between a record and its key, each a likely
                // cache miss in a big library: ask for them some records ahead.
                if (o + 16 < open.size()) index.prefetch_key_place(open[o + 16]);
                if (o + 8 < open.size()) index.prefetch_key(open[o + 8]);
                const std::uint32_t r = open[o++];
                const int exact = exact_score(r);
                if (exact == score) {
                    if (!picker.offer(r, score)) return false;
                } else if (exact >= kMinScore) {
                    settled[std::size_t(exact)].push_back(r);
                }
            }
        }
        while (d < done.size())
            if (!picker.offer(done[d++], score)) return false;
        return true;
    };

    std::size_t f = 0;  // in `full`, for ascending walks
    auto not_full = [&](std::uint32_t r) {
        while (f < full.size() && full[f] < r) ++f;
        return f == full.size() || full[f] != r;
    };
    // The records counted once make up the lowest score a record can
    // reach, usually with most of the records: that score is walked in
    // library order straight from the counts, and left once the result is
    // full. Unless a count of two shares its score (a request of over a
    // hundred words): then every record is sorted into its bucket.
    const int ones = need <= 1 ? level_of(1) : -1;
    const bool stream_ones = ones >= 0 && (top < 2 || level_of(2) != ones);
    auto take = [&](std::uint32_t r) {
        const std::size_t c = counts[r];
        if (c >= need && not_full(r)) pending[std::size_t(level_of(c))].push_back(r);
        return true;
    };
    if (stream_ones) {
        std::sort(many.begin(), many.end());
        for (std::uint32_t r : many) take(r);
    } else {
        visit(0, take);
    }
    constexpr std::size_t kRun = 256;
    for (int score = kBestOverlapScore; score >= kMinScore; --score) {
        bool open = true;
        if (stream_ones && score == ones) {
            std::uint32_t resume = 0;
            f = 0;
            open = settle(score, [&](std::vector<std::uint32_t>& run) {
                run.clear();
                bool more = false;
                visit(resume, [&](std::uint32_t r) {
                    if (counts[r] != 1 || !not_full(r)) return true;
                    run.push_back(r);
                    if (run.size() < kRun) return true;
                    resume = r + 1;
                    more = true;
                    return false;
                });
                return more;
            });
        } else {
            open = settle(score, [&](std::vector<std::uint32_t>& run) {
                run.swap(pending[std::size_t(score)]);
                return false;
            });
        }
        if (!open) return;
    }
}

}  // namespace

Library::Library() : index_(std::make_unique<Index>()) {}
Library::~Library() = default;
Library::Library(Library&&) noexcept = default;
Library& Library::operator=(Library&&) noexcept = default;

void Library::append(const LibraryTrack& t) {
    index_->add(TrackView::of(t));
}
void Library::append(const TrackView& t) { index_->add(t); }
void Library::fill_tempo_and_key(std::size_t i, std::string_view bpm, std::string_view key) {
    index_->fill_tempo_and_key(i, bpm, key);
}

std::size_t Library::size() const { return index_ ? index_->size() : 0; }  // 0 once moved from
TrackView Library::view(std::size_t i) const { return index_->view(i); }

std::vector<LibraryTrack> Library::tracks() const {
    std::vector<LibraryTrack> out;
    out.reserve(size());
    for (std::size_t i = 0; i < size(); ++i) out.push_back(view(i).copy());
    return out;
}

void Library::complete_index() const {
    if (index_) index_->sync();
}

const Library::Index& Library::index() const {
    index_->sync();
    return *index_;
}

Library::MemoryUse Library::memory_use() const {
    complete_index();
    MemoryUse m;
    m.keys = index_->key_arena.heap_bytes();
    m.texts = index_->arena.heap_bytes();
    m.records = index_->record_at.heap_bytes() + index_->key_at.heap_bytes();
    m.postings = index_->posting_bytes();
    m.key_table = index_->table_bytes();
    m.automaton = index_->automaton_bytes();
    return m;
}

std::size_t Library::index_bytes() const {
    complete_index();
    return index_->posting_bytes() + index_->table_bytes() + index_->automaton_bytes();
}

std::vector<Candidate> get_matches(const Library& database, std::string_view original_text) {
    const Target target = target_of(original_text);
    if (target.key.size() < kMinKeyLength) return {};
    const Library::Index& index = database.index();
    Picker picker(database);

    // Containment in either direction: score 100, in library order. Walked
    // lazily: when twenty paths come from it nothing else is looked at.
    std::vector<std::uint32_t> inside, full;
    index.records_inside(target.key, inside, detail::InsideSearch::automatic);
    std::size_t k = 0;
    bool done = false;
    auto offer_full = [&](std::uint32_t r) {
        full.push_back(r);
        done = !picker.offer(r, kFullScore);
        return !done;
    };
    index.for_each_containing(target.key, [&](std::uint32_t r) {
        for (; k < inside.size() && inside[k] < r; ++k)
            if (!offer_full(inside[k])) return false;
        if (k < inside.size() && inside[k] == r) ++k;
        return offer_full(r);
    });
    for (; !done && k < inside.size(); ++k) offer_full(inside[k]);
    if (done || target.words.empty()) return picker.take();

    if (target.words.size() < 256) rank_overlap<std::uint8_t>(index, target.words, full, picker);
    else rank_overlap<std::uint32_t>(index, target.words, full, picker);
    return picker.take();
}

std::vector<std::uint32_t> detail::records_inside(const Library& database, std::string_view key, InsideSearch how) {
    std::vector<std::uint32_t> out;
    database.index().records_inside(key, out, how);
    return out;
}

std::vector<Candidate> get_matches_linear(const std::vector<LibraryTrack>& database,
                                          std::string_view original_text) {
    const Target target = target_of(original_text);
    if (target.key.size() < kMinKeyLength) return {};
    std::vector<Candidate> scored;
    for (const LibraryTrack& track : database) {
        const std::string& key = track.search_key;
        if (key.size() < kMinKeyLength) continue;
        int score = 0;
        if (key.find(target.key) != std::string::npos || target.key.find(key) != std::string::npos) {
            score = kFullScore;
        } else if (!target.words.empty()) {
            std::size_t count = 0;
            for (const std::string& w : target.words)
                if (key.find(w) != std::string::npos) ++count;
            if (count > 0) score = overlap_score(count, target.words.size());
        }
        if (score >= kMinScore) scored.push_back(Candidate{track, score});
    }
    std::stable_sort(scored.begin(), scored.end(), [](const Candidate& a, const Candidate& b) {
        return a.match_score > b.match_score;
    });
    std::vector<Candidate> result;
    std::unordered_set<std::string> paths;
    for (Candidate& c : scored) {
        if (result.size() >= static_cast<std::size_t>(kMaxCandidates)) break;
        if (paths.insert(c.track.path).second) result.push_back(std::move(c));
    }
    return result;
}

}  // namespace djv
