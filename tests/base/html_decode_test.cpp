/*
 * Checks decode_html_references three ways: fixed input and output pairs, a walk over the whole
 * entity table, and inputs of about a megabyte. The pairs share one parameterised body and come in
 * three groups: named references, text that must come back unchanged, and numeric references. The
 * table walk takes its names and values from kHtmlEntities, so it ties the decoder to its data and
 * pins the table's order and size. The large inputs are judged by exact output, not by a time
 * limit.
 */
#include "base/html_decode.h"
#include "base/html_entities_table.h"

#include <gtest/gtest.h>

#include <string>

namespace djv {
namespace {

struct Case {
    const char* input;
    // A std::string, unlike the input, so an expected value can be built with an explicit length,
    // as the one for "&#1;" is.
    std::string expected;
};

class HtmlDecodeCase : public ::testing::TestWithParam<Case> {};

TEST_P(HtmlDecodeCase, DecodesAsBrowsersDoInText) {
    EXPECT_EQ(decode_html_references(GetParam().input), GetParam().expected) << GetParam().input;
}

// In "&notit;" the longest table name at the start is "not", so ¬ replaces it and "it;" stays as
// text. "&notin;" matches a longer name, semicolon included, and gives ∉. In "&ampamp;" the match
// is "amp", and the "&amp;" that results is output, not new input.
INSTANTIATE_TEST_SUITE_P(Named, HtmlDecodeCase,
                         ::testing::Values(Case{"Rock &amp; Roll", "Rock & Roll"}, Case{"&lt;b&gt;", "<b>"},
                                           Case{"&AMP;", "&"}, Case{"&Amp;", "&Amp;"},  // names are case-sensitive
                                           Case{"&hellip;", "…"}, Case{"&NotEqualTilde;", "≂̸"},  // two code points
                                           Case{"&CounterClockwiseContourIntegral;", "∳"},       // the longest name
                                           // Legacy names work without the semicolon, others do not.
                                           Case{"&amp", "&"}, Case{"&aacute", "á"}, Case{"&nbsp;x", "\u00A0x"},
                                           Case{"&copy2024", "©2024"}, Case{"&hellip", "&hellip"},
                                           // Longest match: the longest table name the text starts with wins.
                                           Case{"&notit;", "¬it;"}, Case{"&notin;", "∉"}, Case{"&notin", "¬in"},
                                           Case{"&noti", "¬i"}, Case{"&ampX;", "&X;"}, Case{"&lt=", "<="},
                                           Case{"&ampamp;", "&amp;"},
                                           // One pass: what decoding yields is not decoded again.
                                           Case{"&amp;amp;", "&amp;"}, Case{"&amp;lt;", "&lt;"},
                                           Case{"&#38;amp;", "&amp;"}, Case{"&amp&lt", "&<"}));

// An ampersand that starts no reference is copied alone, and scanning goes on at the next
// character. That is why "&&amp;" gives "&&": the first stays and the second begins a real
// reference.
INSTANTIATE_TEST_SUITE_P(NotReferences, HtmlDecodeCase,
                         ::testing::Values(Case{"", ""}, Case{"&", "&"}, Case{"a & b", "a & b"}, Case{"&&amp;", "&&"},
                                           Case{"&;", "&;"}, Case{"&#", "&#"}, Case{"&#;", "&#;"}, Case{"&#x;", "&#x;"},
                                           Case{"&#xg", "&#xg"}, Case{"&#a", "&#a"},
                                           Case{"&unknownname;", "&unknownname;"}, Case{"trailing &", "trailing &"}));

// Leading zeros must not count towards overflow, so ten hex digits ending in 41 still give "A".
// The 20 digit hex value needs 80 bits; an accumulator that wrapped round could land on a valid
// character instead of U+FFFD.
INSTANTIATE_TEST_SUITE_P(Numeric, HtmlDecodeCase,
                         ::testing::Values(Case{"&#65;", "A"}, Case{"&#65", "A"}, Case{"&#x41;", "A"},
                                           Case{"&#X41", "A"}, Case{"&#x0000000041;", "A"},
                                           Case{"&#233;t&#xE9;", "été"}, Case{"&#x1F600;", "😀"}, Case{"&#9;", "\t"},
                                           Case{"&#13;", "\r"}, Case{"&#x10FFFF;", "\U0010FFFF"},
                                           // No valid character: replacement character.
                                           Case{"&#0;", "\uFFFD"}, Case{"&#x110000;", "\uFFFD"},
                                           Case{"&#99999999999999999999999999;", "\uFFFD"},
                                           Case{"&#xFFFFFFFFFFFFFFFFFFFF;", "\uFFFD"}, Case{"&#xD800;", "\uFFFD"},
                                           Case{"&#xDFFF;", "\uFFFD"},
                                           // C1 range read as Windows-1252; its holes stay C1 characters.
                                           Case{"&#128;", "€"}, Case{"&#x80;", "€"}, Case{"&#x9F;", "Ÿ"},
                                           Case{"&#150;", "–"}, Case{"&#x81;", "\u0081"}, Case{"&#x8D;", "\u008D"},
                                           // Controls and noncharacters are parse errors that keep their code point
                                           // (Python's html.unescape drops these instead).
                                           Case{"&#1;", std::string("\x01", 1)}, Case{"&#x7F;", "\x7F"},
                                           Case{"&#xFFFE;", "\uFFFE"}, Case{"&#xFDD0;", "\uFDD0"}));

TEST(HtmlDecode, PassesInvalidUtf8Through) {
    // The byte C3 opens a two byte sequence but "(" cannot continue it, and both must survive. The
    // final "&#233" ends with the text, without a semicolon, and becomes the bytes C3 A9.
    const std::string input = "\xFF&amp;\xC3(\xFE&#233";
    EXPECT_EQ(decode_html_references(input), "\xFF&\xC3(\xFE\xC3\xA9");
    // The length is given because a plain literal would end at the NUL: a, NUL, the five
    // characters of "&amp;" and b make 8.
    const std::string nul_inside("a\0&amp;b", 8);
    EXPECT_EQ(decode_html_references(nul_inside), std::string("a\0&b", 4));
}

TEST(HtmlDecode, EveryTableNameDecodesToItsValue) {
    ASSERT_EQ(kHtmlEntityCount, 2231u);
    std::size_t without_semicolon = 0;
    for (std::size_t i = 0; i < kHtmlEntityCount; ++i) {
        const auto& e = kHtmlEntities[i];
        if (i > 0) {
            // The strict comparison rules out duplicate names as well as a wrong order.
            ASSERT_LT(kHtmlEntities[i - 1].name, e.name) << "table not sorted at " << e.name;
        }
        if (e.name.back() != ';') ++without_semicolon;
        // The x and y show that the text on both sides is kept. After a name without a semicolon,
        // the y also checks that the match ends exactly there.
        std::string input = "x&", expected = "x";
        input.append(e.name).append("y");
        expected.append(e.utf8).append("y");
        EXPECT_EQ(decode_html_references(input), expected) << e.name;
    }
    EXPECT_EQ(without_semicolon, 106u);  // the legacy names
}

TEST(HtmlDecode, HandlesMegabytesOfHostileText) {
    // Long runs that look almost like references must not trip the decoder
    // into rescanning; the results must stay exact.
    const std::size_t n = 1 << 20;
    std::string ampersands(n, '&');
    EXPECT_EQ(decode_html_references(ampersands), ampersands);

    std::string near_names;
    // Each piece lacks only the final "l;" of the longest name, so a lookup fails as late as it
    // can, 32768 times over.
    for (std::size_t i = 0; i < n / 32; ++i) near_names += "&CounterClockwiseContourIntegra";
    EXPECT_EQ(decode_html_references(near_names), near_names);

    // A million digits must be consumed as one reference and yield a single replacement character.
    std::string digits = "&#" + std::string(n, '9') + ";";
    EXPECT_EQ(decode_html_references(digits), "\uFFFD");

    std::string many;
    std::string expected;
    // "&#x41" has no semicolon here; the ampersand of the next round, or the end of the text,
    // closes it.
    for (std::size_t i = 0; i < n / 8; ++i) {
        many += "&amp;&#x41";
        expected += "&A";
    }
    EXPECT_EQ(decode_html_references(many), expected);
}

}  // namespace
}  // namespace djv
