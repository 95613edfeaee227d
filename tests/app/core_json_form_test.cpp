/*
 * Checks both directions of the program's JSON code. `write_json` is held against exact texts,
 * since the form is fixed down to the spaces and escapes. `read_json` is held against nlohmann's
 * own parser as the reference, through one helper that takes both good and broken texts.
 * Hand-picked texts cover known edges, and pseudo-random ones from a fixed seed cover the rest.
 */
#include "app/core/json_form.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace djv {
namespace {

using nlohmann::ordered_json;

// `name` becomes part of the test's name, so it may hold only letters and digits.
struct FormCase {
    const char* name;
    ordered_json value;
    std::string expected;
};

class JsonForm : public ::testing::TestWithParam<FormCase> {};

TEST_P(JsonForm, WritesTheProgramsForm) { EXPECT_EQ(write_json(GetParam().value), GetParam().expected); }

// 9007199254740993 is 2^53 + 1, which a double cannot hold, so it would come out changed if
// integers went through one. The emoji is U+1F600: less 0x10000 that leaves 0xF600, whose upper
// ten bits give d83d and lower ten de00. `OtherControls` passes a length of 4 to keep its zero
// byte.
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

TEST(JsonFormText, InvalidUtf8DoesNotThrow) {
    ordered_json value = ordered_json::object();
    value["bad"] = std::string("a\xFF" "b");
    value[std::string("k\xC3")] = 1;
    std::string out;
    ASSERT_NO_THROW(out = write_json(value));
    EXPECT_EQ(out, R"({"bad": "a\ufffdb", "k\ufffd": 1})");
}

// Read as nlohmann's own parser reads it: the same values, the same
// member order, the same error positions.
void expect_read_as_nlohmann_reads(const std::string& text) {
    const JsonRead read = read_json(text);
    // nlohmann decides which branch applies: a value, a syntax error with its position, or a
    // number out of range.
    try {
        const ordered_json expected = ordered_json::parse(text);
        ASSERT_TRUE(read.value) << text;
        EXPECT_EQ(*read.value, expected) << text;
        EXPECT_EQ(read.value->dump(), expected.dump()) << text;  // member order too
    } catch (const nlohmann::json::parse_error& e) {
        EXPECT_FALSE(read.value) << text;
        EXPECT_EQ(read.error_byte, e.byte) << text;
    } catch (const nlohmann::json::out_of_range&) {
        // This exception carries no byte position, so only the missing value is compared.
        EXPECT_FALSE(read.value) << text;  // a number too large for a double
    }
}

// Names "m0".."m<count-1>", then each of `again` given a second time with a
// new value.
std::string object_with_repeats(int count, const std::vector<int>& again) {
    // For a count of 2 and `again` {0} the text is {"m0": 0, "m1": 1, "m0": ["again", 0]}. The
    // count must be at least 1, because each repeat begins with a comma.
    std::string text = "{";
    for (int i = 0; i < count; ++i) text += (i ? ", " : "") + ("\"m" + std::to_string(i) + "\": " + std::to_string(i));
    for (int i : again) text += ", \"m" + std::to_string(i) + "\": [\"again\", " + std::to_string(i) + "]";
    return text + "}";
}

// For a repeated name the last value wins but stays at the place of the first: {"a": 1, "b": 2,
// "a": 3} reads as a = 3, then b = 2. The generated objects repeat first, last and middle names,
// some of them twice. The long integers are the ends of the unsigned and signed 64-bit ranges.
TEST(JsonFormText, ReadsWhatNlohmannReads) {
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
             "[1E400]", "{\"big\": -1e999}",
             "\xEF\xBB\xBF {\"bom\": 1}",
             " \t\r\n\"Sigur R\\u00f3s \xE6\x97\xA5\xE6\x9C\xAC \\ud83d\\ude00\" ",
             "", "{", "[1, ]", "{\"a\" 1}", "[\"\xFF\"]", "[\"\x01\"]", "nul", "[1] 2", "01", "\"\\x\"",
         }) {
        expect_read_as_nlohmann_reads(text);
    }
}

TEST(JsonFormText, ReadsRandomTextsAsNlohmannDoes) {
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 rng(2024);
    // The two bytes of `é` are drawn separately, so both whole and broken UTF-8 come up.
    const std::string alphabet = "[]{}\",:0123456789.eE+-truefalsn \\uab\xC3\xA9\xFF";
    for (int round = 0; round < 3000; ++round) {
        // A third of the rounds start inside a member name, a third inside an array and a third
        // with nothing, so that more texts get past the first character. Up to 59 characters
        // follow, or none.
        std::string text = round % 3 == 0 ? "{\"" : round % 3 == 1 ? "[" : "";
        const int n = static_cast<int>(rng() % 60);
        for (int i = 0; i < n; ++i) text += alphabet[rng() % alphabet.size()];
        expect_read_as_nlohmann_reads(text);
    }
}

TEST(JsonFormText, ParsesBackToTheSameValue) {
    const ordered_json value = ordered_json::parse(
        R"({"artist": "Sigur Rós", "list": [{"t": "日本語 😀"}, 1.5, false], "n": null})");
    // Read back with nlohmann's parser, so an error in `read_json` cannot hide one in
    // `write_json`.
    EXPECT_EQ(ordered_json::parse(write_json(value)), value);
}

}  // namespace
}  // namespace djv
