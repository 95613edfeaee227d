#include "app/core/json_form.h"

#include <gtest/gtest.h>

namespace djv {
namespace {

using nlohmann::ordered_json;

struct FormCase {
    const char* name;
    ordered_json value;
    std::string expected;
};

class JsonForm : public ::testing::TestWithParam<FormCase> {};

TEST_P(JsonForm, WritesTheProgramsForm) { EXPECT_EQ(write_json(GetParam().value), GetParam().expected); }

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

TEST(JsonFormText, ParsesBackToTheSameValue) {
    const ordered_json value = ordered_json::parse(
        R"({"artist": "Sigur Rós", "list": [{"t": "日本語 😀"}, 1.5, false], "n": null})");
    EXPECT_EQ(ordered_json::parse(write_json(value)), value);
}

}  // namespace
}  // namespace djv
