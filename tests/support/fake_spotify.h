/*
 * Answers the program's token, playlist, search and profile requests from settings that a test
 * fills in beforehand. The server calls `answer()` on its own thread: `inject` may reply first,
 * then token requests go to `token()`, and the rest must carry one of the two bearer tokens before
 * they are routed by method and path. Findings gather in `problems_` behind a mutex, since the
 * test reads them from another thread. The settings have no lock, so change them only while no
 * request is under way.
 */
#pragma once
// Spotify's accounts service and Web API on 127.0.0.1, speaking the
// documented request and answer shapes. It checks what it receives (the
// Basic and Bearer authorisations, the form and JSON bodies, the page size)
// and answers a wrong request as Spotify would; every such finding is also
// written to `problems()` so that a test sees it even where the program
// would carry on.

#include "support/local_http_server.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QUrlQuery>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace djv::test {

class FakeSpotify {
public:
    struct Playlist {
        // Each element's track object as JSON, or "null" for a gone track.
        std::vector<QByteArray> tracks;
        // The DJ owns it or collaborates on it: the DJ's own sign-in reads it.
        bool dj_may_read = false;
        // Answer in the older shape, with "track" instead of "item".
        bool older_shape = false;
    };

    // --- what the fake accepts; set before a command runs ---
    QByteArray client_id = "0123456789abcdef0123456789abcdef";
    // Joined with `client_id` into the one Basic header that `token()` accepts.
    QByteArray client_secret = "c1i3nt-s3cr3t";
    // Must differ from `user_token`, because `answer()` tells the application from the DJ by the
    // token alone.
    QByteArray app_token = "BQapp-token";
    QByteArray user_token = "BQuser-token";
    QByteArray valid_refresh = "AQrefresh-1";  // refreshes with this one work
    QByteArray code = "AQcode-42";             // the code the consent page gave
    QByteArray new_refresh = "AQrefresh-2";    // sent with a successful exchange
    // Refuses the client credentials grant even when the Basic header is right; the other grants
    // still work.
    bool refuse_app_token = false;
    // An app in development mode: the application token reads no playlist.
    bool development_mode = false;
    // Keyed by the playlist id as it stands in the request path. An id that is not here is
    // answered with 404.
    std::map<QByteArray, Playlist> playlists;
    // Search text (decoded) to the URI of its first hit; others find nothing.
    std::function<std::optional<QByteArray>(const QByteArray&)> search = [](const QByteArray&) {
        // Runs on the server's thread, so a replacement that shares data with the test has to
        // guard it.
        return std::optional<QByteArray>();
    };
    // Asked first: an answer given here replaces the fake's own.
    std::function<std::optional<HttpAnswer>(const HttpRequestSeen&)> inject = [](const HttpRequestSeen&) {
        return std::optional<HttpAnswer>();
    };
    // Given out when a playlist is made and then required in the path when items are added. Making
    // the playlist puts nothing into `playlists`, so reading it back gives 404 unless the test
    // adds an entry.
    QByteArray new_playlist_id = "5NewPlaylist00000000ab";

    FakeSpotify() = default;
    // The server's handler holds `this`, so a copied handler would go on answering from the first
    // object.
    FakeSpotify(const FakeSpotify&) = delete;
    FakeSpotify& operator=(const FakeSpotify&) = delete;

    std::string base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server.port()).toStdString(); }

    // A copy of what has arrived so far, refused requests included, because the server records
    // each one before it asks for an answer.
    std::vector<HttpRequestSeen> requests() const { return server.requests(); }
    // Requests whose path starts with `prefix`, in order.
    std::vector<HttpRequestSeen> requests_to(const QByteArray& prefix) const {
        std::vector<HttpRequestSeen> out;
        // A plain prefix match on the path with its query: "/v1/me" also picks up
        // "/v1/me/playlists".
        for (const HttpRequestSeen& r : server.requests())
            if (r.path.startsWith(prefix)) out.push_back(r);
        return out;
    }
    // The grant types asked of the token service, in order.
    QList<QByteArray> grants() const {
        QList<QByteArray> out;
        for (const HttpRequestSeen& r : requests_to("/api/token")) {
            const auto members = form(r.body);
            // A request without a grant type adds an empty entry, so the list keeps one entry per
            // token request.
            out << (members.count("grant_type") ? members.at("grant_type") : QByteArray());
        }
        return out;
    }
    QStringList problems() const {
        QMutexLocker lock(&mutex_);
        return problems_;
    }

    // For example, id "a" and secret "b" give "Basic YTpi", the Base64 form of "a:b".
    static QByteArray basic(const QByteArray& id, const QByteArray& secret) {
        return "Basic " + (id + ':' + secret).toBase64();
    }

    // A form body as name -> value ("+" a space, percent escapes decoded);
    // a name that comes twice is a problem of its own.
    static std::map<QByteArray, QByteArray> form(const QByteArray& body) {
        std::map<QByteArray, QByteArray> out;
        for (const QByteArray& member : body.split('&')) {
            // Splits at the first '=', so a value may hold more of them: "a=b=c" gives "a" the
            // value "b=c". A member without '=' is skipped.
            const qsizetype eq = member.indexOf('=');
            if (eq < 0) continue;
            QByteArray name = member.left(eq), value = member.mid(eq + 1);
            // The '+' has to go before the percent escapes are decoded, or an escaped plus would
            // turn into a space too: "a%2Bb+c" becomes "a+b c".
            name.replace('+', ' ');
            value.replace('+', ' ');
            out[QByteArray::fromPercentEncoding(name)] = QByteArray::fromPercentEncoding(value);
        }
        return out;
    }

    static HttpAnswer json(const QByteArray& body, int status = 200, const QByteArray& reason = "OK") {
        HttpAnswer answer;
        answer.status = status;
        answer.reason = reason;
        answer.body = body;
        answer.headers.emplace_back("Content-Type", "application/json; charset=utf-8");
        return answer;
    }
    // The Web API's nested error object; the token service's errors have a plain string there
    // instead. The message goes in unescaped, so it must hold no quotes or backslashes.
    static HttpAnswer api_error(int status, const QByteArray& reason, const QByteArray& message) {
        return json("{\"error\": {\"status\": " + QByteArray::number(status) + ", \"message\": \"" + message + "\"}}",
                    status, reason);
    }

private:
    void problem(const QString& what) {
        // The mutex is not recursive, so a caller must not already hold it.
        QMutexLocker lock(&mutex_);
        problems_ << what;
    }

    HttpAnswer answer(const HttpRequestSeen& r) {
        // Comes before every check, so an injected answer can stand in for a token or an API call,
        // and nothing is written to `problems_` for that request.
        if (std::optional<HttpAnswer> injected = inject(r)) return *injected;
        if (r.path == "/api/token") return token(r);
        if (!r.path.startsWith("/v1/")) {
            problem("unknown path " + QString::fromUtf8(r.path));
            return api_error(404, "Not Found", "Service not found");
        }
        const QByteArray auth = r.header("Authorization");
        const bool as_app = auth == "Bearer " + app_token;
        const bool as_dj = auth == "Bearer " + user_token;
        // A missing header reads as empty and ends up here as well.
        if (!as_app && !as_dj) {
            problem("bad bearer on " + QString::fromUtf8(r.path) + ": " + QString::fromUtf8(auth));
            return api_error(401, "Unauthorized", "Invalid access token");
        }
        // Cuts the query off, so "/v1/search?q=a" leaves "/v1/search" here and "q=a" for the line
        // below. Without a '?' the query is empty.
        const QByteArray path = r.path.left(r.path.indexOf('?') < 0 ? r.path.size() : r.path.indexOf('?'));
        const QUrlQuery query(QString::fromUtf8(r.path.mid(path.size() + 1)));

        if (r.method == "GET" && path.startsWith("/v1/playlists/") && path.endsWith("/items")) {
            // 14 is the length of "/v1/playlists/" and 6 that of "/items": in
            // "/v1/playlists/abc/items", 23 characters long, 3 remain for the id "abc". This route
            // stands before the check for the DJ's token because the application token may read
            // playlists too.
            return items(r, path.mid(14, path.size() - 14 - 6), query, as_dj);
        }
        // From here on each route acts for a user, so the application token is turned away.
        if (!as_dj) {
            problem("application token used for " + QString::fromUtf8(r.path));
            return api_error(401, "Unauthorized", "Invalid access token");
        }
        if (r.method == "GET" && r.path == "/v1/me")
            return json(R"({"display_name": "DJ", "id": "dj_user", "type": "user", "uri": "spotify:user:dj_user"})");
        if (r.method == "POST" && r.path == "/v1/me/playlists") {
            // Only the type is checked here. The name in the answer is fixed, so a test that cares
            // about the name sent must look at the body in `requests()`.
            if (r.header("Content-Type") != "application/json") problem("playlist made without a JSON type");
            return json("{\"collaborative\": false, \"description\": \"Generated by DJ Vantorel\", \"id\": \"" +
                            new_playlist_id +
                            "\", \"name\": \"x\", \"type\": \"playlist\", \"uri\": \"spotify:playlist:" +
                            new_playlist_id + "\"}",
                        201, "Created");
        }
        if (r.method == "GET" && path == "/v1/search") {
            // The raw query must be exactly q, type, limit; q's own escapes
            // are what the test looks at.
            const QList<QByteArray> members = r.path.mid(path.size() + 1).split('&');
            // The count is tested first, which keeps the indexes after it in range. A wrong query
            // is noted but still answered.
            if (members.size() != 3 || !members[0].startsWith("q=") || members[1] != "type=track" ||
                members[2] != "limit=1")
                problem("search query " + QString::fromUtf8(r.path));
            // Unlike `form()`, this leaves a '+' as it is: "q=a%20b" searches for "a b", while
            // "q=a+b" searches for "a+b".
            const QByteArray q = QByteArray::fromPercentEncoding(members.value(0).mid(2));
            const std::optional<QByteArray> uri = search(q);
            // Finding nothing is a normal 200 answer with an empty list, not an error.
            if (!uri)
                return json(
                    R"({"tracks": {"href": "x", "items": [], "limit": 1, "next": null, "offset": 0, "total": 0}})");
            return json(
                "{\"tracks\": {\"href\": \"x\", \"items\": [{\"name\": \"hit\", \"type\": \"track\", \"uri\": \"" +
                *uri + "\"}], \"limit\": 1, \"offset\": 0, \"total\": 1}}");
        }
        // Only the playlist just made takes items; another id falls through to the 404 below. The
        // URIs sent are not looked at, so a test reads them from `requests_to()`.
        if (r.method == "POST" && r.path == "/v1/playlists/" + new_playlist_id + "/items") {
            if (r.header("Content-Type") != "application/json") problem("items added without a JSON type");
            return json(R"({"snapshot_id": "MyxmOGFk"})", 201, "Created");
        }
        problem("unexpected " + QString::fromUtf8(r.method + ' ' + r.path));
        return api_error(404, "Not Found", "Service not found");
    }

    HttpAnswer token(const HttpRequestSeen& r) {
        // A wrong method or form type is noted and the request goes on; a wrong Basic header ends
        // it.
        if (r.method != "POST") problem("token request is a " + QString::fromUtf8(r.method));
        if (r.header("Content-Type") != "application/x-www-form-urlencoded") problem("token form type");
        if (r.header("Authorization") != basic(client_id, client_secret)) {
            problem("token request with authorization " + QString::fromUtf8(r.header("Authorization")));
            return json(R"({"error": "invalid_client", "error_description": "Invalid client"})", 400, "Bad Request");
        }
        const std::map<QByteArray, QByteArray> members = form(r.body);
        const QByteArray grant = members.count("grant_type") ? members.at("grant_type") : QByteArray();
        if (grant == "client_credentials") {
            // An extra member in the body is noted, yet the token is still given.
            if (r.body != "grant_type=client_credentials")
                problem("client credentials body " + QString::fromUtf8(r.body));
            if (refuse_app_token)
                return json(R"({"error": "invalid_client", "error_description": "Invalid client"})", 400,
                            "Bad Request");
            return json("{\"access_token\": \"" + app_token + "\", \"token_type\": \"Bearer\", \"expires_in\": 3600}");
        }
        if (grant == "refresh_token") {
            // The expected body is built again from the decoded token, which checks order, extra
            // members and escaping at once: a token "a/b" has to arrive as "a%2Fb".
            if (r.body !=
                "grant_type=refresh_token&refresh_token=" +
                    QByteArray(members.count("refresh_token") ? members.at("refresh_token") : "").toPercentEncoding())
                problem("refresh body " + QString::fromUtf8(r.body));
            // The answer holds no new refresh token, so the client has to keep the one it has. A
            // token other than `valid_refresh` is refused without a problem being noted, since a
            // test may want just that. This includes `new_refresh`, until the test sets
            // `valid_refresh` to it.
            if (members.count("refresh_token") && members.at("refresh_token") == valid_refresh)
                return json("{\"access_token\": \"" + user_token +
                            "\", \"token_type\": \"Bearer\", \"expires_in\": 3600, \"scope\": \"playlist-modify-public "
                            "playlist-read-private\"}");
            return json(R"({"error": "invalid_grant", "error_description": "Refresh token revoked"})", 400,
                        "Bad Request");
        }
        if (grant == "authorization_code") {
            // The redirect URI must be escaped throughout, ':' as %3A and '/' as %2F.
            const QByteArray expected = "grant_type=authorization_code&code=" + code.toPercentEncoding() +
                                        "&redirect_uri=http%3A%2F%2F127.0.0.1%3A8888%2Fcallback";
            // The code is compared after decoding, so a badly escaped but right code still gets
            // its tokens, with the body noted as a problem. A wrong code is simply refused.
            if (members.count("code") && members.at("code") == code) {
                if (r.body != expected) problem("exchange body " + QString::fromUtf8(r.body));
                return json(
                    "{\"access_token\": \"" + user_token +
                    "\", \"token_type\": \"Bearer\", \"scope\": \"playlist-modify-public playlist-read-private\", "
                    "\"expires_in\": 3600, \"refresh_token\": \"" +
                    new_refresh + "\"}");
            }
            return json(R"({"error": "invalid_grant", "error_description": "Invalid authorization code"})", 400,
                        "Bad Request");
        }
        problem("grant " + QString::fromUtf8(grant));
        return json(R"({"error": "unsupported_grant_type"})", 400, "Bad Request");
    }

    HttpAnswer items(const HttpRequestSeen& r, const QByteArray& id, const QUrlQuery& query, bool as_dj) {
        const auto found = playlists.find(id);
        if (found == playlists.end()) return api_error(404, "Not Found", "Resource not found");
        const Playlist& list = found->second;
        // Each token has its own rule: the DJ's needs `dj_may_read`, whatever the mode, and the
        // application's is refused only in development mode.
        if (as_dj ? !list.dj_may_read : development_mode) return api_error(403, "Forbidden", "Forbidden");
        // A missing value reads as 0, so a request without a limit is refused below, while one
        // without an offset starts at the first track.
        const int limit = query.queryItemValue("limit").toInt();
        const int offset = query.queryItemValue("offset").toInt();
        if (limit < 1 || limit > 50) {
            problem("page size " + QString::fromUtf8(r.path));
            return api_error(400, "Bad Request", "Invalid limit");
        }
        const int total = static_cast<int>(list.tracks.size());
        QByteArray body = "{\"href\": \"" + QByteArray::fromStdString(base()) + r.path + "\", \"items\": [";
        // With 120 tracks and a limit of 50, offset 0 gives tracks 0 to 49 and offset 100 gives
        // 100 to 119. An offset past the end gives an empty page.
        for (int i = offset; i < total && i < offset + limit; ++i) {
            if (i > offset) body += ", ";
            // The track's JSON goes in as it is, so a "null" track becomes an entry with a null
            // item and still counts in the total.
            body += "{\"added_at\": \"2026-05-01T10:00:00Z\", \"is_local\": false, \"" +
                    QByteArray(list.older_shape ? "track" : "item") +
                    "\": " + list.tracks[static_cast<std::size_t>(i)] + "}";
        }
        body += "], \"limit\": " + QByteArray::number(limit) + ", \"next\": ";
        // For those 120 tracks, offset 50 links to offset 100, and there 150 is not below 120, so
        // `next` is null and a client following the links stops. The link starts with `base()`,
        // which brings the client back to this server.
        if (offset + limit < total)
            body += "\"" + QByteArray::fromStdString(base()) + "/v1/playlists/" + id +
                    "/items?offset=" + QByteArray::number(offset + limit) + "&limit=" + QByteArray::number(limit) +
                    "\"";
        else
            body += "null";
        body += ", \"offset\": " + QByteArray::number(offset) +
                ", \"previous\": null, \"total\": " + QByteArray::number(total) + "}";
        return json(body);
    }

    // Mutable so that the const `problems()` can lock it. The server is declared after these
    // members and so destroyed first, which ends its thread before they go.
    mutable QMutex mutex_;
    QStringList problems_;

public:
    // Last, so that it starts once everything it answers with is in place.
    LocalHttpServer server{[this](const HttpRequestSeen& r) { return answer(r); }};
};

// A track object as the Web API gives it.
inline QByteArray spotify_track(const QByteArray& artist, const QByteArray& name) {
    // Both names go in unescaped, so a quote or backslash must already be escaped for JSON. The
    // result fits an element of `Playlist::tracks`.
    return "{\"type\": \"track\", \"track\": true, \"name\": \"" + name + "\", \"artists\": [{\"name\": \"" + artist +
           "\", \"type\": \"artist\"}], \"uri\": \"spotify:track:x\"}";
}

}  // namespace djv::test
