// Tag reading speed: a first read of 10,000 small tagged MP3 files (on one
// thread and on two) against a plain Python loop with mutagen over the same
// files, the folder scan with and without a look-up of every file in a warm
// tag cache, and the cache file of a large library.
//
// The files are generated once under /tmp and reused by later runs; every
// figure is taken with them in the system's file cache (the Python loop
// reads the same files, so both sides are measured alike). CPU times are
// printed beside the wall-clock ones, for a machine shared with other work.
//
// A look-up costs one stat of the file: that system call, not the cache,
// is what the scan with look-ups adds to the plain scan (which lists
// folders without a stat per file).

#include "library/folder_scan.h"
#include "library/tags.h"
#include "support/tagged_files.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kBase = "/tmp/djv-bench-tags";
const std::string kTreeRoot = kBase + "/tree";
constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 100;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void make_tree() {
    const std::string done = kTreeRoot + "/.complete";
    if (fs::exists(done)) return;
    fs::remove_all(kTreeRoot);
    int n = 0;
    for (int folder = 0; folder < kFolders; ++folder) {
        const std::string dir = kTreeRoot + "/Artist " + std::to_string(folder);
        fs::create_directories(dir);
        for (int i = 0; i < kFilesPerFolder; ++i, ++n) {
            const std::string artist =
                n % 10 == 0 ? "Bj\u00f6rk " + std::to_string(folder) : "Artist " + std::to_string(folder);
            const std::string title = "Song Title Number " + std::to_string(n) + " (Extended Mix)";
            const std::string path = dir + "/" + std::to_string(i) + " - " + artist + " - " + title + ".mp3";
            if (!djv::test::write_tagged_mp3(QString::fromStdString(path), artist, title)) {
                std::fprintf(stderr, "could not write %s\n", path.c_str());
                std::exit(1);
            }
        }
    }
    std::ofstream(done) << "";
}

std::vector<std::string> scanned_paths() {
    djv::Library database;
    djv::PathSet seen;
    djv::LibrarySink sink{database, seen, {}};
    djv::scan_folder_into(kTreeRoot, sink);
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < database.size(); ++i) paths.emplace_back(database.view(i).path);
    return paths;
}

struct Figures {
    double ours_first_read_s = 0, ours_one_thread_s = 0, ours_two_threads_s = 0, ours_cpu_s = 0;
    double mutagen_s = 0, mutagen_cpu_s = 0;
    std::size_t files = 0, ours_found = 0, mutagen_found = 0;
    double plain_scan_s = 0, scan_with_cache_s = 0, plain_scan_cpu_s = 0, scan_with_cache_cpu_s = 0;
    double cache_save_100k_s = 0, cache_load_100k_s = 0;
    std::size_t cache_100k_bytes = 0;
} figures;

double cpu_seconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

struct Best {
    double wall = 1e100, cpu = 1e100;
};

// Best wall-clock and best CPU time of `runs` runs (the machine may be
// shared: the CPU time tells what the work itself costs).
template <typename F>
Best best_of(int runs, F&& run) {
    Best best;
    for (int i = 0; i < runs; ++i) {
        const double cpu = cpu_seconds();
        const auto start = Clock::now();
        run();
        best.wall = std::min(best.wall, seconds_since(start));
        best.cpu = std::min(best.cpu, cpu_seconds() - cpu);
    }
    return best;
}

// A first read: no cache file yet, every file opened and read by TagLib,
// on one thread and on two.
void BM_FirstTagRead(benchmark::State& state) {
    make_tree();
    const unsigned threads = static_cast<unsigned>(state.range(0));
    const std::vector<std::string> paths = scanned_paths();
    double best = 1e100, best_cpu = 1e100;
    for (auto _ : state) {
        djv::TagCache cache;
        const double cpu = cpu_seconds();
        const auto start = Clock::now();
        const auto found = djv::detail::read_tags_for_paths_on(paths, &cache, {}, threads);
        const double s = seconds_since(start);
        state.SetIterationTime(s);
        best = std::min(best, s);
        best_cpu = std::min(best_cpu, cpu_seconds() - cpu);
        figures.ours_found = found.size();
    }
    figures.files = paths.size();
    if (threads == djv::kTagReadThreads) figures.ours_first_read_s = best;
    if (threads == 1) figures.ours_one_thread_s = best, figures.ours_cpu_s = best_cpu;
    if (threads == 2) figures.ours_two_threads_s = best;
    state.counters["files"] = static_cast<double>(paths.size());
    state.counters["us_per_file"] = best * 1e6 / static_cast<double>(paths.size());
    state.counters["cpu_us_per_file"] = best_cpu * 1e6 / static_cast<double>(paths.size());
}
BENCHMARK(BM_FirstTagRead)->Arg(1)->Arg(2)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The same files through mutagen, one after another, as a Python program
// would read them: the loop's own time, the interpreter's start left out.
const char* const kMutagenLoop = R"PY(
import sys, time, mutagen
with open(sys.argv[1], encoding="utf-8", errors="surrogateescape") as f:
    paths = f.read().split("\n")[:-1]
best = None
best_cpu = None
found = 0
for run in range(3):
    start = time.perf_counter()
    cpu = time.process_time()
    found = 0
    for p in paths:
        try:
            audio = mutagen.File(p, easy=True)
        except Exception:
            continue
        if audio is None:
            continue
        artist = (audio.get("artist") or [""])[0].strip()
        title = (audio.get("title") or [""])[0].strip()
        ms = int(audio.info.length * 1000) if audio.info else 0
        if artist or title:
            found += 1
    s = time.perf_counter() - start
    c = time.process_time() - cpu
    best = s if best is None else min(best, s)
    best_cpu = c if best_cpu is None else min(best_cpu, c)
print(best, best_cpu, found)
)PY";

std::string python_with_mutagen() {
    for (const char* python : {"/usr/bin/python3", "python3"}) {
        const std::string probe = std::string(python) + " -c 'import mutagen' 2>/dev/null";
        if (std::system(probe.c_str()) == 0) return python;
    }
    return {};
}

void BM_MutagenLoop(benchmark::State& state) {
    make_tree();
    const std::vector<std::string> paths = scanned_paths();
    const std::string python = python_with_mutagen();
    if (python.empty()) {
        state.SkipWithError("no python3 with mutagen (scripts/install-deps installs python3-mutagen)");
        return;
    }
    const std::string list = kBase + "/paths.txt", script = kBase + "/mutagen_loop.py";
    {
        std::ofstream out(list, std::ios::binary);
        for (const auto& p : paths) out << p << '\n';
        std::ofstream(script) << kMutagenLoop;
    }
    for (auto _ : state) {
        const std::string command = python + " '" + script + "' '" + list + "'";
        FILE* p = ::popen(command.c_str(), "r");
        double seconds = 0, cpu = 0;
        unsigned long found = 0;
        if (!p || std::fscanf(p, "%lf %lf %lu", &seconds, &cpu, &found) != 3) {
            if (p) ::pclose(p);
            state.SkipWithError("the mutagen loop failed");
            return;
        }
        ::pclose(p);
        state.SetIterationTime(seconds);
        figures.mutagen_s = seconds;
        figures.mutagen_cpu_s = cpu;
        figures.mutagen_found = found;
    }
    state.counters["us_per_file"] = figures.mutagen_s * 1e6 / static_cast<double>(paths.size());
    if (figures.ours_first_read_s > 0) state.counters["ours_faster_x"] = figures.mutagen_s / figures.ours_first_read_s;
}
BENCHMARK(BM_MutagenLoop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The folder scan alone, and the same scan followed by a look-up of every
// file it found in a cache that knows them all (what a rescan of an
// unchanged library costs with tags).
void BM_ScanPlainAndWithWarmCache(benchmark::State& state) {
    make_tree();
    djv::TagCache cache;
    djv::read_tags_for_paths(scanned_paths(), &cache, {});
    std::size_t found = 0;
    for (auto _ : state) {
        const Best plain = best_of(7, [] {
            djv::Library database;
            djv::PathSet seen;
            djv::LibrarySink sink{database, seen, {}};
            benchmark::DoNotOptimize(djv::scan_folder_into(kTreeRoot, sink));
        });
        const Best with_cache = best_of(7, [&] {
            djv::Library database;
            djv::PathSet seen;
            djv::LibrarySink sink{database, seen, {}};
            djv::scan_folder_into(kTreeRoot, sink);
            std::vector<std::string> paths;
            paths.reserve(database.size());
            for (std::size_t i = 0; i < database.size(); ++i) paths.emplace_back(database.view(i).path);
            found = djv::read_tags_for_paths(paths, &cache, {}).size();
        });
        figures.plain_scan_s = plain.wall;
        figures.plain_scan_cpu_s = plain.cpu;
        figures.scan_with_cache_s = with_cache.wall;
        figures.scan_with_cache_cpu_s = with_cache.cpu;
        state.SetIterationTime(figures.scan_with_cache_s);
    }
    state.counters["plain_scan_ms"] = figures.plain_scan_s * 1e3;
    state.counters["with_cache_ms"] = figures.scan_with_cache_s * 1e3;
    state.counters["ratio"] = figures.scan_with_cache_s / figures.plain_scan_s;
    state.counters["tagged"] = static_cast<double>(found);
}
BENCHMARK(BM_ScanPlainAndWithWarmCache)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// The cache file of a 100,000-file library: written, then read back.
void BM_CacheFile100k(benchmark::State& state) {
    const std::string folder = kBase + "/cache";
    djv::TagCache cache;
    cache.load(folder);
    for (int i = 0; i < 100000; ++i) {
        const std::string n = std::to_string(i);
        cache.store("/home/dj/Music/Artist " + std::to_string(i / 100) + "/Album/" + n + " - Artist - Song Title " + n +
                        " (Extended Mix).mp3",
                    5'000'000 + i, 1'700'000'000'000'000'000 + i,
                    djv::FileTags{"Artist " + std::to_string(i / 100), "Song Title " + n + " (Extended Mix)", 215000});
    }
    for (auto _ : state) {
        figures.cache_save_100k_s = best_of(3, [&] {
                                        cache.store("/changed", 1, 1, std::nullopt);  // so that save writes
                                        if (auto error = cache.save())
                                            std::fprintf(stderr, "save: %s\n", error->c_str());
                                    }).wall;
        figures.cache_load_100k_s = best_of(5, [&] {
                                        djv::TagCache loaded;
                                        if (!loaded.load(folder) || loaded.size() != cache.size())
                                            std::fprintf(stderr, "load failed\n");
                                    }).wall;
        state.SetIterationTime(figures.cache_load_100k_s);
    }
    figures.cache_100k_bytes = static_cast<std::size_t>(fs::file_size(folder + "/" + djv::TagCache::kFileName));
    state.counters["save_ms"] = figures.cache_save_100k_s * 1e3;
    state.counters["load_ms"] = figures.cache_load_100k_s * 1e3;
    state.counters["file_MB"] = static_cast<double>(figures.cache_100k_bytes) / 1e6;
}
BENCHMARK(BM_CacheFile100k)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

void print_summary() {
    const Figures& f = figures;
    std::printf("\nTag reading, %zu tagged MP3 files (in the system's file cache):\n", f.files);
    const double n = double(f.files);
    if (f.ours_one_thread_s > 0)
        std::printf("  first read, empty tag cache, 1 thread:  %7.1f ms  (%.1f us a file; CPU %.1f us a file)\n",
                    f.ours_one_thread_s * 1e3, f.ours_one_thread_s * 1e6 / n, f.ours_cpu_s * 1e6 / n);
    if (f.ours_two_threads_s > 0)
        std::printf("  first read, empty tag cache, 2 threads: %7.1f ms  (%.1f us a file; %zu with tags)\n",
                    f.ours_two_threads_s * 1e3, f.ours_two_threads_s * 1e6 / n, f.ours_found);
    if (f.mutagen_s > 0 && f.ours_first_read_s > 0)
        std::printf(
            "  Python loop with mutagen:               %7.1f ms  (%.1f us a file; CPU %.1f us a file; %zu with tags)\n"
            "  ours (%u thread(s)) is %.1fx faster in time (goal: at least 5x); "
            "on one thread %.1fx in time, %.1fx in CPU time\n",
            f.mutagen_s * 1e3, f.mutagen_s * 1e6 / n, f.mutagen_cpu_s * 1e6 / n, f.mutagen_found, djv::kTagReadThreads,
            f.mutagen_s / f.ours_first_read_s, f.mutagen_s / f.ours_one_thread_s, f.mutagen_cpu_s / f.ours_cpu_s);
    if (f.plain_scan_s > 0)
        std::printf(
            "  folder scan:                            %7.1f ms  (CPU %.1f ms)\n"
            "  folder scan + warm cache look-ups:      %7.1f ms  (CPU %.1f ms): %.2fx the plain scan in time,\n"
            "                                          %.2fx in CPU time (goal: under 1.5x)\n",
            f.plain_scan_s * 1e3, f.plain_scan_cpu_s * 1e3, f.scan_with_cache_s * 1e3, f.scan_with_cache_cpu_s * 1e3,
            f.scan_with_cache_s / f.plain_scan_s, f.scan_with_cache_cpu_s / f.plain_scan_cpu_s);
    if (f.cache_load_100k_s > 0)
        std::printf("  cache file of 100,000 files:            %.1f MB, saved in %.1f ms, loaded in %.1f ms\n",
                    double(f.cache_100k_bytes) / 1e6, f.cache_save_100k_s * 1e3, f.cache_load_100k_s * 1e3);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    print_summary();
    return 0;
}
