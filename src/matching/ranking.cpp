#include "matching/ranking.h"

#include "matching/search_key.h"

#include <algorithm>
#include <array>
#include <bit>
#include <iterator>
#include <cstdint>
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

constexpr std::uint64_t kFnvBasis = 14695981039346656037ULL;
constexpr std::uint64_t kFnvPrime = 1099511628211ULL;
inline std::uint64_t fnv_step(std::uint64_t h, char c) {
    return (h ^ static_cast<unsigned char>(c)) * kFnvPrime;
}
std::uint64_t fnv(std::string_view s) {
    std::uint64_t h = kFnvBasis;
    for (char c : s) h = fnv_step(h, c);
    return h;
}

// Merges sorted (record, weight) lists, adding the weights of equal records.
using Weighted = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
Weighted merge_weighted(const Weighted& a, const Weighted& b) {
    Weighted out;
    out.reserve(a.size() + b.size());
    std::size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].first < b[j].first) out.push_back(a[i++]);
        else if (b[j].first < a[i].first) out.push_back(b[j++]);
        else {
            out.emplace_back(a[i].first, a[i].second + b[j].second);
            ++i;
            ++j;
        }
    }
    out.insert(out.end(), a.begin() + std::ptrdiff_t(i), a.end());
    out.insert(out.end(), b.begin() + std::ptrdiff_t(j), b.end());
    return out;
}

}  // namespace

// Two structures answer the two directions of the containment test and the
// word test without reading every key:
//  - gram postings: for every 2- and 3-character gram, the records whose key
//    holds it (delta-coded varints, appended as records arrive). "w inside
//    key" is answered by the rarest trigram's list checked with a real
//    substring test, or exactly by the gram list for words of 2 or 3.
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

    // Open addressing: (hash high half << 32) | (newest record + 1); 0 = free.
    std::vector<std::uint64_t> table;
    std::size_t distinct_keys = 0;
    // Older record with the same key, per record; kNone ends the chain.
    std::vector<std::uint32_t> older_same_key;
    // How many indexed keys have each length.
    std::vector<std::uint32_t> keys_of_length;

    void add(const std::vector<LibraryTrack>& tracks, std::uint32_t id) {
        older_same_key.push_back(kNone);
        const std::string& key = tracks[id].search_key;
        if (key.size() < kMinKeyLength) return;  // never a candidate
        for (std::size_t i = 0; i + 2 <= key.size(); ++i) {
            post(gram_id(key.data() + i, 2), id);
            if (i + 3 <= key.size()) post(gram_id(key.data() + i, 3), id);
        }
        if (keys_of_length.size() <= key.size()) keys_of_length.resize(key.size() + 1, 0);
        ++keys_of_length[key.size()];
        insert_key(tracks, id);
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

    // Slot holding `key`, or the free slot where it would go.
    std::size_t find_slot(const std::vector<LibraryTrack>& tracks, std::string_view key,
                          std::uint64_t h) const {
        const std::uint64_t tag = h >> 32;
        const std::size_t mask = table.size() - 1;
        for (std::size_t pos = table_pos(h);; pos = (pos + 1) & mask) {
            const std::uint64_t e = table[pos];
            if (e == 0) return pos;
            if ((e >> 32) == tag && tracks[std::uint32_t(e) - 1].search_key == key) return pos;
        }
    }

    void insert_key(const std::vector<LibraryTrack>& tracks, std::uint32_t id) {
        if (table.empty() || (distinct_keys + 1) * 2 > table.size()) grow(tracks);
        const std::string& key = tracks[id].search_key;
        const std::uint64_t h = fnv(key);
        const std::size_t pos = find_slot(tracks, key, h);
        if (table[pos] != 0) older_same_key[id] = std::uint32_t(table[pos]) - 1;
        else ++distinct_keys;
        table[pos] = ((h >> 32) << 32) | std::uint64_t(id + 1);
    }

    void grow(const std::vector<LibraryTrack>& tracks) {
        std::vector<std::uint64_t> old = std::move(table);
        table.assign(old.empty() ? 64 : old.size() * 2, 0);
        for (std::uint64_t e : old) {
            if (e == 0) continue;
            const std::string& key = tracks[std::uint32_t(e) - 1].search_key;
            table[find_slot(tracks, key, fnv(key))] = e;
        }
    }

    // Records whose key contains `needle` (a-z0-9, 2 or more), ascending.
    void records_containing(const std::vector<LibraryTrack>& tracks, std::string_view needle,
                            std::vector<std::uint32_t>& out) const {
        out.clear();
        const Posting* best = nullptr;
        const bool exact = needle.size() <= 3;
        if (exact) {
            best = posting(gram_id(needle.data(), needle.size()));
        } else {
            for (std::size_t i = 0; i + 3 <= needle.size(); ++i) {
                const Posting* p = posting(gram_id(needle.data() + i, 3));
                if (p == nullptr) return;  // some gram is in no key at all
                if (best == nullptr || p->count < best->count) best = p;
            }
        }
        if (best == nullptr) return;
        out.reserve(best->count);
        std::uint32_t cur = 0;
        const std::uint8_t* p = best->bytes.data();
        const std::uint8_t* end = p + best->bytes.size();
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
            if (exact || tracks[id].search_key.find(needle) != std::string::npos) out.push_back(id);
        }
    }

    // Records whose key lies inside `target`, ascending.
    void records_inside(const std::vector<LibraryTrack>& tracks, std::string_view target,
                        std::vector<std::uint32_t>& out) const {
        out.clear();
        if (table.empty()) return;
        std::vector<std::uint32_t> newest;  // one per distinct key found
        const std::size_t longest = keys_of_length.size() - 1;
        for (std::size_t i = 0; i + kMinKeyLength <= target.size(); ++i) {
            std::uint64_t h = kFnvBasis;
            const std::size_t stop = std::min(target.size(), i + longest);
            for (std::size_t j = i; j < stop; ++j) {
                h = fnv_step(h, target[j]);
                const std::size_t len = j - i + 1;
                if (len < kMinKeyLength || keys_of_length[len] == 0) continue;
                const std::uint64_t e = table[find_slot(tracks, target.substr(i, len), h)];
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
        n += table.capacity() * sizeof(std::uint64_t);
        n += older_same_key.capacity() * sizeof(std::uint32_t);
        n += keys_of_length.capacity() * sizeof(std::uint32_t);
        return n;
    }
};

Library::Library() : index_(std::make_unique<Index>()) {}
Library::~Library() = default;
Library::Library(Library&&) noexcept = default;
Library& Library::operator=(Library&&) noexcept = default;

void Library::append(LibraryTrack track) {
    tracks_.push_back(std::move(track));
    index_->add(tracks_, std::uint32_t(tracks_.size() - 1));
}

std::size_t Library::index_bytes() const { return index_->bytes(); }

std::vector<Candidate> get_matches(const Library& database, std::string_view original_text) {
    const Target target = target_of(original_text);
    if (target.key.size() < kMinKeyLength) return {};
    const std::vector<LibraryTrack>& tracks = database.tracks();
    const Library::Index& index = database.index();
    Picker picker(tracks);

    // Containment in either direction: score 100, in library order.
    std::vector<std::uint32_t> holding, inside, full;
    index.records_containing(tracks, target.key, holding);
    index.records_inside(tracks, target.key, inside);
    std::set_union(holding.begin(), holding.end(), inside.begin(), inside.end(),
                   std::back_inserter(full));
    for (std::uint32_t r : full)
        if (!picker.offer(r, kFullScore)) return picker.take();
    if (target.words.empty()) return picker.take();

    // Word overlap: each distinct word once, weighted by its repeats.
    std::vector<std::string_view> words(target.words.begin(), target.words.end());
    std::sort(words.begin(), words.end());
    std::vector<Weighted> lists;
    std::vector<std::uint32_t> found;
    for (std::size_t i = 0; i < words.size();) {
        std::size_t j = i;
        while (j < words.size() && words[j] == words[i]) ++j;
        index.records_containing(tracks, words[i], found);
        if (!found.empty()) {
            Weighted w;
            w.reserve(found.size());
            for (std::uint32_t r : found) w.emplace_back(r, std::uint32_t(j - i));
            lists.push_back(std::move(w));
        }
        i = j;
    }
    while (lists.size() > 1) {
        std::vector<Weighted> next;
        for (std::size_t i = 0; i + 1 < lists.size(); i += 2)
            next.push_back(merge_weighted(lists[i], lists[i + 1]));
        if (lists.size() % 2 == 1) next.push_back(std::move(lists.back()));
        lists = std::move(next);
    }
    if (lists.empty()) return picker.take();

    // Scores of 40..99, kept in library order within each score.
    std::array<std::vector<std::uint32_t>, kFullScore> by_score;
    std::size_t f = 0;
    for (const auto& [record, count] : lists.front()) {
        while (f < full.size() && full[f] < record) ++f;
        if (f < full.size() && full[f] == record) continue;
        const int score = overlap_score(count, target.words.size());
        if (score >= kMinScore) by_score[std::size_t(score)].push_back(record);
    }
    for (int score = kBestOverlapScore; score >= kMinScore; --score)
        for (std::uint32_t r : by_score[std::size_t(score)])
            if (!picker.offer(r, score)) return picker.take();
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
