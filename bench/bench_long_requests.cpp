// Ranking of very long requests: a whole pasted text as one request line.
// The search for the record keys lying inside the request must take time in
// proportion to the request, whatever the number of key lengths the library
// holds and however the keys overlap.
//
// Run a Release build:
//   bench_long_requests --benchmark_counters_tabular=true
// BM_WordSoupRequest/MB: a request of MB megabytes of words against 100,000
// records named by the same words. BM_NestedKeysRequest/N: N keys "ab",
// "abab", ... (each a prefix and a suffix of the longer ones) and a request
// "abab..." twice as long as the longest key. "s_per_MB" is the time of one
// request divided by its size in megabytes; "found" the candidates returned.

#include "library/folder_scan.h"
#include "matching/ranking.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace djv;

const std::vector<std::string> kSyllables = {"ka",  "ro",  "lin", "mar",  "tes", "vo",  "zen", "bri", "dal",
                                             "mo",  "sha", "kel", "tor",  "ny",  "xa",  "qui", "lum", "pex",
                                             "rav", "ol",  "gri", "ster", "jo",  "wen", "hal", "dre"};

std::vector<std::string> vocabulary(std::mt19937& rng) {
    std::vector<std::string> words;
    std::uniform_int_distribution<std::size_t> syllable(0, kSyllables.size() - 1);
    std::uniform_int_distribution<int> length(1, 3);
    for (int i = 0; i < 3000; ++i) {
        std::string w;
        for (int n = length(rng); n > 0; --n) w += kSyllables[syllable(rng)];
        words.push_back(w);
    }
    return words;
}

std::string soup(const std::vector<std::string>& words, std::size_t bytes, std::mt19937& rng) {
    std::uniform_int_distribution<std::size_t> pick(0, words.size() - 1);
    std::string s;
    while (s.size() < bytes) {
        s += words[pick(rng)];
        s += ' ';
    }
    s.resize(bytes);
    return s;
}

struct SoupFixture {
    Library library;
    std::vector<std::string> words;
};

const SoupFixture& soup_fixture() {
    static std::unique_ptr<SoupFixture> f;
    if (f) return *f;
    f = std::make_unique<SoupFixture>();
    std::mt19937 rng(2024);
    f->words = vocabulary(rng);
    std::uniform_int_distribution<int> length(2, 6);
    for (int i = 0; i < 100000; ++i) {
        std::string name = soup(f->words, 1000, rng);
        std::size_t end = 0;
        for (int n = length(rng); n > 0; --n) end = name.find(' ', end) + 1;
        name.resize(end - 1);
        f->library.append(track_from_file("/music/soup", name + ".mp3"));
    }
    return *f;
}

void report(benchmark::State& state, std::size_t request_bytes, std::size_t found) {
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(request_bytes));
    state.counters["request_MB"] = double(request_bytes) / 1e6;
    state.counters["found"] = double(found);
    // Megabytes per second of CPU time, inverted.
    state.counters["s_per_MB"] = benchmark::Counter(double(state.iterations()) * double(request_bytes) / 1e6,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// range(0): request size in megabytes.
void BM_WordSoupRequest(benchmark::State& state) {
    const SoupFixture& f = soup_fixture();
    std::mt19937 rng(std::uint32_t(state.range(0)));
    const std::string request = soup(f.words, std::size_t(state.range(0)) * 1000000, rng);
    // A first ranking of the request itself builds what very long requests
    // use (the automaton of the keys), so that it stays out of the timing.
    std::size_t found = get_matches(f.library, request).size();
    for (auto _ : state) {
        auto r = get_matches(f.library, request);
        found = r.size();
        benchmark::DoNotOptimize(r);
    }
    report(state, request.size(), found);
}
BENCHMARK(BM_WordSoupRequest)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// range(0): number of keys.
void BM_NestedKeysRequest(benchmark::State& state) {
    const std::size_t keys = std::size_t(state.range(0));
    Library library;
    std::string key;
    for (std::size_t i = 0; i < keys; ++i) {
        key += "ab";
        library.append(LibraryTrack{"A", "T", "/nested/" + std::to_string(i), "", "", key});
    }
    std::string request;
    for (std::size_t i = 0; i < 2 * keys; ++i) request += "ab";
    std::size_t found = get_matches(library, request).size();
    for (auto _ : state) {
        auto r = get_matches(library, request);
        found = r.size();
        benchmark::DoNotOptimize(r);
    }
    report(state, request.size(), found);
}
BENCHMARK(BM_NestedKeysRequest)->Arg(2000)->Arg(4000)->Arg(8000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
