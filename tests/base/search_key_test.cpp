/*
 * Tests the text normalisation behind search: a compact key, a word list, removal of a leading
 * track number, lower-casing and whitespace helpers. The public functions have counterparts in
 * detail with the suffix _general, and much of the file demands that both give the same result,
 * first on written cases and then on random ASCII. The written cases also fix the order in which
 * tags, tempo tokens and key tokens are removed, since one removal can create or spoil the next
 * match. The last tests cover broken UTF-8, NUL characters and megabyte inputs.
 */
#include "base/search_key.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace djv {
namespace {

using Words = std::vector<std::string>;

// One text with both of its normal forms. The two are not interchangeable: one character words
// stay in the key but are left out of the list, so "2 Become 1" has the key "2become1" and the
// single word "become".
struct FormCase {
    std::string text;
    std::string key;
    Words words;
};

class NormalForms : public ::testing::TestWithParam<FormCase> {};

TEST_P(NormalForms, KeyAndWords) {
    const FormCase& c = GetParam();
    EXPECT_EQ(clean_search_key(c.text), c.key) << c.text;
    EXPECT_EQ(get_clean_words(c.text), c.words) << c.text;
    // The general path must agree on every case, ASCII or not.
    EXPECT_EQ(detail::clean_search_key_general(c.text), c.key) << c.text;
    EXPECT_EQ(detail::get_clean_words_general(c.text), c.words) << c.text;
    std::string key;
    Words words;
    // The combined call fills both outputs by reference and must match the two separate calls, so
    // callers can use either.
    clean_search_key_and_words(c.text, key, words);
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(words, c.words);
}

// Tags are cut out even inside words. "Daft" loses "ft" and becomes "da", "Feather" loses "feat"
// and becomes "her", and "Intro" vanishes. In the first example "Extended", "128bpm" and "8A" go
// too, while "01" stays, because the key does not strip track numbers. Letters outside ASCII are
// dropped and split words, so "Café" gives "caf".
INSTANTIATE_TEST_SUITE_P(
    WorkedExamples, NormalForms,
    ::testing::Values(
        FormCase{"01. Daft Punk - One More Time (Extended) 128bpm 8A",
                 "01dapunkonemoretime",
                 {"01", "da", "punk", "one", "more", "time"}},
        FormCase{"daft punk - one more time (extended) 128bpm 8a",
                 "dapunkonemoretime",
                 {"da", "punk", "one", "more", "time"}},
        FormCase{"Drake ft. Rihanna - Take Care (Clean)", "drakerihannatakecare", {"drake", "rihanna", "take", "care"}},
        FormCase{"Taylor Swift - Shake It Off", "taylorswishakeitoff", {"taylor", "swi", "shake", "it", "off"}},
        FormCase{"Left Outside Alone", "leoutsidealone", {"le", "outside", "alone"}},
        FormCase{"Feather", "her", {"her"}}, FormCase{"Intro", "", {}},
        FormCase{"Mr. Brightside (Original Mix)", "mrbrightside", {"mr", "brightside"}},
        FormCase{"Song_PO_Clean", "song", {"song"}}, FormCase{"Beyonc\u00e9 - Halo", "beyonchalo", {"beyonc", "halo"}},
        FormCase{"Caf\u00e9 del Mar", "cafdelmar", {"caf", "del", "mar"}},
        FormCase{"AC/DC - T.N.T.", "acdctnt", {"ac", "dc"}}, FormCase{"2 Become 1", "2become1", {"become"}}));

// Tags are removed one after another, each in a single pass. In "c(pn)lean" taking out "(pn)"
// leaves "clean", whose turn comes later, so nothing remains; in "fftt" the inner "ft" goes and
// the new "ft" stays. A tempo token is two or three digits plus "bpm", a key token one or two
// digits plus a or b, and both need a word boundary on either side. Underscore is a word
// character, which is why "_128bpm" keeps its tempo.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, NormalForms,
    ::testing::Values(FormCase{"", "", {}}, FormCase{" \t\n ", "", {}}, FormCase{"Clean", "", {}},
                      FormCase{"Extended", "", {}}, FormCase{"Promo Only", "", {}}, FormCase{"soft", "so", {"so"}},
                      FormCase{"introduction", "duction", {"duction"}},
                      FormCase{"Clean Bandit - Rather Be", "banditratherbe", {"bandit", "rather", "be"}},
                      // A removal forms a later tag; an earlier tag formed later survives.
                      FormCase{"c(pn)lean", "", {}}, FormCase{"dftms", "dms", {"dms"}},
                      // One pass per tag.
                      FormCase{"fftt", "ft", {"ft"}}, FormCase{"clcleanean", "clean", {"clean"}},
                      // Multi-word tags need exactly one space.
                      FormCase{"Radio  Edit", "radioedit", {"radio", "edit"}},
                      FormCase{"radio-edit", "radioedit", {"radio", "edit"}}, FormCase{"Radio Edit", "", {}},
                      // Tempo tokens.
                      FormCase{"128BPM", "", {}}, FormCase{"(128bpm)", "", {}}, FormCase{"99bpm", "", {}},
                      FormCase{"128 bpm", "128bpm", {"128", "bpm"}}, FormCase{"1280bpm", "1280bpm", {"1280bpm"}},
                      FormCase{"9bpm", "9bpm", {"9bpm"}}, FormCase{"x128bpm", "x128bpm", {"x128bpm"}},
                      FormCase{"_128bpm", "128bpm", {"128bpm"}}, FormCase{"128bpms", "128bpms", {"128bpms"}},
                      // Key tokens.
                      FormCase{"8A", "", {}}, FormCase{"12b", "", {}}, FormCase{"10a", "", {}},
                      FormCase{"123a", "123a", {"123a"}}, FormCase{"8c", "8c", {"8c"}}, FormCase{"A8", "a8", {"a8"}},
                      FormCase{"128bpm8a", "128bpm8a", {"128bpm8a"}}, FormCase{"song 8a-9b", "song", {"song"}},
                      // The tempo removal runs first: what it leaves can form a key token.
                      FormCase{"(128bpm)8a", "", {}},
                      // Unicode digits count in the patterns but never reach the key.
                      FormCase{"Song \uff11\uff12\uff18bpm", "song", {"song"}},
                      FormCase{"Song \uff18A", "song", {"song"}}, FormCase{"Track \uff15", "track", {"track"}},
                      FormCase{"Track \U0001D7D6\U0001D7D7bpm", "track", {"track"}},
                      // A letter of any script is a word character: no boundary after it.
                      FormCase{"\u00e9128bpm", "128bpm", {"128bpm"}},
                      // A combining mark is not: a boundary lies after it.
                      FormCase{"e\u03018a", "e", {}}, FormCase{"\u0130stanbul", "istanbul", {"stanbul"}},
                      // Kelvin sign lower-cases to an ASCII k.
                      FormCase{"\u212Aick", "kick", {"kick"}}, FormCase{"a b c d", "abcd", {}},
                      FormCase{"Artist \u2013 Title", "artisttitle", {"artist", "title"}}, FormCase{"feat.", "", {}},
                      FormCase{"fefeatat.", "", {}}));

struct StripCase {
    std::string text;
    std::string result;
};

class NumberingStrip : public ::testing::TestWithParam<StripCase> {};

// Both paths run on the same text, so the cases with Unicode digits and spaces check the public
// function's way of handling them too.
TEST_P(NumberingStrip, Strips) {
    EXPECT_EQ(strip_numbering_prefix(GetParam().text), GetParam().result);
    EXPECT_EQ(detail::strip_numbering_prefix_general(GetParam().text), GetParam().result);
}

// The prefix is a run of digits at the very start followed by at least one separator: dot, dash or
// space. "505" has no separator and stays whole. Only one prefix goes, so "12-05 party mix" keeps
// "05", and a decimal such as "0.5 mix" is read as number and dot. A leading space, as in " 1.
// song", means there is no prefix.
INSTANTIATE_TEST_SUITE_P(WorkedExamples, NumberingStrip,
                         ::testing::Values(StripCase{"01. daft punk - one more time", "daft punk - one more time"},
                                           StripCase{"3 - song", "song"}, StripCase{"01 -- song", "song"},
                                           StripCase{"99 problems", "problems"}, StripCase{"7 rings", "rings"},
                                           StripCase{"505", "505"}, StripCase{"12-05 party mix", "05 party mix"},
                                           StripCase{"0.5 mix", "5 mix"}, StripCase{"12.", ""},
                                           StripCase{"track 01. song", "track 01. song"},
                                           // Not lower-cased; Unicode digits and spaces count.
                                           StripCase{"01. Daft Punk", "Daft Punk"},
                                           StripCase{"\uff11\uff12. Song", "Song"},
                                           StripCase{"12\u00a0\u3000Caf\u00e9", "Caf\u00e9"}, StripCase{"", ""},
                                           StripCase{" 1. song", " 1. song"}));

TEST(UnicodeLower, FullMapping) {
    EXPECT_EQ(unicode_lower("\u0130stanbul"), "i\u0307stanbul");
    EXPECT_EQ(unicode_lower("Stra\u00dfe \u00c9T\u00c9 ABC"), "stra\u00dfe \u00e9t\u00e9 abc");
    EXPECT_EQ(unicode_lower("MIXED Case 123"), "mixed case 123");
}

// Builds random ASCII texts rich in what the rules react to: digits next to
// "bpm" and key letters, tag fragments, separators and capitals.
std::string random_ascii_text(std::mt19937& rng) {
    // Several entries are halves, such as "ex" and "tended" or "fe" and "at.", so that tags arise
    // where pieces meet. The control characters test what counts as a space or a boundary.
    static const std::vector<std::string> parts = {
        "1",     "2",     "12",   "128",    "0",     "bpm",   "BPM",   "a",     "A",        "b",     "B",
        "c",     "8a",    "12B",  " ",      " ",     "  ",    "\t",    ".",     "-",        "_",     "(",
        ")",     "/",     "pn",   "_pn",    "(pn)",  "po",    "po_",   "ilm",   "clean",    "CLEAN", "dirty",
        "intro", "outro", "ex",   "tended", "radio", " edit", "promo", " only", "original", " mix",  "f",
        "t",     "ft",    "feat", "ft.",    "fe",    "at.",   "dms",   "d",     "m",        "s",     "x",
        "Song",  "love",  "\x01", "\x7f",   "\x1c",  "\v",    "9"};
    std::uniform_int_distribution<int> len(0, 14);
    // Both bounds are inclusive, hence the minus one; without it an index could fall just past the
    // end.
    std::uniform_int_distribution<std::size_t> pick(0, parts.size() - 1);
    std::string s;
    const int n = len(rng);
    for (int i = 0; i < n; ++i) s += parts[pick(rng)];
    return s;
}

TEST(FastPath, AgreesWithGeneralPathOnRandomAscii) {
    // A fixed seed makes a failure repeat on the next run. The engine's sequence is set by the C++
    // standard but the distributions are not, so another standard library may produce other texts.
    std::mt19937 rng(20240611);
    for (int i = 0; i < 30000; ++i) {
        const std::string text = random_ascii_text(rng);
        ASSERT_EQ(clean_search_key(text), detail::clean_search_key_general(text)) << text;
        ASSERT_EQ(get_clean_words(text), detail::get_clean_words_general(text)) << text;
        ASSERT_EQ(strip_numbering_prefix(text), detail::strip_numbering_prefix_general(text)) << text;
        ASSERT_EQ(unicode_lower(text), detail::unicode_lower_general(text)) << text;
    }
}

TEST(FastPath, AgreesWithGeneralPathOnRandomBytes) {
    std::mt19937 rng(7);
    // Values stop at 127 to keep the text ASCII, and they include NUL. The type is int because the
    // standard does not allow char for this distribution.
    std::uniform_int_distribution<int> byte(0, 127), len(0, 40);
    for (int i = 0; i < 20000; ++i) {
        std::string text(std::size_t(len(rng)), '\0');
        for (char& c : text) c = char(byte(rng));
        ASSERT_EQ(clean_search_key(text), detail::clean_search_key_general(text));
        ASSERT_EQ(get_clean_words(text), detail::get_clean_words_general(text));
        ASSERT_EQ(strip_numbering_prefix(text), detail::strip_numbering_prefix_general(text));
    }
}

TEST(BadInput, InvalidUtf8ReadsAsReplacementCharacter) {
    // Latin-1 bytes and a truncated sequence: letters around them survive and
    // the bad bytes split words like any other non-key character.
    EXPECT_EQ(clean_search_key("Caf\xe9 del Mar"), "cafdelmar");
    EXPECT_EQ(get_clean_words("Caf\xe9 del Mar"), (Words{"caf", "del", "mar"}));
    // The literal is split because a hex escape takes in all hex digits that follow, and "ab"
    // would become part of it.
    EXPECT_EQ(clean_search_key("\xff\xfe"
                               "ab\xc3"),
              "ab");
    // The bad byte comes back as the three bytes of U+FFFD, so the result is not simply the tail
    // of the input bytes.
    EXPECT_EQ(strip_numbering_prefix("01. \xff"
                                     "x"),
              "\xef\xbf\xbd"
              "x");
    EXPECT_EQ(unicode_lower("A\xc3"), "a\xef\xbf\xbd");
    // A bad byte is no word character: the tempo token after it goes.
    EXPECT_EQ(clean_search_key("song\xff"
                               "128bpm"),
              "song");
}

TEST(BadInput, NulCharacters) {
    // Six bytes of "ab", NUL, "cd", NUL plus the six of "128bpm" make 12. The literal is split so
    // that the digits do not join the octal escape. NUL is no word character, so the tempo token
    // has a boundary before it and goes.
    const std::string text(
        "ab\0cd\0"
        "128bpm",
        12);
    EXPECT_EQ(clean_search_key(text), "abcd");
    EXPECT_EQ(get_clean_words(text), (Words{"ab", "cd"}));
    // The accented letter takes two bytes, which makes 6 in all, and it sends the NUL characters
    // through text that is not ASCII.
    const std::string unicode("\0\u00e9\0xy", 6);
    EXPECT_EQ(clean_search_key(unicode), "xy");
    // NUL is not a separator: the digit and the dot are stripped and the NUL stays.
    EXPECT_EQ(strip_numbering_prefix(std::string("1.\0z", 4)), std::string("\0z", 2));
}

TEST(BadInput, MegabyteLines) {
    std::string ascii;
    while (ascii.size() < (1u << 20)) ascii += "Daft Punk - One More Time (Extended) 128bpm 8A ";
    std::string key = clean_search_key(ascii);
    EXPECT_EQ(key.substr(0, 17), "dapunkonemoretime");
    // One repetition yields da, punk, one, more and time, so the total must be a multiple of five.
    EXPECT_EQ(get_clean_words(ascii).size() % 5, 0u);

    // Digit runs and tag fragments over the whole line.
    EXPECT_EQ(clean_search_key(std::string(1u << 20, '1')).size(), std::size_t(1u << 20));
    std::string tokens;
    while (tokens.size() < (1u << 20)) tokens += "8a 12b 128bpm ";
    EXPECT_EQ(clean_search_key(tokens), "");
    std::string nested;
    while (nested.size() < (1u << 20)) nested += "c(pn)lean";
    // With "(pn)" gone the line reads "cleancleanclean" and so on. One pass must therefore take
    // all the separate occurrences of a tag, not just the first.
    EXPECT_EQ(clean_search_key(nested), "");

    std::string unicode;
    while (unicode.size() < (1u << 20)) unicode += "Caf\u00e9 \uff11\uff12\uff18bpm \u0130 ";
    EXPECT_EQ(clean_search_key(unicode).substr(0, 8), "caficafi");
}

TEST(BadInput, OnlyCombiningMarks) {
    std::string marks;
    while (marks.size() < (1u << 20)) marks += "\u0301";
    EXPECT_EQ(clean_search_key(marks), "");
    EXPECT_TRUE(get_clean_words(marks).empty());
    // There is no digit at the start, so the text comes back unchanged although the other two
    // functions find nothing in it.
    EXPECT_EQ(strip_numbering_prefix(marks), marks);
    EXPECT_EQ(clean_search_key("\u0301\u0308"), "");
}

TEST(Whitespace, TrimAndLength) {
    // Ideographic, no-break and em spaces are trimmed along with the ASCII ones.
    EXPECT_EQ(trim_unicode_space(" \t\u3000song\u00a0\u2003 "), "song");
    EXPECT_EQ(trim_unicode_space("\u2028"), "");
    // Counts code points, not bytes: this text has four bytes but a length of three. The note on
    // the next line takes four bytes, or two UTF-16 units, and counts as one.
    EXPECT_EQ(utf8_length("ab\u00e9"), 3u);
    EXPECT_EQ(utf8_length("\U0001F3B5"), 1u);
}

}  // namespace
}  // namespace djv
