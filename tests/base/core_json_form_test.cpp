/*
 * Pins down the JSON text form that write_json produces and read_json takes back. Output is
 * printable ASCII, and a byte that is not valid UTF-8 travels as one lone surrogate escape, so
 * strings return byte for byte. Tables of cases drive the writing and reading tests, while a
 * second group holds read_json against nlohmann's own parser for values, member order and error
 * positions. The tests keep no state between them.
 */
#include "base/json_form.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace djv {
namespace {

using nlohmann::ordered_json;

// The name ends up in the test's name through the generator at the end of the table, so it must be
// unique and made of letters, digits and underscores.
struct FormCase {
    const char* name;
    ordered_json value;
    std::string expected;
};

class JsonForm : public ::testing::TestWithParam<FormCase> {};

TEST_P(JsonForm, WritesTheProgramsForm) { EXPECT_EQ(write_json(GetParam().value), GetParam().expected); }

// Worked example for the surrogate pair: 😀 is U+1F600, and less 0x10000 that is 0xF600. Its upper
// ten bits, 0x3D, give D83D and its lower ten, 0x200, give DE00. The integer 9007199254740993 is
// 2^53 + 1, which a double cannot hold, so it shows that integers do not pass through one.
// OtherControls gives its length of 4 explicitly because the string ends in a NUL character.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonForm,
    ::testing::Values(
        FormCase{"Separators", ordered_json::parse(R"({"b": [1, 2, {"c": null}], "a": true})"),
                 R"({"b": [1, 2, {"c": null}], "a": true})"},
        FormCase{"MemberOrderKept", ordered_json::parse(R"({"z": 1, "a": 2, "m": 3})"), R"({"z": 1, "a": 2, "m": 3})"},
        FormCase{"Empty", ordered_json::parse(R"({"o": {}, "a": []})"), R"({"o": {}, "a": []})"},
        FormCase{"Integers", ordered_json::array({0, -7, 128, 9007199254740993LL}), "[0, -7, 128, 9007199254740993]"},
        FormCase{"Accents", ordered_json("Beyoncé"), R"("Beyonc\u00e9")"},
        FormCase{"LowerCaseHex", ordered_json("ÿ\u00AD€"), R"("\u00ff\u00ad\u20ac")"},
        FormCase{"EmojiAsSurrogatePair", ordered_json("😀"), R"("\ud83d\ude00")"},
        FormCase{"SlashNotEscaped", ordered_json("AC/DC"), R"("AC/DC")"},
        FormCase{"QuoteAndBackslash", ordered_json("say \"hi\" \\o/"), R"("say \"hi\" \\o/")"},
        FormCase{"ShortEscapes", ordered_json("\n\r\t\b\f"), R"("\n\r\t\b\f")"},
        FormCase{"OtherControls", ordered_json(std::string("\x01\x1f\x7f\0", 4)), R"("\u0001\u001f\u007f\u0000")"},
        FormCase{"Names", ordered_json::parse(R"({"clé\n": "v"})"), R"({"cl\u00e9\n": "v"})"}),
    [](const auto& info) { return info.param.name; });

// Bytes that are not UTF-8 (file names from old disks and other systems)
// are written as the lone surrogate U+DC80..U+DCFF that stands for each.
struct ByteCase {
    const char* name;
    std::string bytes;
    std::string expected;
};

class JsonFormBytes : public ::testing::TestWithParam<ByteCase> {};

// Covers the writing side alone; the two tests after it run the same table through read_json.
TEST_P(JsonFormBytes, WritesEachInvalidByteAsItsOwnEscape) {
    EXPECT_EQ(write_json(ordered_json(GetParam().bytes)), GetParam().expected);
}

TEST_P(JsonFormBytes, ReadsBackByteForByte) {
    const std::string text = write_json(ordered_json::array({GetParam().bytes}));
    // The upper bound leaves out 0x7F, so DEL has to be escaped like the other control characters.
    for (unsigned char c : text) ASSERT_TRUE(c >= 0x20 && c < 0x7F) << "not printable ASCII: " << int(c);
    const JsonRead read = read_json(text);
    // The assertion ends the test before an empty result is dereferenced.
    ASSERT_TRUE(read.value) << text;
    ASSERT_TRUE(read.value->is_array());
    EXPECT_EQ(read.value->at(0).get<std::string>(), GetParam().bytes);
}

// The same bytes serve as name and value. The expected text already includes its quotes, so
// joining it twice with a colon gives the whole object.
TEST_P(JsonFormBytes, MemberNamesTooAndTheSameWayTwice) {
    ordered_json object = ordered_json::object();
    object[GetParam().bytes] = GetParam().bytes;
    const std::string text = write_json(object);
    EXPECT_EQ(text, "{" + GetParam().expected + ": " + GetParam().expected + "}");
    const JsonRead read = read_json(text);
    ASSERT_TRUE(read.value) << text;
    EXPECT_EQ(read.value->begin().key(), GetParam().bytes);
    // Writing the value just read must give the same text again, so repeated saves do not alter a
    // name.
    EXPECT_EQ(write_json(*read.value), text);
}

// Decoding is strict. The bytes ED A0 80 would be U+D800 and F4 90 80 80 would be U+110000, one
// past the last code point, so each of their bytes is escaped alone; F4 8F BF BF is U+10FFFF and
// stays a character. After a cut-off sequence, decoding starts afresh at the next byte, which is
// how the emoji behind three stray bytes survives. Some literals are split in two because a hex
// escape would otherwise take the following letter as another digit.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonFormBytes,
    ::testing::Values(
        ByteCase{"LoneContinuationByte",
                 "a\x80"
                 "b",
                 R"("a\udc80b")"},
        ByteCase{"TruncatedSequence",
                 "\xE2\x82"
                 "A",
                 R"("\udce2\udc82A")"},
        ByteCase{"TruncatedAtTheEnd", "x\xF0\x9F\x98", R"("x\udcf0\udc9f\udc98")"},
        ByteCase{"TruncatedBeforeAValidEmoji", "\xF0\x9F\x98\xF0\x9F\x98\x80", R"("\udcf0\udc9f\udc98\ud83d\ude00")"},
        ByteCase{"OverlongSlash", "\xC0\xAF", R"("\udcc0\udcaf")"},
        ByteCase{"OverlongNul", "\xE0\x80\x80", R"("\udce0\udc80\udc80")"}, ByteCase{"ByteFF", "\xFF", R"("\udcff")"},
        ByteCase{"EncodedSurrogate", "\xED\xA0\x80", R"("\udced\udca0\udc80")"},
        ByteCase{"BeyondU10FFFF", "\xF4\x90\x80\x80", R"("\udcf4\udc90\udc80\udc80")"},
        ByteCase{"Latin1InTheMiddleOfUtf8", "Caf\xC3\xA9 \xE9t\xC3\xA9 \xF0\x9F\x8E\xB5.mp3",
                 R"("Caf\u00e9 \udce9t\u00e9 \ud83c\udfb5.mp3")"},
        ByteCase{"BetweenEscapedCharacters", "\n\x85\"\x9C\\", R"("\n\udc85\"\udc9c\\")"},
        ByteCase{"EveryHighByteAlone", std::string("\x80\x9F\xA0\xBF\xC0\xC1\xC2\xDF\xE0\xEF\xF0\xF4\xF5\xFE"),
                 R"("\udc80\udc9f\udca0\udcbf\udcc0\udcc1\udcc2\udcdf\udce0\udcef\udcf0\udcf4\udcf5\udcfe")"},
        ByteCase{"ValidTextUnchanged", "Beyonc\xC3\xA9 \xE2\x82\xAC \xEF\xBF\xBD \xF4\x8F\xBF\xBF /",
                 R"("Beyonc\u00e9 \u20ac \ufffd \udbff\udfff /")"},
        ByteCase{"Empty", "", R"("")"}),
    [](const auto& info) { return info.param.name; });

// Texts as written by hand or by other programs.
struct ReadCase {
    const char* name;
    // JSON source text, quotes included, as opposed to the decoded bytes in expected.
    std::string text;
    std::string expected;  // the string the text holds
};

class JsonReading : public ::testing::TestWithParam<ReadCase> {};

// Runs the reader on text that write_json would not produce, such as upper-case hex digits or raw
// UTF-8.
TEST_P(JsonReading, GivesTheBytes) {
    const JsonRead read = read_json(GetParam().text);
    ASSERT_TRUE(read.value) << GetParam().text;
    ASSERT_TRUE(read.value->is_string());
    EXPECT_EQ(read.value->get<std::string>(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonReading,
    ::testing::Values(ReadCase{"EscapedByte", R"("\udc80")", "\x80"},
                      ReadCase{"UpperCaseHex", R"("\uDCFF\uDcAb")", "\xFF\xAB"},
                      ReadCase{"RealPairStaysACharacter", R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
                      ReadCase{"HighSurrogateThenDC80IsAPair", R"("\ud800\udc80")", "\xF0\x90\x82\x80"},
                      ReadCase{"EscapedByteAfterAPair", R"("\ud83d\ude00\udc80")", "\xF0\x9F\x98\x80\x80"},
                      ReadCase{"AmongOtherEscapes", R"("\n\udc80\"\u00e9\/\\udc81\\")", "\n\x80\"\xC3\xA9/\\udc81\\"},
                      ReadCase{"WithRawUtf8", "\"\xC3\xA9\\udce9\xF0\x9F\x8E\xB5\"", "\xC3\xA9\xE9\xF0\x9F\x8E\xB5"},
                      ReadCase{"ReplacementCharacterItself", R"("\ufffd\udcff")", "\xEF\xBF\xBD\xFF"}),
    [](const auto& info) { return info.param.name; });

// Puts escaped bytes at several depths, in names and values, between strings that have none, so a
// byte restored in the wrong string would show.
TEST(JsonFormText, EscapedBytesLandInTheirOwnStringsAndNames) {
    const JsonRead read =
        read_json(R"(["a", "\udc80", {"k\udc81": "\udc82", "plain": ["\ud83d\ude00", "\udcff"]}, "z"])");
    ASSERT_TRUE(read.value);
    const ordered_json& v = *read.value;
    EXPECT_EQ(v[0], "a");
    EXPECT_EQ(v[1], "\x80");
    EXPECT_EQ(v[2].begin().key(), "k\x81");
    EXPECT_EQ(v[2]["k\x81"], "\x82");
    EXPECT_EQ(v[2]["plain"][0], "\xF0\x9F\x98\x80");
    EXPECT_EQ(v[2]["plain"][1], "\xFF");
    EXPECT_EQ(v[3], "z");
}

TEST(JsonFormText, OtherLoneSurrogatesAreStillRefused) {
    for (const char* text :
         {R"("\udc00")", R"("\udc7f")", R"("\udd80")", R"("\ud800")", R"("\ud800x")", R"("\ud800\u0041")",
          R"("\udbff\udc8")", R"("\udc8")", R"("\udc80)", R"(\udc80)", R"(["\udc80" "\udc81"])"}) {
        EXPECT_FALSE(read_json(text).value) << text;
    }
}

TEST(JsonFormText, ErrorPositionIsCountedAsBefore) {
    // An escaped byte is as long as the escape nlohmann's parser is given
    // for it, so the place of a later error does not move.
    const std::string with_byte = R"(["\udc80", ])";
    const std::string with_character = R"(["\ufffd", ])";
    const JsonRead read = read_json(with_byte);
    ASSERT_FALSE(read.value);
    try {
        // This parse has to throw, since its exception supplies the position to compare with.
        // Returning normally would reach FAIL.
        [[maybe_unused]] const ordered_json parsed = ordered_json::parse(with_character);
        FAIL();
    } catch (const nlohmann::json::parse_error& e) {
        EXPECT_EQ(read.error_byte, e.byte);
    }
}

// Everything else reads exactly as nlohmann's own parser reads it: the
// same values, the same member order, the same error positions.
void expect_read_as_nlohmann_reads(const std::string& text) {
    // Called outside the try block, so that an exception from read_json is not mistaken for one
    // from the reference parser.
    const JsonRead read = read_json(text);
    try {
        const ordered_json expected = ordered_json::parse(text);
        ASSERT_TRUE(read.value) << text;
        EXPECT_EQ(*read.value, expected) << text;
        // The dump also separates number types: nlohmann's equality takes 1 and 1.0 as the same,
        // while their texts differ.
        EXPECT_EQ(read.value->dump(), expected.dump()) << text;  // member order too
    } catch (const nlohmann::json::parse_error& e) {
        EXPECT_FALSE(read.value) << text;
        EXPECT_EQ(read.error_byte, e.byte) << text;
    } catch (const nlohmann::json::out_of_range&) {
        EXPECT_FALSE(read.value) << text;  // a number too large for a double
    }
}

// Names "m0".."m<count-1>", then each of `again` given a second time with a
// new value.
std::string object_with_repeats(int count, const std::vector<int>& again) {
    // With count 2 and again {0} the result is {"m0": 0, "m1": 1, "m0": ["again", 0]}. The
    // repeated value has another type, so keeping the wrong one is easy to see. Numbers in again
    // should be below count, or they add new names instead of repeats.
    std::string text = "{";
    for (int i = 0; i < count; ++i) text += (i ? ", " : "") + ("\"m" + std::to_string(i) + "\": " + std::to_string(i));
    for (int i : again) text += ", \"m" + std::to_string(i) + "\": [\"again\", " + std::to_string(i) + "]";
    return text + "}";
}

TEST(JsonFormText, ReadsWhatNlohmannReads) {
    // Repeated names are tried at counts of 15, 16, 17 and 500, with the first and last names
    // among those repeated and some given three times. The rest covers the integer limits, numbers
    // beyond a double, a byte order mark, outer white space and malformed texts.
    for (const std::string& text : std::vector<std::string>{
             R"({"b": [1, 2, {"c": null}], "a": true})",
             R"({"a": 1, "b": 2, "a": 3})",
             R"({"a": {"x": [1]}, "b": 2, "a": "text", "c": {"d": 1, "d": {"e": 2}}})",
             R"([{"k": 1, "k": 2}, {"k": 3}, [], {}])",
             "{\"\": 0, \"\": 1}",
             object_with_repeats(15, {0, 14}),
             object_with_repeats(16, {0, 15, 7}),
             object_with_repeats(17, {16, 0, 16}),
             object_with_repeats(500, {0, 3, 15, 16, 17, 250, 499, 3}),
             R"([0, -0, -7, 18446744073709551615, -9223372036854775808, 1.5, -2.5e-3, 1e5])",
             "[1E400]",
             "{\"big\": -1e999}",
             "\xEF\xBB\xBF {\"bom\": 1}",
             " \t\r\n\"Sigur R\\u00f3s \xE6\x97\xA5\xE6\x9C\xAC \\ud83d\\ude00\" ",
             "",
             "{",
             "[1, ]",
             "{\"a\" 1}",
             "[\"\xFF\"]",
             "[\"\x01\"]",
             "nul",
             "[1] 2",
             "01",
             "\"\\x\"",
         }) {
        expect_read_as_nlohmann_reads(text);
    }
}

TEST(JsonFormText, ReadsRandomTextsAsNlohmannDoes) {
    // The fixed seed and the plain remainder give the same 3000 texts on each run, so a failure
    // can be repeated.
    std::mt19937 rng(2024);
    // No "d" or "c": no escape here can be a surrogate.
    const std::string alphabet = "[]{}\",:0123456789.eE+-truefalsn \\uab\xC3\xA9\xFF";
    for (int round = 0; round < 3000; ++round) {
        // One third of the texts begin inside a member name, one third inside an array and one
        // third with nothing, so the random part reaches different states of the parser.
        std::string text = round % 3 == 0 ? "{\"" : round % 3 == 1 ? "[" : "";
        const int n = static_cast<int>(rng() % 60);
        for (int i = 0; i < n; ++i) text += alphabet[rng() % alphabet.size()];
        expect_read_as_nlohmann_reads(text);
    }
}

// For valid text, nlohmann's parser alone can read the output, because the surrogates written for
// it come in pairs.
TEST(JsonFormText, ParsesBackToTheSameValue) {
    const ordered_json value =
        ordered_json::parse(R"({"artist": "Sigur Rós", "list": [{"t": "日本語 😀"}, 1.5, false], "n": null})");
    EXPECT_EQ(ordered_json::parse(write_json(value)), value);
}

}  // namespace
}  // namespace djv
