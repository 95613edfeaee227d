#include "matching/overlap_ranking.h"

#include "base/search_key.h"
#include "library/library_index.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace djv {

Target target_of(std::string_view original_text) {
    Target t;
    clean_search_key_and_words(strip_numbering_prefix(unicode_lower(original_text)), t.key, t.words);
    return t;
}

template <class Count>
void rank_overlap(const LibraryIndex& index, const std::vector<std::string>& target_words,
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
                    std::memset(counts + from, 0,
                                std::min(std::size_t(1) << kBlockShift, records - from) * sizeof(Count));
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

template void rank_overlap<std::uint8_t>(const LibraryIndex&, const std::vector<std::string>&,
                                         const std::vector<std::uint32_t>&, Picker&);
template void rank_overlap<std::uint32_t>(const LibraryIndex&, const std::vector<std::string>&,
                                          const std::vector<std::uint32_t>&, Picker&);

}  // namespace djv
