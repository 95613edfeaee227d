// Library reading speed: the folder scan against `find` on the same warm
// tree, the VirtualDJ reader on a large database file, and the rekordbox
// and Traktor readers on collections of the same tracks, per megabyte
// against the VirtualDJ reader.
//
// The fixtures are generated once under /tmp and reused by later runs.

#include "library/folder_scan.h"
#include "library/rekordbox_reader.h"
#include "library/traktor_reader.h"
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

// The three collection files lie beside the tree and not in it, so neither the scan nor `find`
// meets them.
const std::string kTreeRoot = "/tmp/djv-bench-library/tree";
const std::string kVdjFile = "/tmp/djv-bench-library/database.xml";
const std::string kRekordboxFile = "/tmp/djv-bench-library/rekordbox.xml";
const std::string kTraktorFile = "/tmp/djv-bench-library/collection.nml";
// 1000 folders of 100 files are 100,000 files, 99,000 of them songs; `find` also counts the marker
// file. The number must be a multiple of 20, as make_tree divides it by the albums per artist and
// drops any remainder.
constexpr int kFolders = 1000;        // 50 artists x 20 albums
constexpr int kFilesPerFolder = 100;  // 99 songs and a cover
// Shared by the three collection files, so that they describe the same tracks and their times can
// be compared.
constexpr int kVdjSongs = 100000;

void make_tree() {
    // Written only after the last folder, so its presence means a whole tree. Without it, a
    // partial tree is deleted and built again. A change to the constants or names above needs the
    // old tree removed by hand.
    const std::string done = kTreeRoot + "/.complete";
    if (fs::exists(done)) return;
    fs::remove_all(kTreeRoot);
    static const char* const exts[] = {".mp3", ".mp3", ".mp3", ".flac", ".m4a", ".wav", ".aiff"};
    // Runs on across folders, so no two songs share a title number, and the extensions follow it
    // in a cycle of seven: songs 0 to 2 are .mp3, song 3 is .flac, song 7 is .mp3 again.
    int n = 0;
    for (int artist = 0; artist < kFolders / 20; ++artist) {
        for (int album = 0; album < 20; ++album) {
            const std::string folder =
                kTreeRoot + "/Artist " + std::to_string(artist) + "/Album " + std::to_string(album);
            fs::create_directories(folder);
            std::ofstream(folder + "/cover.jpg") << "x";
            for (int i = 1; i < kFilesPerFolder; ++i, ++n) {
                // Opening the stream creates an empty file, and the temporary closes it at the end
                // of the statement, so the 99,000 songs never pile up as open descriptors. The
                // songs have names but no content.
                std::ofstream(folder + "/" + std::to_string(i) + " - Artist " + std::to_string(artist) +
                              " - Song Title Number " + std::to_string(n) + " (Extended Mix)" + exts[n % 7]);
            }
        }
    }
    std::ofstream(done) << "";
}

void make_vdj_file() {
    // No marker is needed here: the text goes to a .part file that gets the final name only when
    // complete, so the final name existing means a whole file. A .part left by an interrupted run
    // is truncated when opened.
    if (fs::exists(kVdjFile)) return;
    fs::create_directories(fs::path(kVdjFile).parent_path());
    std::ofstream out(kVdjFile + ".part", std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<VirtualDJ_Database Version=\"2023\">\n";
    for (int i = 0; i < kVdjSongs; ++i) {
        // 100,000 songs over 5000 artists give 20 songs each: song 5001 belongs to Artist 1, whose
        // first song is number 1. The title number keeps the paths distinct.
        const std::string artist = "Artist " + std::to_string(i % 5000);
        const std::string title = "Song Title Number " + std::to_string(i);
        out << " <Song FilePath=\"/Users/dj/Music/" << artist << "/" << artist << " - " << title << ".mp3\" FileSize=\""
            << 5000000 + i << "\" Flag=\"1\">\n";
        // Songs 0, 4, 8 and so on, 25,000 in all, get the short form with tempo and key in the
        // tags. The other 75,000 carry them in a Scan element and add song information and two Poi
        // elements, which makes up most of the file's size.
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
    // Closed before the rename, so that text still in the stream's buffer reaches the file before
    // it takes its final name.
    out.close();
    fs::rename(kVdjFile + ".part", kVdjFile);
}

// The VirtualDJ database's tracks as a rekordbox 6 export writes them: every
// attribute present, a beat grid and a cue under each track.
void make_rekordbox_file() {
    // Written under a .part name and renamed at the end, as in make_vdj_file, so an existing file
    // is taken as complete.
    if (fs::exists(kRekordboxFile)) return;
    fs::create_directories(fs::path(kRekordboxFile).parent_path());
    std::ofstream out(kRekordboxFile + ".part", std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<DJ_PLAYLISTS Version=\"1.0.0\">\n"
           "  <PRODUCT Name=\"rekordbox\" Version=\"6.7.4\" Company=\"AlphaTheta\"/>\n"
        << "  <COLLECTION Entries=\"" << kVdjSongs << "\">\n";
    for (int i = 0; i < kVdjSongs; ++i) {
        const std::string artist = "Artist " + std::to_string(i % 5000);
        const std::string title = "Song Title Number " + std::to_string(i);
        // Location is a URL, so its spaces are written as %20, while the Name and Artist
        // attributes keep plain spaces. Track 7 gets
        // .../Artist%207/Artist%207%20-%20Song%20Title%20Number%207.mp3, which decodes to the same
        // path that make_vdj_file writes for song 7.
        const std::string artist_url = "Artist%20" + std::to_string(i % 5000);
        out << "    <TRACK TrackID=\"" << i + 1 << "\" Name=\"" << title << "\" Artist=\"" << artist
            << "\" Composer=\"\" Album=\"\" Grouping=\"\" Genre=\"House\" Kind=\"MP3 File\" Size=\"" << 5000000 + i
            << "\" TotalTime=\"215\" DiscNumber=\"0\" TrackNumber=\"0\" Year=\"2019\" AverageBpm=\"128.00\" "
               "DateAdded=\"2023-04-09\" BitRate=\"320\" SampleRate=\"44100\" Comments=\"\" PlayCount=\"0\" "
               "Rating=\"0\" Location=\"file://localhost/Users/dj/Music/"
            << artist_url << "/" << artist_url << "%20-%20Song%20Title%20Number%20" << i
            << ".mp3\" Remixer=\"\" Tonality=\"Am\" Label=\"\" Mix=\"\">\n"
               "      <TEMPO Inizio=\"0.025\" Bpm=\"128.00\" Metro=\"4/4\" Battito=\"1\"/>\n"
               "      <POSITION_MARK Name=\"\" Type=\"0\" Start=\"32.100\" Num=\"-1\"/>\n"
               "    </TRACK>\n";
    }
    // The playlist tree holds just an empty root, so nearly all of the file is track records.
    out << "  </COLLECTION>\n  <PLAYLISTS>\n    <NODE Type=\"0\" Name=\"ROOT\" Count=\"0\"/>\n  </PLAYLISTS>\n"
           "</DJ_PLAYLISTS>\n";
    out.close();
    fs::rename(kRekordboxFile + ".part", kRekordboxFile);
}

// The same tracks as Traktor Pro 3 writes its collection.nml.
void make_traktor_file() {
    if (fs::exists(kTraktorFile)) return;
    fs::create_directories(fs::path(kTraktorFile).parent_path());
    std::ofstream out(kTraktorFile + ".part", std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n<NML VERSION=\"19\"><HEAD "
           "COMPANY=\"www.native-instruments.com\" PROGRAM=\"Traktor\"></HEAD>\n<MUSICFOLDERS></MUSICFOLDERS>\n"
        << "<COLLECTION ENTRIES=\"" << kVdjSongs << "\">";
    for (int i = 0; i < kVdjSongs; ++i) {
        // Artist and title must be derived exactly as in the other two generators, or the files
        // would no longer list the same tracks.
        const std::string artist = "Artist " + std::to_string(i % 5000);
        const std::string title = "Song Title Number " + std::to_string(i);
        // The path is split here: for track 7, DIR is /:Users/:dj/:Music/:Artist 7/: with "/:"
        // between the folders, and FILE is Artist 7 - Song Title Number 7.mp3. Joined, they name
        // the same file as in the other two collections.
        out << "<ENTRY MODIFIED_DATE=\"2024/3/9\" MODIFIED_TIME=\"40227\" AUDIO_ID=\"AWUAAAAAAAAAAAAAAAAAAA\" TITLE=\""
            << title << "\" ARTIST=\"" << artist << "\"><LOCATION DIR=\"/:Users/:dj/:Music/:" << artist
            << "/:\" FILE=\"" << artist << " - " << title
            << ".mp3\" VOLUME=\"Macintosh HD\" VOLUMEID=\"Macintosh HD\"></LOCATION>\n"
               "<ALBUM TRACK=\"1\" TITLE=\"Album\"></ALBUM><MODIFICATION_INFO "
               "AUTHOR_TYPE=\"user\"></MODIFICATION_INFO>\n"
               "<INFO BITRATE=\"320000\" GENRE=\"House\" KEY=\"1m\" PLAYTIME=\"215\" PLAYTIME_FLOAT=\"215.3\" "
               "IMPORT_DATE=\"2024/3/9\" FLAGS=\"12\" FILESIZE=\"4882\"></INFO>\n"
               "<TEMPO BPM=\"128.000000\" BPM_QUALITY=\"100.000000\"></TEMPO>\n"
               "<LOUDNESS PEAK_DB=\"-0.5\" PERCEIVED_DB=\"0.2\" ANALYZED_DB=\"0.2\"></LOUDNESS>\n"
               "<MUSICAL_KEY VALUE=\"21\"></MUSICAL_KEY>\n"
               "<CUE_V2 NAME=\"AutoGrid\" DISPL_ORDER=\"0\" TYPE=\"4\" START=\"31.7\" LEN=\"0\" REPEATS=\"-1\" "
               "HOTCUE=\"0\"></CUE_V2>\n</ENTRY>\n";
    }
    out << "</COLLECTION>\n<SETS ENTRIES=\"0\"></SETS>\n<PLAYLISTS><NODE TYPE=\"FOLDER\" NAME=\"$ROOT\"><SUBNODES "
           "COUNT=\"0\"></SUBNODES></NODE></PLAYLISTS>\n<INDEXING></INDEXING>\n</NML>\n";
    out.close();
    fs::rename(kTraktorFile + ".part", kTraktorFile);
}

// Clock is the steady clock, so a change of the system time during a run can't distort the result.
double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Best of several runs of `find DIR -type f | wc -l`, the reference the
// scan is measured against.
double find_seconds() {
    // Kept for the life of the process, so both folder benchmarks divide by the same reference and
    // the command runs for the first of them only. The tree must exist before the first call. The
    // negative start value means "not measured yet".
    static double best = -1.0;
    if (best >= 0) return best;
    const std::string cmd = "find '" + kTreeRoot + "' -type f | wc -l";
    // Six runs, of which the first is thrown away and the fastest of the other five is kept.
    // Starting the shell, `find` and `wc` is part of each time.
    for (int i = 0; i < 6; ++i) {  // the first run warms the cache
        const auto start = Clock::now();
        FILE* p = ::popen(cmd.c_str(), "r");
        char buf[64] = {};
        if (p) {
            // Reading to the end of the output waits for the count to be finished; the number
            // itself isn't used.
            while (std::fgets(buf, sizeof buf, p)) {}
            ::pclose(p);
        }
        const double s = seconds_since(start);
        if (i > 0 && (best < 0 || s < best)) best = s;
    }
    return best;
}

void BM_FolderScan(benchmark::State& state) {
    make_tree();
    // Called before the loop on purpose: its runs also bring the tree's directories into the
    // cache, so the scan and `find` are compared on equally warm data.
    const double find_s = find_seconds();
    double total = 0;
    std::size_t added = 0;
    for (auto _ : state) {
        // A new library and path set in each iteration make each path new again; kept across
        // iterations, they would turn this into the rescan benchmark.
        djv::Library database;
        djv::PathSet seen;
        djv::LibrarySink sink{database, seen, [] {}};
        const auto start = Clock::now();
        added = djv::scan_folder_into(kTreeRoot, sink);
        const double s = seconds_since(start);
        // Only the scan is reported; building and destroying the library stay outside the measured
        // span.
        state.SetIterationTime(s);
        total += s;
        benchmark::DoNotOptimize(database);
    }
    const double avg = total / static_cast<double>(state.iterations());
    state.counters["files_added"] = static_cast<double>(added);
    state.counters["find_ms"] = find_s * 1e3;
    state.counters["scan_ms"] = avg * 1e3;
    // The mean of the scans is divided by the best `find`, which leans against the scan: a mean of
    // 0.45 s against 0.30 s gives 1.5.
    state.counters["ratio_to_find"] = avg / find_s;
}
BENCHMARK(BM_FolderScan)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// Scanning the same tree again: every path is already known.
void BM_FolderRescan(benchmark::State& state) {
    make_tree();
    djv::Library database;
    djv::PathSet seen;
    djv::LibrarySink sink{database, seen, [] {}};
    // This untimed scan fills the library and path set, which live outside the loop so that the
    // timed scans find them full. What remains is walking the tree and looking up paths.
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
        // The benchmark's own timer covers the whole loop body here, so creating and destroying
        // the library counts too, unlike in the benchmarks that set their time by hand.
        djv::Library database;
        djv::PathSet seen;
        djv::LibrarySink sink{database, seen, {}};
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
    // The first parse fills the path set and stays out of the timing; the loop then parses the
    // same text against the same sink.
    djv::parse_vdj_text(text, sink);
    for (auto _ : state) benchmark::DoNotOptimize(djv::parse_vdj_text(text, sink));
    state.SetBytesProcessed(static_cast<int64_t>(text.size()) * state.iterations());
}
BENCHMARK(BM_ParseVdjTextAllKnown)->Unit(benchmark::kMillisecond)->Iterations(5);

// Seconds per megabyte of a reader on a file, best of a few runs.
template <class Read>
double seconds_per_mb(const std::string& file, Read read) {
    // The file must already exist, since file_size throws otherwise. A megabyte is 1,000,000 bytes
    // here, as in the file_MB counters.
    const double mb = static_cast<double>(fs::file_size(file)) / 1e6;
    double best = -1.0;
    for (int i = 0; i < 3; ++i) {
        // Each of the three runs starts empty; with a shared library, the later runs would meet
        // known paths, do less work and win as the best.
        djv::Library database;
        djv::PathSet seen;
        djv::LibrarySink sink{database, seen, {}};
        const auto start = Clock::now();
        read(file, sink);
        const double s = seconds_since(start);
        if (best < 0 || s < best) best = s;
    }
    return best / mb;
}

double vdj_seconds_per_mb() {
    // Measured on the first call and then kept, so both collection readers are held against one
    // figure. It creates the VirtualDJ file itself and so works when a filter leaves the VirtualDJ
    // benchmarks out.
    static const double value = [] {
        make_vdj_file();
        return seconds_per_mb(kVdjFile, [](const std::string& f, djv::LibrarySink& sink) { djv::parse_vdj(f, sink); });
    }();
    return value;
}

// A reader of the DJ's other software on its 100,000-track file, with its
// time per megabyte against the VirtualDJ reader's on the same tracks
// (the aim: a ratio below 2).
template <class Read>
void run_collection_reader(benchmark::State& state, const std::string& file, Read read) {
    // The caller must have generated the file before this point.
    const auto size = fs::file_size(file);
    // Taken before the loop, so that a first call, which may generate and parse the VirtualDJ
    // file, doesn't run among the iterations.
    const double vdj = vdj_seconds_per_mb();
    std::size_t added = 0;
    double total = 0;
    for (auto _ : state) {
        djv::Library database;
        djv::PathSet seen;
        djv::LibrarySink sink{database, seen, {}};
        const auto start = Clock::now();
        added = read(file, sink);
        const double s = seconds_since(start);
        state.SetIterationTime(s);
        total += s;
        benchmark::DoNotOptimize(database);
    }
    const double mb = static_cast<double>(size) / 1e6;
    // This is the mean over the iterations, while the VirtualDJ figure is the best of three, so
    // the ratio leans slightly against the reader being measured.
    const double per_mb = total / static_cast<double>(state.iterations()) / mb;
    state.SetBytesProcessed(static_cast<int64_t>(size) * state.iterations());
    state.counters["file_MB"] = mb;
    state.counters["tracks_added"] = static_cast<double>(added);
    // Turned from seconds per megabyte into megabytes per second: 0.004 becomes 250. With that
    // figure, a reader that needs 0.006 s per megabyte gets a ratio of 1.5.
    state.counters["vdj_MB_per_s"] = 1.0 / vdj;
    state.counters["ratio_to_vdj_per_MB"] = per_mb / vdj;
}

void BM_ParseRekordbox(benchmark::State& state) {
    make_rekordbox_file();
    // The lambda has to return the reader's count, which becomes the tracks_added counter; the one
    // in vdj_seconds_per_mb needs no result.
    run_collection_reader(state, kRekordboxFile, [](const std::string& f, djv::LibrarySink& sink) {
        return djv::parse_rekordbox_xml(f, sink);
    });
}
// Manual time is required because run_collection_reader reports its own spans through
// SetIterationTime; without it, the library's teardown would be counted as well.
BENCHMARK(BM_ParseRekordbox)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ParseTraktor(benchmark::State& state) {
    // Generated before the shared runner asks for the file's size, and outside any timed span.
    make_traktor_file();
    run_collection_reader(state, kTraktorFile,
                          [](const std::string& f, djv::LibrarySink& sink) { return djv::parse_traktor_nml(f, sink); });
}
BENCHMARK(BM_ParseTraktor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
