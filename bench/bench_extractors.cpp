// The page and file readers on the worst inputs we know of: each must take
// time roughly linear in the input. Reports bytes per second for every
// reader on 5 MB of hostile input (a page of renderer keys without titles,
// of "<", of unterminated blocks...), next to a well-formed page of the same
// size for comparison.

#include "importers/core/csv_import.h"
#include "importers/core/text_scan.h"
#include "importers/core/tunemymusic.h"
#include "importers/core/web_page.h"
#include "importers/core/youtube_page.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

namespace {

constexpr std::size_t kSize = 5'000'000;

// Appends whole units until kSize is reached, so the text may run over by less than one unit: the
// 12-byte "title":"x", is repeated 416,667 times and gives 5,000,004 bytes. The reserve covers
// that overrun. The unit must not be empty, or the loop never ends.
std::string repeat(const std::string& unit) {
    std::string text;
    text.reserve(kSize + unit.size());
    while (text.size() < kSize) text += unit;
    return text;
}

// The rate uses the real input size, since not every case is exactly kSize long. "lines" is the
// result of the last call and shows whether a reader found anything in the input, which helps to
// tell a fast reader from one that gave up early.
void run(benchmark::State& state, const std::string& input,
         const std::function<std::size_t(const std::string&)>& read) {
    std::size_t found = 0;
    for (auto _ : state) benchmark::DoNotOptimize(found = read(input));
    state.SetBytesProcessed(static_cast<int64_t>(input.size()) * state.iterations());
    state.counters["lines"] = static_cast<double>(found);
}

// Each reader is reduced to a count so that run() can take them all. Freeing the result is part of
// the timed call.
const auto youtube = [](const std::string& page) { return djv::extract_youtube_titles(page).size(); };
// Address and host stay fixed, so the cases differ only in the page text.
const auto web = [](const std::string& page) {
    return djv::extract_web_playlist_lines(page, "https://music.apple.com/us/playlist/x", "music.apple.com").size();
};
const auto tunemymusic = [](const std::string& page) { return djv::tunemymusic_page_lines(page).size(); };
const auto csv = [](const std::string& file) { return djv::csv_request_lines(file).lines.size(); };

void BM_YouTubeRealShape(benchmark::State& s) {
    run(s,
        repeat("{\"playlistVideoRenderer\":{\"videoId\":\"abc\",\"title\":{\"runs\":[{\"text\":\"Artist - "
               "Song\"}]},\"x\":1}},"),
        youtube);
}
// About 65,000 keys of 77 bytes each. A search for the title that ran from each key to the end of
// the page would read 2.5 MB on average every time.
void BM_YouTubeKeysWithoutTitles(benchmark::State& s) {
    run(s, repeat("\"playlistVideoRenderer\":{\"videoId\":\"aaaaaaaaaaa\",\"index\":{\"simpleText\":\"1\"}},"),
        youtube);
}
// The quote that opens the next unit ends the string "abc", but no brace or bracket is ever
// closed: nesting grows by four levels per unit.
void BM_YouTubeTitlesNeverClosed(benchmark::State& s) {
    run(s, repeat("\"playlistVideoRenderer\":{\"title\":{\"runs\":[{\"text\":\"abc"), youtube);
}
// 24 bytes per unit, so some 208,000 lockups, each opening two levels. A key with a colon directly
// inside an array is not valid JSON, so a strict parse of any lockup fails at the next one.
void BM_YouTubeLockupsNeverClosed(benchmark::State& s) { run(s, repeat("\"lockupViewModel\":{\"a\":["), youtube); }
// The same failure with spaces and line breaks around the punctuation, which a search for the
// compact spelling would miss. Here a complete title comes before the part that breaks.
void BM_YouTubeLockupsIndentedNeverClosed(benchmark::State& s) {
    run(s,
        repeat("\"lockupViewModel\" : {\n  \"metadata\" : {\n    \"lockupMetadataViewModel\" : {\n"
               "      \"title\" : {\"content\" : \"x\"},\n      \"rows\" : [\n"),
        youtube);
}
// Lockups that deepen slowly: a reader that started again at every lockup
// inside one that failed would read each stretch of the page hundreds of times.
void BM_YouTubeLockupsLongNeverClosed(benchmark::State& s) {
    // 4,080 bytes per unit make 1,226 lockups, each lying inside the one before. The nesting is
    // valid JSON up to the end of the input, so a parse from any of them fails only there.
    run(s,
        repeat("{\"lockupViewModel\":{\"contentType\":\"LOCKUP_CONTENT_TYPE_VIDEO\",\"pad\":\"" +
               std::string(4000, 'p') + "\",\"items\":["),
        youtube);
}
// Well-formed lockups, laid out with indentation as pages and tools write them.
void BM_YouTubeLockupsIndented(benchmark::State& s) {
    // The overlay's "3:40" is a text that comes before the title and is not one. The title holds
    // the JSON escape for "&", so it has to be decoded as well as found.
    run(s,
        repeat("{\n  \"lockupViewModel\": {\n    \"contentImage\": {\"thumbnailViewModel\": {\"overlays\": [{\"text\": "
               "\"3:40\"}]}},\n"
               "    \"metadata\": {\n      \"lockupMetadataViewModel\": {\n        \"title\": {\n"
               "          \"content\": \"Artist - Song \\u0026 More\"\n        }\n      }\n    },\n"
               "    \"contentId\": \"abc\",\n    \"contentType\": \"LOCKUP_CONTENT_TYPE_VIDEO\"\n  }\n},\n"),
        youtube);
}
// Every byte could open a tag and no ">" ever follows.
void BM_WebAngleBrackets(benchmark::State& s) { run(s, std::string(kSize, '<'), web); }
void BM_WebJsonLdNeverClosed(benchmark::State& s) {
    // Each unit opens another script block, and there is no closing tag anywhere to stop a search
    // for one.
    run(s, repeat("<script type=\"application/ld+json\">{\"track\":["), web);
}
// Some 167,000 properties that all match by name but carry an empty value, so a reader that goes
// on to the next match goes through them all.
void BM_WebEmptyOpenGraph(benchmark::State& s) { run(s, repeat("property=\"og:title\" content=\"\""), web); }
// No artist occurs anywhere, so looking for a title's partner without a limit would run to the end
// of the input each time.
void BM_TuneMyMusicTitlesWithoutArtists(benchmark::State& s) { run(s, repeat("\"title\":\"x\","), tunemymusic); }
// The second key is cut to "Titl" by the quote of the next unit, so each pair fails only at its
// last letter.
void BM_TuneMyMusicBrokenPairs(benchmark::State& s) { run(s, repeat("\"Artist\":\"a\",\"Titl"), tunemymusic); }
void BM_TuneMyMusicDataNeverClosed(benchmark::State& s) {
    run(s, repeat("<script id=\"__NEXT_DATA__\" type=\"application/json\">{\n"), tunemymusic);
}
void BM_Csv100kRows(benchmark::State& s) {
    // The title is quoted because it contains a comma: row 7 is Artist 7,"Song, 7" and has two
    // fields. The file is about 2.7 MB, so compare it with the other cases by rate and not by
    // time.
    std::string file = "Artist,Song\n";
    for (int i = 0; i < 100'000; ++i) file += "Artist " + std::to_string(i) + ",\"Song, " + std::to_string(i) + "\"\n";
    run(s, file, csv);
}
void BM_CsvWideHeaderBlankRows(benchmark::State& s) {
    std::string file;
    // 100,000 named columns take 500,000 bytes, and the rest is about 4.5 million blank rows. A
    // reader that went over every column for each blank row would take some 450 billion steps.
    for (int i = 0; i < 100'000; ++i) file += "SONG,";
    run(s, file + "\n" + std::string(kSize - file.size(), '\n'), csv);
}
void BM_TuneMyMusicShare200kTracks(benchmark::State& s) {
    std::string body = "{\"Tracks\":[";
    for (int i = 0; i < 200'000; ++i) body += std::string(i ? "," : "") + "{\"Artist\":\"A\",\"Title\":\"T\"}";
    // Includes the removal of duplicates. All 200,000 tracks are the same, so "lines" counts what
    // is left after it.
    run(s, body + "]}",
        [](const std::string& b) { return djv::distinct_in_order(djv::tunemymusic_share_lines(b).lines).size(); });
}
// The quote opens in the first data row and never closes, so all commas and line ends after it
// belong to one field.
void BM_CsvUnterminatedQuote(benchmark::State& s) { run(s, "Artist,Song\nA,\"" + repeat("x,y\n"), csv); }

BENCHMARK(BM_YouTubeRealShape)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YouTubeKeysWithoutTitles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YouTubeTitlesNeverClosed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YouTubeLockupsNeverClosed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YouTubeLockupsIndentedNeverClosed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YouTubeLockupsLongNeverClosed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_YouTubeLockupsIndented)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WebAngleBrackets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WebJsonLdNeverClosed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WebEmptyOpenGraph)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TuneMyMusicTitlesWithoutArtists)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TuneMyMusicBrokenPairs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TuneMyMusicDataNeverClosed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Csv100kRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvUnterminatedQuote)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvWideHeaderBlankRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TuneMyMusicShare200kTracks)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
