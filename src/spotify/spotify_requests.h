#pragma once
// Sending to Spotify from the commands: one request at a time on the
// window's thread, each call made inside DJVantorel::while_busy.

#include "platform/platform.h"

#include <optional>
#include <string>

namespace djv {

class DJVantorel;

// Sends a request (a POST when `body` is given) and waits for its answer.
// A "429 Too Many Requests" that asks for a wait of at most 30 seconds is
// waited out, the status label counting down, and the request is sent once
// more; a longer wait, a second 429 or `stop` turning true meanwhile leaves
// the 429 as the answer.
HttpResponse send_to_spotify(DJVantorel& app, const QString& url, const HttpHeaders& headers, const QByteArray* body,
                             const bool& stop);

// A GET or POST to the Web API with the access token.
HttpResponse spotify_api_get(DJVantorel& app, const std::string& url, const std::string& token, const bool& stop);
HttpResponse spotify_api_post_json(DJVantorel& app, const std::string& url, const std::string& token,
                                   const std::string& json_body, const bool& stop);

// A token request to the accounts service: Basic authorisation with the
// client id and secret as given, and a form body.
HttpResponse request_spotify_token(DJVantorel& app, const std::string& client_id, const std::string& client_secret,
                                   const std::string& form_body, const bool& stop);

// Why a token request gave no token, as far as the stored client id and
// secret are concerned: only a refusal by the accounts service says they are
// wrong. Without an answer (offline, a time-out, a TLS failure) or with a
// failing service (5xx) nothing is known about them, so they are kept.
struct SpotifyTokenFailure {
    enum Kind {
        none,         // a token came, or the command stopped before an answer
        refused,      // 401, 400 other than a refused grant, or "invalid_client"
        unreachable,  // no answer, or a 5xx: Spotify could not be reached
        other,        // an answer without a token for another reason
    };
    Kind kind = none;
    std::string reason;  // what went wrong, for the DJ; never a token
};

// How a token answer that gave no token failed.
SpotifyTokenFailure token_failure(const HttpResponse& response, const std::string& error);

// A fresh access token from the DJ's stored sign-in (the refresh path,
// silent on any failure); nullopt when none is stored or none comes.
// `failure` receives why none came.
std::optional<std::string> refreshed_spotify_token(DJVantorel& app, const std::string& client_id,
                                                   const std::string& client_secret, const bool& stop,
                                                   SpotifyTokenFailure* failure = nullptr);

// What went wrong with an answer, for the DJ and the diagnostic line:
// "404 Client Error: Not Found for url: ..." for an error status, the
// transport's reason when no answer came. Never a header or a token.
std::string spotify_failure(const HttpResponse& response);

// The access token of a token answer. nullopt when there is none; `error`
// then says why when the answer was a failure (an error status, no answer,
// not JSON), and stays empty when the answer merely lacks the token.
// `refresh_token` receives a refresh token that came with it.
std::optional<std::string> access_token_in(const HttpResponse& response, std::string& error,
                                           std::string* refresh_token = nullptr);

}  // namespace djv
