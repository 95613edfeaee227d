// A client's Spotify playlist into the tracklist, and the tracklist into a
// new playlist in the DJ's own Spotify account.

#include "spotify/spotify_flow.h"

#include "app/command_feedback.h"
#include "app/dj_vantorel.h"
#include "base/settings.h"
#include "importers/core/http_failure.h"
#include "spotify/core/spotify_api.h"
#include "spotify/spotify_requests.h"

#include <set>

namespace djv {

namespace {

// The entries are blanked, not removed; ensure_spotify_credentials treats blank as missing and
// asks again. The stored refresh token is left alone.
void clear_spotify_credentials(DJVantorel& app) {
    app.settings[kSpotifyClientId] = "";
    app.settings[kSpotifyClientSecret] = "";
    app.save_settings();
}

// Why Spotify refused a playlist, and the ways that remain.
const char* const kForbiddenPlaylistHelp = QT_TRANSLATE_NOOP(
    "djv::SpotifyFlow",
    "Spotify gives the tracks of a playlist only to a signed-in Spotify account that owns the playlist or "
    "collaborates on it.\n"
    "Sign in once through \"🟢 Connect & Export to Spotify\" and DJ Vantorel can read every playlist you own or "
    "collaborate on, such as a shared playlist that your client adds songs to.\n"
    "For any other playlist, paste a TuneMyMusic link of it, or export it as CSV and load that with "
    "\"📥 Import CSV (DJI / Spotify)\".");

// Where the playlist reading ended, for the dialog afterwards.
struct PlaylistRead {
    // Lines handed to the tracklist so far; they stay there even when a later page fails.
    std::size_t imported = 0;
    // Set after the last page only, so each early return from the reading leaves it false.
    bool done = false;
    HttpResponse refused;    // the page request that failed, when one did
    std::string unreadable;  // why a page could not be read
};

}  // namespace

// Reads page by page with the application token, following each page's link to the next, and
// changes once to the DJ's stored sign-in if Spotify answers 403. Tracks go into the tracklist as
// pages arrive, so false can still mean that some were added. An empty playlist read to its end
// returns true.
bool SpotifyFlow::fetch_spotify_playlist_from_url(const std::string& url) {
    const std::optional<std::string> playlist_id = spotify_playlist_id(url);
    if (!playlist_id) {
        platform_.dialogs->show_error(tr("Error"), tr("Invalid Spotify Playlist URL."));
        return false;
    }
    // False stands for a declined setup, an empty answer and a failed save alike.
    if (!ensure_spotify_credentials()) {
        set_status(tr("Spotify Setup Cancelled"), QString::fromLatin1(kStatusFailure));
        return false;
    }
    set_status(tr("Connecting to Spotify API..."), QString::fromLatin1(kStatusWorking));
    app_.process_pending_events();

    SpotifyTokenFailure token_failed;
    const std::optional<std::string> app_token = get_spotify_client_credentials_token(&token_failed);
    // An interrupted token request also returns nothing and leaves token_failed unset. Leaving
    // here first keeps an error dialog from opening while the program closes.
    if (app_.closing()) return false;
    if (!app_token) {
        if (token_failed.kind == SpotifyTokenFailure::unreachable) {
            // Offline or a failing service: the id and secret may well be
            // right, and typing them in again would not help.
            platform_.dialogs->show_error(
                tr("Spotify API Error"),
                tr("Could not reach Spotify.\n\nError: %1\n\nYour Client ID and Secret are kept: check "
                   "the internet connection and try again.")
                    .arg(QString::fromStdString(token_failed.reason)));
        } else if (token_failed.kind == SpotifyTokenFailure::refused) {
            platform_.dialogs->show_error(
                tr("Spotify API Error"),
                tr("Failed to authenticate with Spotify. Please double check your Client ID and Secret in settings."));
            // Blanked after a refusal only, so that the next import asks for new ones. The other
            // two branches keep what is stored.
            clear_spotify_credentials(app_);
        } else {
            platform_.dialogs->show_error(
                tr("Spotify API Error"),
                tr("Spotify gave no access token.\n\nError: %1").arg(QString::fromStdString(token_failed.reason)));
        }
        set_status(tr("Spotify Auth Failed"), QString::fromLatin1(kStatusFailure));
        return false;
    }

    // Filled in by the work below and judged after it, so that no error dialog opens in the middle
    // of the busy run.
    PlaylistRead read;
    bool stop = false;
    const bool went_through = app_.while_busy(
        [&]() {
            // A copy, because the DJ's own token may take its place partway.
            std::string token = *app_token;
            // Allows one change of token. Without it, a 403 for the DJ's own token would repeat
            // the same request without end.
            bool tried_own_sign_in = false;
            std::string page_url = spotify_first_page_url(app_.endpoints.spotify_api, *playlist_id);
            // Holds the first page from the start, so that a link back to it is caught as well.
            std::set<std::string> pages_read{page_url};
            while (!page_url.empty()) {
                if (stop) return;
                const HttpResponse answer = spotify_api_get(app_, page_url, token, stop);
                if (answer.status == 403 && !tried_own_sign_in) {
                    // An application token reads no playlist of an app in
                    // development mode; the DJ's own sign-in reads those the
                    // DJ owns or collaborates on. Only a stored sign-in: an
                    // import never opens the browser.
                    tried_own_sign_in = true;
                    // When this yields no token, the 403 falls through to the check below and is
                    // reported as the refusal.
                    if (const std::optional<std::string> own =
                            refreshed_spotify_token(app_, settings_text(app_.settings, kSpotifyClientId),
                                                    settings_text(app_.settings, kSpotifyClientSecret), stop)) {
                        token = *own;
                        // Asks for the same page again with the new token. Nothing from it has
                        // been added yet, so no track comes in twice.
                        continue;
                    }
                }
                if (!answer.ok) {
                    // The whole answer is kept, since its status picks the dialog and its reason
                    // may go into the text.
                    read.refused = answer;
                    return;
                }
                SpotifyPage page = read_spotify_page(std::string_view(answer.body.constData(), answer.body.size()));
                // Checked before the lines are used, so a page with an error adds nothing.
                if (!page.error.empty()) {
                    read.unreadable = page.error;
                    return;
                }
                for (const std::string& line : page.lines) {
                    app_.add_to_working_list(line, false);
                    ++read.imported;
                }
                // The token goes with every page: only to the Web API, and
                // never round in a circle.
                if (!page.next.empty() && page.next.rfind(app_.endpoints.spotify_api + "/", 0) != 0) {
                    read.unreadable = tr("The next page is not on Spotify's Web API.").toStdString();
                    return;
                }
                // insert reports false for an address already in the set. If page A leads to B and
                // B back to A, the tracks of both are in the list when the reading stops here.
                if (!page.next.empty() && !pages_read.insert(page.next).second) {
                    read.unreadable = tr("The playlist's pages lead back to a page already read.").toStdString();
                    return;
                }
                page_url = page.next;
            }
            read.done = true;
        },
        [&stop]() { stop = true; });
    // The DJ is leaving: what came in stays, and no dialog holds the window.
    if (!went_through) return false;

    // Status 404 and 401 get their own text, any other HTTP status is shown with its number, and
    // the last branch takes what has no status.
    if (!read.done) {
        const HttpResponse& refused = read.refused;
        if (refused.status == 404) {
            platform_.dialogs->show_error(tr("Spotify Error"),
                                          tr("Playlist not found. Make sure the playlist is PUBLIC."));
        } else if (refused.status == 401) {
            platform_.dialogs->show_error(tr("Spotify Error"), tr("API Token expired or invalid."));
        } else if (refused.status != 0) {
            // HTTP/2 answers carry no reason phrase: the standard one stands in.
            const std::string reason =
                refused.reason.isEmpty() ? standard_reason_phrase(refused.status) : refused.reason.toStdString();
            QString message = tr("Spotify API Error %1: %2").arg(refused.status).arg(QString::fromStdString(reason));
            // tr() finds the translation because the text is marked under this class's context,
            // "djv::SpotifyFlow". The two must stay the same.
            if (refused.status == 403) message += QStringLiteral("\n\n") + tr(kForbiddenPlaylistHelp);
            platform_.dialogs->show_error(tr("Spotify Error"), message);
        } else {
            // A page that arrived but could not be used has its own reason; otherwise the failed
            // request supplies one.
            const std::string why = read.unreadable.empty() ? spotify_failure(refused) : read.unreadable;
            platform_.dialogs->show_error(
                tr("Spotify Rip Error"), tr("Could not extract tracks.\n\nError: %1").arg(QString::fromStdString(why)));
        }
        set_status(tr("Spotify Rip Failed"), QString::fromLatin1(kStatusFailure));
        return false;
    }

    if (read.imported > 0) {
        app_.redraw_treeview();
        platform_.dialogs->show_info(tr("Spotify Link Ripped!"),
                                     tr("Successfully extracted %1 tracks via Official API!").arg(read.imported));
        set_status(tr("Loaded %1 Spotify Tracks").arg(read.imported), QString::fromLatin1(kStatusSuccess));
    } else {
        platform_.dialogs->show_warning(tr("Spotify"), tr("Playlist was found, but it appears to be empty."));
    }
    return true;
}

// Signs in, checks the profile, asks for a name, creates the playlist, searches for each entry and
// then adds the finds in batches. The playlist is created before the searches, so a later failure
// or stop leaves it in the DJ's account, empty or partly filled.
void SpotifyFlow::export_direct_spotify() {
    if (!ensure_spotify_credentials()) return;
    SpotifyTokenFailure token_failed;
    // Unlike the import, this may open the browser and ask the DJ to paste an address.
    const std::optional<std::string> token =
        get_spotify_token(settings_text(app_.settings, kSpotifyClientId),
                          settings_text(app_.settings, kSpotifyClientSecret), &token_failed);
    // Comes before the token check, so that leaving the program during the sign-in is not handled
    // as a failed one.
    if (app_.closing()) return;
    if (!token) {
        // Asked for afresh next time when Spotify refused them; kept when
        // Spotify could not be reached.
        if (token_failed.kind == SpotifyTokenFailure::refused) clear_spotify_credentials(app_);
        return;
    }

    // For failures after the sign-in; get_spotify_token shows its own dialogs.
    const auto failed = [this](const std::string& why) {
        platform_.dialogs->show_error(
            tr("Spotify Error"),
            tr("Export failed.\n\nIf you are getting a 401 or 403 Error, your Spotify Developer App is in "
               "'Development Mode'. You MUST go to %1, click your app, go to 'User Management', and add your "
               "Spotify email address there.\n\nError details: %2")
                .arg(QString::fromStdString(app_.endpoints.spotify_developer_site), QString::fromStdString(why)));
    };
    const std::string& api = app_.endpoints.spotify_api;

    // The profile proves the sign-in before anything is asked or made.
    bool stop = false;
    HttpResponse me;
    if (!app_.while_busy([&]() { me = spotify_api_get(app_, api + "/v1/me", *token, stop); },
                         [&stop]() { stop = true; }))
        return;
    if (!me.ok) return failed(spotify_failure(me));
    {
        JsonAnswer profile = parse_json_answer(std::string_view(me.body.constData(), me.body.size()));
        if (!profile.error.empty()) return failed(profile.error);
        // The id is not used later. Its presence shows that the answer really is a profile.
        if (!text_member(profile.doc, "id")) return failed(tr("The profile answer has no \"id\".").toStdString());
    }

    const std::optional<QString> name = platform_.dialogs->ask_string(tr("Spotify"), tr("Name your playlist:"));
    // Cancel and an empty name both end here quietly, before anything is made in the account.
    if (!name || name->isEmpty()) return;

    // Hundreds of searches take minutes: the status label shows how far the
    // export has got, and gets its text back at the end.
    const auto [old_status, old_colour] = status();
    // Empty means that all went well. The work below sets it and returns, and the dialog waits
    // until the busy run is over.
    std::string failure;
    // In tracklist order. Entries without a match are missing and repeated ones stay, so its size
    // is the number of tracks to add.
    std::vector<std::string> uris;
    bool went_through = false;
    {
        // Its block ends before the status text is put back and a closing dialog opens.
        BusyCursor busy;
        went_through = app_.while_busy(
            [&]() {
                const HttpResponse created = spotify_api_post_json(app_, api + "/v1/me/playlists", *token,
                                                                   create_playlist_body(name->toStdString()), stop);
                if (!created.ok) {
                    failure = spotify_failure(created);
                    return;
                }
                JsonAnswer playlist =
                    parse_json_answer(std::string_view(created.body.constData(), created.body.size()));
                const std::optional<std::string> playlist_id = text_member(playlist.doc, "id");
                // A parse error is the better explanation, so it goes before the missing id.
                if (!playlist.error.empty() || !playlist_id) {
                    failure = playlist.error.empty() ? tr("The new playlist's answer has no \"id\".").toStdString()
                                                     : playlist.error;
                    return;
                }

                const std::size_t total = app_.working_tracklist.size();
                // The total is fixed so that the label counts towards a steady number. The live
                // size is tested too, which keeps the index valid should the list get shorter
                // during the requests.
                for (std::size_t i = 0; i < total && i < app_.working_tracklist.size(); ++i) {
                    if (stop) return;
                    const std::string artist = app_.working_tracklist[i].artist.value_or("");
                    const std::string title = app_.working_tracklist[i].title.value_or("");
                    // Either one is enough to search with. A skipped entry still counts in the
                    // label's numbering.
                    if (artist.empty() && title.empty()) continue;
                    set_status(tr("Exporting to Spotify: entry %1 of %2...").arg(i + 1).arg(total),
                               QString::fromLatin1(kStatusWorking));
                    const HttpResponse found = spotify_api_get(
                        app_, spotify_search_url(api, spotify_search_text(artist, title)), *token, stop);
                    // One failed search ends the export. Adding starts after the last search, so
                    // the new playlist is still empty then.
                    if (!found.ok) {
                        failure = spotify_failure(found);
                        return;
                    }
                    std::optional<std::string> uri =
                        first_track_uri(std::string_view(found.body.constData(), found.body.size()), failure);
                    // No uri and no failure means that Spotify has no match, and the entry is left
                    // out. A failure means that the answer could not be used.
                    if (!failure.empty()) return;
                    if (uri) uris.push_back(std::move(*uri));
                }

                const std::string add_url = api + "/v1/playlists/" + percent_encode(*playlist_id) + "/items";
                // The last batch takes what is left: with a batch size of 100, 250 tracks would go
                // as 100, 100 and 50. With no finds, no request is sent and the export still
                // succeeds with 0 tracks.
                for (std::size_t from = 0; from < uris.size(); from += kSpotifyAddBatch) {
                    if (stop) return;
                    const std::size_t count = std::min(kSpotifyAddBatch, uris.size() - from);
                    set_status(
                        tr("Adding tracks to your Spotify playlist: %1 of %2...").arg(from + count).arg(uris.size()),
                        QString::fromLatin1(kStatusWorking));
                    const HttpResponse added =
                        spotify_api_post_json(app_, add_url, *token, add_items_body(uris, from, count), stop);
                    // Batches sent before this one stay in the playlist.
                    if (!added.ok) {
                        failure = spotify_failure(added);
                        return;
                    }
                }
            },
            [&stop]() { stop = true; });
    }
    // Runs before the outcome is looked at, so a stopped or failed export gets the old text back
    // as well.
    set_status(old_status, old_colour);
    if (!went_through) return;
    if (!failure.empty()) return failed(failure);
    // Counts the tracks found, not the tracklist's entries. Sent before the dialog, so that
    // listeners need not wait for the DJ to close it.
    emit exported(uris.size());
    platform_.dialogs->show_info(tr("Success"), tr("Successfully exported %1 tracks to Spotify!").arg(uris.size()));
}

}  // namespace djv
