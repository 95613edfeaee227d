// Settings file speed with a very long list of online search sources: the
// reading that every start of the program does, and the writing that every
// change in the sources editor does.

#include "base/settings.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kManySources = 200000;  // about 57 MB of settings file

std::string padded(int i) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%06d", i);
    return digits;
}

// A settings file as the program writes it, with `count` sources of the
// size a record pool's search address has.
std::string settings_file_text(int count) {
    std::string text = R"({"spotify_client_id": "4f1c0ad2b37e4c9a8d5e6f7a8b9c0d1e", "spotify_client_secret": "", )"
                       R"("spotify_refresh_token": "", "custom_sources": {)";
    for (int i = 0; i < count; ++i) {
        const std::string n = padded(i);
        if (i > 0) text += ", ";
        text += "\"Record Pool " + n + " (Private Promo Mirror, Extended)\": ";
        text += "\"https://pool-" + n +
                ".music-search.example.com/api/v2/search/tracks?query={q}&format=mp3&bitrate=320"
                "&sort=relevance&region=eu-west&client=djvantorel&page=1&per_page=50"
                "&include=artist,title,bpm,key,genre,label,remix&lang=en\"";
    }
    text += "}}";
    return text;
}

void BM_SettingsFromText(benchmark::State& state) {
    const std::string text = settings_file_text(static_cast<int>(state.range(0)));
    std::size_t sources = 0;
    for (auto _ : state) {
        auto record = djv::settings_from_text(text);
        if (!record) {
            state.SkipWithError("the settings text was refused");
            return;
        }
        sources = (*record)[djv::kCustomSources].size();
        benchmark::DoNotOptimize(record);
    }
    state.counters["file_MB"] = static_cast<double>(text.size()) / 1e6;
    state.counters["sources"] = static_cast<double>(sources);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_SettingsFromText)->Arg(20000)->Arg(kManySources)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SettingsToText(benchmark::State& state) {
    const auto record = djv::settings_from_text(settings_file_text(static_cast<int>(state.range(0))));
    if (!record) {
        state.SkipWithError("the settings text was refused");
        return;
    }
    std::size_t size = 0;
    for (auto _ : state) {
        const std::string text = djv::settings_to_text(*record);
        size = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["file_MB"] = static_cast<double>(size) / 1e6;
}
BENCHMARK(BM_SettingsToText)->Arg(kManySources)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
