// Online search: the search text of a request, the address of a source, the
// lines of the sources editor; and the setlist and copied lines.

#include "outputs/core/online_search.h"
#include "outputs/core/setlist.h"

#include <gtest/gtest.h>

namespace djv {
namespace {

// A number is dropped only at the very start and with its dot or dash, so the 182 in Blink-182
// stays. The rule cannot tell a name from a position: "1999 - Prince" loses its 1999. E3 80 80 is
// the wide space U+3000; it is trimmed at both ends, but a number behind it is kept.
TEST(OnlineSearch, SearchTextLosesNumberingAndOuterSpaceOnly) {
    const std::pair<const char*, const char*> cases[] = {
        {"12. Shout", "Shout"},
        {"07 - At Last", "At Last"},
        {"1999 - Prince", "Prince"},
        {"12.", ""},
        {"  Daft Punk - Da Funk  ", "Daft Punk - Da Funk"},
        {"Blink-182 - All The Small Things", "Blink-182 - All The Small Things"},
        {"\xE3\x80\x80"
         "3. Beyonc\xC3\xA9\xE3\x80\x80",
         "3. Beyonc\xC3\xA9"},
        {"5\t-\tSeptember ", "September"},
    };
    for (const auto& [shown, text] : cases) EXPECT_EQ(search_text_for_request(shown), text) << shown;
}

TEST(OnlineSearch, AddressEncodesTheTextButKeepsSlashes) {
    EXPECT_EQ(search_address("https://x.test/s?q={q}", "AC/DC Back In Black"),
              "https://x.test/s?q=AC/DC%20Back%20In%20Black");
    // Both placeholders are filled. é is encoded as its two UTF-8 bytes, and & = + are encoded so
    // that they cannot end or split the query.
    EXPECT_EQ(search_address("https://x.test/{q}/{q}", "é&a=b+c~_.-"),
              "https://x.test/%C3%A9%26a%3Db%2Bc~_.-/%C3%A9%26a%3Db%2Bc~_.-");
    EXPECT_EQ(search_address("https://x.test/s?q={q}", ""), "https://x.test/s?q=");
    EXPECT_EQ(search_address("https://x.test/browse", "Song"), "https://x.test/browse");
    // The first "{q" is not closed directly and stays as text; the inner {q} is replaced, and the
    // last brace is left over.
    EXPECT_EQ(search_address("{q{q}}", "a b"), "{qa%20b}");
    EXPECT_EQ(percent_encode_keep_slash("100% {q}"), "100%25%20%7Bq%7D");
    EXPECT_TRUE(template_has_query("https://x.test/s?q={q}"));
    EXPECT_FALSE(template_has_query("https://x.test/browse"));
}

TEST(OnlineSearch, EditorLinesAndTheirNames) {
    const ordered_json sources = ordered_json::parse(R"({"YouTube": "https://y.test/?q={q}", "A : B": "u", "N": 5})");
    // A value that is not a text, like the 5 here, gives a line with an empty address.
    EXPECT_EQ(source_list_lines(sources),
              (std::vector<std::string>{"YouTube : https://y.test/?q={q}", "A : B : u", "N : "}));
    EXPECT_EQ(source_name_of_line("YouTube : https://y.test/?q={q}"), "YouTube");
    // The name ends at the first " : ", so a source whose own name holds one comes back shortened.
    EXPECT_EQ(source_name_of_line("A : B : u"), "A");
    EXPECT_EQ(source_name_of_line("no separator"), "no separator");
    EXPECT_TRUE(source_list_lines(ordered_json()).empty());
}

TEST(Setlist, NumbersOnlyTracksWithArtistAndTitle) {
    std::vector<TracklistEntry> list;
    list.push_back(
        TracklistEntry::matched("x", {Candidate{LibraryTrack{"Daft Punk", "Da Funk", "/a.mp3", "", "", "k"}, 100}}));
    list.push_back(TracklistEntry::unmatched("Missing Song"));
    list.push_back(TracklistEntry::blocked("Macarena"));
    TracklistEntry manual = TracklistEntry::unmatched("y");
    manual.set("path", "/dl/Song Title.mp3");
    manual.set("artist", "Manual");
    manual.set("title", "Song Title.mp3");
    list.push_back(manual);
    TracklistEntry blocked_linked = TracklistEntry::blocked("z");
    blocked_linked.set("path", "/dl/z.mp3");
    blocked_linked.set("artist", "Manual");
    blocked_linked.set("title", "z.mp3");
    list.push_back(blocked_linked);
    // The numbers count the lines written, not places in the list: the fourth entry gets 2. The
    // blocked entry is left out although it has an artist and a title, and no line end follows the
    // last line.
    EXPECT_EQ(setlist_text(list), "1. Daft Punk - Da Funk\n2. Manual - Song Title.mp3");
    EXPECT_EQ(setlist_text({TracklistEntry::unmatched("a"), TracklistEntry::blocked("b")}), "");

    EXPECT_EQ(entry_copy_line(list[0]), "Daft Punk - Da Funk");
    // Without artist and title the line falls back to the request as it was typed.
    EXPECT_EQ(entry_copy_line(list[1]), "Missing Song");
    EXPECT_EQ(entry_copy_line(list[2]), "Macarena");
    EXPECT_EQ(entry_copy_line(list[3]), "Manual - Song Title.mp3");
    EXPECT_EQ(entry_copy_line(TracklistEntry()), "");
}

}  // namespace
}  // namespace djv
