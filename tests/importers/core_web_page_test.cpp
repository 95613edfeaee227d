// Streaming service pages: JSON-LD track lists, Open Graph titles, page text.

#include "importers/core/web_page.h"

#include <gtest/gtest.h>

namespace djv {
namespace {

// Contains the domain that the tests pass as third argument, which is what turns on the JSON-LD
// reading.
const std::string kApple = "https://music.apple.com/us/playlist/wedding/pl.123";

std::string ld(const std::string& json) { return "<script type=\"application/ld+json\">" + json + "</script>"; }

// A block that cannot be parsed is skipped and the blocks after it are still read. Within a list,
// a string item or a track without a name or artist is passed over, but a value of the wrong type
// ends that block: {"name":5} keeps "First - Kept" and loses the track after it. With several
// artists the first is used, so JAY-Z does not appear, and the second "Shout" is dropped as a
// repeat.
TEST(WebPage, JsonLdTrackListsOfApplePages) {
    const std::string page =
        "<html><head>" + ld("{\"@type\": \"MusicPlaylist\", \"track\": [") /* broken: never closed */ +
        ld(R"({"@type":"MusicPlaylist","name":"Wedding","track":[
            {"@type":"MusicRecording","name":"Crazy in Love","byArtist":[{"name":"Beyonc&eacute;"},{"name":"JAY-Z"}]},
            {"name":"Shout","byArtist":{"@type":"MusicGroup","name":"The Isley Brothers"}},
            {"name":"No Artist"},
            {"name":"","byArtist":{"name":"Nobody"}},
            "not an object",
            {"name":"Rock &amp; Roll","byArtist":{"name":"Led Zeppelin"}},
            {"name":"Shout","byArtist":{"name":"The Isley Brothers"}}
        ]})") +
        ld(R"({"track":[{"name":"Kept","byArtist":{"name":"First"}},{"name":5},{"name":"Lost","byArtist":{"name":"After"}}]})") +
        ld(R"({"track":[{"name":"Bad","byArtist":["x"]}]})") + ld(R"({"track":{"name":"not a list"}})") + ld("[1,2]") +
        "<meta property=\"og:title\" content=\"Wedding - Playlist - Apple Music\"></head></html>";
    const std::vector<std::string> expected = {"Beyonc\xC3\xA9 - Crazy in Love", "The Isley Brothers - Shout",
                                               "Led Zeppelin - Rock & Roll", "First - Kept"};
    EXPECT_EQ(extract_web_playlist_lines(page, kApple, "music.apple.com"), expected);
    // Another service, or the domain in capitals: no JSON-LD; the Open Graph title instead.
    EXPECT_EQ(extract_web_playlist_lines(page, "https://MUSIC.APPLE.COM/us/playlist/x", "music.apple.com"),
              std::vector<std::string>{"Wedding - Playlist - Apple Music"});
    // The page is the same one, so the different result comes from the address alone.
    EXPECT_EQ(extract_web_playlist_lines(page, "https://www.deezer.com/playlist/1", "music.apple.com"),
              std::vector<std::string>{"Wedding - Playlist - Apple Music"});
}

// The pattern wants exactly one space between the attributes, so "Two - Spaces" is not found.
// Empty titles and titles without " - " are left out, while a line break inside the content is
// kept.
TEST(WebPage, OpenGraphTitles) {
    EXPECT_EQ(
        open_graph_lines(
            "<meta property=\"og:title\" content=\"\"><meta property=\"og:title\" content=\"Rock &amp; Roll - Mix\">"
            "<meta property=\"og:title\" content=\"No separator\">"
            "<meta property=\"og:title\"  content=\"Two - Spaces\">"
            "<meta property=\"og:title\" content=\"Multi\nLine - Title\">"),
        (std::vector<std::string>{"Rock & Roll - Mix", "Multi\nLine - Title"}));
    EXPECT_TRUE(open_graph_lines("property=\"og:title\" content=\"never closed - x").empty());
}

// Pieces must have 6 to 99 characters. "A - B" has 5 and "AB - C" has 6; 96 letters plus " - z"
// make 100 and are refused, 95 make 99 and pass. Notices about JavaScript, cookies and signing in
// are dropped in either case. Script source counts as text, and "<>" is not taken for a tag.
TEST(WebPage, PageTextKeepsRequestLikePieces) {
    const std::string page =
        "<html><body><div>A - B</div><div>AB - C</div><li> Earth, Wind &amp; Fire - September </li>"
        "<p>" +
        std::string(96, 'x') + " - z</p><p>" + std::string(95, 'y') +
        " - z</p><p>Please enable JavaScript - thanks</p>"
        "<p>Accept Cookies - now</p><p>SIGN IN - to listen</p><script>var t = 'Artist - Song';</script>"
        "<p>a<>b - cdef</p><p>AB - C</p></body></html>";
    const std::string ninety_nine = std::string(95, 'y') + " - z";
    // The second "AB - C" is still here; the full extraction below removes it.
    EXPECT_EQ(page_text_lines(page), (std::vector<std::string>{"AB - C", "Earth, Wind & Fire - September", ninety_nine,
                                                               "var t = 'Artist - Song';", "a<>b - cdef", "AB - C"}));
    EXPECT_EQ(extract_web_playlist_lines(page, "https://tidal.com/playlist/x", "music.apple.com"),
              (std::vector<std::string>{"AB - C", "Earth, Wind & Fire - September", ninety_nine,
                                        "var t = 'Artist - Song';", "a<>b - cdef"}));
    EXPECT_TRUE(
        extract_web_playlist_lines("<html><body>Nothing here</body></html>", kApple, "music.apple.com").empty());
}

// Each input is about 5 MB or deeply nested, and a correct result is an empty list reached without
// long rescans.
TEST(WebPage, HostilePagesEndQuickly) {
    EXPECT_TRUE(extract_web_playlist_lines(std::string(5'000'000, '<'), kApple, "music.apple.com").empty());
    // Blocks open again and again without a closing tag, so a search for the end from each one
    // would cross the whole rest of the page.
    std::string blocks;
    while (blocks.size() < 5'000'000) blocks += "<script type=\"application/ld+json\">{\"track\":[";
    EXPECT_TRUE(extract_web_playlist_lines(blocks, kApple, "music.apple.com").empty());
    std::string og;
    while (og.size() < 5'000'000) og += "property=\"og:title\" content=\"\"";
    EXPECT_TRUE(open_graph_lines(og).empty());
    // The brackets balance, so this block is closed properly and the depth itself is the test: a
    // parser that recursed once per level could exhaust the stack.
    std::string deep = ld(std::string(100'000, '[') + std::string(100'000, ']'));
    EXPECT_TRUE(json_ld_track_lines(deep).empty());
}

}  // namespace
}  // namespace djv
