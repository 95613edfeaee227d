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

#include "library/folder_scan.h"
#include "matching/ranking.h"
#include "matching/search_key.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace djv;

const std::vector<std::string> kFirst = {
    "James", "Mary", "John", "Linda", "Michael", "Sarah", "David", "Karen", "Chris", "Lisa",
    "Daniel", "Nancy", "Paul", "Betty", "Mark", "Sandra", "Kevin", "Ashley", "Brian", "Emily",
    "Marco", "Elena", "Luca", "Sofia", "Andre", "Nina", "Oscar", "Julia", "Felix", "Alma",
    "Ruben", "Vera", "Hugo", "Ines", "Tomas", "Lea", "Victor", "Rosa", "Ivan", "Mila"};
const std::vector<std::string> kLast = {
    "Smith", "Johnson", "Williams", "Brown", "Jones", "Garcia", "Miller", "Davis", "Martinez",
    "Lopez", "Wilson", "Anderson", "Taylor", "Moore", "Jackson", "Martin", "Lee", "Thompson",
    "White", "Harris", "Clark", "Lewis", "Walker", "Young", "King", "Wright", "Scott", "Green",
    "Baker", "Adams", "Nelson", "Hill", "Campbell", "Mitchell", "Roberts", "Carter", "Phillips"};
const std::vector<std::string> kWords = {
    "love", "night", "heart", "dance", "fire", "baby", "time", "dream", "light", "summer",
    "girl", "boy", "world", "life", "rain", "sun", "moon", "star", "wild", "free", "gold",
    "crazy", "money", "party", "home", "river", "city", "road", "sky", "blue", "red", "black",
    "angel", "devil", "kiss", "forever", "never", "again", "tonight", "morning", "feeling",
    "music", "rhythm", "groove", "funk", "soul", "disco", "house", "beat", "bass", "electric",
    "sweet", "bitter", "young", "old", "lonely", "happy", "broken", "golden", "silver", "ocean",
    "island", "paradise", "memory", "story", "secret", "magic", "thunder", "storm", "wind",
    "shadow", "mirror", "window", "door", "street", "highway", "train", "boat", "flower", "rose",
    "butterfly", "tiger", "lion", "wolf", "eagle", "diamond", "crystal", "velvet", "neon",
    "midnight", "sunset", "sunrise", "weekend", "holiday", "celebration", "together", "alone",
    "believe", "remember", "forget", "promise", "runaway", "stay", "go", "come", "back", "down",
    "up", "higher", "deeper", "closer", "better", "stronger", "faster", "harder", "let", "me",
    "you", "we", "it", "all", "my", "your", "our", "the", "in", "on", "of", "to", "for", "with"};
const std::vector<std::string> kSyllables = {
    "ka", "ro", "lin", "mar", "tes", "vo", "zen", "bri", "dal", "mo", "sha", "kel", "tor",
    "ny", "xa", "qui", "lum", "pex", "rav", "ol", "gri", "ster", "jo", "wen", "hal", "dre"};
const std::vector<std::string> kSuffix = {"",          "",           "",          "",
                                          " (Remix)",  " (Extended)", " (Radio Edit)",
                                          " (Original Mix)", " (Clean)", " 128bpm 8A",
                                          " (Live)",   " (Acoustic)"};

template <class T>
const T& pick(const std::vector<T>& v, std::mt19937& rng) {
    return v[std::uniform_int_distribution<std::size_t>(0, v.size() - 1)(rng)];
}

std::string made_up_name(std::mt19937& rng) {
    std::string s;
    const int n = std::uniform_int_distribution<int>(2, 3)(rng);
    for (int i = 0; i < n; ++i) s += pick(kSyllables, rng);
    s[0] = char(s[0] - 32);
    return s;
}

std::string artist_name(std::mt19937& rng) {
    switch (std::uniform_int_distribution<int>(0, 4)(rng)) {
    case 0: return pick(kFirst, rng) + " " + pick(kLast, rng);
    case 1: return "The " + made_up_name(rng) + "s";
    case 2: return made_up_name(rng);
    case 3: return pick(kFirst, rng) + " " + made_up_name(rng);
    default: return made_up_name(rng) + " & " + pick(kFirst, rng) + " " + pick(kLast, rng);
    }
}

std::string title_text(std::mt19937& rng) {
    std::string s;
    const int n = std::uniform_int_distribution<int>(1, 4)(rng);
    for (int i = 0; i < n; ++i) {
        std::string w = pick(kWords, rng);
        w[0] = char(w[0] - 32);
        if (i) s += " ";
        s += w;
    }
    return s;
}

struct Song {
    std::string artist, title;
};

std::string file_name(const Song& song, std::mt19937& rng) {
    std::string name;
    if (std::uniform_int_distribution<int>(0, 9)(rng) == 0)
        name += std::to_string(std::uniform_int_distribution<int>(1, 20)(rng)) + " - ";
    name += song.artist;
    if (std::uniform_int_distribution<int>(0, 6)(rng) == 0) name += " feat. " + artist_name(rng);
    name += " - " + song.title + pick(kSuffix, rng);
    name += std::uniform_int_distribution<int>(0, 3)(rng) == 0 ? ".flac" : ".mp3";
    return name;
}

struct Fixture {
    Library library;
    std::vector<std::string> requests;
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
        case 0: slot->requests.push_back(s.artist + " - " + s.title); break;          // present
        case 1: slot->requests.push_back(std::to_string(i % 30 + 1) + ". " + s.title + " - " + s.artist); break;
        case 2: slot->requests.push_back(s.title); break;                               // partial
        case 3: slot->requests.push_back(s.artist + " - " + title_text(rng)); break;   // partial
        default: slot->requests.push_back(made_up_name(rng) + " " + made_up_name(rng) + " - " +
                                          made_up_name(rng) + " " + pick(kWords, rng));  // absent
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
    // The first ranking after records are added builds the automaton of the
    // keys; BM_FirstRequest times that, so it stays out of these figures.
    if (indexed) benchmark::DoNotOptimize(get_matches(f.library, f.requests[0]));
    std::size_t candidates = 0;
    for (auto _ : state) {
        for (std::size_t i = 0; i < requests; ++i) {
            auto r = indexed ? get_matches(f.library, f.requests[i])
                             : get_matches_linear(f.library.tracks(), f.requests[i]);
            candidates += r.size();
            benchmark::DoNotOptimize(r);
        }
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(requests));
    state.counters["requests"] = double(requests);
    state.counters["cand_per_req"] = double(candidates) / double(state.iterations() * requests);
    if (indexed) state.counters["index_B_per_rec"] = double(f.library.index_bytes()) / double(size);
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
            if (!same(get_matches(f.library, f.requests[i]),
                      get_matches_linear(f.library.tracks(), f.requests[i])))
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
        for (const LibraryTrack& t : f.library.tracks()) library->append(t);
        state.ResumeTiming();
        benchmark::DoNotOptimize(get_matches(*library, f.requests[0]));
        state.PauseTiming();
        library.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstRequest)->Arg(10000)->Arg(100000)->Arg(1000000)->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_Rank)
    ->Args({10000, 1})
    ->Args({10000, 0})
    ->Args({100000, 1})
    ->Args({100000, 0})
    ->Args({1000000, 1})
    ->Args({1000000, 0})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
