/*
 * Ranks library records against one request in two ways that must agree. get_matches works from
 * the index, containment first and word overlap only if places are left, with one Picker
 * collecting both. get_matches_linear walks the whole list and sorts afterwards, so a change to
 * scoring, limits or tie order in one has to be made in the other.
 */
#include "matching/ranking.h"

#include "library/library_index.h"
#include "matching/overlap_ranking.h"

#include <algorithm>
#include <string>
#include <unordered_set>

namespace djv {

std::vector<Candidate> get_matches(const Library& database, std::string_view original_text) {
    const Target target = target_of(original_text);
    if (target.key.size() < kMinKeyLength) return {};
    const LibraryIndex& index = database.index();
    Picker picker(database);

    // Containment in either direction: score 100, in library order. Walked
    // lazily: when twenty paths come from it nothing else is looked at.
    std::vector<std::uint32_t> inside, full;
    index.records_inside(target.key, inside, detail::InsideSearch::automatic);
    std::size_t k = 0;
    bool done = false;
    auto offer_full = [&](std::uint32_t r) {
        // Filled in ascending order, which rank_overlap relies on: it steps a cursor through this
        // list to leave out records already offered here.
        full.push_back(r);
        done = !picker.offer(r, kFullScore);
        return !done;
    };
    index.for_each_containing(target.key, [&](std::uint32_t r) {
        // Merges two ascending lists to keep library order: records of `inside` that precede r go
        // first, and a record on both lists, its key equal to the request's, is offered once.
        for (; k < inside.size() && inside[k] < r; ++k)
            if (!offer_full(inside[k])) return false;
        if (k < inside.size() && inside[k] == r) ++k;
        return offer_full(r);
    });
    for (; !done && k < inside.size(); ++k) offer_full(inside[k]);
    if (done || target.words.empty()) return picker.take();

    // A record's count can reach the number of words, repeats included, so one byte holds it up to
    // 255.
    if (target.words.size() < 256)
        rank_overlap<std::uint8_t>(index, target.words, full, picker);
    else
        rank_overlap<std::uint32_t>(index, target.words, full, picker);
    return picker.take();
}

std::vector<std::uint32_t> detail::records_inside(const Library& database, std::string_view key, InsideSearch how) {
    std::vector<std::uint32_t> out;
    database.index().records_inside(key, out, how);
    return out;
}

std::vector<Candidate> get_matches_linear(const std::vector<LibraryTrack>& database, std::string_view original_text) {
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
            // With 2 of 5 words the score is 40 and the record stays; 1 of 3 gives 33 and drops
            // out.
            if (count > 0) score = overlap_score(count, target.words.size());
        }
        if (score >= kMinScore) scored.push_back(Candidate{track, score});
    }
    // Stable, so equal scores keep library order. Sorting before the path check means a path
    // listed twice is kept with its better score.
    std::stable_sort(scored.begin(), scored.end(),
                     [](const Candidate& a, const Candidate& b) { return a.match_score > b.match_score; });
    std::vector<Candidate> result;
    std::unordered_set<std::string> paths;
    for (Candidate& c : scored) {
        if (result.size() >= static_cast<std::size_t>(kMaxCandidates)) break;
        if (paths.insert(c.track.path).second) result.push_back(std::move(c));
    }
    return result;
}

}  // namespace djv
