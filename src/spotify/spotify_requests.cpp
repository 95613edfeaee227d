/*
 * Sends requests to Spotify with an authorization header and turns token answers into either a
 * token or a reason for its absence. Web API calls and token requests share one sending path,
 * which can wait out a rate limit and send again. The refresh path feeds the answer to a token
 * request through the token reader first, and classifies the failure only if no token came out.
 * The stop flag is passed by reference throughout because event handlers that run during a wait
 * can change it.
 */
#include "spotify/spotify_requests.h"

#include "app/command_feedback.h"
#include "app/dj_vantorel.h"
#include "base/settings.h"
#include "importers/core/http_failure.h"
#include "spotify/core/spotify_api.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace djv {

namespace {

// Waits `seconds` with the window painting and the status label counting
// down, then puts the label back. False when `stop` cut the wait short.
bool wait_out_rate_limit(DJVantorel& app, long long seconds, const bool& stop) {
    const auto [old_text, old_colour] = app.status();
    QElapsedTimer clock;
    clock.start();
    const qint64 total_ms = seconds * 1000;
    while (!stop && clock.elapsed() < total_ms) {
        // Rounds up, so the label doesn't reach 0 while time remains: with 2000 ms in total and
        // 1500 ms gone, (500 + 999) / 1000 gives 1.
        const qint64 left = (total_ms - clock.elapsed() + 999) / 1000;
        app.set_status(DJVantorel::tr("Spotify asked us to slow down: trying again in %1 s...").arg(left),
                       QString::fromLatin1(kStatusWorking));
        QEventLoop loop;
        QTimer tick;
        tick.setSingleShot(true);
        QObject::connect(&tick, &QTimer::timeout, &loop, &QEventLoop::quit);
        // The short tick bounds how long a change of `stop` goes unnoticed, as the flag is tested
        // only between loops.
        tick.start(100);
        loop.exec();
        // The loop also ends when the program is told to quit, and every
        // loop after that ends at once: the wait is over.
        if (tick.isActive()) {
            // A single-shot timer is inactive once it has fired, so one still active means that
            // something else ended the loop.
            app.set_status(old_text, old_colour);
            return false;
        }
    }
    app.set_status(old_text, old_colour);
    return !stop;
}

QByteArray bearer(const std::string& token) { return QByteArrayLiteral("Bearer ") + QByteArray::fromStdString(token); }

}  // namespace

// The null pointer, not an empty body, selects GET: an empty QByteArray passed by address is still
// posted.
HttpResponse send_to_spotify(DJVantorel& app, const QString& url, const HttpHeaders& headers, const QByteArray* body,
                             const bool& stop) {
    HttpClient& http = *app.platform().http;
    const auto send = [&]() {
        return body ? http.post(url, headers, *body, app.request_timeout_ms)
                    : http.get(url, headers, app.request_timeout_ms);
    };
    HttpResponse response = send();
    if (response.status != 429 || stop) return response;
    const std::optional<long long> wait = retry_after_seconds(response.header("Retry-After").toStdString());
    // Without a usable Retry-After value there is no telling how long to wait, so the 429 goes
    // back to the caller. A wait equal to the limit is still served.
    if (!wait || *wait > kSpotifyLongestRetryWait) return response;
    if (!wait_out_rate_limit(app, *wait, stop)) return response;
    return send();
}

HttpResponse spotify_api_get(DJVantorel& app, const std::string& url, const std::string& token, const bool& stop) {
    return send_to_spotify(app, QString::fromStdString(url), {{QByteArrayLiteral("Authorization"), bearer(token)}},
                           nullptr, stop);
}

HttpResponse spotify_api_post_json(DJVantorel& app, const std::string& url, const std::string& token,
                                   const std::string& json_body, const bool& stop) {
    // Passed on by address, so it has to live until send_to_spotify returns, including a possible
    // second send.
    const QByteArray body = QByteArray::fromStdString(json_body);
    return send_to_spotify(app, QString::fromStdString(url),
                           {{QByteArrayLiteral("Authorization"), bearer(token)},
                            {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")}},
                           &body, stop);
}

HttpResponse request_spotify_token(DJVantorel& app, const std::string& client_id, const std::string& client_secret,
                                   const std::string& form_body, const bool& stop) {
    const QByteArray body = QByteArray::fromStdString(form_body);
    return send_to_spotify(
        app, QString::fromStdString(app.endpoints.spotify_accounts + "/api/token"),
        {{QByteArrayLiteral("Authorization"), QByteArray::fromStdString(basic_authorization(client_id, client_secret))},
         {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/x-www-form-urlencoded")}},
        &body, stop);
}

std::optional<std::string> refreshed_spotify_token(DJVantorel& app, const std::string& client_id,
                                                   const std::string& client_secret, const bool& stop,
                                                   SpotifyTokenFailure* failure) {
    const std::string refresh = settings_text(app.settings, kSpotifyRefreshToken);
    // `failure` is left untouched here, so a caller's fresh one still reads `none`.
    if (refresh.empty()) return std::nullopt;
    const HttpResponse answer =
        request_spotify_token(app, client_id, client_secret,
                              form_encode({{"grant_type", "refresh_token"}, {"refresh_token", refresh}}), stop);
    std::string error;
    std::optional<std::string> token = access_token_in(answer, error);
    // After a stop the answer may be just the 429 whose wait was cut short, so it isn't reported
    // as a failure.
    if (!token && failure && !stop) *failure = token_failure(answer, error);
    return token;
}

SpotifyTokenFailure token_failure(const HttpResponse& response, const std::string& error) {
    SpotifyTokenFailure failure;
    failure.reason = error.empty() ? DJVantorel::tr("The answer holds no access token.").toStdString() : error;
    // Tested before the body is read: a 503 counts as unreachable whatever error its body names.
    if (response.status == 0 || response.status >= 500) {
        failure.kind = SpotifyTokenFailure::unreachable;
        return failure;
    }
    // The accounts service names its refusal in the body ("invalid_client"
    // for a wrong id or secret, "invalid_grant" for a stale code or refresh
    // token, which says nothing against the id and secret).
    const JsonAnswer answer = parse_json_answer(std::string_view(response.body.constData(), response.body.size()));
    const std::optional<std::string> named =
        answer.error.empty() && answer.doc.is_object() ? text_member(answer.doc, "error") : std::nullopt;
    // An empty `named` equals no text. A 400 with "invalid_grant" therefore ends as `other`, a 400
    // whose body isn't a JSON object as `refused`, and a 200 without a token as `other`.
    if (named == "invalid_client" || response.status == 401 || (response.status == 400 && !named))
        failure.kind = SpotifyTokenFailure::refused;
    else
        failure.kind = SpotifyTokenFailure::other;
    return failure;
}

std::string spotify_failure(const HttpResponse& response) {
    if (response.status != 0)
        return http_status_failure(response.status, response.reason.toStdString(), response.final_url.toStdString());
    return response.reason.toStdString();
}

std::optional<std::string> access_token_in(const HttpResponse& response, std::string& error,
                                           std::string* refresh_token) {
    // Cleared first, because token_failure takes an empty error to mean that the answer merely
    // lacked a token.
    error.clear();
    if (!response.ok) {
        error = spotify_failure(response);
        return std::nullopt;
    }
    JsonAnswer answer = parse_json_answer(std::string_view(response.body.constData(), response.body.size()));
    if (!answer.error.empty()) {
        error = answer.error;
        return std::nullopt;
    }
    // Stored before the access token is checked, so it can be filled even when nullopt is
    // returned. A missing or empty refresh token leaves the caller's value as it was.
    if (refresh_token) {
        if (auto refresh = text_member(answer.doc, "refresh_token"); refresh && !refresh->empty())
            *refresh_token = *refresh;
    }
    std::string token = text_member(answer.doc, "access_token").value_or(std::string());
    if (token.empty()) return std::nullopt;
    return token;
}

}  // namespace djv
