/*
 * Builds the addresses, headers and bodies of Spotify Web API requests and picks the needed values
 * out of the answers; nothing here sends a request. Outgoing text is escaped by percent_encode in
 * addresses and by form_encode in form bodies. JSON answers go through parse_json_answer and are
 * then checked member by member, so that an unexpected shape becomes an error text. The functions
 * share no mutable state. A whole playlist is read by fetching the first page's address and then
 * each page's next address until that is empty.
 */
#include "spotify/core/spotify_api.h"

#include "base/json_form.h"
#include "base/search_key.h"

#include <QByteArray>

namespace djv {

using json = nlohmann::json;

namespace {

// Spotify's answers nest a handful of levels; a hostile one could nest deep
// enough to exhaust the stack of a recursive parser.
constexpr int kAnswerMaxDepth = 256;

bool is_unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
           c == '-' || c == '~';
}

// Takes an unsigned byte, since a negative char would index outside the digit table. The high four
// bits come first: 0xC3 gives "%C3".
void append_escape(std::string& out, unsigned char c) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += '%';
    out += kHex[c >> 4];
    out += kHex[c & 0xF];
}

// Differs from percent_encode in writing a space as "+". A real plus becomes "%2B", so the two
// stay distinct: "a+b c" gives "a%2Bb+c".
std::string form_part(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (is_unreserved(c))
            out += ch;
        else if (c == ' ')
            out += '+';
        else
            append_escape(out, c);
    }
    return out;
}

// -1 marks a character that is no hex digit; query_decode tests for it before it computes with the
// value.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A query-string part: "+" is a space, "%XX" a byte; a "%" that starts no
// escape stays as it is.
std::string query_decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
                   hex_value(text[i + 2]) >= 0) {
            // "%2F" gives 2 * 16 + 15 = 47, the byte "/". The index then moves past both digits,
            // so decoded text is not scanned again: "%2541" gives "%41", not "A".
            out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

bool is_ascii_alnum(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

// The falsy values of a JSON answer: what a playlist item holds in place of
// a track that is gone.
bool is_empty_value(const json& value) {
    if (value.is_null()) return true;
    if (value.is_boolean()) return !value.get<bool>();
    if (value.is_number_integer() || value.is_number_unsigned()) return value.get<long long>() == 0;
    if (value.is_number_float()) return value.get<double>() == 0.0;
    if (value.is_string()) return value.get_ref<const std::string&>().empty();
    if (value.is_array() || value.is_object()) return value.empty();
    return false;
}

// Counted from 1 for the person who reads the error: index 0 is "item 1".
std::string item_label(std::size_t index) { return "item " + std::to_string(index + 1); }

}  // namespace

// Works byte by byte, so a UTF-8 "é" becomes "%C3%A9". Characters listed in `keep` pass unescaped,
// except a zero byte, which is escaped in any case.
std::string percent_encode(std::string_view text, std::string_view keep) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (is_unreserved(c) || (c != 0 && keep.find(ch) != std::string_view::npos))
            out += ch;
        else
            append_escape(out, c);
    }
    return out;
}

std::string form_encode(const std::vector<std::pair<std::string, std::string>>& members) {
    std::string out;
    for (const auto& [name, value] : members) {
        // Each member writes at least its "=", so an empty `out` can only mean the first one, even
        // when a name and value are both empty.
        if (!out.empty()) out += '&';
        out += form_part(name);
        out += '=';
        out += form_part(value);
    }
    return out;
}

// The pair "a" and "b" is joined to "a:b" and gives "Basic YTpi". Base64 hides nothing, so the
// result must be kept as secret as the pair itself.
std::string basic_authorization(std::string_view client_id, std::string_view client_secret) {
    QByteArray pair(client_id.data(), static_cast<qsizetype>(client_id.size()));
    pair += ':';
    pair.append(client_secret.data(), static_cast<qsizetype>(client_secret.size()));
    return "Basic " + pair.toBase64().toStdString();
}

std::string spotify_authorize_url(std::string_view accounts, std::string_view client_id,
                                  std::string_view redirect_uri) {
    // The id is escaped like every other member: a real one is 32 hex digits
    // and reads the same, and pasted text with "&" or "#" in it cannot add
    // members of its own to the consent request.
    std::string url(accounts);
    url += "/authorize?client_id=";
    url += percent_encode(trim_unicode_space(client_id));
    url += "&response_type=code&redirect_uri=";
    // Slashes stay readable while the colon and other reserved characters are escaped.
    url += percent_encode(redirect_uri, "/");
    url += "&scope=";
    // Appended without escaping, so the constant must already be in query-string form.
    url += kSpotifyScopes;
    return url;
}

// Returns the first "code" member that has a value; scheme and host are not checked. From
// "cb?state=x&code=AB%2F1#top" the fragment is cut off, "state" is passed over and "AB/1" comes
// back.
std::optional<std::string> code_from_pasted_address(std::string_view pasted) {
    const std::string text = trim_unicode_space(pasted);
    std::string_view rest(text);
    // The fragment goes first, so that a "?" behind the "#" is not taken for the start of the
    // query. Without a "#" the whole text is kept.
    rest = rest.substr(0, rest.find('#'));
    const std::size_t question = rest.find('?');
    if (question == std::string_view::npos) return std::nullopt;
    std::string_view query = rest.substr(question + 1);
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view member = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        const std::size_t equals = member.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view value = member.substr(equals + 1);
        // Members without a value do not count, as in any query reader.
        if (value.empty()) continue;
        // Decoding waits until the text is split at "&" and "=", so an escaped "%26" stays inside
        // its value.
        if (query_decode(member.substr(0, equals)) == "code") return query_decode(value);
    }
    return std::nullopt;
}

// Callers must test `error` before using `doc`, which holds the parsed answer only when `error` is
// empty. The depth check runs before the parse, so an answer nested too deep is turned away
// unparsed.
JsonAnswer parse_json_answer(std::string_view body) {
    JsonAnswer answer;
    if (body.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        answer.error = "The answer is empty, not JSON.";
        return answer;
    }
    if (!json_nesting_within(body, kAnswerMaxDepth)) {
        answer.error = "The answer nests far deeper than any Spotify answer does.";
        return answer;
    }
    try {
        answer.doc = json::parse(body);
    } catch (const json::parse_error& e) {
        // Only where it broke: the parser's own text would quote the answer.
        answer.error = "The answer is not valid JSON (error at byte " + std::to_string(e.byte) + " of " +
                       std::to_string(body.size()) + ").";
    }
    return answer;
}

// A missing member, one that is not text and a value that is no object all give nullopt, so
// callers may pass any JSON value.
std::optional<std::string> text_member(const json& object, const char* name) {
    if (!object.is_object()) return std::nullopt;
    const auto it = object.find(name);
    if (it == object.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// Finds "playlist", one ":" or "/", and then 22 ASCII letters or digits, anywhere in the text. In
// "spotify:playlist:" plus an id the word is at 8, so the id starts at 8 + 8 + 1 = 17. What
// follows the 22 characters is ignored, and a failed match only moves the search on to the next
// "playlist".
std::optional<std::string> spotify_playlist_id(std::string_view text) {
    constexpr std::string_view kWord = "playlist";
    constexpr std::size_t kIdLength = 22;
    for (std::size_t at = text.find(kWord); at != std::string_view::npos; at = text.find(kWord, at + 1)) {
        const std::size_t start = at + kWord.size() + 1;
        // This bound keeps text[start - 1] in range and the unsigned subtraction in the next test
        // from wrapping.
        if (start > text.size() || (text[start - 1] != ':' && text[start - 1] != '/')) continue;
        if (text.size() - start < kIdLength) continue;
        bool all = true;
        for (std::size_t i = 0; i < kIdLength && all; ++i) all = is_ascii_alnum(text[start + i]);
        if (all) return std::string(text.substr(start, kIdLength));
    }
    return std::nullopt;
}

// The id goes in unescaped, so it should have the form that spotify_playlist_id returns.
std::string spotify_first_page_url(std::string_view api, std::string_view playlist_id) {
    return std::string(api) + "/v1/playlists/" + std::string(playlist_id) +
           "/items?limit=" + std::to_string(kSpotifyPageSize);
}

// Turns one page into "artist - title" lines, all or nothing: the first malformed entry discards
// the lines and the next address and leaves only the error. Entries without a track or a track
// name are skipped silently, so there may be fewer lines than items.
SpotifyPage read_spotify_page(std::string_view body) {
    SpotifyPage page;
    const auto fail = [&page](std::string why) {
        page.lines.clear();
        page.next.clear();
        page.error = std::move(why);
        return page;
    };
    JsonAnswer answer = parse_json_answer(body);
    if (!answer.error.empty()) return fail(answer.error);
    const json& doc = answer.doc;
    if (!doc.is_object()) return fail("The answer is not a JSON object.");

    if (const auto items = doc.find("items"); items != doc.end()) {
        if (!items->is_array()) return fail("The page's \"items\" is not a list.");
        page.lines.reserve(items->size());
        for (std::size_t i = 0; i < items->size(); ++i) {
            const json& entry = (*items)[i];
            if (!entry.is_object()) return fail("The page's " + item_label(i) + " is not an object.");
            // Today's answers carry the track under "item"; older ones (and
            // apps in extended quota mode) under "track".
            auto track = entry.find("item");
            // A null "item" falls back to "track" just as a missing one does.
            if (track == entry.end() || track->is_null()) track = entry.find("track");
            if (track == entry.end() || is_empty_value(*track)) continue;
            if (!track->is_object()) return fail("The page's " + item_label(i) + " holds no track object.");
            const auto name = track->find("name");
            if (name == track->end() || is_empty_value(*name)) continue;
            if (!name->is_string()) return fail("The track of " + item_label(i) + " has a name that is not text.");

            // Stays empty when the track lists no artists; the line then reads " - Title".
            std::string artist;
            if (const auto artists = track->find("artists"); artists != track->end() && !is_empty_value(*artists)) {
                if (!artists->is_array()) return fail("The track of " + item_label(i) + " has no list of artists.");
                // Element 0 exists because an empty list was already passed over as an empty
                // value. The end iterator stands in when the artist is no object, and the next
                // test rules that case out before first_name is dereferenced.
                const auto first_name = (*artists)[0].is_object() ? (*artists)[0].find("name") : (*artists)[0].end();
                if (!(*artists)[0].is_object() || first_name == (*artists)[0].end() || !first_name->is_string())
                    return fail("The first artist of " + item_label(i) + " has no name.");
                artist = first_name->get<std::string>();
            }
            page.lines.push_back(artist + " - " + name->get<std::string>());
        }
    }

    // A missing or null "next" leaves page.next empty, which marks the last page.
    if (const auto next = doc.find("next"); next != doc.end() && !next->is_null()) {
        if (!next->is_string()) return fail("The page's \"next\" is not an address.");
        page.next = next->get<std::string>();
    }
    return page;
}

std::string spotify_search_text(std::string_view artist, std::string_view title) {
    std::string text(artist);
    text += ' ';
    text += title;
    return text;
}

// One hit is enough, since first_track_uri reads only the first. "AC/DC Live" goes out as
// "AC/DC%20Live".
std::string spotify_search_url(std::string_view api, std::string_view search_text) {
    return std::string(api) + "/v1/search?q=" + percent_encode(search_text, "/") + "&type=track&limit=1";
}

// nullopt has two meanings: with an empty `error` the search worked but found nothing, otherwise
// the answer was unusable. Clearing `error` first keeps the text of an earlier call from being
// taken for a new failure.
std::optional<std::string> first_track_uri(std::string_view body, std::string& error) {
    error.clear();
    JsonAnswer answer = parse_json_answer(body);
    if (!answer.error.empty()) {
        error = answer.error;
        return std::nullopt;
    }
    const json& doc = answer.doc;
    // Only an object is searched; the test below checks the type again before it looks at the
    // iterator.
    const auto tracks = doc.is_object() ? doc.find("tracks") : doc.end();
    if (!doc.is_object() || tracks == doc.end() || !tracks->is_object()) {
        error = "The search answer has no \"tracks\".";
        return std::nullopt;
    }
    const auto items = tracks->find("items");
    if (items == tracks->end() || !items->is_array()) {
        error = "The search answer has no list of \"items\".";
        return std::nullopt;
    }
    if (items->empty()) return std::nullopt;
    std::optional<std::string> uri = text_member((*items)[0], "uri");
    if (!uri) error = "The first search hit has no \"uri\".";
    return uri;
}

std::string create_playlist_body(const std::string& name) {
    // The ordered type writes members in the order they are added, where plain json would sort
    // them by name.
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["name"] = name;
    body["description"] = kSpotifyPlaylistDescription;
    return write_json(body);
}

// Takes one batch and stops at the end of the list: with 250 uris, from 200 and count 100 it sends
// numbers 200 to 249. A start at or past the end gives an empty list.
std::string add_items_body(const std::vector<std::string>& uris, std::size_t from, std::size_t count) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (std::size_t i = from; i < from + count && i < uris.size(); ++i) list.push_back(uris[i]);
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["uris"] = std::move(list);
    return write_json(body);
}

// Reads only the form that is a number of seconds; a date fails at its first non-digit and gives
// nullopt, as do a sign and a fraction.
std::optional<long long> retry_after_seconds(std::string_view header) {
    const std::string text = trim_unicode_space(header);
    // Twelve digits reach at most 999999999999, so the sum below cannot overflow a long long.
    if (text.empty() || text.size() > 12) return std::nullopt;
    long long seconds = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        seconds = seconds * 10 + (c - '0');
    }
    return seconds;
}

}  // namespace djv
