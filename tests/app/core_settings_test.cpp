/*
 * Checks how settings text turns into an ordered JSON record and back. default_settings gives the
 * starting record, settings_from_text lays the stored members over it or gives nothing, and
 * settings_to_text writes a record as one line of ASCII without the secret values. Two helpers
 * reduce a record to lists of names, so the tests compare order as well as content. The tests
 * share constant data alone and can run in any order.
 */
#include "app/core/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace djv {
namespace {

// Gives the source names in stored order. The record must already hold kCustomSources, because
// operator[] on a const JSON object has no defined result for a missing key.
std::vector<std::string> source_names(const ordered_json& record) {
    std::vector<std::string> names;
    for (auto it = record[kCustomSources].begin(); it != record[kCustomSources].end(); ++it)
        names.push_back(it.key());
    return names;
}

std::vector<std::string> keys_of(const ordered_json& record) {
    std::vector<std::string> keys;
    for (auto it = record.begin(); it != record.end(); ++it) keys.push_back(it.key());
    return keys;
}

// The order counts here, since the tests compare this list element by element with what a record
// holds.
const std::vector<std::string> kDefaultNames = {"YouTube", "SoundCloud", "Apple Music", "Beatport", "Bandcamp",
                                                "Amazon Music", "Direct Music Service", "MP3 Millions", "Google"};

TEST(Settings, DefaultRecordHasThreeEmptySpotifyKeysAndNineSources) {
    const ordered_json d = default_settings();
    EXPECT_EQ(keys_of(d), (std::vector<std::string>{kSpotifyClientId, kSpotifyClientSecret, kSpotifyRefreshToken,
                                                    kCustomSources}));
    EXPECT_EQ(d[kSpotifyClientId], "");
    EXPECT_EQ(source_names(d), kDefaultNames);
    // rfind with position 0 can match only at the start, so it works as a prefix test. One default
    // has no {q} placeholder and is held to a fixed ending instead.
    for (const auto& [name, tmpl] : default_sources()) {
        EXPECT_EQ(tmpl.rfind("https://", 0), 0u) << name;
        if (name == "Direct Music Service") {
            EXPECT_EQ(tmpl.find("{q}"), std::string::npos);
            // The ending has 7 characters, hence the comparison from size - 7. The size test comes
            // first because the unsigned subtraction would wrap around on a shorter string.
            EXPECT_TRUE(tmpl.size() > 7 && tmpl.compare(tmpl.size() - 7, 7, "/browse") == 0);
        } else {
            EXPECT_NE(tmpl.find("{q}"), std::string::npos) << name;
        }
    }
    EXPECT_EQ(d[kCustomSources]["YouTube"], "https://www.youtube.com/results?search_query={q}");
}

TEST(Settings, UnusableTextGivesNothing) {
    // Three kinds of text are refused: broken JSON, whole JSON that is not an object, and an
    // object whose custom_sources is not itself an object.
    for (const char* text : {"", "{", "[1, 2]", "\"text\"", "42", "null", "{\"custom_sources\": \"YouTube\"}",
                             "{\"custom_sources\": [1]}", "\xff\xfe{}", "{\"a\": 1} trailing"}) {
        EXPECT_FALSE(settings_from_text(text).has_value()) << text;
    }
}

TEST(Settings, AbsurdlyDeepFileIsRefusedNotRecursedInto) {
    // The brackets balance, so the text is well-formed JSON and its depth is the one ground for
    // refusing it.
    const std::string deep = "{\"x\": " + std::string(200000, '[') + std::string(200000, ']') + "}";
    EXPECT_FALSE(settings_from_text(deep).has_value());
    // A modestly nested extra member is kept.
    EXPECT_TRUE(settings_from_text("{\"x\": [[[[1]]]]}").has_value());
}

TEST(Settings, OwnSourceFirstThenMissingDefaultsInDefaultOrder) {
    auto r = settings_from_text(R"({"custom_sources": {"My Pool": "https://pool.example/?q={q}"}})");
    ASSERT_TRUE(r);
    std::vector<std::string> expected = {"My Pool"};
    expected.insert(expected.end(), kDefaultNames.begin(), kDefaultNames.end());
    EXPECT_EQ(source_names(*r), expected);
}

TEST(Settings, OnlyMissingDefaultIsAddedLastAndStoredTemplatesWin) {
    // Eight of the nine defaults stay in the stored list, so reading must add exactly one name.
    ordered_json stored = default_settings()[kCustomSources];
    stored.erase("Google");
    stored["YouTube"] = "https://yt.example/{q}";
    // Stored order differs from the default order: it is kept.
    ordered_json reordered = ordered_json::object();
    reordered["Bandcamp"] = stored["Bandcamp"];
    // Bandcamp went in first and is skipped here; the rest follow in their old order because
    // ordered_json keeps the order of insertion.
    for (auto it = stored.begin(); it != stored.end(); ++it)
        if (it.key() != "Bandcamp") reordered[it.key()] = it.value();
    ordered_json file = ordered_json::object();
    file[kCustomSources] = reordered;

    auto r = settings_from_text(file.dump());
    ASSERT_TRUE(r);
    auto names = source_names(*r);
    // An assertion rather than an expectation, because front() and back() below need a list that
    // is not empty.
    ASSERT_EQ(names.size(), 9u);
    EXPECT_EQ(names.front(), "Bandcamp");
    EXPECT_EQ(names.back(), "Google");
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
    // spotify_client_id stands second in the text but first in the record, since it fills a
    // default's place. zeta stays ahead of alpha, so extra keys are not sorted.
    EXPECT_EQ(keys_of(*r), (std::vector<std::string>{kSpotifyClientId, kSpotifyClientSecret, kSpotifyRefreshToken,
                                                     kCustomSources, "zeta", "alpha"}));
    EXPECT_EQ((*r)[kSpotifyClientId], "abc");
    // Searching for the whole fragment checks the order of the extra keys and the space after each
    // comma and colon together.
    EXPECT_EQ(settings_to_text(*r).find("\"zeta\": 1, \"alpha\": {\"x\": [1, 2]}") != std::string::npos, true);
}

TEST(Settings, FileTextNeverHoldsSecretsAndIsAscii) {
    ordered_json r = default_settings();
    r[kSpotifyClientSecret] = "s3cret";
    r[kSpotifyRefreshToken] = "r3fresh";
    // The name needs both forms of escape: é is U+00E9 and fits one, while the emoji lies above
    // U+FFFF and takes a surrogate pair.
    r[kCustomSources]["Musique Québec 🎵"] = "https://q.example/{q}";
    const std::string text = settings_to_text(r);
    EXPECT_EQ(text.find("s3cret"), std::string::npos);
    EXPECT_EQ(text.find("r3fresh"), std::string::npos);
    EXPECT_NE(text.find("\"spotify_client_secret\": \"\""), std::string::npos);
    EXPECT_NE(text.find("Musique Qu\\u00e9bec \\ud83c\\udfb5"), std::string::npos);
    EXPECT_EQ(text.find('\n'), std::string::npos);
    // The loop variable must be unsigned: where char is signed, bytes from 0x80 up would be
    // negative and pass the comparison.
    for (unsigned char c : text) EXPECT_LT(c, 0x80);
    // The record itself keeps them.
    EXPECT_EQ(r[kSpotifyClientSecret], "s3cret");
    // And the text reads back to the same sources.
    auto back = settings_from_text(text);
    ASSERT_TRUE(back);
    EXPECT_EQ((*back)[kCustomSources], r[kCustomSources]);
}

}  // namespace
}  // namespace djv
