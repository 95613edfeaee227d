// A library of a million songs: reading VirtualDJ's database.xml of
// 1,000,000 songs, index included, against `grep -c '<Song '` over the same
// file, and the peak resident size of the reading process against the
// file's size.
//
//   bench_million --benchmark_counters_tabular=true
//
// Each reading runs in a child process of its own (this program started
// again with --read-child FILE), so that its peak resident size is that of
// the reading alone: it reads the file into a library, completes the index
// and reports its figures on standard output. Goals: read_s at most 10 times
// grep_s; peak_MB at most file_MB + 400. The bytes per record are broken
// down into keys, paths and other texts, the record table, the index (gram
// lists and automaton) and the path set.
//
// The file is generated once under /tmp and reused by later runs.

#include "library/vdj_reader.h"

#include "bench_names.h"

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace bench_names;

const std::string kFile = "/tmp/djv-bench-million/database.xml";
constexpr int kSongs = 1000000;

std::string accented(std::string name, std::mt19937& rng) {
    // About one name in twelve carries a letter beyond ASCII, as real
    // libraries do.
    static const char* const kLetters[] = {"\xC3\xA9", "\xC3\xBC", "\xC3\xB1", "\xC3\xB8", "\xC3\xA1"};
    if (std::uniform_int_distribution<int>(0, 11)(rng) != 0 || name.size() < 3) return name;
    const std::size_t at = std::uniform_int_distribution<std::size_t>(1, name.size() - 1)(rng);
    if ((unsigned char)name[at] >= 0x80 || name[at] == ' ') return name;
    name.replace(at, 1, kLetters[std::uniform_int_distribution<int>(0, 4)(rng)]);
    return name;
}

std::string xml_escaped(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '&')
            out += "&amp;";
        else if (c == '"')
            out += "&quot;";
        else
            out += c;
    }
    return out;
}

// The shape VirtualDJ 2021 and later write: Tags, Infos, Scan with the beat
// period in seconds, now and then cue points; macOS and Windows paths.
void make_file() {
    if (fs::exists(kFile)) return;
    fs::create_directories(fs::path(kFile).parent_path());
    std::ofstream out(kFile + ".part", std::ios::binary);
    std::mt19937 rng(2026);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VirtualDJ_Database Version=\"2024\">\n";
    for (int i = 0; i < kSongs; ++i) {
        const std::string artist = xml_escaped(accented(artist_name(rng), rng));
        const std::string title = xml_escaped(accented(title_text(rng), rng));
        const std::string ext = i % 5 == 0 ? ".flac" : ".mp3";
        if (i % 3 == 0)
            out << " <Song FilePath=\"D:\\Music\\" << artist.substr(0, 1) << "\\" << artist << " - " << title << ext;
        else
            out << " <Song FilePath=\"/Users/dj/Music/" << artist.substr(0, 1) << "/" << artist << " - " << title
                << ext;
        out << "\" FileSize=\"" << 4000000 + (std::int64_t(i) * 7919) % 9000000 << "\" Flag=\"1\">\n";
        out << "  <Tags Author=\"" << artist << "\" Title=\"" << title << "\" Genre=\"House\" Year=\"" << 1990 + i % 35
            << "\" />\n";
        out << "  <Infos SongLength=\"" << 180 + i % 200 << ".4\" FirstSeen=\"" << 1600000000 + i
            << "\" Bitrate=\"320\" />\n";
        if (i % 7 != 0)
            out << "  <Scan Version=\"801\" Bpm=\"0." << 400000 + (i * 31) % 150000 << "\" AltBpm=\"0.380975\""
                << " Volume=\"1.02\" Key=\""
                << "ABCDEFG"[i % 7] << (i % 2 ? "m" : "") << "\" Flag=\"32768\" />\n";
        if (i % 4 == 0) out << "  <Poi Pos=\"32.1\" Num=\"1\" Type=\"cue\" />\n";
        out << " </Song>\n";
    }
    out << "</VirtualDJ_Database>\n";
    out.close();
    fs::rename(kFile + ".part", kFile);
}

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Best of three runs of `grep -c '<Song ' FILE` (after one to warm the cache).
// The count is read through a pipe: GNU grep stops at the first match when
// its output goes to /dev/null.
double grep_seconds() {
    const std::string cmd = "grep -c '<Song ' '" + kFile + "'";
    double best = 1e30;
    for (int i = 0; i < 4; ++i) {
        const auto start = Clock::now();
        FILE* p = ::popen(cmd.c_str(), "r");
        if (!p) return -1.0;
        char buf[64];
        while (std::fgets(buf, sizeof buf, p)) {}
        if (::pclose(p) != 0) return -1.0;
        if (i > 0) best = std::min(best, seconds_since(start));
    }
    return best;
}

// The child: reads, completes the index, reports "name value" lines.
int read_child(const std::string& file) {
    djv::Library database;
    djv::PathSet seen;
    unsigned ticks = 0;
    djv::LibrarySink sink{database, seen, [&ticks] { ++ticks; }};
    const auto start = Clock::now();
    const std::size_t added = djv::parse_vdj(file, sink);
    const double read_s = seconds_since(start);
    const djv::Library::MemoryUse m = database.memory_use();
    std::printf("records %zu\nread_s %.6f\nticks %u\n", added, read_s, ticks);
    std::printf("keys %zu\ntexts %zu\nrecord_table %zu\npostings %zu\nkey_table %zu\nautomaton %zu\npath_set %zu\n",
                m.keys, m.texts, m.records, m.postings, m.key_table, m.automaton, seen.heap_bytes());
    return 0;
}

struct ChildRun {
    std::map<std::string, double> figures;
    double peak_mb = 0;
};

bool run_child(ChildRun& run) {
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) return false;
    const pid_t pid = ::fork();
    if (pid < 0) return false;
    if (pid == 0) {
        ::dup2(pipe_fds[1], 1);
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
        ::execl("/proc/self/exe", "bench_million", "--read-child", kFile.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipe_fds[1]);
    std::string out;
    char buf[4096];
    ssize_t got;
    while ((got = ::read(pipe_fds[0], buf, sizeof buf)) > 0) out.append(buf, std::size_t(got));
    ::close(pipe_fds[0]);
    int status = 0;
    struct rusage usage {};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
    run.peak_mb = double(usage.ru_maxrss) * 1024.0 / 1e6;
    std::istringstream lines(out);
    std::string name;
    double value;
    while (lines >> name >> value) run.figures[name] = value;
    return true;
}

void BM_ReadMillionSongs(benchmark::State& state) {
    make_file();
    const double file_mb = double(fs::file_size(kFile)) / 1e6;
    const double grep_s = grep_seconds();
    ChildRun best;
    double best_s = 1e30;
    for (auto _ : state) {
        ChildRun run;
        if (!run_child(run)) {
            state.SkipWithError("the reading child failed");
            return;
        }
        const double s = run.figures["read_s"];
        state.SetIterationTime(s);
        if (s < best_s) best_s = s, best = run;
        best.peak_mb = std::max(best.peak_mb, run.peak_mb);
    }
    const double records = std::max(1.0, best.figures["records"]);
    state.counters["records"] = records;
    state.counters["grep_s"] = grep_s;
    state.counters["read_s"] = best_s;
    state.counters["x_grep"] = best_s / grep_s;
    state.counters["file_MB"] = file_mb;
    state.counters["peak_MB"] = best.peak_mb;
    state.counters["over_file_MB"] = best.peak_mb - file_mb;
    for (const char* part : {"keys", "texts", "record_table", "postings", "key_table", "automaton", "path_set"})
        state.counters[std::string("B/rec_") + part] = best.figures[part] / records;
}
BENCHMARK(BM_ReadMillionSongs)->UseManualTime()->Iterations(3)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--read-child") == 0) return read_child(argv[2]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
