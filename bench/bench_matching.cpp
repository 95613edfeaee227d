// Search keys and candidate ranking on generated libraries of realistic
// "Artist - Title" file names.
//
// Run a Release build:
//   bench_matching --benchmark_counters_tabular=true
// BM_Rank/N/1 is the indexed ranking, BM_Rank/N/0 the plain definition; both
// report per-request time (items = requests), so the ratio of their
// "time/item" is the speed-up. "mismatches" counts requests whose indexed
// result differs from the plain one (must be 0); "index_B_per_rec" is the
// index's heap size divided by the record count. BM_FirstRequest/N is the
// first request on a library just loaded, which builds the automaton of the
// keys.

#include "base/search_key.h"
#include "library/folder_scan.h"
#include "matching/ranking.h"

#include "bench_names.h"

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>
#include "matching/careful.h"

namespace {

using namespace djv;
using namespace bench_names;

struct Fixture {
    Library library;
    std::vector<std::string> requests;
    // Copies of the records for the plain definition, made when first asked.
    const std::vector<LibraryTrack>& plain() const {
        if (plain_.size() != library.size()) plain_ = library.tracks();
        return plain_;
    }

private:
    mutable std::vector<LibraryTrack> plain_;
};

// One library and one request set per size, built once.
const Fixture& fixture(std::size_t size) {
    static std::map<std::size_t, std::unique_ptr<Fixture>> cache;
    auto& slot = cache[size];
    if (slot) return *slot;
    slot = std::make_unique<Fixture>();
    std::mt19937 rng{static_cast<unsigned>(size)};
    std::vector<Song> songs;
    songs.reserve(size);
    for (std::size_t i = 0; i < size; ++i) {
        Song s{artist_name(rng), title_text(rng)};
        songs.push_back(s);
        const std::string folder = "/home/dj/Music/" + s.artist.substr(0, 1) + "/" + s.artist;
        slot->library.append(track_from_file(folder, file_name(s, rng)));
    }
    for (int i = 0; i < 500; ++i) {
        const Song& s = pick(songs, rng);
        switch (i % 5) {
        case 0: slot->requests.push_back(s.artist + " - " + s.title); break;  // present
        case 1: slot->requests.push_back(std::to_string(i % 30 + 1) + ". " + s.title + " - " + s.artist); break;
        case 2: slot->requests.push_back(s.title); break;                             // partial
        case 3: slot->requests.push_back(s.artist + " - " + title_text(rng)); break;  // partial
        default:
            slot->requests.push_back(made_up_name(rng) + " " + made_up_name(rng) + " - " + made_up_name(rng) + " " +
                                     pick(kWords, rng));  // absent
        }
    }
    return *slot;
}

std::vector<std::string> typical_names() {
    std::mt19937 rng(1);
    std::vector<std::string> names;
    for (int i = 0; i < 1000; ++i) {
        std::string n = file_name(Song{artist_name(rng), title_text(rng)}, rng);
        names.push_back(n.substr(0, n.rfind('.')));
    }
    return names;
}

void BM_KeyTypicalFileName(benchmark::State& state) {
    const std::vector<std::string> names = typical_names();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(clean_search_key(names[i]));
        if (++i == names.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KeyTypicalFileName);

void BM_KeyTypicalFileNameGeneralPath(benchmark::State& state) {
    const std::vector<std::string> names = typical_names();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(detail::clean_search_key_general(names[i]));
        if (++i == names.size()) i = 0;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KeyTypicalFileNameGeneralPath);

void BM_KeyAccentedFileName(benchmark::State& state) {
    const std::string name = "Beyonc\u00e9 feat. J\u00e9r\u00f4me - Caf\u00e9 del Mar (Extended) 128bpm 8A";
    for (auto _ : state) benchmark::DoNotOptimize(clean_search_key(name));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KeyAccentedFileName);

bool same(const std::vector<Candidate>& a, const std::vector<Candidate>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].track.path != b[i].track.path || a[i].match_score != b[i].match_score) return false;
    return true;
}

// range(0): library size; range(1): 1 = indexed, 0 = plain definition.
// The plain run on the largest library takes fewer requests to stay
// affordable; time per request stays comparable through items processed.
void BM_Rank(benchmark::State& state) {
    const std::size_t size = std::size_t(state.range(0));
    const bool indexed = state.range(1) == 1;
    const Fixture& f = fixture(size);
    const std::size_t requests = (!indexed && size >= 1000000) ? 50 : f.requests.size();
    if (!indexed) f.plain();
    // The first ranking after records are added builds the automaton of the
    // keys; BM_FirstRequest times that, so it stays out of these figures.
    if (indexed) benchmark::DoNotOptimize(get_matches(f.library, f.requests[0]));
    std::size_t candidates = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < requests; ++i) {
            auto r = indexed ? get_matches(f.library, f.requests[i]) : get_matches_linear(f.plain(), f.requests[i]);
            candidates += r.size();
            benchmark::DoNotOptimize(r);
        }
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(requests));
    state.counters["requests"] = double(requests);
    state.counters["cand_per_req"] = double(candidates) / double(state.iterations() * requests);
    if (indexed) state.counters["index_B_per_rec"] = double(f.library.index_bytes()) / double(size);
    // All 500 requests together (the goal at a million records: under 1 s).
    state.counters["s_per_500"] = benchmark::Counter(double(state.iterations() * requests) / 500.0,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Not a timing: compares the indexed ranking with the plain definition on the
// requests of each library (50 at 1,000,000 records) and reports mismatches.
void BM_RankAgreement(benchmark::State& state) {
    const std::size_t size = std::size_t(state.range(0));
    const Fixture& f = fixture(size);
    const std::size_t checked = size >= 1000000 ? 50 : f.requests.size();
    std::size_t mismatches = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < checked; ++i)
            if (!same(get_matches(f.library, f.requests[i]), get_matches_linear(f.plain(), f.requests[i])))
                ++mismatches;
    }
    state.counters["checked"] = double(checked);
    state.counters["mismatches"] = double(mismatches);
}
BENCHMARK(BM_RankAgreement)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

// One request on a library just loaded (the loading not timed): the ranking
// builds the automaton of the library's keys first.
void BM_FirstRequest(benchmark::State& state) {
    const Fixture& f = fixture(std::size_t(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto library = std::make_unique<Library>();
        for (std::size_t i = 0; i < f.library.size(); ++i) library->append(f.library.view(i));
        state.ResumeTiming();
        benchmark::DoNotOptimize(get_matches(*library, f.requests[0]));
        state.PauseTiming();
        library.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstRequest)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(3)->Unit(benchmark::kMillisecond);

// Careful matching of the same 500 requests (each also stats its chosen
// files, as the window does). Its folded-word index is built before the
// timing; BM_CarefulIndexBuild times that.
void BM_RankCareful(benchmark::State& state) {
    const std::size_t size = std::size_t(state.range(0));
    const Fixture& f = fixture(size);
    benchmark::DoNotOptimize(get_matches(f.library, f.requests[0]));
    CarefulIndex index;
    const CarefulSources sources{f.library, index, nullptr, {}};
    index.update(f.library, nullptr);
    std::size_t chosen = 0;
    for (auto _ : state) {
        for (const std::string& request : f.requests) {
            const CarefulResult r = careful_match(sources, request);
            chosen += r.confidence != Confidence::none;
            benchmark::DoNotOptimize(r);
        }
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(f.requests.size()));
    state.counters["chosen_per_req"] = double(chosen) / double(state.iterations() * f.requests.size());
    state.counters["careful_index_B_per_rec"] = double(index.memory_bytes()) / double(size);
    state.counters["s_per_500"] = benchmark::Counter(double(state.iterations() * f.requests.size()) / 500.0,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RankCareful)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Building the folded-word index over a library just read.
void BM_CarefulIndexBuild(benchmark::State& state) {
    const Fixture& f = fixture(std::size_t(state.range(0)));
    for (auto _ : state) {
        CarefulIndex index;
        index.update(f.library, nullptr);
        benchmark::DoNotOptimize(index.size());
    }
}
BENCHMARK(BM_CarefulIndexBuild)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_Rank)
    ->Args({10000, 1})
    ->Args({10000, 0})
    ->Args({100000, 1})
    ->Args({100000, 0})
    ->Args({1000000, 1})
    ->Args({1000000, 0})
    ->Unit(benchmark::kMillisecond);

// 100 requests against 100,000 records: the indexed ranking against the
// ranking rules written straight in Python (bench/rank_reference.py), fed
// the same records and the requests' keys and words. Reports both times,
// their ratio (the goal: at least 50) and how many of the 100 results
// differ from Python's (must be 0). The C++ time includes normalising the
// requests; Python's does not.
void BM_RankVsPython(benchmark::State& state) {
    const Fixture& f = fixture(100000);
    const std::size_t count = 100;
    const std::vector<std::string> requests(f.requests.begin(), f.requests.begin() + count);

    nlohmann::json data;
    data["records"] = nlohmann::json::array();
    for (std::size_t i = 0; i < f.library.size(); ++i) {
        const TrackView t = f.library.view(i);
        data["records"].push_back({std::string(t.search_key), std::string(t.path)});
    }
    data["requests"] = nlohmann::json::array();
    for (const std::string& r : requests) {
        std::string key;
        std::vector<std::string> words;
        clean_search_key_and_words(strip_numbering_prefix(unicode_lower(r)), key, words);
        data["requests"].push_back({key, words});
    }
    const std::string input = "/tmp/djv-bench-rank-reference.json";
    std::ofstream(input) << data.dump();
    const std::string command = "python3 '" DJV_BENCH_DIR "/rank_reference.py' " + input;
    std::string answer;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[65536];
        std::size_t got;
        while ((got = std::fread(buf, 1, sizeof buf, p)) > 0) answer.append(buf, got);
        ::pclose(p);
    }
    std::remove(input.c_str());
    const nlohmann::json reference = nlohmann::json::parse(answer, nullptr, false);
    if (reference.is_discarded() || !reference.contains("seconds")) {
        state.SkipWithError("the Python reference did not run");
        return;
    }
    const double python_s = reference["seconds"].get<double>();

    std::size_t mismatches = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::vector<Candidate> ours = get_matches(f.library, requests[i]);
        const nlohmann::json& theirs = reference["results"][i];
        bool same = ours.size() == theirs.size();
        for (std::size_t k = 0; same && k < ours.size(); ++k)
            same =
                ours[k].track.path == theirs[k][0].get<std::string>() && ours[k].match_score == theirs[k][1].get<int>();
        if (!same) ++mismatches;
    }

    double best = 1e30;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const std::string& r : requests) benchmark::DoNotOptimize(get_matches(f.library, r));
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(s);
        best = std::min(best, s);
    }
    state.counters["cpp_ms"] = best * 1e3;
    state.counters["python_ms"] = python_s * 1e3;
    state.counters["speedup"] = python_s / best;
    state.counters["mismatches"] = double(mismatches);
}
BENCHMARK(BM_RankVsPython)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
