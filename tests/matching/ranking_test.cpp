#include "matching/ranking.h"
#include "base/search_key.h"
#include "library/folder_scan.h"

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace djv {
namespace {

using Ranked = std::vector<std::pair<std::string, int>>;  // path, score

Ranked ranked(const std::vector<Candidate>& list) {
    Ranked out;
    for (const Candidate& c : list) out.emplace_back(c.track.path, c.match_score);
    return out;
}

// Both implementations, which must agree on everything.
Ranked rank_both(const Library& lib, const std::string& request) {
    const std::vector<Candidate> fast = get_matches(lib, request);
    const std::vector<Candidate> plain = get_matches_linear(lib.tracks(), request);
    EXPECT_EQ(ranked(fast), ranked(plain)) << request;
    return ranked(fast);
}

// Built in steps: GCC 12 warns falsely (-Wrestrict) about short literals
// concatenated or assigned into strings here.
std::string path_of(int i) {
    std::string s = "/p";
    s += std::to_string(i);
    return s;
}

LibraryTrack record(const std::string& path, const std::string& key, const std::string& artist = "A") {
    return LibraryTrack{artist, std::string(1, 'T'), path, std::string(), std::string(), key};
}

Library scanned(const std::vector<std::string>& file_names) {
    Library lib;
    for (const std::string& name : file_names) lib.append(track_from_file("/music", name));
    return lib;
}

const std::vector<std::string> kExampleFiles = {"Daft Punk - One More Time.mp3",
                                                "Daft Punk - One More Time (Radio Edit).mp3",
                                                "Daft Punk - Around The World.mp3",
                                                "One More Time - Daft Punk Remix.mp3",
                                                "Go.mp3",
                                                "Punk Rock Anthem.mp3"};

std::string ex(int n) { return "/music/" + kExampleFiles[std::size_t(n - 1)]; }

struct ExampleCase {
    std::string request;
    Ranked expected;
};

class WorkedExample : public ::testing::TestWithParam<ExampleCase> {};

TEST_P(WorkedExample, Ranks) {
    const Library lib = scanned(kExampleFiles);
    ASSERT_EQ(lib[0].search_key, "dapunkonemoretime");
    ASSERT_EQ(lib[1].search_key, "dapunkonemoretime");
    ASSERT_EQ(lib[2].search_key, "dapunkaroundtheworld");
    ASSERT_EQ(lib[3].search_key, "onemoretimedapunkremix");
    ASSERT_EQ(lib[4].search_key, "go");
    ASSERT_EQ(lib[5].search_key, "punkrockanthem");
    EXPECT_EQ(rank_both(lib, GetParam().request), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, WorkedExample,
    ::testing::Values(ExampleCase{"01. Daft Punk - One More Time",
                                  {{ex(1), 100}, {ex(2), 100}, {ex(4), 99}, {ex(3), 40}}},
                      ExampleCase{"Daft Punk - Around the World (Extended)",
                                  {{ex(3), 100}, {ex(1), 40}, {ex(2), 40}, {ex(4), 40}, {ex(6), 40}}},
                      ExampleCase{"Daft Punk - Harder Better Faster Stronger", {}},
                      ExampleCase{"Go West", {{ex(5), 100}}}, ExampleCase{"Gorillaz - Feel Good Inc", {{ex(5), 100}}},
                      ExampleCase{"Punk", {{ex(1), 100}, {ex(2), 100}, {ex(3), 100}, {ex(4), 100}, {ex(6), 100}}},
                      // Numbering goes before scoring; keys too short rank nothing.
                      ExampleCase{"Daft Punk - One More Time", {{ex(1), 100}, {ex(2), 100}, {ex(4), 99}, {ex(3), 40}}},
                      ExampleCase{"Intro", {}}, ExampleCase{"A", {}}, ExampleCase{"12.", {}}, ExampleCase{"", {}}));

// Words "k" + two letters, chosen so that no word holds another, no junk tag
// forms, and neither key contains the other: the record holds the chosen
// words in reverse order plus a "q", the request ends in a lone "x".
std::string word(int i) {
    static const std::string letters = "abcdeghij";
    return std::string("k") + letters[std::size_t(i / 9)] + letters[std::size_t(i % 9)];
}

struct OverlapCase {
    int matched;
    int words;
    int score;  // 0: not kept
};

class OverlapScores : public ::testing::TestWithParam<OverlapCase> {};

TEST_P(OverlapScores, FollowTheRule) {
    const OverlapCase& c = GetParam();
    std::string request, key;
    for (int i = 0; i < c.words; ++i) request += word(i) + " ";
    request += "x";
    for (int i = c.matched - 1; i >= 0; --i) key += word(i);
    key += "q";
    Library lib;
    lib.append(record("/r", key));
    const Ranked got = rank_both(lib, request);
    if (c.score == 0)
        EXPECT_TRUE(got.empty());
    else
        EXPECT_EQ(got, (Ranked{{"/r", c.score}}));
}

INSTANTIATE_TEST_SUITE_P(Table, OverlapScores,
                         ::testing::Values(OverlapCase{1, 1, 99}, OverlapCase{2, 2, 99}, OverlapCase{7, 7, 99},
                                           OverlapCase{1, 2, 50}, OverlapCase{2, 3, 66}, OverlapCase{1, 3, 0},
                                           OverlapCase{3, 4, 75}, OverlapCase{2, 5, 40}, OverlapCase{5, 6, 83},
                                           OverlapCase{2, 6, 0}, OverlapCase{3, 7, 42}, OverlapCase{29, 50, 57}));

TEST(Ranking, EmptyLibrary) {
    Library lib;
    EXPECT_TRUE(rank_both(lib, "Daft Punk").empty());
}

TEST(Ranking, ShortRecordKeysAreNeverCandidates) {
    const Library lib = scanned({"Intro.mp3", "A.mp3", "Anthem.mp3"});
    EXPECT_EQ(lib[0].search_key, "");
    EXPECT_EQ(lib[1].search_key, "a");
    EXPECT_EQ(rank_both(lib, "Anthem"), (Ranked{{"/music/Anthem.mp3", 100}}));
    EXPECT_EQ(rank_both(lib, "a anthem a"), (Ranked{{"/music/Anthem.mp3", 100}}));
}

TEST(Ranking, RepeatedWordsCountEachTime) {
    Library lib;
    lib.append(record("/shalala", "shalala"));
    EXPECT_EQ(rank_both(lib, "La La Land"), (Ranked{{"/shalala", 66}}));
}

TEST(Ranking, AtMostTwentyInLibraryOrder) {
    Library lib;
    for (int i = 0; i < 30; ++i) lib.append(record(path_of(i), "xlovex" + std::to_string(i)));
    const Ranked got = rank_both(lib, "Love");
    ASSERT_EQ(got.size(), 20u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(got[std::size_t(i)], (std::pair<std::string, int>(path_of(i), 100)));
}

TEST(Ranking, SamePathKeepsBestThenEarliest) {
    Library lib;
    lib.append(record("/same", "punkrock", "first"));   // 1 of 2 words: 50
    lib.append(record("/same", "dapunkzz", "second"));  // holds the key: 100
    lib.append(record("/other", "dapunkyy", "third"));  // 100
    lib.append(record("/same", "dapunkww", "fourth"));  // 100, later
    const auto got = get_matches(lib, "Da Punk");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].track.artist, "second");
    EXPECT_EQ(got[0].match_score, 100);
    EXPECT_EQ(got[1].track.path, "/other");
    EXPECT_EQ(rank_both(lib, "Da Punk"), ranked(got));
}

TEST(Ranking, CandidatesAreFullCopies) {
    Library lib;
    LibraryTrack t = record("/m/x.mp3", "songtitle", "Artist");
    t.bpm = "128";
    t.key = "8A";
    lib.append(t);
    const auto got = get_matches(lib, "Song Title");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].track.bpm, "128");
    EXPECT_EQ(got[0].track.key, "8A");
    EXPECT_EQ(
        got[0].to_json().dump(),
        R"({"artist":"Artist","title":"T","path":"/m/x.mp3","bpm":"128","key":"8A","search_key":"songtitle","match_score":100})");
}

TEST(Ranking, IndexFollowsAppendsAndStaysSmall) {
    Library lib;
    EXPECT_TRUE(get_matches(lib, "love song").empty());
    lib.append(record("/1", "lovesong"));
    EXPECT_EQ(rank_both(lib, "love song"), (Ranked{{"/1", 100}}));
    lib.append(record("/2", "songbird"));
    EXPECT_EQ(rank_both(lib, "love song"), (Ranked{{"/1", 100}, {"/2", 50}}));
    Library moved = std::move(lib);
    EXPECT_EQ(rank_both(moved, "love song"), (Ranked{{"/1", 100}, {"/2", 50}}));
}

// Random libraries over a tiny alphabet so that substrings hit often, with
// short keys, repeated paths and many equal scores; hand-made keys with
// characters outside a-z0-9 too, which the index must not trip over.
TEST(Differential, IndexedRankingEqualsPlainDefinition) {
    std::mt19937 rng(12345);
    const std::string alphabet = "abc";
    auto random_string = [&](int max_len) {
        std::uniform_int_distribution<int> len(0, max_len), ch(0, int(alphabet.size()) - 1);
        std::string s(std::size_t(len(rng)), ' ');
        for (char& c : s) c = alphabet[std::size_t(ch(rng))];
        return s;
    };
    std::uniform_int_distribution<int> coin(0, 99);
    int requests = 0, nonempty = 0, overlap_only = 0;
    for (int round = 0; round < 250; ++round) {
        Library lib;
        std::uniform_int_distribution<int> size(0, round % 5 == 0 ? 400 : 60);
        const int records = size(rng);
        const int path_pool = 1 + records / 2;
        std::uniform_int_distribution<int> path(0, path_pool);
        for (int r = 0; r <= records; ++r) {
            std::string key = random_string(coin(rng) < 80 ? 7 : 14);
            if (coin(rng) < 3) key += "_";
            if (coin(rng) < 3) key.insert(0, "Z");
            lib.append(record(path_of(path(rng)), key, "r" + std::to_string(r)));
            // Query between appends too: the index must be current.
            if (r % 25 != 0) continue;
            for (int q = 0; q < 16; ++q) {
                std::string request;
                if (coin(rng) < 20) request += std::to_string(coin(rng)) + ". ";
                std::uniform_int_distribution<int> nwords(0, 6);
                const int n = nwords(rng);
                for (int w = 0; w < n; ++w) request += random_string(4) + (coin(rng) < 70 ? " " : "-");
                const auto fast = get_matches(lib, request);
                const auto plain = get_matches_linear(lib.tracks(), request);
                ASSERT_EQ(ranked(fast), ranked(plain)) << "request: " << request;
                for (std::size_t i = 0; i < fast.size(); ++i) ASSERT_EQ(fast[i].track.artist, plain[i].track.artist);
                ++requests;
                if (!fast.empty()) ++nonempty;
                if (!fast.empty() && fast.back().match_score < 100) ++overlap_only;
            }
        }
    }
    EXPECT_GE(requests, 10000);
    // The generator must exercise all parts of the ranking.
    EXPECT_GT(nonempty, requests / 4);
    EXPECT_GT(overlap_only, requests / 20);
}

// The library keeps every text of every record exactly: empty ones, ones
// whose length takes more than one byte to write, ones larger than a block
// of its arena, and bytes that are not UTF-8.
TEST(LibraryStore, EveryTextReadsBackExactly) {
    const std::string big(3 * 1024 * 1024, 'x');
    const std::vector<LibraryTrack> records = {
        {"", "", "", "", "", ""},
        {"Daft Punk", "Da Funk", "/m/Daft Punk - Da Funk.mp3", "112", "8A", "dapunkdafunk"},
        {std::string(127, 'a'), std::string(128, 'b'), std::string(300, 'c'), "1", "", std::string(16384, 'k')},
        {"Caf\xE9", "\xFF\xFE", "/m/Caf\xE9.mp3", "", "Am", std::string("a\0b", 3)},
        {"A", "T", big, "", "", "ab"},
        {"after", "the big one", "/m/after.mp3", "90", "1B", "afterthebigone"},
    };
    Library lib;
    for (const LibraryTrack& t : records) lib.append(t);
    ASSERT_EQ(lib.size(), records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        const LibraryTrack back = lib[i];
        EXPECT_EQ(back.artist, records[i].artist) << i;
        EXPECT_EQ(back.title, records[i].title) << i;
        EXPECT_EQ(back.path, records[i].path) << i;
        EXPECT_EQ(back.bpm, records[i].bpm) << i;
        EXPECT_EQ(back.key, records[i].key) << i;
        EXPECT_EQ(back.search_key, records[i].search_key) << i;
    }
    // Views stay valid while more records come.
    const TrackView first = lib.view(1);
    for (int i = 0; i < 20000; ++i) lib.append(record(path_of(i), path_of(i).substr(1)));
    EXPECT_EQ(first.path, "/m/Daft Punk - Da Funk.mp3");
    EXPECT_EQ(lib.tracks().size(), records.size() + 20000);
    EXPECT_EQ(lib[records.size() + 19999].path, "/p19999");
}

// Libraries large enough that their index is filled by a second thread while
// records come: rankings between batches of appends, one after the thread
// has gone idle and returned, must see every record.
TEST(Differential, LargeLibraryIndexedBesideTheAppends) {
    std::mt19937 rng(4242);
    const std::vector<std::string> words = {"love", "night", "da", "punk",  "one",  "more", "time", "the", "go",
                                            "west", "ab",    "ba", "remix", "edit", "la",   "land", "x1",  "sun"};
    auto phrase = [&](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += words[std::uniform_int_distribution<std::size_t>(0, words.size() - 1)(rng)];
        return s;
    };
    Library lib;
    std::vector<LibraryTrack> plain;
    int compared = 0;
    // After the second batch nobody asks for the index for a while: the
    // second thread returns, and the third batch must start it again.
    for (int batch : {9000, 16000, 30000}) {
        for (int i = 0; i < batch; ++i) {
            LibraryTrack t = record(path_of(int(plain.size()) % 20000), phrase(1 + int(rng() % 4)));
            lib.append(t);
            plain.push_back(std::move(t));
        }
        if (batch == 16000) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            continue;
        }
        for (int q = 0; q < 60; ++q) {
            std::string request;
            const int n = 1 + int(rng() % 5);
            for (int w = 0; w < n; ++w) {
                if (w) request += ' ';
                request += phrase(1);
            }
            ASSERT_EQ(ranked(get_matches(lib, request)), ranked(get_matches_linear(plain, request))) << request;
            ++compared;
        }
    }
    EXPECT_EQ(lib.size(), plain.size());
    EXPECT_EQ(compared, 120);
}

// Fewer distinct paths than a result holds: the lowest score is walked to
// its very end, in several runs, in both ways of visiting the counts (the
// records one rare word touched, and the blocks of a common one), with
// records of score 100 among those of one word that must be left out.
TEST(Differential, CrowdedPathsWalkTheLowestScoreToTheEnd) {
    std::mt19937 rng(2718);
    const std::vector<std::string> common = {"la", "na", "ri", "to", "mar", "ven"};
    const std::vector<std::string> rare = {"zuko", "qwy", "vyxa", "jupo", "kef"};
    auto syllable = [&] { return rng() % 10 < 8 ? common[rng() % common.size()] : rare[rng() % rare.size()]; };
    Library lib;
    std::vector<LibraryTrack> plain;
    for (int i = 0; i < 20000; ++i) {
        std::string key;
        for (int s = 0, n = 3 + int(rng() % 3); s < n; ++s) key += syllable();
        LibraryTrack t = record(path_of(int(rng() % 12)), key);
        lib.append(t);
        plain.push_back(std::move(t));
    }
    int below_100 = 0;
    for (int q = 0; q < 150; ++q) {
        std::string request;
        for (int w = 0, n = 1 + int(rng() % 6); w < n; ++w) {
            const std::string word = q % 3 == 0 ? rare[rng() % rare.size()] : syllable();
            request += word + " ";
            if (rng() % 8 == 0) request += word + " ";  // a word twice
        }
        const Ranked fast = ranked(get_matches(lib, request));
        ASSERT_EQ(fast, ranked(get_matches_linear(plain, request))) << request;
        if (!fast.empty() && fast.back().second < 100) ++below_100;
    }
    EXPECT_GT(below_100, 50);
}

// The lowest score is walked in runs of records: however many records of
// one path come first, the records after them are found, each once, with
// the few that one rare word touches or the many of a common one.
TEST(Ranking, LowestScoreFoundPastAnyNumberOfRecordsOfOnePath) {
    for (int fillers : {0, 20000}) {
        for (int same : {1, 255, 256, 257, 511, 512, 513, 700}) {
            Library lib;
            std::vector<LibraryTrack> plain;
            auto add = [&](const LibraryTrack& t) {
                lib.append(t);
                plain.push_back(t);
            };
            for (int i = 0; i < fillers; ++i) add(record(path_of(100 + i), "qqqq"));
            add(record("/full", "abc"));  // inside the request's key: 100
            for (int i = 0; i < same; ++i) add(record("/same", "abcq"));
            for (int i = 0; i < 30; ++i) add(record(path_of(i), "abcr"));
            const std::string request = "abc zzz";
            const Ranked fast = ranked(get_matches(lib, request));
            ASSERT_EQ(fast, ranked(get_matches_linear(plain, request))) << fillers << " " << same;
            ASSERT_EQ(fast.size(), 20u);
            EXPECT_EQ(fast[0], (std::pair<std::string, int>{"/full", 100}));
            EXPECT_EQ(fast[1], (std::pair<std::string, int>{"/same", 50}));
            EXPECT_EQ(fast[2], (std::pair<std::string, int>{path_of(0), 50}));
            EXPECT_EQ(fast[19], (std::pair<std::string, int>{path_of(17), 50}));
        }
    }
}

// A moved-from library is empty, not broken.
TEST(LibraryStore, MovedFromLibraryIsEmpty) {
    Library a;
    a.append(record("/x", "xyz"));
    Library b = std::move(a);
    EXPECT_EQ(b.size(), 1u);
    EXPECT_EQ(a.size(), 0u);  // NOLINT(bugprone-use-after-move)
    EXPECT_TRUE(a.empty());
}

}  // namespace
}  // namespace djv

namespace djv {
namespace {

// Requests of hundreds of words (a pasted paragraph) take the wide counters.
TEST(Differential, LongRequestsEqualPlainDefinition) {
    std::mt19937 rng(99);
    const std::string alphabet = "abcd";
    auto random_string = [&](int min_len, int max_len) {
        std::uniform_int_distribution<int> len(min_len, max_len), ch(0, int(alphabet.size()) - 1);
        std::string s(std::size_t(len(rng)), ' ');
        for (char& c : s) c = alphabet[std::size_t(ch(rng))];
        return s;
    };
    Library lib;
    for (int r = 0; r < 500; ++r) lib.append(record(path_of(r % 300), random_string(2, 40)));
    for (int q = 0; q < 40; ++q) {
        std::string request;
        const int words = 200 + q * 10;
        for (int w = 0; w < words; ++w) request += random_string(2, q % 2 ? 3 : 6) + " ";
        ASSERT_EQ(ranked(get_matches(lib, request)), ranked(get_matches_linear(lib.tracks(), request))) << request;
    }
}

// A hostile library record with a huge key, and a huge request: the
// "record key inside the request" probe must not walk every length up to
// the longest key from every position.
TEST(Differential, HugeKeyAndHugeRequest) {
    std::mt19937 rng(7);
    std::string huge(40000, 'a');
    for (char& c : huge) c = char('a' + rng() % 26);
    Library lib;
    for (int r = 0; r < 300; ++r)
        lib.append(record(path_of(r), huge.substr(std::size_t(r) * 97, 2 + std::size_t(r % 40))));
    lib.append(record("/huge", huge));
    for (const std::string& request :
         {huge, huge.substr(100, 30000), huge.substr(5, 3) + " " + huge.substr(900, 25000)}) {
        const auto fast = get_matches(lib, request);
        ASSERT_EQ(ranked(fast), ranked(get_matches_linear(lib.tracks(), request)));
        EXPECT_EQ(fast.size(), 20u);
    }
}

// The index's half of the containment test on its own: every record whose
// key lies inside the request's key, not only the twenty that rank.
struct InsideCase {
    std::vector<std::string> keys;
    std::string request_key;
    std::vector<std::uint32_t> expected;
};

class KeysInside : public ::testing::TestWithParam<InsideCase> {};

TEST_P(KeysInside, AllRecordsAscending) {
    Library lib;
    for (std::size_t i = 0; i < GetParam().keys.size(); ++i) lib.append(record(path_of(int(i)), GetParam().keys[i]));
    EXPECT_EQ(detail::records_inside(lib, GetParam().request_key), GetParam().expected);
    // The table of keys and the automaton each find all of them.
    EXPECT_EQ(detail::records_inside(lib, GetParam().request_key, detail::InsideSearch::key_table),
              GetParam().expected);
    EXPECT_EQ(detail::records_inside(lib, GetParam().request_key, detail::InsideSearch::automaton),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, KeysInside,
                         ::testing::Values(InsideCase{{"he", "she", "his", "hers"}, "ushers", {0, 1, 3}},
                                           InsideCase{{"ab", "abab", "ababab", "abababab"}, "abababa", {0, 1, 2}},
                                           InsideCase{{"cd", "bcd", "abcd", "xabcd"}, "zabcdz", {0, 1, 2}},
                                           InsideCase{{"aaaa", "aa", "aaa"}, "aaaaaaaa", {0, 1, 2}},
                                           // Reached only through the suffix of a longer key's path.
                                           InsideCase{{"bcde", "cd"}, "abcdf", {1}},
                                           InsideCase{{"ba", "ab"}, "aba", {0, 1}},
                                           InsideCase{{"ab", "cd", "ab", "x", "", "ab"}, "xxabxx", {0, 2, 5}},
                                           InsideCase{{"a_b", "Ab", "ab"}, "ab", {2}},
                                           InsideCase{{"abc", "xy"}, "ab", {}}, InsideCase{{"request"}, "request", {0}},
                                           InsideCase{{}, "ab", {}}));

// Keys "ab", "abab", ... and "bab", "babab", ...: each a prefix or a suffix of
// the longer ones, so that one request position ends hundreds of keys.
TEST(KeysInsideNested, AllFoundOnceInEveryRequest) {
    Library lib;
    std::string ab, bab = "b";
    for (int i = 0; i < 300; ++i) {
        ab += "ab";
        bab += "ab";
        lib.append(record(path_of(2 * i), ab));
        lib.append(record(path_of(2 * i + 1), bab));
    }
    std::string request;
    for (int i = 0; i < 400; ++i) request += "ab";
    std::vector<std::uint32_t> all(600);
    for (std::uint32_t i = 0; i < 600; ++i) all[i] = i;
    const std::vector<std::uint32_t> short_ones = {0, 1, 2, 3, 4};  // "ab", "bab", "abab", "babab", "ababab"
    EXPECT_EQ(detail::records_inside(lib, request), all);
    EXPECT_EQ(detail::records_inside(lib, "abababx"), short_ones);
    EXPECT_EQ(detail::records_inside(lib, request), all);
    for (const auto how : {detail::InsideSearch::key_table, detail::InsideSearch::automaton}) {
        EXPECT_EQ(detail::records_inside(lib, request, how), all);
        EXPECT_EQ(detail::records_inside(lib, "abababx", how), short_ones);
    }
    EXPECT_EQ(rank_both(lib, request).size(), 20u);
}

TEST(KeysInsideNested, RecordsAddedBetweenRequestsAreFound) {
    Library lib;
    lib.append(record("/1", "abc"));
    EXPECT_EQ(detail::records_inside(lib, "xabcx"), (std::vector<std::uint32_t>{0}));
    lib.append(record("/2", "bc"));
    lib.append(record("/3", "abc"));
    EXPECT_EQ(detail::records_inside(lib, "xabcx"), (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_EQ(rank_both(lib, "xabcx"), (Ranked{{"/1", 100}, {"/2", 100}, {"/3", 100}}));
    lib.append(record("/4", "xa"));
    EXPECT_EQ(detail::records_inside(lib, "xabcx"), (std::vector<std::uint32_t>{0, 1, 2, 3}));
}

// Keys cut from short-period strings, so that they hold and end each other
// at every turn, and repeated keys; records are added between requests, which
// must see them at once.
TEST(Differential, KeysInsideEqualPlainSubstringTest) {
    std::mt19937 rng(2718);
    std::uniform_int_distribution<int> coin(0, 99);
    auto below = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
    const std::string alphabet = "abc";
    int requests = 0, found = 0, ranked_full = 0;
    for (int round = 0; round < 150; ++round) {
        std::string period(1 + below(4), 'a');
        for (char& c : period) c = alphabet[below(alphabet.size())];
        std::string text;
        while (text.size() < 120) text += period;
        auto cut = [&](std::size_t max_len) {
            std::string s = text.substr(below(60), below(max_len + 1));
            if (!s.empty() && coin(rng) < 15) s[below(s.size())] = alphabet[below(alphabet.size())];
            return s;
        };
        Library lib;
        std::vector<std::string> used;
        const int records = int(below(round % 10 == 0 ? 400 : 80));
        for (int r = 0; r <= records; ++r) {
            const std::string key = !used.empty() && coin(rng) < 20 ? used[below(used.size())] : cut(14);
            used.push_back(key);
            lib.append(record(path_of(int(below(std::size_t(records / 2 + 1)))), key, "r" + std::to_string(r)));
            if (r % 10 != 0) continue;
            for (int q = 0; q < 8; ++q) {
                const std::string request = cut(50);
                std::vector<std::uint32_t> expected;
                for (std::uint32_t i = 0; i < lib.size(); ++i) {
                    const std::string_view key_i = lib.view(i).search_key;
                    if (key_i.size() >= 2 && request.find(key_i) != std::string::npos) expected.push_back(i);
                }
                ASSERT_EQ(detail::records_inside(lib, request), expected) << "request: " << request;
                ASSERT_EQ(detail::records_inside(lib, request, detail::InsideSearch::key_table), expected)
                    << "request: " << request;
                ASSERT_EQ(detail::records_inside(lib, request, detail::InsideSearch::automaton), expected)
                    << "request: " << request;
                const auto fast = get_matches(lib, request);
                const auto plain = get_matches_linear(lib.tracks(), request);
                ASSERT_EQ(ranked(fast), ranked(plain)) << "request: " << request;
                for (std::size_t i = 0; i < fast.size(); ++i) ASSERT_EQ(fast[i].track.artist, plain[i].track.artist);
                ++requests;
                found += int(expected.size());
                if (fast.size() == 20u) ++ranked_full;
            }
        }
    }
    // The generator must find many nested keys per request, and fill the
    // ranking now and then.
    EXPECT_GT(found, requests * 5);
    EXPECT_GT(ranked_full, requests / 20);
}

}  // namespace
}  // namespace djv
