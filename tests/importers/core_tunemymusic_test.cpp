// TuneMyMusic: share ids, the share service's answer and the share page.

#include "importers/core/text_scan.h"
#include "importers/core/tunemymusic.h"

#include <gtest/gtest.h>

namespace djv {
namespace {

// The prefix "http" is enough to count as having a scheme, which is why "httpfoo" is left
// unchanged.
TEST(TuneMyMusicLink, SchemeAndShareId) {
    EXPECT_EQ(complete_tunemymusic_link("www.tunemymusic.com/share/AbC123"),
              "https://www.tunemymusic.com/share/AbC123");
    EXPECT_EQ(complete_tunemymusic_link("http://x"), "http://x");
    EXPECT_EQ(complete_tunemymusic_link("httpfoo"), "httpfoo");
    // The id stops at the question mark, so the query is not part of it.
    EXPECT_EQ(tunemymusic_share_id("https://www.tunemymusic.com/share/AbC123?utm=1"), "AbC123");
    // A hyphen cannot start an id, so the first "/share/" gives nothing and the search moves on to
    // the second, which yields "Z9".
    EXPECT_EQ(tunemymusic_share_id("https://x/share/-/share/Z9"), "Z9");
    EXPECT_EQ(tunemymusic_share_id("https://www.tunemymusic.com/transfer"), std::nullopt);
}

// Artist and title are joined with " - ", and stray hyphens and spaces are then trimmed from the
// ends of the joined line. An empty artist therefore leaves "Song", and "-Hyphen Band-" with
// "Title -" becomes "Hyphen Band- - Title", its inner hyphen kept. A track with neither part gives
// no line. After JSON decoding, HTML references and the backslashes still standing before quotes
// are resolved as well.
TEST(TuneMyMusicShare, LinesFromTheTracks) {
    const ShareAnswer answer = tunemymusic_share_lines(R"({"Name":"Wedding","Tracks":[
        {"Artist":"Tom &amp; Jerry","Title":"Don&#39;t Stop","Album":"x"},
        {"Artist":"","Title":"Song"},
        {"Artist":"Artist","Title":""},
        {"Title":""},
        {"Artist":"-Hyphen Band-","Title":"Title -"},
        {"Artist":"Say \\\"Hi\\\"","Title":"There"}
    ]})");
    EXPECT_TRUE(answer.error.empty()) << answer.error;
    EXPECT_EQ(answer.lines, (std::vector<std::string>{"Tom & Jerry - Don't Stop", "Song", "Artist",
                                                      "Hyphen Band- - Title", "Say \"Hi\" - There"}));
    // A missing "Tracks" member is an empty list, not an error; a "Tracks" member of the wrong
    // type is an error, as the next test shows.
    EXPECT_TRUE(tunemymusic_share_lines(R"({"Name":"no tracks"})").lines.empty());
    EXPECT_TRUE(tunemymusic_share_lines(R"({"Name":"no tracks"})").error.empty());
}

// Reading stops at the first malformed track. Here the fourth has the number 5 as its artist, so
// three lines are returned together with an error, and a caller has to look at both.
TEST(TuneMyMusicShare, FailuresKeepWhatWasReadBefore) {
    const ShareAnswer cut = tunemymusic_share_lines(
        R"({"Tracks":[{"Artist":"A","Title":"1"},{"Artist":"B","Title":"2"},{"Artist":"C","Title":"3"},{"Artist":5,"Title":"4"}]})");
    EXPECT_EQ(cut.lines, (std::vector<std::string>{"A - 1", "B - 2", "C - 3"}));
    EXPECT_FALSE(cut.error.empty());
    // None of these has a usable track before the fault, so lines stay empty. The last one is
    // well-formed JSON except for a byte that is not valid UTF-8.
    for (const char* bad :
         {"", "[1]", "{\"Tracks\":{}}", "{\"Tracks\":[1]}", "not json", "{\"Tracks\":[{\"Artist\":\"\xFF\"}]}"}) {
        const ShareAnswer answer = tunemymusic_share_lines(bad);
        EXPECT_TRUE(answer.lines.empty()) << bad;
        EXPECT_FALSE(answer.error.empty()) << bad;
    }
}

// Pairs with the artist first are collected before pairs with the title first, so "Second - First"
// comes last although it opens the list. Keys match in any case, and the paragraph after the
// script is ignored once the embedded data has given lines.
TEST(TuneMyMusicPage, EmbeddedDataInBothKeyOrders) {
    const std::string page =
        "<html><script id=\"__NEXT_DATA__\" type=\"application/json\">{\"props\":{\"tracks\":["
        "{\"title\":\"First\",\"artist\":\"Second\"},{\"artist\":\"Simon \\u0026 Garfunkel\",\"title\":\"Cecilia\"},"
        "{\"ARTIST\":\"Queen\",\"Title\":\"Don\\u0027t Stop Me Now\"}]}}</script>"
        "<p>Page - text that is not read</p></html>";
    EXPECT_EQ(tunemymusic_page_lines(page),
              (std::vector<std::string>{"Simon & Garfunkel - Cecilia", "Queen - Don't Stop Me Now", "Second - First"}));
}

// Each source is tried when the ones before it gave nothing. In the first page the empty "artist"
// after "Shout" is passed over in favour of "ARTIST", and "Alone" finds no partner because
// "Nobody" is on the next line. In the page text "A - B" is too short with 5 characters, the
// repeated "Robyn - Honey" is returned once, and "TUNEMYMUSIC" stays because the name is matched
// with its case.
TEST(TuneMyMusicPage, LoosePatternThenWholePagePairsThenText) {
    // Embedded data across lines is not read; the loose pattern finds the
    // nearest artist (or artistName) after each title on its line.
    EXPECT_EQ(tunemymusic_page_lines("<script id=\"__NEXT_DATA__\" type=\"application/json\">{\"a\":\n1}</script>"
                                     "{\"title\":\"Halo\",\"album\":\"x\",\"artistName\":\"Beyonce\"}"
                                     "{\"Title\":\"Shout\",\"artist\":\"\",\"ARTIST\":\"Isley Brothers\"}\n"
                                     "{\"title\":\"Alone\"}\n{\"artist\":\"Nobody\"}"),
              (std::vector<std::string>{"Beyonce - Halo", "Isley Brothers - Shout"}));
    // Only the way from the title to the artist member keeps to one line.
    EXPECT_EQ(tunemymusic_page_lines("{\"title\":\"Halo\",\"album\":\"x\",\"artist\":\"Beyon\nce\"}"),
              std::vector<std::string>{"Beyon\nce - Halo"});
    // The loose pattern takes its captures as they are...
    EXPECT_EQ(tunemymusic_page_lines("{\"Title\":\"no\"} {\"Artist\":\"AC\\u0026DC\"}"),
              std::vector<std::string>{"AC\\u0026DC - no"});
    // ...and where it finds nothing, the pairs of the whole page are unescaped.
    EXPECT_EQ(tunemymusic_page_lines("x {\"Artist\":\"AC\\u0026DC\",\"Title\":\"T.N.T.\"}"),
              std::vector<std::string>{"AC&DC - T.N.T."});
    // Page text: no braces, no "TuneMyMusic", 6 to 99 characters.
    EXPECT_EQ(tunemymusic_page_lines("<li>Robyn - Honey</li><li>TuneMyMusic - Share</li><li>TUNEMYMUSIC - Share</li>"
                                     "<li>{x} - y z</li><li>A - B</li><li>Robyn - Honey</li>"),
              (std::vector<std::string>{"Robyn - Honey", "TUNEMYMUSIC - Share"}));
    EXPECT_TRUE(tunemymusic_page_lines("<html>nothing</html>").empty());
}

// Artists run from A0 to A999, so 200,000 tracks hold 1,000 different lines. The first count shows
// that the share reader keeps repeats; removing them is the work of distinct_in_order.
TEST(TuneMyMusicShare, AHugeAnswerIsReadInLinearTime) {
    std::string body = "{\"Tracks\":[";
    for (int i = 0; i < 200'000; ++i)
        body += std::string(i ? "," : "") + "{\"Artist\":\"A" + std::to_string(i % 1000) + "\",\"Title\":\"T\"}";
    body += "]}";
    const ShareAnswer answer = tunemymusic_share_lines(body);
    EXPECT_EQ(answer.lines.size(), 200'000u);
    EXPECT_EQ(distinct_in_order(answer.lines).size(), 1000u);
}

// No time is measured: a search that rescans the rest of the page from each match would show up as
// a test that hardly ends.
TEST(TuneMyMusicPage, HostilePagesEndQuickly) {
    // About 417,000 titles on a single line and no artist, so a search from each title could run
    // to the end of the page.
    std::string titles;
    while (titles.size() < 5'000'000) titles += "\"title\":\"x\",";
    EXPECT_EQ(tunemymusic_page_lines(titles).size(), 0u);
    // Each pair breaks off inside its second key, so the match fails just before it would be
    // complete.
    std::string pairs;
    while (pairs.size() < 5'000'000) pairs += "\"Artist\":\"a\",\"Titl";
    EXPECT_TRUE(tunemymusic_page_lines(pairs).empty());
    // Each opening tag is followed by a line break and never closed, so no block of embedded data
    // can be read.
    std::string next;
    while (next.size() < 5'000'000) next += "<script id=\"__NEXT_DATA__\" type=\"application/json\">{\n";
    EXPECT_TRUE(tunemymusic_page_lines(next).empty());
}

}  // namespace
}  // namespace djv
