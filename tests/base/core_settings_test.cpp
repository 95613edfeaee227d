/*
 * Checks how settings text is read over the defaults, written back, and merged when the file has
 * changed in the meantime. Small tests fix single rules for order, repeated names, unusable input
 * and secrets. For larger and odder texts, a simple reference reader built on nlohmann gives the
 * expected record, which settings_from_text must match in content and order. The last tests cover
 * the three-way merge and the flag for careful matching.
 */
#include "base/settings.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace djv {
namespace {

// Walks the sources in stored order. kCustomSources must be present, since a const JSON object
// cannot supply a missing member.
std::vector<std::string> source_names(const ordered_json& record) {
    std::vector<std::string> names;
    for (auto it = record[kCustomSources].begin(); it != record[kCustomSources].end(); ++it) names.push_back(it.key());
    return names;
}

std::vector<std::string> keys_of(const ordered_json& record) {
    std::vector<std::string> keys;
    for (auto it = record.begin(); it != record.end(); ++it) keys.push_back(it.key());
    return keys;
}

// Besides the default record, this list gives the expected tail wherever missing defaults are
// added behind a user's own sources.
const std::vector<std::string> kDefaultNames = {"YouTube",  "SoundCloud",   "Apple Music",          "Beatport",
                                                "Bandcamp", "Amazon Music", "Direct Music Service", "MP3 Millions",
                                                "Google"};

TEST(Settings, DefaultRecordHasThreeEmptySpotifyKeysAndNineSources) {
    const ordered_json d = default_settings();
    EXPECT_EQ(keys_of(d),
              (std::vector<std::string>{kSpotifyClientId, kSpotifyClientSecret, kSpotifyRefreshToken, kCustomSources}));
    EXPECT_EQ(d[kSpotifyClientId], "");
    EXPECT_EQ(source_names(d), kDefaultNames);
    // Each default must be an https address. A position of 0 limits rfind to the start of the
    // string.
    for (const auto& [name, tmpl] : default_sources()) {
        EXPECT_EQ(tmpl.rfind("https://", 0), 0u) << name;
        if (name == "Direct Music Service") {
            EXPECT_EQ(tmpl.find("{q}"), std::string::npos);
            // Testing the size before subtracting 7 keeps the unsigned result from wrapping
            // around.
            EXPECT_TRUE(tmpl.size() > 7 && tmpl.compare(tmpl.size() - 7, 7, "/browse") == 0);
        } else {
            EXPECT_NE(tmpl.find("{q}"), std::string::npos) << name;
        }
    }
    EXPECT_EQ(d[kCustomSources]["YouTube"], "https://www.youtube.com/results?search_query={q}");
}

TEST(Settings, UnusableTextGivesNothing) {
    // The last two entries need a strict reader: one begins with bytes that are not JSON, and the
    // other has text after a complete object.
    for (const char* text : {"", "{", "[1, 2]", "\"text\"", "42", "null", "{\"custom_sources\": \"YouTube\"}",
                             "{\"custom_sources\": [1]}", "\xff\xfe{}", "{\"a\": 1} trailing"}) {
        EXPECT_FALSE(settings_from_text(text).has_value()) << text;
    }
}

TEST(Settings, AbsurdlyDeepFileIsRefusedNotRecursedInto) {
    // The text is about 400000 characters with matching brackets, so a plain syntax error cannot
    // be what refuses it.
    const std::string deep = "{\"x\": " + std::string(200000, '[') + std::string(200000, ']') + "}";
    EXPECT_FALSE(settings_from_text(deep).has_value());
    // A modestly nested extra member is kept.
    EXPECT_TRUE(settings_from_text("{\"x\": [[[[1]]]]}").has_value());
}

TEST(Settings, OwnSourceFirstThenMissingDefaultsInDefaultOrder) {
    auto r = settings_from_text(R"({"custom_sources": {"My Pool": "https://pool.example/?q={q}"}})");
    ASSERT_TRUE(r);
    // One own source and nine missing defaults make ten names.
    std::vector<std::string> expected = {"My Pool"};
    expected.insert(expected.end(), kDefaultNames.begin(), kDefaultNames.end());
    EXPECT_EQ(source_names(*r), expected);
}

TEST(Settings, OnlyMissingDefaultIsAddedLastAndStoredTemplatesWin) {
    ordered_json stored = default_settings()[kCustomSources];
    stored.erase("Google");
    stored["YouTube"] = "https://yt.example/{q}";
    // Stored order differs from the default order: it is kept.
    ordered_json reordered = ordered_json::object();
    reordered["Bandcamp"] = stored["Bandcamp"];
    // Copies the other sources behind Bandcamp, giving a stored order that differs from the
    // default one while the names stay the same.
    for (auto it = stored.begin(); it != stored.end(); ++it)
        if (it.key() != "Bandcamp") reordered[it.key()] = it.value();
    ordered_json file = ordered_json::object();
    file[kCustomSources] = reordered;

    auto r = settings_from_text(file.dump());
    ASSERT_TRUE(r);
    auto names = source_names(*r);
    ASSERT_EQ(names.size(), 9u);
    EXPECT_EQ(names.front(), "Bandcamp");
    EXPECT_EQ(names.back(), "Google");
    // YouTube is a default too, but it was present in the file, so its stored template is not
    // overwritten.
    EXPECT_EQ((*r)[kCustomSources]["YouTube"], "https://yt.example/{q}");
}

TEST(Settings, EmptySourcesGiveTheDefaults) {
    auto r = settings_from_text(R"({"custom_sources": {}})");
    ASSERT_TRUE(r);
    EXPECT_EQ(source_names(*r), kDefaultNames);
}

TEST(Settings, StoredValuesReplaceDefaultsInPlaceAndExtraKeysFollow) {
    auto r = settings_from_text(R"({"zeta": 1, "spotify_client_id": "abc", "alpha": {"x": [1, 2]}})");
    ASSERT_TRUE(r);
    // No custom_sources was stored, yet it appears in its default place. The two extra keys follow
    // in file order.
    EXPECT_EQ(keys_of(*r), (std::vector<std::string>{kSpotifyClientId, kSpotifyClientSecret, kSpotifyRefreshToken,
                                                     kCustomSources, "zeta", "alpha"}));
    EXPECT_EQ((*r)[kSpotifyClientId], "abc");
    EXPECT_EQ(settings_to_text(*r).find("\"zeta\": 1, \"alpha\": {\"x\": [1, 2]}") != std::string::npos, true);
}

TEST(Settings, FileTextNeverHoldsSecretsAndIsAscii) {
    ordered_json r = default_settings();
    r[kSpotifyClientSecret] = "s3cret";
    r[kSpotifyRefreshToken] = "r3fresh";
    // Adding a name with an accent and an emoji makes the ASCII check below meaningful, as such a
    // name has to be escaped.
    r[kCustomSources]["Musique Québec 🎵"] = "https://q.example/{q}";
    const std::string text = settings_to_text(r);
    EXPECT_EQ(text.find("s3cret"), std::string::npos);
    EXPECT_EQ(text.find("r3fresh"), std::string::npos);
    EXPECT_NE(text.find("\"spotify_client_secret\": \"\""), std::string::npos);
    EXPECT_NE(text.find("Musique Qu\\u00e9bec \\ud83c\\udfb5"), std::string::npos);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    // Read as unsigned, because a signed char above 0x7F would be negative and slip through.
    for (unsigned char c : text) EXPECT_LT(c, 0x80);
    // The record itself keeps them.
    EXPECT_EQ(r[kSpotifyClientSecret], "s3cret");
    // And the text reads back to the same sources.
    auto back = settings_from_text(text);
    ASSERT_TRUE(back);
    EXPECT_EQ((*back)[kCustomSources], r[kCustomSources]);
}

// The record as nlohmann's own reading and a merge one lookup at a time
// give it: slow for long lists, but plainly right.
std::optional<ordered_json> one_lookup_at_a_time(const std::string& text) {
    // With exceptions off, a syntax error gives a discarded value, which the next line turns into
    // no result.
    ordered_json stored = ordered_json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (stored.is_discarded() || !stored.is_object()) return std::nullopt;
    // When custom_sources is absent nothing is added here, since the default record below already
    // brings the full list.
    if (stored.contains(kCustomSources)) {
        ordered_json& sources = stored[kCustomSources];
        if (!sources.is_object()) return std::nullopt;
        // Goes through the defaults in their own order and appends the missing ones, so a user's
        // sources stay in front.
        for (const auto& [name, tmpl] : default_sources())
            if (!sources.contains(name)) sources[name] = tmpl;
    }
    ordered_json record = default_settings();
    // Assigning through operator[] replaces an existing member where it stands and appends a new
    // one. That gives the order the tests expect: default keys first, then extra keys as the file
    // has them.
    for (auto it = stored.begin(); it != stored.end(); ++it) record[it.key()] = it.value();
    return record;
}

// `count` sources named "Pool <i>", each name in `again` given a second
// time, and `extras` members of its own after custom_sources.
std::string file_with(int count, const std::vector<int>& again, int extras) {
    std::string text = R"({"spotify_client_id": "id", "custom_sources": {)";
    for (int i = 0; i < count; ++i)
        text += (i ? ", " : "") +
                ("\"Pool " + std::to_string(i) + "\": \"https://p" + std::to_string(i) + ".example/{q}\"");
    for (int i : again)
        text += ", \"Pool " + std::to_string(i) + "\": \"https://again.example/" + std::to_string(i) + "\"";
    text += "}";
    for (int i = 0; i < extras; ++i) text += ", \"extra " + std::to_string(i) + "\": [" + std::to_string(i) + "]";
    return text + "}";
}

TEST(Settings, ReadsTheSameRecordAsOneLookupAtATime) {
    // The short texts repeat names at different levels: among the sources, at the top, inside an
    // extra member, and custom_sources itself, where an unusable first value is replaced by a good
    // one. The built texts then make the source list long, the extra members many, or the sources
    // empty.
    const std::vector<std::string> texts = {
        R"({"custom_sources": {"A": "1", "B": "2", "A": "3"}})",
        R"({"spotify_client_id": "x", "zeta": 1, "spotify_client_id": "y", "zeta": 2, "custom_sources": {}})",
        R"({"custom_sources": "not yet", "custom_sources": {"Late": "https://late.example/{q}"}})",
        R"({"custom_sources": {"YouTube": "https://first.example/{q}", "Google": "g", "YouTube": "https://last.example/{q}"}})",
        R"({"extra": {"k": 1, "k": [2]}, "custom_sources": {"Google": "https://g.example/{q}"}, "extra": {"k": 3}})",
        R"({"spotify_refresh_token": "r", "spotify_client_secret": "s", "spotify_client_id": "i"})",
        file_with(3000, {0, 1, 2999, 1500, 0}, 0),
        file_with(20, {19, 3}, 3000),
        file_with(0, {}, 40),
    };
    for (const std::string& text : texts) {
        // The reference must accept the text first; otherwise a refusal by both readers could pass
        // as agreement.
        const auto expected = one_lookup_at_a_time(text);
        // Failure messages show the first 200 characters, because the built texts hold thousands
        // of members.
        ASSERT_TRUE(expected) << text.substr(0, 200);
        const auto r = settings_from_text(text);
        ASSERT_TRUE(r) << text.substr(0, 200);
        // Compares the records directly, which also covers the secrets that the written text in
        // the next check leaves out.
        EXPECT_EQ(*r, *expected) << text.substr(0, 200);
        EXPECT_EQ(settings_to_text(*r), settings_to_text(*expected)) << text.substr(0, 200);  // member order too
    }
}

TEST(Settings, RepeatedNamesKeepTheirFirstPlaceAndTheirLastValue) {
    auto r = settings_from_text(
        R"({"custom_sources": {"B": "b1", "A": "a1", "B": "b2"}, "zeta": 1, "spotify_client_id": "x", "zeta": 2, "spotify_client_id": "y"})");
    ASSERT_TRUE(r);
    // B comes before A because its first appearance sets the place, while the value b2 comes from
    // its second.
    std::vector<std::string> expected = {"B", "A"};
    expected.insert(expected.end(), kDefaultNames.begin(), kDefaultNames.end());
    EXPECT_EQ(source_names(*r), expected);
    EXPECT_EQ((*r)[kCustomSources]["B"], "b2");
    // The repeats leave no second entry: five keys remain from the four defaults and zeta.
    EXPECT_EQ(keys_of(*r), (std::vector<std::string>{kSpotifyClientId, kSpotifyClientSecret, kSpotifyRefreshToken,
                                                     kCustomSources, "zeta"}));
    EXPECT_EQ((*r)[kSpotifyClientId], "y");
    EXPECT_EQ((*r)["zeta"], 2);
    // The last custom_sources decides whether the file is usable.
    EXPECT_FALSE(settings_from_text(R"({"custom_sources": {}, "custom_sources": 1})"));
}

TEST(Settings, ManySourcesKeepTheirOrder) {
    // Large enough that searching the whole list again for each name would take tens of billions
    // of steps, so a slow merge shows in the running time.
    const int count = 200000;
    auto r = settings_from_text(file_with(count, {}, 0));
    ASSERT_TRUE(r);
    const auto names = source_names(*r);
    // All names are distinct and none is a default, so the total is 200000 + 9. It is asserted
    // first because the checks below index into the list.
    ASSERT_EQ(names.size(), static_cast<std::size_t>(count) + kDefaultNames.size());
    // Every 997th name is sampled; the two checks after the loop look at the exact seam between
    // the last own source and the first default.
    for (int i = 0; i < count; i += 997) ASSERT_EQ(names[i], "Pool " + std::to_string(i));
    EXPECT_EQ(names[count - 1], "Pool " + std::to_string(count - 1));
    EXPECT_EQ(names[count], "YouTube");
}

TEST(Settings, BytesThatAreNotUtf8ComeBack) {
    ordered_json r = default_settings();
    // The name holds é as the single Latin-1 byte E9, which is not valid UTF-8 there, and the
    // template holds FF, which never is.
    r[kCustomSources][std::string("Disquaire \xE9t\xE9")] = std::string("https://d.example/\xFF?q={q}");
    const std::string text = settings_to_text(r);
    EXPECT_NE(text.find(R"("Disquaire \udce9t\udce9": "https://d.example/\udcff?q={q}")"), std::string::npos) << text;
    auto back = settings_from_text(text);
    ASSERT_TRUE(back);
    // Equality here means the original bytes are back, not the escapes or a replacement character.
    EXPECT_EQ((*back)[kCustomSources], r[kCustomSources]);
}

// A three-way merge: the difference between base and mine is what this window changed, and that
// difference alone is applied to the file's present state.
TEST(Settings, AMergeLaysOnlyThisWindowsChangesOverTheFile) {
    const auto j = [](const char* text) { return ordered_json::parse(text); };
    struct Case {
        const char* what;
        const char* base;  // as this window read it
        const char* mine;  // as this window holds it now
        const char* file;  // as the file holds it now
        const char* merged;
    };
    // In the second case a went from 1 to 3 here, so 3 beats the file's 2, while b was untouched
    // here and takes the file's 2. In the third, b was removed here and stays removed although the
    // file changed it, and c is added after the file's own d. The fourth applies the same rules to
    // single sources: Y goes because it was removed here, and Z stays away because the file
    // dropped it and this window left it alone.
    const Case cases[] = {
        {"nothing changed here", R"({"a": "1", "custom_sources": {"X": "x"}})",
         R"({"a": "1", "custom_sources": {"X": "x"}})", R"({"a": "2", "custom_sources": {"X": "x", "Y": "y"}})",
         R"({"a": "2", "custom_sources": {"X": "x", "Y": "y"}})"},
        {"a key changed here wins", R"({"a": "1", "b": "1"})", R"({"a": "3", "b": "1"})", R"({"a": "2", "b": "2"})",
         R"({"a": "3", "b": "2"})"},
        {"a key added and one removed here", R"({"a": "1", "b": "1"})", R"({"a": "1", "c": "3"})",
         R"({"a": "1", "b": "2", "d": "4"})", R"({"a": "1", "d": "4", "c": "3"})"},
        {"sources added, changed and removed on both sides", R"({"custom_sources": {"X": "x", "Y": "y", "Z": "z"}})",
         R"({"custom_sources": {"X": "x2", "Z": "z", "Mine": "m"}})",
         R"({"custom_sources": {"X": "x", "Y": "y", "Theirs": "t"}})",
         R"({"custom_sources": {"X": "x2", "Theirs": "t", "Mine": "m"}})"},
    };
    for (const Case& c : cases) {
        // Adds the case's description to a failure, as the comparison alone would not say which
        // row it came from.
        SCOPED_TRACE(c.what);
        // The arguments go in as base, mine, file. Swapping the last two would let the file's
        // changes win over this window's.
        EXPECT_EQ(merge_settings_change(j(c.base), j(c.mine), j(c.file)), j(c.merged));
    }
}

// The flag is strict: the string "true", the number 1 and null count as off, and so does a missing
// key, as in the default record.
TEST(Settings, CarefulMatchingIsOnOnlyWhenStoredAsTrue) {
    EXPECT_FALSE(settings_flag(default_settings(), kCarefulMatching));
    const struct {
        const char* text;
        bool on;
    } cases[] = {
        {R"({"careful_matching": true})", true},    {R"({"careful_matching": false})", false},
        {R"({"careful_matching": "true"})", false}, {R"({"careful_matching": 1})", false},
        {R"({"careful_matching": null})", false},   {R"({"spotify_client_id": "x"})", false},
    };
    for (const auto& c : cases) {
        const std::optional<ordered_json> record = settings_from_text(c.text);
        // A flag of the wrong type does not make the file unusable; the record is still read and
        // the flag is simply off.
        ASSERT_TRUE(record) << c.text;
        EXPECT_EQ(settings_flag(*record, kCarefulMatching), c.on) << c.text;
    }
    // Written and read back as the boolean it is.
    ordered_json record = default_settings();
    record[kCarefulMatching] = true;
    EXPECT_NE(settings_to_text(record).find("\"careful_matching\": true"), std::string::npos);
    // Goes through text once more, since a flag written as a string or number would read back as
    // off.
    EXPECT_TRUE(settings_flag(*settings_from_text(settings_to_text(record)), kCarefulMatching));
}

}  // namespace
}  // namespace djv
