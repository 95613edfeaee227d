#pragma once
// The word-overlap half of the ranking (scores 40 to 99), and the parts that
// the rankings share: a request's key and words, the score of a word count,
// and the picking of the best records.

#include "base/records.h"
#include "library/library.h"
#include "matching/ranking_limits.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace djv {

inline constexpr int kFullScore = 100;
inline constexpr int kBestOverlapScore = 99;

// Division first, in double precision, then truncation: 29 of 50 words give
// 57, where integer arithmetic would give 58.
inline int overlap_score(std::size_t count, std::size_t words) {
    const double share = static_cast<double>(count) / static_cast<double>(words);
    const int score = static_cast<int>(share * 100.0);
    return score == kFullScore ? kBestOverlapScore : score;
}

struct Target {
    std::string key;
    std::vector<std::string> words;
};

// The key and the words of a request's text.
Target target_of(std::string_view original_text);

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
void rank_overlap(const LibraryIndex& index, const std::vector<std::string>& target_words,
                  const std::vector<std::uint32_t>& full, Picker& picker);
// Instantiated for std::uint8_t (requests of fewer than 256 words) and
// std::uint32_t counts.

}  // namespace djv
