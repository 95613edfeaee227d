// Library reading speed: the folder scan against `find` on the same warm
// tree, and the VirtualDJ reader on a large database file.
//
// The fixtures are generated once under /tmp and reused by later runs.

#include "library/folder_scan.h"
#include "library/vdj_reader.h"

#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string kTreeRoot = "/tmp/djv-bench-library/tree";
const std::string kVdjFile = "/tmp/djv-bench-library/database.xml";
constexpr int kFolders = 1000;        // 50 artists x 20 albums
constexpr int kFilesPerFolder = 100;  // 99 songs and a cover
constexpr int kVdjSongs = 100000;

// Makes 1,000 folders with 99 songs and a cover each, 100,000 files in all. The songs are created
// empty, so the tree gives a scan names and folders to work on but no audio data.
void make_tree() {
    const std::string done = kTreeRoot + "/.complete";
    if (fs::exists(done)) return;
    fs::remove_all(kTreeRoot);
    // Indexed by n % 7, so three songs in seven are .mp3. As n runs on through the whole tree,
    // titles never repeat and every folder gets a mix of types.
    static const char* const exts[] = {".mp3", ".mp3", ".mp3", ".flac", ".m4a", ".wav", ".aiff"};
    int n = 0;
    for (int artist = 0; artist < kFolders / 20; ++artist) {
        for (int album = 0; album < 20; ++album) {
            const std::string folder =
                kTreeRoot + "/Artist " + std::to_string(artist) + "/Album " + std::to_string(album);
            fs::create_directories(folder);
            std::ofstream(folder + "/cover.jpg") << "x";
            for (int i = 1; i < kFilesPerFolder; ++i, ++n) {
                std::ofstream(folder + "/" + std::to_string(i) + " - Artist " + std::to_string(artist) +
                              " - Song Title Number " + std::to_string(n) + " (Extended Mix)" + exts[n % 7]);
            }
        }
    }
    // Written last, so an unfinished tree is removed and built again. The marker lies inside the
    // tree, so `find` counts it too.
    std::ofstream(done) << "";
}

// Needs no marker: the text goes to a ".part" file that gets its real name only when complete, so
// the final name existing means the file is whole. After changing the generated content, delete
// the old file by hand.
void make_vdj_file() {
    if (fs::exists(kVdjFile)) return;
    fs::create_directories(fs::path(kVdjFile).parent_path());
    std::ofstream out(kVdjFile + ".part", std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VirtualDJ_Database Version=\"2023\">\n";
    for (int i = 0; i < kVdjSongs; ++i) {
        const std::string artist = "Artist " + std::to_string(i % 5000);
        const std::string title = "Song Title Number " + std::to_string(i);
        out << " <Song FilePath=\"/Users/dj/Music/" << artist << "/" << artist << " - " << title << ".mp3\" FileSize=\""
            << 5000000 + i << "\" Flag=\"1\">\n";
        // One song in four has the short form, with Bpm and Key among its tags. The others carry
        // them in a Scan element, written differently (0.468750 and Am), with further elements
        // around it, so the reader meets both layouts.
        if (i % 4 == 0) {
            out << "  <Tags Author=\"" << artist << "\" Title=\"" << title
                << "\" Genre=\"House\" Bpm=\"128\" Key=\"8A\" />\n";
        } else {
            out << "  <Tags Author=\"" << artist << "\" Title=\"" << title << "\" Genre=\"House\" Year=\"2019\" />\n"
                << "  <Infos SongLength=\"215.3\" FirstSeen=\"1700000000\" Bitrate=\"320\" />\n"
                << "  <Scan Version=\"801\" Bpm=\"0.468750\" AltBpm=\"0.380975\" Volume=\"1.02\""
                   " Key=\"Am\" Flag=\"32768\" />\n"
                << "  <Poi Pos=\"0.512\" Type=\"beatgrid\" />\n"
                << "  <Poi Name=\"Cue 1\" Pos=\"32.1\" Num=\"1\" Type=\"cue\" />\n";
        }
        out << " </Song>\n";
    }
    out << "</VirtualDJ_Database>\n";
    // Closed before the rename so that buffered text is on its way to the file before it appears
    // under its final name.
    out.close();
    fs::rename(kVdjFile + ".part", kVdjFile);
}

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Best of several runs of `find DIR -type f | wc -l`, the reference the
// scan is measured against.
double find_seconds() {
    // Measured once per process and shared by both scan benchmarks. The negative start means "not
    // measured yet".
    static double best = -1.0;
    if (best >= 0) return best;
    const std::string cmd = "find '" + kTreeRoot + "' -type f | wc -l";
    for (int i = 0; i < 6; ++i) {  // the first run warms the cache
        const auto start = Clock::now();
        FILE* p = ::popen(cmd.c_str(), "r");
        char buf[64] = {};
        if (p) {
            // Drains the output to its end, and pclose() then waits for the command to exit, so
            // the time taken below covers the whole run.
            while (std::fgets(buf, sizeof buf, p)) {}
            ::pclose(p);
        }
        const double s = seconds_since(start);
        // Run 0 is discarded and the shortest of the other five is kept.
        if (i > 0 && (best < 0 || s < best)) best = s;
    }
    return best;
}

void BM_FolderScan(benchmark::State& state) {
    make_tree();
    // Runs before the loop, so `find` has already brought the tree's directory data into the cache
    // when the first scan starts.
    const double find_s = find_seconds();
    double total = 0;
    std::size_t added = 0;
    for (auto _ : state) {
        // A new library and path set for each pass. With kept ones, every path after the first
        // pass would be known, which is the case BM_FolderRescan measures.
        djv::Library database;
        djv::PathSet seen;
        djv::LibrarySink sink{database, seen, [] {}};
        const auto start = Clock::now();
        added = djv::scan_folder_into(kTreeRoot, sink);
        const double s = seconds_since(start);
        // Only the scan lies between the two clock readings, so creating and destroying the
        // library stays out of the reported time.
        state.SetIterationTime(s);
        total += s;
        benchmark::DoNotOptimize(database);
    }
    const double avg = total / static_cast<double>(state.iterations());
    state.counters["files_added"] = static_cast<double>(added);
    state.counters["find_ms"] = find_s * 1e3;
    state.counters["scan_ms"] = avg * 1e3;
    // Average scan time over the best `find` time: 150 ms against 100 ms gives 1.5, and below 1
    // the scan is the faster one. Setting an average against a best case leans slightly against
    // the scan.
    state.counters["ratio_to_find"] = avg / find_s;
}
// With manual time the report uses only what SetIterationTime() was given, so every pass through
// the loop must call it.
BENCHMARK(BM_FolderScan)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Scanning the same tree again: every path is already known.
void BM_FolderRescan(benchmark::State& state) {
    make_tree();
    djv::Library database;
    djv::PathSet seen;
    djv::LibrarySink sink{database, seen, [] {}};
    // Fills the library and the path set untimed. Both are kept for all iterations, unlike in
    // BM_FolderScan.
    djv::scan_folder_into(kTreeRoot, sink);
    const double find_s = find_seconds();
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(djv::scan_folder_into(kTreeRoot, sink));
        const double s = seconds_since(start);
        state.SetIterationTime(s);
        total += s;
    }
    state.counters["ratio_to_find"] = total / static_cast<double>(state.iterations()) / find_s;
}
BENCHMARK(BM_FolderRescan)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ParseVdj(benchmark::State& state) {
    make_vdj_file();
    const auto size = fs::file_size(kVdjFile);
    std::size_t added = 0;
    for (auto _ : state) {
        // Created and destroyed inside the timed body, so unlike in BM_FolderScan the cost of
        // freeing all records is part of this figure.
        djv::Library database;
        djv::PathSet seen;
        djv::LibrarySink sink{database, seen, {}};
        // Takes the path, so reading the file from disk is timed along with the parsing.
        added = djv::parse_vdj(kVdjFile, sink);
        benchmark::DoNotOptimize(database);
    }
    state.SetBytesProcessed(static_cast<int64_t>(size) * state.iterations());
    state.counters["file_MB"] = static_cast<double>(size) / 1e6;
    state.counters["songs_added"] = static_cast<double>(added);
}
BENCHMARK(BM_ParseVdj)->Unit(benchmark::kMillisecond)->Iterations(5);

// The reader's own pass over text already in memory: every song is found,
// its path cleaned and looked up, and all are known, so no record is built.
void BM_ParseVdjTextAllKnown(benchmark::State& state) {
    make_vdj_file();
    std::ifstream in(kVdjFile, std::ios::binary);
    // The extra parentheses around the first iterator are needed: without them the line would
    // declare a function instead of a string.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    djv::Library database;
    djv::PathSet seen;
    djv::LibrarySink sink{database, seen, {}};
    // This untimed pass makes every path known, so the timed passes below add nothing to the
    // library.
    djv::parse_vdj_text(text, sink);
    for (auto _ : state) benchmark::DoNotOptimize(djv::parse_vdj_text(text, sink));
    state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
}
BENCHMARK(BM_ParseVdjTextAllKnown)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
