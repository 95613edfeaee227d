/*
 * Feeds XML text to XmlScanner in pieces of a chosen size and writes the events it reports into
 * one string. Equal strings then mean equal readings, so the same text can be compared whole and
 * cut at awkward places, and malformed text can be checked for the events that came before the
 * damage. Decoding of attribute values is tested apart from this, through xml_attribute_value,
 * because the events carry values raw.
 */
#include "library/xml_scanner.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace djv {
namespace {

// Writes down every event, so that two readings can be compared.
class Transcript : public XmlHandler {
public:
    std::string events;
    bool start_element(std::size_t depth, std::string_view name, std::span<const XmlAttribute> attributes) override {
        events.append("<").append(std::to_string(depth)).append(name);
        for (const XmlAttribute& a : attributes) events.append(" ").append(a.name).append("=").append(a.raw_value);
        events.append(">");
        return true;
    }
    bool end_element(std::size_t depth, std::string_view name) override {
        events.append("</").append(std::to_string(depth)).append(name).append(">");
        return true;
    }
    // Plain text split over calls adds up to the same string, but brackets are written per call: a
    // CDATA section delivered in two parts would give "[ab][c]" instead of "[abc]" and fail the
    // comparison.
    bool text(std::string_view raw, bool cdata) override {
        // Text may come in several calls; only its sum counts.
        if (cdata)
            events.append("[").append(raw).append("]");
        else
            events.append(raw);
        return true;
    }
};

// piece must not be 0, or the loop would feed empty views without advancing. The last piece may be
// shorter, as substr stops at the end of the text.
std::string scan_in_pieces(std::string_view text, std::size_t piece, bool* damaged = nullptr) {
    Transcript t;
    XmlScanner scanner(t);
    for (std::size_t at = 0; at < text.size(); at += piece)
        if (!scanner.feed(text.substr(at, piece))) break;
    // Needed after an early break too, and before damaged() is asked: that "<a>" is never closed
    // can only be known once no more text will come.
    scanner.finish();
    if (damaged) *damaged = scanner.damaged();
    return t.events;
}

TEST(XmlScanner, PiecesGiveTheEventsOfTheWholeText) {
    // The prolog, comment and processing instruction give no events, but the white space around
    // them inside the root does. Several ">" stand where they must not end a tag: in a quoted
    // value, in the DOCTYPE's entity and in the comment.
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"x.dtd\" [ <!ENTITY a \">\"> ]>\n"
        "<root a='1 \"2\"' b = \"x > y\">\n"
        "  <!-- a comment with <tags> -- inside -->\n"
        "  <item n=\"Beyonc\xC3\xA9 \xF0\x9F\x8E\xB5\"/><![CDATA[ <raw> & ]]>text &amp; more\r\n"
        "  <?pi <x> ?><empty   /><deep><deeper k=\"v\"></deeper></deep >\n"
        "</root>\n"
        "<after/>";
    // Starts as the opposite of what is expected, so the check passes only if the scan has written
    // it.
    bool damaged = true;
    const std::string whole = scan_in_pieces(text, text.size(), &damaged);
    EXPECT_FALSE(damaged);
    EXPECT_EQ(whole,
              "<1root a=1 \"2\" b=x > y>\n  \n  <2item n=Beyonc\xC3\xA9 \xF0\x9F\x8E\xB5></2item>[ <raw> & ]text &amp; "
              "more\r\n"
              "  <2empty></2empty><2deep><3deeper k=v></3deeper></2deep>\n</1root>");
    for (std::size_t piece : {1, 2, 3, 5, 7, 64}) EXPECT_EQ(scan_in_pieces(text, piece), whole) << piece;
}

TEST(XmlScanner, WhatIsNotWellFormedEndsTheReadingThere) {
    struct Case {
        const char* text;
        const char* events;
    };
    for (const Case& c : {
             Case{"<a><b></a>", "<1a><2b>"},                  // an end tag of another element
             Case{"<a><b x=\"1<2\"/></a>", "<1a>"},           // "<" in a value
             Case{"<a><b x=1/></a>", "<1a>"},                 // a value without quotes
             Case{"<a><b x=\"1\"y=\"2\"/></a>", "<1a>"},      // attributes run together
             Case{"<a><b x=\"1\"/><c", "<1a><2b x=1></2b>"},  // cut inside a tag
             Case{"<a><b x=\"1/></a>", "<1a>"},               // a value that never ends
             Case{"<a><!-- never ends </a>", "<1a>"},
             Case{"<a></a><b/>", "<1a></1a>"},  // after the root, nothing is read
             Case{"<a>", "<1a>"},
         }) {
        bool damaged = false;
        EXPECT_EQ(scan_in_pieces(c.text, 1000, &damaged), c.events) << c.text;
        // The std::string makes this a comparison of characters; two const char pointers would
        // compare addresses.
        EXPECT_EQ(damaged, std::string(c.text) != "<a></a><b/>") << c.text;
    }
}

struct ValueCase {
    const char* raw;
    const char* value;  // null: not well-formed
};

class XmlValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(XmlValue, DecodesAsXmlSays) {
    std::string storage;
    std::string_view value;
    const bool ok = xml_attribute_value(GetParam().raw, storage, value);
    if (!GetParam().value) {
        EXPECT_FALSE(ok) << GetParam().raw;
    } else {
        ASSERT_TRUE(ok) << GetParam().raw;
        EXPECT_EQ(value, GetParam().value);
    }
}

// References are decoded once: "&#38;amp;" gives "&amp;", not "&". A literal tab or line break
// turns into one space, "\r\n" into a single one, while "&#10;" stays a newline. Refused numbers
// include a surrogate (D800) and the first value past the Unicode range (110000).
INSTANTIATE_TEST_SUITE_P(Table, XmlValue,
                         ::testing::Values(ValueCase{"plain", "plain"},
                                           ValueCase{"R&amp;B &lt;&gt; &quot;&apos;", "R&B <> \"'"},
                                           ValueCase{"&#38;amp; &#x26;", "&amp; &"},
                                           ValueCase{"&#xE9;&#233;&#x1F3B5;", "\xC3\xA9\xC3\xA9\xF0\x9F\x8E\xB5"},
                                           ValueCase{"a\tb\nc\r\nd\re", "a b c d e"}, ValueCase{"&#10;", "\n"},
                                           ValueCase{"&nbsp;", nullptr}, ValueCase{"&amp", nullptr},
                                           ValueCase{"a & b", nullptr}, ValueCase{"&#0;", nullptr},
                                           ValueCase{"&#xD800;", nullptr}, ValueCase{"&#x110000;", nullptr},
                                           ValueCase{"&#99999999999;", nullptr}, ValueCase{"&#;", nullptr},
                                           ValueCase{"&#x;", nullptr}, ValueCase{"&#12a;", nullptr}));

TEST(XmlScanner, HostileTextEndsInOnePass) {
    // Megabytes of one tag that never ends, of a value that never closes,
    // and of elements nested deep: each piece must not make the scanner go
    // over what it holds again.
    for (const std::string& text : {"<a " + std::string(8 << 20, 'x'), "<a b=\"" + std::string(8 << 20, '>'),
                                    "<!--" + std::string(8 << 20, '-'), "<!DOCTYPE [" + std::string(8 << 20, '>')}) {
        // 8 MiB in pieces of 4096 bytes makes about 2048 feeds. Going over all held text on each
        // would read some 8.6 billion bytes instead of 8 million.
        bool damaged = false;
        EXPECT_EQ(scan_in_pieces(text, 4096, &damaged), "");
        EXPECT_TRUE(damaged);
    }
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "<d>";
    for (int i = 0; i < 100000; ++i) deep += "</d>";
    bool damaged = true;
    // The text is 700,000 bytes, less than one piece of 1 << 20, so it goes in with a single feed.
    const std::string events = scan_in_pieces(deep, 1 << 20, &damaged);
    EXPECT_TRUE(events.starts_with("<1d><2d>"));
    EXPECT_NE(events.find("<100000d></100000d></99999d>"), std::string::npos);
    EXPECT_TRUE(events.ends_with("</2d></1d>"));
    EXPECT_FALSE(damaged);
}

TEST(XmlScanner, RandomBytesDoNotBreakIt) {
    std::mt19937 rng(7);
    const std::string pieces[] = {"<a",        ">",   "</a>",  "<b x=\"", "\"", "'", "/>", "<!--", "-->",
                                  "<![CDATA[", "]]>", "&amp;", "\xC3",    " ",  "=", "<?", "?>"};
    for (int round = 0; round < 500; ++round) {
        std::string text;
        const int n = int(rng() % 80);
        for (int i = 0; i < n; ++i)
            text += rng() % 4 == 0 ? std::string(1, char(rng() % 256)) : pieces[rng() % std::size(pieces)];
        // The second call's piece is longer than the text, so it feeds everything at once. Most
        // such texts are malformed, and both readings must stop after the same events.
        EXPECT_EQ(scan_in_pieces(text, 3), scan_in_pieces(text, text.size() + 1)) << round;
    }
}

}  // namespace
}  // namespace djv
