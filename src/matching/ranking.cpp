#include "matching/ranking.h"

#include "matching/search_key.h"

#include <algorithm>
#include <array>
#include <bit>
#include <iterator>
#include <cstdint>
#include <cstring>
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
    explicit Picker(const std::vector<LibraryTrack>& tracks) : tracks_(tracks) {}

    // False once the result is full.
    bool offer(std::uint32_t record, int score) {
        const std::string& path = tracks_[record].path;
        for (const Candidate& c : result_)
            if (c.track.path == path) return !full();
        result_.push_back(Candidate{tracks_[record], score});
        return !full();
    }
    bool full() const { return result_.size() >= static_cast<std::size_t>(kMaxCandidates); }
    std::vector<Candidate> take() { return std::move(result_); }

private:
    const std::vector<LibraryTrack>& tracks_;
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

// Keys are hashed polynomially (mod 2^64) so that the hash of any substring
// of a request comes from two prefix hashes in constant time; the final mix
// spreads the bits for the table.
constexpr std::uint64_t kHashBase = 0x100000001B3ULL;
inline std::uint64_t poly_step(std::uint64_t h, char c) {
    return h * kHashBase + static_cast<unsigned char>(c) + 1;
}
inline std::uint64_t mix(std::uint64_t h) {
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 33;
    h *= 0xC4CEB9FE1A85EC53ULL;
    h ^= h >> 33;
    return h;
}
std::uint64_t key_hash(std::string_view s) {
    std::uint64_t h = 0;
    for (char c : s) h = poly_step(h, c);
    return mix(h);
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

}  // namespace

// Three structures answer the two directions of the containment test and
// the word test without reading every key:
//  - gram postings: for every 2- and 3-character gram, the records whose key
//    holds it (delta-coded varints, appended as records arrive). "w inside
//    key" is answered exactly by the gram list for words of 2 or 3, and by
//    the rarest trigram's list checked with a real substring test otherwise.
//  - a copy of all keys in one buffer, so that those checks read memory in
//    record order instead of chasing each record's own string.
//  - a hash of whole keys: "key inside the request's key" probes every
//    substring of the request key whose length some record key has.
struct Library::Index {
    static constexpr std::uint32_t kNone = UINT32_MAX;

    struct Posting {
        std::vector<std::uint8_t> bytes;
        std::uint32_t last_plus1 = 0;  // last record added, plus one
        std::uint32_t count = 0;
    };

    std::vector<std::uint32_t> gram_slot = std::vector<std::uint32_t>(kBigrams + kTrigrams, 0);
    std::vector<Posting> postings;

    // Keys of all records, each followed by a line feed (never in a key the
    // index is asked about); record r's key starts at key_start[r].
    std::string keys;
    std::vector<std::size_t> key_start;

    // Open addressing: (hash high half << 32) | (newest record + 1); 0 = free.
    std::vector<std::uint64_t> table;
    std::size_t distinct_keys = 0;
    // Older record with the same key, per record; kNone ends the chain.
    std::vector<std::uint32_t> older_same_key;
    // How many indexed keys have each length.
    std::vector<std::uint32_t> keys_of_length;

    std::size_t size() const { return key_start.size(); }

    std::string_view key(std::uint32_t r) const {
        const std::size_t b = key_start[r];
        const std::size_t e = r + 1 < key_start.size() ? key_start[r + 1] : keys.size();
        return std::string_view(keys).substr(b, e - b - 1);
    }

    void add(std::string_view key_text, std::uint32_t id) {
        key_start.push_back(keys.size());
        keys.append(key_text);
        keys.push_back('\n');
        older_same_key.push_back(kNone);
        if (key_text.size() < kMinKeyLength) return;  // never a candidate
        for (std::size_t i = 0; i + 2 <= key_text.size(); ++i) {
            post(gram_id(key_text.data() + i, 2), id);
            if (i + 3 <= key_text.size()) post(gram_id(key_text.data() + i, 3), id);
        }
        if (keys_of_length.size() <= key_text.size()) keys_of_length.resize(key_text.size() + 1, 0);
        ++keys_of_length[key_text.size()];
        insert_key(id);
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

    std::size_t table_pos(std::uint64_t h) const {
        const int bits = std::countr_zero(table.size());
        return std::size_t((h * 0x9E3779B97F4A7C15ULL) >> (64 - bits));
    }

    // Slot holding `k`, or the free slot where it would go.
    std::size_t find_slot(std::string_view k, std::uint64_t h) const {
        const std::uint64_t tag = h >> 32;
        const std::size_t mask = table.size() - 1;
        for (std::size_t pos = table_pos(h);; pos = (pos + 1) & mask) {
            const std::uint64_t e = table[pos];
            if (e == 0) return pos;
            if ((e >> 32) == tag && key(std::uint32_t(e) - 1) == k) return pos;
        }
    }

    void insert_key(std::uint32_t id) {
        if (table.empty() || (distinct_keys + 1) * 2 > table.size()) grow();
        const std::string_view k = key(id);
        const std::uint64_t h = key_hash(k);
        const std::size_t pos = find_slot(k, h);
        if (table[pos] != 0) older_same_key[id] = std::uint32_t(table[pos]) - 1;
        else ++distinct_keys;
        table[pos] = ((h >> 32) << 32) | std::uint64_t(id + 1);
    }

    void grow() {
        std::vector<std::uint64_t> old = std::move(table);
        table.assign(old.empty() ? 64 : old.size() * 2, 0);
        for (std::uint64_t e : old) {
            if (e == 0) continue;
            const std::string_view k = key(std::uint32_t(e) - 1);
            table[find_slot(k, key_hash(k))] = e;
        }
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

    // Records whose key lies inside `target`, ascending.
    void records_inside(std::string_view target, std::vector<std::uint32_t>& out) const {
        out.clear();
        if (table.empty()) return;
        std::vector<std::uint32_t> newest;  // one per distinct key found
        // Only the key lengths the library holds are probed, each substring's
        // hash from prefix hashes: time grows with the request's length times
        // the number of distinct key lengths, never with the longest key.
        const std::size_t longest = std::min(keys_of_length.size() - 1, target.size());
        std::vector<std::size_t> lengths;
        for (std::size_t len = kMinKeyLength; len <= longest; ++len)
            if (keys_of_length[len] != 0) lengths.push_back(len);
        if (lengths.empty()) return;
        std::vector<std::uint64_t> prefix(target.size() + 1, 0), power(longest + 1, 1);
        for (std::size_t j = 0; j < target.size(); ++j) prefix[j + 1] = poly_step(prefix[j], target[j]);
        for (std::size_t len = 1; len <= longest; ++len) power[len] = power[len - 1] * kHashBase;
        for (std::size_t i = 0; i + kMinKeyLength <= target.size(); ++i) {
            for (std::size_t len : lengths) {
                if (i + len > target.size()) break;
                const std::uint64_t h = mix(prefix[i + len] - prefix[i] * power[len]);
                const std::uint64_t e = table[find_slot(target.substr(i, len), h)];
                if (e != 0) newest.push_back(std::uint32_t(e) - 1);
            }
        }
        std::sort(newest.begin(), newest.end());
        newest.erase(std::unique(newest.begin(), newest.end()), newest.end());
        for (std::uint32_t r : newest)
            for (std::uint32_t x = r; x != kNone; x = older_same_key[x]) out.push_back(x);
        std::sort(out.begin(), out.end());
    }

    std::size_t bytes() const {
        std::size_t n = sizeof(*this);
        n += gram_slot.capacity() * sizeof(std::uint32_t);
        n += postings.capacity() * sizeof(Posting);
        for (const Posting& p : postings) n += p.bytes.capacity();
        n += keys.capacity() + key_start.capacity() * sizeof(std::size_t);
        n += table.capacity() * sizeof(std::uint64_t);
        n += older_same_key.capacity() * sizeof(std::uint32_t);
        n += keys_of_length.capacity() * sizeof(std::uint32_t);
        return n;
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
// common word are never looked at.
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
    std::vector<Count> counts(records, 0);
    std::vector<std::uint32_t> touched;
    std::size_t walked = 0;
    const std::size_t few = records / 32;
    for (std::size_t w = first_walked; w < words.size(); ++w) {
        const Count weight = Count(words[w].weight);
        index.for_each_containing(
            words[w].text,
            [&](std::uint32_t r) {
                if (counts[r] == 0 && walked < few) touched.push_back(r);
                counts[r] = Count(counts[r] + weight);
                ++walked;
                return true;
            },
            false);
    }

    // Records by upper-bound score, ascending within each.
    std::array<std::vector<std::uint32_t>, kFullScore> pending;
    std::size_t f = 0;
    auto bound = [&](std::uint32_t r) {
        if (counts[r] < need) return;
        while (f < full.size() && full[f] < r) ++f;
        if (f < full.size() && full[f] == r) return;
        const std::size_t upper = std::min(n, std::size_t(counts[r]) + skipped_weight);
        pending[std::size_t(overlap_score(upper, n))].push_back(r);
    };
    if (walked < few) {
        // Few hits: visit just those rather than the whole array.
        std::sort(touched.begin(), touched.end());
        for (std::uint32_t r : touched) bound(r);
    } else {
        for (std::size_t r = 0; r < records; ++r)
            if (counts[r] != 0) bound(std::uint32_t(r));
    }

    auto exact_score = [&](std::uint32_t r) {
        const std::string_view key = index.key(r);
        std::size_t count = 0;
        for (const Word& w : words)
            if (contains(key, w.text)) count += w.weight;
        return count == 0 ? 0 : overlap_score(count, n);
    };
    std::array<std::vector<std::uint32_t>, kFullScore> settled;  // by exact score
    for (int score = kBestOverlapScore; score >= kMinScore; --score) {
        std::vector<std::uint32_t>& done = settled[std::size_t(score)];
        const std::vector<std::uint32_t>& open = pending[std::size_t(score)];
        std::sort(done.begin(), done.end());
        std::size_t d = 0, o = 0;
        while (d < done.size() || o < open.size()) {
            if (o == open.size() || (d < done.size() && done[d] < open[o])) {
                if (!picker.offer(done[d++], score)) return;
                continue;
            }
            const std::uint32_t r = open[o++];
            const int exact = exact_score(r);
            if (exact == score) {
                if (!picker.offer(r, score)) return;
            } else if (exact >= kMinScore) {
                settled[std::size_t(exact)].push_back(r);
            }
        }
    }
}

}  // namespace

Library::Library() : index_(std::make_unique<Index>()) {}
Library::~Library() = default;
Library::Library(Library&&) noexcept = default;
Library& Library::operator=(Library&&) noexcept = default;

void Library::append(LibraryTrack track) {
    tracks_.push_back(std::move(track));
    index_->add(tracks_.back().search_key, std::uint32_t(tracks_.size() - 1));
}

std::size_t Library::index_bytes() const { return index_->bytes(); }

std::vector<Candidate> get_matches(const Library& database, std::string_view original_text) {
    const Target target = target_of(original_text);
    if (target.key.size() < kMinKeyLength) return {};
    const std::vector<LibraryTrack>& tracks = database.tracks();
    const Library::Index& index = database.index();
    Picker picker(tracks);

    // Containment in either direction: score 100, in library order. Walked
    // lazily: when twenty paths come from it nothing else is looked at.
    std::vector<std::uint32_t> inside, full;
    index.records_inside(target.key, inside);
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
