// The DJ's own Spotify developer app: its client id and secret, the
// application token that reads playlists, and the DJ's sign-in that makes
// them.

#include "spotify/spotify_flow.h"

#include "app/dj_vantorel.h"
#include "base/search_key.h"
#include "base/settings.h"
#include "spotify/core/spotify_api.h"
#include "spotify/spotify_requests.h"

#include "app/logging.h"

namespace djv {

bool SpotifyFlow::ensure_spotify_credentials() {
    if (!trim_unicode_space(settings_text(app_.settings, kSpotifyClientId)).empty() &&
        !trim_unicode_space(settings_text(app_.settings, kSpotifyClientSecret)).empty())
        return true;

    const QString setup = tr("SPOTIFY API SETUP REQUIRED\n\n"
                             "Spotify recently completely blocked anonymous public playlist reading. You must now use "
                             "your own free Developer API keys to import tracks.\n\n"
                             "1. Go to: %1/dashboard\n"
                             "2. Log in & click 'Create App'\n"
                             "3. Set App Name to 'DJ App'\n"
                             "4. Set Redirect URI to EXACTLY: %2\n"
                             "5. Copy your Client ID and Client Secret from the dashboard.\n\n"
                             "Are you ready to paste your Client ID and Secret?")
                              .arg(QString::fromStdString(app_.endpoints.spotify_developer_site),
                                   QString::fromLatin1(kSpotifyRedirectUri));
    if (!platform_.dialogs->ask_yes_no(tr("Spotify Integration"), setup)) return false;

    const std::optional<QString> client_id =
        platform_.dialogs->ask_string(tr("Spotify Setup"), tr("Paste your Client ID:"));
    if (!client_id || client_id->isEmpty()) return false;
    const std::optional<QString> client_secret =
        platform_.dialogs->ask_string(tr("Spotify Setup"), tr("Paste your Client Secret:"), /*masked=*/true);
    if (!client_secret || client_secret->isEmpty()) return false;

    app_.settings[kSpotifyClientId] = trim_unicode_space(client_id->toStdString());
    app_.settings[kSpotifyClientSecret] = trim_unicode_space(client_secret->toStdString());
    // A failed save has told the DJ why; the id and secret are not kept.
    return app_.save_settings();
}

std::optional<std::string> SpotifyFlow::get_spotify_client_credentials_token(SpotifyTokenFailure* failure) {
    const std::string client_id = settings_text(app_.settings, kSpotifyClientId);
    const std::string client_secret = settings_text(app_.settings, kSpotifyClientSecret);
    if (client_id.empty() || client_secret.empty()) {
        // Nothing to send: the id and secret are asked for again.
        if (failure) failure->kind = SpotifyTokenFailure::refused;
        return std::nullopt;
    }

    bool stop = false;
    HttpResponse answer;
    if (!app_.while_busy(
            [&]() {
                answer = request_spotify_token(app_, client_id, client_secret, "grant_type=client_credentials", stop);
            },
            [&stop]() { stop = true; }))
        return std::nullopt;
    std::string error;
    std::optional<std::string> token = access_token_in(answer, error);
    if (!error.empty()) {
        // The description only: what the service sent may hold a token.
        qCInfo(lc_spotify).noquote() << "Failed to get Client Credentials token:" << QString::fromStdString(error);
    }
    if (!token && failure) *failure = token_failure(answer, error);
    return token;
}

std::optional<std::string> SpotifyFlow::get_spotify_token(const std::string& client_id,
                                                          const std::string& client_secret,
                                                          SpotifyTokenFailure* failure) {
    SpotifyTokenFailure ignored;
    SpotifyTokenFailure& why = failure ? *failure : ignored;
    why = SpotifyTokenFailure();
    if (client_id.empty() || client_secret.empty()) {
        why.kind = SpotifyTokenFailure::refused;
        return std::nullopt;
    }

    // Offline, a sign-in in the browser cannot work either, and the DJ is
    // told so rather than blamed for the id and secret.
    const auto unreachable = [this, &why](const SpotifyTokenFailure& failed) -> std::optional<std::string> {
        why = failed;
        platform_.dialogs->show_error(
            tr("Error"), tr("Could not reach Spotify to sign in.\n\nError: %1\n\nYour Client ID and Secret are kept: "
                            "check the internet connection and try again.")
                             .arg(QString::fromStdString(failed.reason)));
        return std::nullopt;
    };

    // A sign-in from an earlier run: no browser, no question. A refresh that
    // fails (it expires six months after the consent, or belongs to another
    // app) falls through to a new sign-in.
    if (!settings_text(app_.settings, kSpotifyRefreshToken).empty()) {
        bool stop = false;
        std::optional<std::string> token;
        SpotifyTokenFailure refresh_failure;
        if (!app_.while_busy(
                [&]() { token = refreshed_spotify_token(app_, client_id, client_secret, stop, &refresh_failure); },
                [&stop]() { stop = true; }))
            return std::nullopt;
        if (token) return token;
        if (refresh_failure.kind == SpotifyTokenFailure::unreachable) return unreachable(refresh_failure);
    }

    platform_.desktop->open_url(
        QString::fromStdString(spotify_authorize_url(app_.endpoints.spotify_accounts, client_id)));
    const std::optional<QString> pasted = platform_.dialogs->ask_string(
        tr("Spotify Login"), tr("1. Spotify just opened in your browser. Click 'Agree'.\n"
                                "2. Spotify then sends your browser to an empty page at %1 on this computer "
                                "(the browser may say that it cannot connect: that is expected).\n"
                                "3. COPY the entire address bar (it contains your code).\n"
                                "4. PASTE it exactly here:")
                                 .arg(QString::fromLatin1(kSpotifyRedirectUri)));
    // No consent: a wrong client id or redirect address shows its error on
    // Spotify's consent page only, so this counts as a refusal of the id.
    if (!pasted || pasted->isEmpty()) {
        why.kind = SpotifyTokenFailure::refused;
        return std::nullopt;
    }

    const auto refused = [this]() -> std::optional<std::string> {
        platform_.dialogs->show_error(
            tr("Error"), tr("Could not authorize Spotify. Double check your Client ID, Secret, and Redirect URI."));
        return std::nullopt;
    };
    const std::optional<std::string> code = code_from_pasted_address(pasted->toStdString());
    if (!code) {
        why.kind = SpotifyTokenFailure::refused;
        return refused();
    }

    bool stop = false;
    HttpResponse answer;
    const bool went_through = app_.while_busy(
        [&]() {
            answer = request_spotify_token(
                app_, client_id, client_secret,
                form_encode(
                    {{"grant_type", "authorization_code"}, {"code", *code}, {"redirect_uri", kSpotifyRedirectUri}}),
                stop);
        },
        [&stop]() { stop = true; });
    std::string error;
    std::string refresh;
    std::optional<std::string> token = access_token_in(answer, error, &refresh);
    // Kept for the next run even when this one ends here.
    if (!refresh.empty()) {
        app_.settings[kSpotifyRefreshToken] = refresh;
        app_.save_settings();
    }
    if (!went_through) return std::nullopt;
    if (!token) {
        const SpotifyTokenFailure failed = token_failure(answer, error);
        if (failed.kind == SpotifyTokenFailure::unreachable) return unreachable(failed);
        why = failed;
        return refused();
    }
    return token;
}

}  // namespace djv
