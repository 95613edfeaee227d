// YouTube playlist pages: titles from the embedded entry data.

#include "importers/core/youtube_page.h"

#include <gtest/gtest.h>

#include <string>

namespace djv {
namespace {

std::string entry(const std::string& title, const std::string& id = "x") {
    return "{\"playlistVideoRenderer\":{\"videoId\":\"" + id +
           "\",\"thumbnail\":{\"thumbnails\":[{\"url\":\"u\"}]},"
           "\"title\":{\"runs\":[{\"text\":\"" +
           title + "\"}],\"accessibility\":{}},\"index\":{\"simpleText\":\"1\"}}}";
}

// The head carries a title of its own, "Mix - YouTube", which must not turn up among the results.
std::string page_of(const std::vector<std::string>& entries) {
    std::string page =
        "<html><head><title>Mix - YouTube</title></head><body><script>var ytInitialData = {\"contents\":"
        "{\"playlistVideoListRenderer\":{\"contents\":[";
    // A comma goes before each entry but the first, which keeps the list valid JSON.
    for (std::size_t i = 0; i < entries.size(); ++i) page += (i ? "," : "") + entries[i];
    return page + "]}}};</script></body></html>";
}

// Surrounds the title with decoys: a badge with the text "3:40" and a channel name stored under
// the same key, "content". The type comes after the metadata, so an item cannot be judged until
// its end has been read.
std::string lockup(const std::string& title, const char* type = "LOCKUP_CONTENT_TYPE_VIDEO") {
    return std::string(
               "{\"lockupViewModel\":{\"contentImage\":{\"thumbnailViewModel\":{\"overlays\":[{\"badges\":[{\"text\":"
               "\"3:40\"}]}]}},"
               "\"metadata\":{\"lockupMetadataViewModel\":{\"title\":{\"content\":\"") +
           title +
           "\"},\"metadata\":{\"contentMetadataViewModel\":{\"metadataRows\":[{\"metadataParts\":[{\"text\":{"
           "\"content\":\"Channel\"}}]}]}}}},"
           "\"contentId\":\"abc\",\"contentType\":\"" +
           type + "\",\"rendererContext\":{}}}";
}

TEST(YouTubePage, TitlesInPageOrderUnescapedFilteredAndOnce) {
    const std::string page = page_of({
        entry("Queen - \\\"Bohemian\\\" Rhapsody"),
        entry("Simon \\u0026 Garfunkel - Mrs. Robinson"),
        entry("Don\\u0027t Stop Me Now \\\\n \\u00e9"),
        entry("[Private Video]"),
        entry("Deleted video"),
        entry("Private video (remastered)"),
        entry("Simon \\u0026 Garfunkel - Mrs. Robinson"),
        entry("simon \\u0026 garfunkel - mrs. robinson"),
    });
    EXPECT_EQ(extract_youtube_titles(page),
              (std::vector<std::string>{"Queen - \"Bohemian\" Rhapsody", "Simon & Garfunkel - Mrs. Robinson",
                                        "Don't Stop Me Now \\\\n \\u00e9", "Private video (remastered)",
                                        "simon & garfunkel - mrs. robinson"}));
}

TEST(YouTubePage, TheNearestTitleOnTheSameLineCounts) {
    // A renderer whose title lies past a line break yields nothing; the
    // match that follows is still found.
    EXPECT_EQ(extract_youtube_titles("\"playlistVideoRenderer\":{\"a\":1}\n" + entry("Song A")),
              std::vector<std::string>{"Song A"});
    // A raw line break inside the title itself also prevents the match, so no half title is
    // returned.
    EXPECT_TRUE(
        extract_youtube_titles("\"playlistVideoRenderer\":{\"title\":{\"runs\":[{\"text\":\"cut\nhere\"}]").empty());
    // The shortest capture: up to the first quote that closes the run list.
    EXPECT_EQ(extract_youtube_titles("\"playlistVideoRenderer\":{\"title\":{\"runs\":[{\"text\":\"A\"}]\"}]"),
              std::vector<std::string>{"A"});
    EXPECT_TRUE(extract_youtube_titles("<html>a single video, no playlist</html>").empty());
}

// Runs are joined with nothing between them; the space in "Song (Live)" comes from the second run.
TEST(YouTubePage, ATitleInSeveralRunsIsJoined) {
    const std::string page =
        "{\"playlistVideoRenderer\":{\"title\":{\"runs\":[{\"text\":\"Song\"},{\"text\":\" (Live)\"}]}}}";
    EXPECT_EQ(extract_youtube_titles(page), std::vector<std::string>{"Song (Live)"});
}

// The type filter removes "A Playlist", and lockup titles then go through the same placeholder and
// repeat rules as renderer titles. Five items therefore leave two. The \n in the second title is
// not unescaped and stays as two characters.
TEST(YouTubePage, LockupItemsWhenThePageHasNoRenderers) {
    const std::string page = "var ytInitialData = {\"contents\":[" + lockup("Alan Walker - Faded") + "," +
                             lockup("A Playlist", "LOCKUP_CONTENT_TYPE_PLAYLIST") + "," +
                             lockup("Cartoon, J\xC3\xA9ja - On \\u0026 On \\\"Lyrics\\\" \\n") + "," +
                             lockup("[Deleted video]") + "," + lockup("Alan Walker - Faded") + "]};";
    EXPECT_EQ(extract_youtube_titles(page),
              (std::vector<std::string>{"Alan Walker - Faded", "Cartoon, J\xC3\xA9ja - On & On \"Lyrics\" \\n"}));
    // Renderers first: lockups are only the fallback.
    EXPECT_EQ(extract_youtube_titles(page + page_of({entry("Classic")})), std::vector<std::string>{"Classic"});
    // An unterminated item ends the reading without a crash.
    EXPECT_TRUE(extract_youtube_titles(
                    "{\"lockupViewModel\":{\"metadata\":{\"lockupMetadataViewModel\":{\"title\":{\"content\":\"X")
                    .empty());
}

// The lockups are data: JSON gives their members no order, and a page may
// write them out with indentation.
TEST(YouTubePage, LockupMembersInAnyOrderAndLaidOutAnyWay) {
    // "metadata" before "title", the content type first.
    const std::string metadata_first =
        R"({"lockupViewModel":{"contentType":"LOCKUP_CONTENT_TYPE_VIDEO","metadata":{"lockupMetadataViewModel":{)"
        R"("metadata":{"contentMetadataViewModel":{"metadataRows":[{"metadataParts":[{"text":{"content":"Channel"}}]}]}},)"
        R"("title":{"content":"Metadata First"}}},"contentId":"a"}})";
    // As a pretty-printer lays it out, with a menu whose items have titles
    // of their own and a content type inside another member.
    const std::string indented =
        R"([
  {
    "lockupViewModel": {
      "contentImage": {
        "thumbnailViewModel": {
          "overlays": []
        }
      },
      "metadata": {
        "lockupMetadataViewModel": {
          "menuButton": {
            "title": {
              "content": "Add to queue"
            }
          },
          "title": {
            "content": "Cartoon, J\u00e9ja - On \u0026 On \"Lyrics\" \u0027Live\u0027"
          }
        }
      },
      "contentId": "b",
      "rendererContext": {
        "contentType": "LOCKUP_CONTENT_TYPE_PLAYLIST"
      },
      "contentType": "LOCKUP_CONTENT_TYPE_VIDEO"
    }
  },
  {
    "lockupViewModel" :
    {
      "contentType" : "LOCKUP_CONTENT_TYPE_PLAYLIST",
      "metadata" : { "lockupMetadataViewModel" : { "title" : { "content" : "A Playlist" } } }
    }
  },
  {
    "lockupViewModel":	{
      "rendererContext": {"contentType": "LOCKUP_CONTENT_TYPE_VIDEO"},
      "metadata": {"lockupMetadataViewModel": {"title": {"content": "No Type Of Its Own"}}}
    }
  },
  {
    "lockupViewModel": {
      "contentType": "LOCKUP_CONTENT_TYPE_VIDEO",
      "metadata": {"title": {"content": "Not The Lockup Title"}, "lockupMetadataViewModel": {"title": ["x"]}}
    }
  })"
        "\r\n"
        R"(  ,{"lockupViewModel" :{"metadata":{"lockupMetadataViewModel":{"title":{"content":"Last"}}},)"
        "\r\n"
        R"(    "contentType":"LOCKUP_CONTENT_TYPE_VIDEO"}}
])";
    // "Channel" is the first "content" in this item, so the title has to be found by its place in
    // the structure and not by the first matching key.
    EXPECT_EQ(extract_youtube_titles("var ytInitialData = {\"contents\":[" + metadata_first + "]};"),
              std::vector<std::string>{"Metadata First"});
    // Two of the five items survive. In the first, "Add to queue" belongs to a menu button and the
    // playlist type to rendererContext, so neither describes the item. The second is a playlist,
    // the third has a video type just inside another member, and the fourth has its title outside
    // lockupMetadataViewModel, where a list stands instead of an object.
    EXPECT_EQ(extract_youtube_titles(indented),
              (std::vector<std::string>{"Cartoon, J\\u00e9ja - On & On \"Lyrics\" 'Live'", "Last"}));
}

// Time is not measured here; a reader whose cost grows with the square of the page would show as a
// test that hardly ends. The pages hold no complete title, so each result is empty.
TEST(YouTubePage, HostilePagesEndQuickly) {
    std::string keys;
    // Just under 10,000 renderers of 507 characters on one line, none with a title. A search from
    // each to the end of the line would cross the page thousands of times.
    while (keys.size() < 5'000'000)
        keys += "\"playlistVideoRenderer\":{\"videoId\":\"aaaaaaaaaaa\",\"x\":\"" + std::string(450, 'y') + "\"},";
    EXPECT_TRUE(extract_youtube_titles(keys).empty());
    // Each lockup opens inside the one before and none is closed, which gives more than 200,000
    // levels of nesting.
    std::string lockups;
    while (lockups.size() < 5'000'000) lockups += "\"lockupViewModel\":{\"a\":[";
    EXPECT_TRUE(extract_youtube_titles(lockups).empty());
    EXPECT_TRUE(extract_youtube_titles(std::string(5'000'000, '<')).empty());
    // Titles that never close on their line.
    std::string open_titles;
    // The title start matches in full and its closing quote never comes, so the failure appears at
    // the last step of the match.
    while (open_titles.size() < 5'000'000)
        open_titles += "\"playlistVideoRenderer\":{\"title\":{\"runs\":[{\"text\":\"abc";
    EXPECT_TRUE(extract_youtube_titles(open_titles).empty());
    // Lockups that never close, each inside the last: laid out with
    // indentation, and long ones whose nesting deepens slowly. Each is read
    // about once, not again from every lockup inside it.
    std::string indented_lockups;
    while (indented_lockups.size() < 5'000'000)
        indented_lockups +=
            "\"lockupViewModel\" : {\n  \"metadata\" : {\n    \"lockupMetadataViewModel\" : {\n"
            "      \"title\" : {\"content\" : \"x\"},\n      \"rows\" : [\n";
    EXPECT_TRUE(extract_youtube_titles(indented_lockups).empty());
    std::string long_lockups;
    // Each piece is 4,080 characters, so about 1,226 lockups are nested. Reading the rest of the
    // page again from each would mean some 3 billion characters instead of 5 million. They are
    // marked as videos but carry no title, so nothing is returned.
    while (long_lockups.size() < 5'000'000)
        long_lockups += "{\"lockupViewModel\":{\"contentType\":\"LOCKUP_CONTENT_TYPE_VIDEO\",\"pad\":\"" +
                        std::string(4000, 'p') + "\",\"items\":[";
    EXPECT_TRUE(extract_youtube_titles(long_lockups).empty());
}

}  // namespace
}  // namespace djv
