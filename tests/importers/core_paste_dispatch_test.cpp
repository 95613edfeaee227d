/*
 * Checks how pasted text is cut into lines and how each line is either routed to an importer, kept
 * as a request or skipped. A table of lines drives one parameterized test, while separate tests
 * cover the splitting, the PDF rule and the shortening of audio paths. The classifier takes its
 * file check and its Windows flag as arguments, so a test can set both without depending on the
 * machine it runs on.
 */
#include "importers/core/paste_dispatch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace djv {
namespace {

// Makes the classifier see an empty disk, so a row's result cannot change with the files present.
// This is why "party.pdf" in the table comes out as a request.
const auto kNothingExists = [](const std::string&) { return false; };

struct RouteCase {
    const char* line;
    PasteAction action;
    const char* text;  // what the operation receives
};

class PasteRouting : public ::testing::TestWithParam<RouteCase> {};

// The expected text equals the input line except for audio paths. "/Users/dj/Music/Song Name.flac"
// is reduced to "Song Name", while "Song Name.mp3" has no directory and keeps its extension.
TEST_P(PasteRouting, FirstFittingRuleGetsTheWholeLine) {
    const RouteCase& c = GetParam();
    const PasteStep step = classify_paste_line(c.line, kNothingExists, /*windows_paths=*/false);
    EXPECT_EQ(step.action, c.action) << c.line;
    EXPECT_EQ(step.text, c.text) << c.line;
}

// The order of the rules shows in the row that holds both a Spotify and a TuneMyMusic address:
// Spotify wins. "AC/DC - Thunderstruck" has a slash but no audio extension, so it must not be cut
// to "DC - Thunderstruck".
INSTANTIATE_TEST_SUITE_P(
    Rules, PasteRouting,
    ::testing::Values(
        RouteCase{"https://www.youtube.com/playlist?list=PL1", PasteAction::youtube,
                  "https://www.youtube.com/playlist?list=PL1"},
        RouteCase{"Check this: https://youtu.be/abc", PasteAction::youtube, "Check this: https://youtu.be/abc"},
        RouteCase{"HTTPS://WWW.YOUTUBE.COM/PLAYLIST?LIST=X", PasteAction::youtube,
                  "HTTPS://WWW.YOUTUBE.COM/PLAYLIST?LIST=X"},
        // A watch link is not a playlist: it is a request line.
        RouteCase{"https://www.youtube.com/watch?v=1", PasteAction::request, "https://www.youtube.com/watch?v=1"},
        RouteCase{"https://open.spotify.com/playlist/37i9", PasteAction::spotify,
                  "https://open.spotify.com/playlist/37i9"},
        RouteCase{"spotify:playlist:37i9", PasteAction::spotify, "spotify:playlist:37i9"},
        // Spotify's test is case-sensitive; the upper-case host falls through.
        RouteCase{"https://OPEN.SPOTIFY.COM/playlist/1", PasteAction::request, "https://OPEN.SPOTIFY.COM/playlist/1"},
        RouteCase{"https://open.spotify.com/x https://www.tunemymusic.com/share/y", PasteAction::spotify,
                  "https://open.spotify.com/x https://www.tunemymusic.com/share/y"},
        RouteCase{"https://www.TuneMyMusic.com/share/abc", PasteAction::tunemymusic,
                  "https://www.TuneMyMusic.com/share/abc"},
        RouteCase{"https://music.apple.com/us/playlist/x", PasteAction::web_page,
                  "https://music.apple.com/us/playlist/x"},
        RouteCase{"https://www.deezer.com/playlist/1", PasteAction::web_page, "https://www.deezer.com/playlist/1"},
        RouteCase{"https://music.amazon.de/playlists/1", PasteAction::web_page, "https://music.amazon.de/playlists/1"},
        RouteCase{"https://tidal.com/browse/playlist/1", PasteAction::web_page, "https://tidal.com/browse/playlist/1"},
        RouteCase{"https://SOUNDCLOUD.com/a/sets/b", PasteAction::web_page, "https://SOUNDCLOUD.com/a/sets/b"},
        RouteCase{"party.pdf", PasteAction::request, "party.pdf"}, RouteCase{"#EXTM3U", PasteAction::skip, "#EXTM3U"},
        RouteCase{"#EXTINF:215,Artist - Title", PasteAction::skip, "#EXTINF:215,Artist - Title"},
        RouteCase{"#extinf:215,lower case", PasteAction::request, "#extinf:215,lower case"},
        RouteCase{"/Users/dj/Music/Song Name.flac", PasteAction::request, "Song Name"},
        RouteCase{"../crate/Track One.AIFF", PasteAction::request, "Track One"},
        RouteCase{"/Volumes/USB/Track Two.aif", PasteAction::request, "Track Two"},
        RouteCase{"Song Name.mp3", PasteAction::request, "Song Name.mp3"},
        RouteCase{"AC/DC - Thunderstruck", PasteAction::request, "AC/DC - Thunderstruck"},
        RouteCase{"3. Let It Go", PasteAction::request, "3. Let It Go"}));

// Splitting does not judge content: "#EXTM3U" survives here and is turned into a skip later by the
// classifier. The "\r" of a Windows line ending goes with the other outer white space, while the
// spaces inside "3. Let It Go" stay.
TEST(PasteDispatch, LinesAreStrippedAndBlankOnesDropped) {
    EXPECT_EQ(paste_lines("  3. Let It Go  \r\n\n \t\n#EXTM3U\r\nB"),
              (std::vector<std::string>{"3. Let It Go", "#EXTM3U", "B"}));
    EXPECT_TRUE(paste_lines("").empty());
    EXPECT_TRUE(paste_lines("\n\n  \n").empty());
    // Unicode white space counts too.
    EXPECT_EQ(paste_lines("\u00a0\u2003Song\u3000"), (std::vector<std::string>{"Song"}));
}

// Needs a real file, because the PDF rule asks the predicate as well as looking at the extension.
// The capital ".PDF" shows that the extension is matched in either case.
TEST(PasteDispatch, ExistingPdfGoesToThePdfReader) {
    const auto dir = std::filesystem::temp_directory_path() / "djv_paste_pdf";
    std::filesystem::create_directories(dir);
    const auto pdf = dir / "Client Requests.PDF";
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before the classifier asks for it.
    std::ofstream(pdf) << "%PDF-1.4";
    const auto exists = [](const std::string& p) { return std::filesystem::exists(p); };
    const PasteStep step = classify_paste_line(pdf.string(), exists, false);
    EXPECT_EQ(step.action, PasteAction::pdf);
    EXPECT_EQ(step.text, pdf.string());
    // A PDF path that names nothing is a request as typed.
    EXPECT_EQ(classify_paste_line((dir / "gone.pdf").string(), exists, false).action, PasteAction::request);
    // The checks above are EXPECT, not ASSERT, so a failed one still lets the test reach this
    // cleanup.
    std::filesystem::remove_all(dir);
}

// With the flag set, the cut falls after the last separator of either kind:
// "C:/Music/sub\Song.wav" gives "Song". Without it the backslashes are ordinary characters, so the
// directories stay and just ".MP3" goes.
TEST(PasteDispatch, BackslashIsASeparatorOnlyOnWindows) {
    EXPECT_EQ(reduce_audio_path("C:\\Music\\Artist - Title.MP3", true), "Artist - Title");
    EXPECT_EQ(reduce_audio_path("C:\\Music\\Artist - Title.MP3", false), "C:\\Music\\Artist - Title");
    EXPECT_EQ(reduce_audio_path("C:/Music/sub\\Song.wav", true), "Song");
    // The last extension decides. ".txt" is not audio, so the path comes back whole, directories
    // included.
    EXPECT_EQ(reduce_audio_path("/music/Song.m4a.txt", false), "/music/Song.m4a.txt");
}

}  // namespace
}  // namespace djv
