// The audio copy export through its button: 500 files of 5 MB copied while
// the window's event loop keeps answering. Reports the longest gap between
// two ticks of a 10 ms timer during the copy (the window must answer at
// least ten times a second, so it must stay well under 100 ms), and the same
// copy without the window for comparison: that whole time is how long a
// window that copied on its own thread would have stood frozen.
//
// The music is generated once under /tmp and reused by later runs.

#include "app/dj_vantorel.h"
#include "outputs/core/audio_copy.h"
#include "support/scripted_dialogs.h"
#include "ui/main_window.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// The source music, the home directory given to the app and the plain copy's target lie below this
// directory, and whole subtrees of it are deleted between runs, so it must not point at a place
// that holds anything else.
const std::string kRoot = "/tmp/djv-bench-copy";
// 500 files of 5,242,880 bytes make 2,621,440,000 bytes for one copy. A new count or size takes
// effect only after the music directory is deleted, because make_music looks at nothing but its
// marker.
constexpr int kFiles = 500;
constexpr std::size_t kFileBytes = 5 * 1024 * 1024;

std::string music_file(int i) {
    return kRoot + "/music/Artist " + std::to_string(i % 40) + " - Song " + std::to_string(i) + ".mp3";
}

void make_music() {
    // The marker is written last, so an interrupted generation leaves none and the next run starts
    // again from an empty directory.
    const std::string done = kRoot + "/music/.complete";
    if (fs::exists(done)) return;
    fs::remove_all(kRoot + "/music");
    fs::create_directories(kRoot + "/music");
    std::string bytes(kFileBytes, '\0');
    // The multiplier spreads the index over the higher bits and the cast keeps eight of them, so
    // byte 0 is 0 and byte 1 is 187. The pattern is the same in each file and on each run.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    for (int i = 0; i < kFiles; ++i) std::ofstream(music_file(i), std::ios::binary) << bytes;
    std::ofstream(done) << "";
}

std::vector<djv::TracklistEntry> gig() {
    std::vector<djv::TracklistEntry> list;
    for (int i = 0; i < kFiles; ++i) {
        djv::TracklistEntry entry = djv::TracklistEntry::unmatched("Song " + std::to_string(i));
        // The path comes from the same function that make_music writes with, so the entry points
        // at a real file without any library or matching.
        entry.path = music_file(i);
        entry.artist = "Artist " + std::to_string(i % 40);
        entry.title = "Song " + std::to_string(i);
        list.push_back(std::move(entry));
    }
    return list;
}

void BM_ExportAudioCommand(benchmark::State& state) {
    make_music();
    const std::string home = kRoot + "/home";
    fs::create_directories(home);
    // Set before the window and the app are built; the check after the copy expects the result on
    // the Desktop of this home.
    qputenv("HOME", QByteArray::fromStdString(home));
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(home + "/.config"));

    double worst_gap_ms = 0;
    long ticks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(home + "/Desktop");
        djv::MainWindow window;
        djv::Platform platform = djv::make_real_platform(&window);
        auto dialogs = std::make_unique<djv::test::ScriptedDialogs>();
        // One answer is enough, as the dialogs are made anew in each iteration. The check below
        // looks for a folder of this name, so the two strings must change together.
        dialogs->string_answers.push_back(QStringLiteral("Bench Gig"));
        platform.dialogs = std::move(dialogs);
        platform.credentials = std::make_unique<djv::MemoryCredentialStore>();
        djv::DJVantorel app(std::move(platform));
        window.attach(app);
        app.working_tracklist = gig();
        // Events left over from building and attaching the window are handled here, so that they
        // don't lengthen the first gap.
        QCoreApplication::processEvents();

        QElapsedTimer clock;
        qint64 last = 0;
        QTimer timer;
        timer.setInterval(10);
        // The gap is measured from the previous tick, or from the clock's start for the first one:
        // ticks at 10 ms and 32 ms give gaps of 10 and 22. The timer can fire only while an event
        // loop runs inside the export call.
        QObject::connect(&timer, &QTimer::timeout, [&]() {
            const qint64 now = clock.nsecsElapsed();
            worst_gap_ms = std::max(worst_gap_ms, (now - last) / 1e6);
            last = now;
            ++ticks;
        });
        state.ResumeTiming();

        clock.start();
        timer.start();
        app.export_audio_files_for_drive();
        timer.stop();

        state.PauseTiming();
        // The iterator throws if the folder doesn't exist; otherwise its entries are counted, not
        // their contents.
        if (std::distance(fs::directory_iterator(home + "/Desktop/Bench Gig"), fs::directory_iterator()) != kFiles)
            state.SkipWithError("not every file was copied");
        state.ResumeTiming();
    }
    // The gap is the maximum and the ticks are the sum over all iterations. A gap of 0 together
    // with 0 ticks means that the timer never fired, not that the window was quick.
    state.counters["longest_tick_gap_ms"] = worst_gap_ms;
    state.counters["ticks"] = static_cast<double>(ticks);
    state.SetBytesProcessed(static_cast<int64_t>(kFileBytes) * kFiles * state.iterations());
}
// Wall-clock time is what the user waits for; CPU time would leave out waiting for the disk.
BENCHMARK(BM_ExportAudioCommand)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_CopyWithoutWindow(benchmark::State& state) {
    make_music();
    const std::string target = kRoot + "/plain";
    // Planned once and outside the loop, so the timed part is the copying alone, on this thread.
    const djv::AudioExportPlan plan = djv::plan_audio_export(gig());
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(target);
        fs::create_directories(target);
        state.ResumeTiming();
        const djv::AudioCopyResult result = djv::copy_audio_files(plan.copies, target);
        if (result.copied != static_cast<std::size_t>(kFiles)) state.SkipWithError("not every file was copied");
    }
    state.SetBytesProcessed(static_cast<int64_t>(kFileBytes) * kFiles * state.iterations());
}
BENCHMARK(BM_CopyWithoutWindow)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    // A platform chosen by the caller is kept. The default lets the benchmark run without a
    // display and must be set before QApplication, which picks its platform plugin when
    // constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Widgets need a living QApplication, so it is made before the benchmarks run. It also takes
    // its own options out of argv before the benchmark library reads the rest.
    QApplication qt(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
