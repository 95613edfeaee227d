// Spotify's requests and answers as data: encodings, the consent address,
// the pasted address, playlist pages in both shapes, search answers and the
// JSON bodies byte for byte.

#include "spotify/core/spotify_api.h"

#include <gtest/gtest.h>

namespace djv {
namespace {

// Both encoders work on bytes, so a two-byte UTF-8 letter such as é becomes two escapes, %C3%A9,
// with upper-case hex digits. The second argument of percent_encode names further characters to
// leave as they are: with "/" the text AC/DC stays whole, with "" it turns into AC%2FDC.
TEST(SpotifyEncoding, PercentAndFormEncodingKeepOnlyTheUnreservedBytes) {
    struct Case {
        std::string text, keep, expected;
    };
    // The last row passes its length, 3, because a plain literal would end at the zero byte and
    // the test would see just "a".
    const Case cases[] = {
        {"AC/DC Back In Black", "/", "AC/DC%20Back%20In%20Black"},
        {"AC/DC", "", "AC%2FDC"},
        {"Tom & Jerry? #1 + more", "/", "Tom%20%26%20Jerry%3F%20%231%20%2B%20more"},
        {"Beyoncé ~_.-", "/", "Beyonc%C3%A9%20~_.-"},
        {"http://127.0.0.1:8888/callback", "/", "http%3A//127.0.0.1%3A8888/callback"},
        {std::string("a\0b", 3), "/", "a%00b"},
    };
    for (const Case& c : cases) EXPECT_EQ(percent_encode(c.text, c.keep), c.expected) << c.text;

    // The form body follows other rules than percent_encode: a space becomes "+", so a real "+"
    // has to become %2B, and the slashes of the redirect address are escaped too. Members keep the
    // order they are given in.
    EXPECT_EQ(form_encode({{"grant_type", "authorization_code"},
                           {"code", "AQ a+b/c=d&é"},
                           {"redirect_uri", "http://127.0.0.1:8888/callback"}}),
              "grant_type=authorization_code&code=AQ+a%2Bb%2Fc%3Dd%26%C3%A9"
              "&redirect_uri=http%3A%2F%2F127.0.0.1%3A8888%2Fcallback");
    EXPECT_EQ(form_encode({{"grant_type", "client_credentials"}}), "grant_type=client_credentials");
}

TEST(SpotifyEncoding, BasicAuthorisationIsStandardBase64OfIdColonSecret) {
    // The padding follows from the byte count: "abc:def" is 7 bytes, two groups of three and one
    // left over, hence "==". With é the text "é:?" is 4 bytes, since the letter counts as its two
    // UTF-8 bytes.
    EXPECT_EQ(basic_authorization("abc", "def"), "Basic YWJjOmRlZg==");
    EXPECT_EQ(basic_authorization("ab", "c"), "Basic YWI6Yw==");
    EXPECT_EQ(basic_authorization("é", "?"), "Basic w6k6Pw==");
    // As stored: spaces around a value edited by hand stay in.
    EXPECT_EQ(basic_authorization(" a", "b "), "Basic IGE6YiA=");
}

TEST(SpotifyConsent, TheAddressCarriesExactlyFourMembersInOrder) {
    // The client id is trimmed here, tab included, unlike the values that go into
    // basic_authorization. The redirect address keeps its slashes in this query, while form_encode
    // writes the same address with %2F.
    EXPECT_EQ(spotify_authorize_url("https://accounts.spotify.com", "  0123456789abcdef0123456789abcdef \t"),
              "https://accounts.spotify.com/authorize?client_id=0123456789abcdef0123456789abcdef"
              "&response_type=code&redirect_uri=http%3A//127.0.0.1%3A8888/callback"
              "&scope=playlist-modify-public%20playlist-read-private");
    // Text that is no client id cannot add members of its own.
    EXPECT_EQ(spotify_authorize_url("http://127.0.0.1:1", "x&scope=all#"),
              "http://127.0.0.1:1/authorize?client_id=x%26scope%3Dall%23"
              "&response_type=code&redirect_uri=http%3A//127.0.0.1%3A8888/callback"
              "&scope=playlist-modify-public%20playlist-read-private");
}

// The fragment is cut off before the query is looked for, so a "?" behind a "#" does not count.
// The value is then form-decoded: a%2Bb+c gives "a+b c". A broken escape such as %zz stays as
// typed instead of failing the whole address. Text without a "?" yields nothing, even if it is a
// bare code.
TEST(SpotifyConsent, TheCodeIsTheFirstNonEmptyCodeOfThePastedQuery) {
    struct Case {
        std::string pasted;
        std::optional<std::string> code;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8888/callback?code=AQDx-y_z", "AQDx-y_z"},
        {"  http://127.0.0.1:8888/callback?code=AQD \n", "AQD"},
        {"http://127.0.0.1:8888/callback?state=1&code=first&code=second", "first"},
        {"http://127.0.0.1:8888/callback?code=&code=later", "later"},
        {"http://127.0.0.1:8888/callback?code=a%2Bb+c", "a+b c"},
        {"http://127.0.0.1:8888/callback?code=abc#code=frag", "abc"},
        {"http://127.0.0.1:8888/callback?error=access_denied", std::nullopt},
        {"http://127.0.0.1:8888/callback?code=", std::nullopt},
        {"http://127.0.0.1:8888/callback?code", std::nullopt},
        {"http://127.0.0.1:8888/callback#?code=abc", std::nullopt},
        {"http://127.0.0.1:8888/callback", std::nullopt},
        {"AQDbarecodeonly", std::nullopt},
        {"?code=x%zz", "x%zz"},
    };
    // The comparison is between optionals, so an empty string would not pass for std::nullopt:
    // "code=" must come back as no code at all.
    for (const Case& c : cases) EXPECT_EQ(code_from_pasted_address(c.pasted), c.code) << c.pasted;
}

// The word must be in lower case and followed directly by "/" or ":", which rules out "Playlist/"
// and "playlists/". A longer run is cut at 22 characters and a run of 21 is refused. A first
// "playlist/" with too short a run does not end the search; a later one can still match.
TEST(SpotifyPlaylistLink, TheIdIsTheFirst22LettersAndDigitsAfterPlaylist) {
    struct Case {
        std::string text;
        std::optional<std::string> id;
    };
    const Case cases[] = {
        {"https://open.spotify.com/playlist/37i9dQZF1DXcBWIGoYBM5M?si=abc", "37i9dQZF1DXcBWIGoYBM5M"},
        {"spotify:playlist:37i9dQZF1DXcBWIGoYBM5M", "37i9dQZF1DXcBWIGoYBM5M"},
        {"https://open.spotify.com/playlist/37i9dQZF1DXcBWIGoYBM5Mextra", "37i9dQZF1DXcBWIGoYBM5M"},
        {"https://open.spotify.com/playlist/37i9dQZF1DXcBWIGoYBM5", std::nullopt},
        {"https://open.spotify.com/album/37i9dQZF1DXcBWIGoYBM5M", std::nullopt},
        {"https://open.spotify.com/Playlist/37i9dQZF1DXcBWIGoYBM5M", std::nullopt},
        {"playlist/short playlist:37i9dQZF1DXcBWIGoYBM5M", "37i9dQZF1DXcBWIGoYBM5M"},
        {"playlists/37i9dQZF1DXcBWIGoYBM5M", std::nullopt},
        {"playlist/37i9dQZF1DXcBWIGoYBM5-", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(spotify_playlist_id(c.text), c.id) << c.text;
    // This builds the address of the first page. Later pages are reached through the "next"
    // address that read_spotify_page returns.
    EXPECT_EQ(spotify_first_page_url("https://api.spotify.com", "37i9dQZF1DXcBWIGoYBM5M"),
              "https://api.spotify.com/v1/playlists/37i9dQZF1DXcBWIGoYBM5M/items?limit=50");
}

TEST(SpotifyPlaylistPage, BothShapesGiveArtistDashTitleLinesAndSkipGoneTracks) {
    // Shaped like the answers of 2017 (track) and 2026 (item, with a
    // "track": true flag inside it, or both members side by side).
    const std::string body = R"json({"href": "x", "items": [
        {"added_at": "2026-03-01T00:00:00Z", "item": {"type": "track", "track": true, "name": "All I Need",
            "artists": [{"name": "Maribou State"}, {"name": "Andreya Triana"}], "uri": "spotify:track:1"}},
        {"track": {"name": "Otra Vez (feat. J Balvin)", "artists": [{"name": "Zion & Lennox"}]}},
        {"item": {"name": "Both", "artists": [{"name": "From item"}]}, "track": {"name": "Old", "artists": []}},
        {"item": null, "track": {"name": "Only old", "artists": [{"name": "T"}]}},
        {"item": null},
        {"track": null},
        {},
        {"track": {"name": "", "artists": [{"name": "Nobody"}]}},
        {"track": {"artists": [{"name": "Nameless"}]}},
        {"track": {"name": "Intro", "artists": []}},
        {"track": {"name": "Podcast Episode"}}
    ], "next": "https://api.spotify.com/v1/playlists/p/items?offset=50&limit=50"})json";
    // Eleven entries go in and six lines come out. An "item" object wins over "track", a null
    // "item" falls back to "track", and an entry with neither, or with a missing or empty name, is
    // dropped without an error.
    const SpotifyPage page = read_spotify_page(body);
    EXPECT_EQ(page.error, "");
    // Just the first artist is used, so Andreya Triana does not appear. A track without artists
    // keeps the separator, as in " - Intro", so the title still stands to the right of the dash.
    EXPECT_EQ(page.lines,
              (std::vector<std::string>{"Maribou State - All I Need", "Zion & Lennox - Otra Vez (feat. J Balvin)",
                                        "From item - Both", "T - Only old", " - Intro", " - Podcast Episode"}));
    EXPECT_EQ(page.next, "https://api.spotify.com/v1/playlists/p/items?offset=50&limit=50");

    // A null "next" reads as an empty string, the same value a failed page has, so the error has
    // to be looked at to tell the last page from a failure.
    EXPECT_EQ(read_spotify_page(R"({"items": [], "next": null})").next, "");
    // A missing "items" counts as an empty page, whereas an "items" of the wrong type is an error.
    EXPECT_TRUE(read_spotify_page(R"({"total": 0})").lines.empty());
    EXPECT_EQ(read_spotify_page(R"({"total": 0})").error, "");
}

// Item numbers in the messages count from 1. In the first case item 1 is good and item 2 is not,
// and the good line must be gone too, so a caller never gets part of a page.
TEST(SpotifyPlaylistPage, AnUnexpectedShapeIsAFailureThatKeepsNothingOfThePage) {
    struct Case {
        std::string body, error;
    };
    const Case cases[] = {
        {R"({"items": [{"track": {"name": "A", "artists": [{"name": "X"}]}}, {"track": {"name": "B", "artists": [{"id": "1"}]}}]})",
         "The first artist of item 2 has no name."},
        {R"({"items": {"track": 1}})", "The page's \"items\" is not a list."},
        {R"({"items": ["text"]})", "The page's item 1 is not an object."},
        {R"({"items": [{"track": "abc"}]})", "The page's item 1 holds no track object."},
        {R"({"items": [{"track": {"name": 5}}]})", "The track of item 1 has a name that is not text."},
        {R"({"items": [], "next": 3})", "The page's \"next\" is not an address."},
        {R"([1, 2])", "The answer is not a JSON object."},
        {"", "The answer is empty, not JSON."},
        {"<html>Bad gateway</html>", "The answer is not valid JSON (error at byte 1 of 24)."},
        {std::string(300, '[') + std::string(300, ']'), "The answer nests far deeper than any Spotify answer does."},
        {"{\"items\": [{\"track\": {\"name\": \"Caf\xE9\"}}]}",
         "The answer is not valid JSON (error at byte 36 of 40)."},
    };
    for (const Case& c : cases) {
        const SpotifyPage page = read_spotify_page(c.body);
        EXPECT_EQ(page.error, c.error) << c.body;
        EXPECT_TRUE(page.lines.empty());
        EXPECT_EQ(page.next, "");
    }
}

TEST(SpotifyAnswers, AFailureDescriptionNeverQuotesTheAnswer) {
    // The text is 59 bytes long and breaks off inside a string, so the error is placed at byte 60,
    // one past the end.
    const JsonAnswer cut = parse_json_answer(R"({"access_token": "BQDsecretTOKEN", "refresh_token": "AQBsec)");
    EXPECT_EQ(cut.error, "The answer is not valid JSON (error at byte 60 of 59).");
    // Both token values contain "sec", so this one search covers either of them leaking into the
    // message.
    EXPECT_EQ(cut.error.find("sec"), std::string::npos);
    EXPECT_EQ(text_member(parse_json_answer(R"({"access_token": "t", "n": 1})").doc, "access_token"), "t");
    // A number is not turned into text, and in the next check an array element that equals the key
    // is not taken for a member.
    EXPECT_EQ(text_member(parse_json_answer(R"({"access_token": 1})").doc, "access_token"), std::nullopt);
    EXPECT_EQ(text_member(parse_json_answer(R"(["access_token"])").doc, "access_token"), std::nullopt);
}

TEST(SpotifySearch, TheQueryIsArtistSpaceTitleWithTheSlashKept) {
    EXPECT_EQ(spotify_search_url("https://api.spotify.com", spotify_search_text("AC/DC", "Back In Black")),
              "https://api.spotify.com/v1/search?q=AC/DC%20Back%20In%20Black&type=track&limit=1");
    // The joining space is written even when one side is empty, which leaves a trailing or leading
    // %20 in the query.
    EXPECT_EQ(spotify_search_url("", spotify_search_text("Queen", "")), "/v1/search?q=Queen%20&type=track&limit=1");
    EXPECT_EQ(spotify_search_url("", spotify_search_text("", "Intro")), "/v1/search?q=%20Intro&type=track&limit=1");
    EXPECT_EQ(spotify_search_url("", spotify_search_text("Manual", "Tom & Jerry?#+.mp3")),
              "/v1/search?q=Manual%20Tom%20%26%20Jerry%3F%23%2B.mp3&type=track&limit=1");

    // Both "no hit" and "unreadable answer" return std::nullopt; the error text tells them apart.
    // It stays empty for an empty hit list and is filled for each failure below.
    std::string error;
    EXPECT_EQ(
        first_track_uri(R"({"tracks": {"items": [{"uri": "spotify:track:1"}, {"uri": "spotify:track:2"}]}})", error),
        "spotify:track:1");
    EXPECT_EQ(error, "");
    EXPECT_EQ(first_track_uri(R"({"tracks": {"href": "x", "items": []}})", error), std::nullopt);
    EXPECT_EQ(error, "");
    const std::pair<std::string, std::string> failures[] = {
        {R"({"error": {"status": 400}})", "The search answer has no \"tracks\"."},
        {R"({"tracks": {}})", "The search answer has no list of \"items\"."},
        {R"({"tracks": {"items": [{"id": "1"}]}})", "The first search hit has no \"uri\"."},
        {"nope", "The answer is not valid JSON (error at byte 2 of 4)."},
    };
    // The same error string is reused throughout, and the four expected texts differ, so a message
    // left over from the previous round would show up as a mismatch.
    for (const auto& [body, why] : failures) {
        EXPECT_EQ(first_track_uri(body, error), std::nullopt) << body;
        EXPECT_EQ(error, why) << body;
    }
}

TEST(SpotifyBodies, BodiesAreWrittenInTheProgramsJsonForm) {
    EXPECT_EQ(create_playlist_body("Wedding \"Anna\" & Ben ü 🎉 "),
              R"({"name": "Wedding \"Anna\" & Ben \u00fc \ud83c\udf89 ", "description": "Generated by DJ Vantorel"})");
    // The first track is listed twice on purpose: duplicates must survive into the body in their
    // order.
    const std::vector<std::string> uris = {"spotify:track:a", "spotify:track:b", "spotify:track:a"};
    EXPECT_EQ(add_items_body(uris, 0, 3), R"({"uris": ["spotify:track:a", "spotify:track:b", "spotify:track:a"]})");
    // Starting at index 2 of three leaves one entry, and a last argument reaching past the end is
    // cut to what is there.
    EXPECT_EQ(add_items_body(uris, 2, 100), R"({"uris": ["spotify:track:a"]})");
}

// Zero is a valid wait and differs from std::nullopt, which stands for a header that could not be
// used. The date form falls under that too, and so does 9999999999999, although it would fit into
// a long long.
TEST(SpotifyRateLimit, RetryAfterIsReadInItsSecondsForm) {
    const std::pair<std::string, std::optional<long long>> cases[] = {
        {"1", 1},
        {" 30 ", 30},
        {"0", 0},
        {"3600", 3600},
        {"", std::nullopt},
        {"-1", std::nullopt},
        {"1.5", std::nullopt},
        {"Wed, 21 Oct 2026 07:28:00 GMT", std::nullopt},
        {"9999999999999", std::nullopt},
    };
    for (const auto& [header, seconds] : cases) EXPECT_EQ(retry_after_seconds(header), seconds) << header;
}

}  // namespace
}  // namespace djv
