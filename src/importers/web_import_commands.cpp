// Playlist pages from the web: YouTube, and the other streaming services.

#include "importers/imports.h"

#include "app/command_feedback.h"
#include "app/dj_vantorel.h"
#include "base/utf8.h"
#include "importers/core/http_failure.h"
#include "importers/core/text_scan.h"
#include "importers/core/tunemymusic.h"
#include "importers/core/web_page.h"

#include "app/logging.h"
#include "importers/core/youtube_page.h"

namespace djv {

namespace {

// The default that fetch_page sends when a caller passes no headers; the TuneMyMusic requests pass
// a list of their own, which replaces this one instead of adding to it.
const QByteArray kBrowserUserAgent =
    QByteArrayLiteral("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Chrome/122.0.0.0 Safari/537.36");

// The outcome of one request: either `ok` with `body` and `text` filled, or not `ok` with `error`
// and perhaps `status`. A Page that was never filled reads as a failure without a message.
struct Page {
    bool ok = false;
    // Kept beside `text` because the TuneMyMusic share answer is parsed from the raw bytes, while
    // the page readers take the cleaned text.
    QByteArray body;    // the body as it came
    std::string text;   // the body as UTF-8, bad bytes dropped
    std::string error;  // why there is none
    int status = 0;     // the HTTP error status, 0 when none came
};

// A public page as a browser asks for it. A server that sends nothing for
// `timeout_ms` is given up like a refused connection.
Page fetch_page(HttpClient& http, const std::string& url, int timeout_ms,
                const HttpHeaders& headers = {{QByteArrayLiteral("User-Agent"), kBrowserUserAgent}}) {
    const HttpResponse response = http.get(QString::fromStdString(url), headers, timeout_ms);
    Page page;
    // Only a failure keeps its code: a 200 answer gives 0, a 403 gives 403, and a connection that
    // never got an answer gives 0 with `ok` false.
    page.status = response.ok ? 0 : response.status;
    if (response.ok) {
        page.ok = true;
        page.body = response.body;
        // The length is passed explicitly, so a zero byte inside the body does not cut the text
        // short.
        page.text = drop_invalid_utf8(
            std::string_view(response.body.constData(), static_cast<std::size_t>(response.body.size())));
    } else if (response.status != 0) {
        page.error =
            http_status_failure(response.status, response.reason.toStdString(), response.final_url.toStdString());
    } else {
        // No HTTP status came, so the reason text is the only account of the failure;
        // fetch_tunemymusic_url searches it for that reason.
        page.error = response.reason.toStdString();
    }
    return page;
}

// TuneMyMusic answers only what looks like a browser coming from its site.
HttpHeaders tunemymusic_headers(const std::string& site) {
    // Built on each call because the Referer comes from the configured endpoints, which are known
    // only at run time.
    return {
        {QByteArrayLiteral("User-Agent"),
         QByteArrayLiteral("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
                           "Chrome/123.0.0.0 Safari/537.36")},
        {QByteArrayLiteral("Accept"),
         QByteArrayLiteral("text/html,application/xhtml+xml,application/xml;q=0.9,image/avif,image/webp,*/*;q=0.8")},
        {QByteArrayLiteral("Accept-Language"), QByteArrayLiteral("en-US,en;q=0.5")},
        {QByteArrayLiteral("Referer"), QByteArray::fromStdString(site)}};
}

// Applies to each of the two TuneMyMusic requests separately, so a link whose share request and
// page request both go unanswered can take about twice this long.
constexpr int kTuneMyMusicTimeoutMs = 10'000;

}  // namespace

// Fetches the page, extracts the titles, and only then touches the tracklist, so a failed or empty
// read leaves the list as it was. Failures the DJ is told about also set the failure status.
void Imports::fetch_youtube_playlist(const std::string& url) {
    set_status(tr("Connecting to YouTube..."), QString::fromLatin1(kStatusWorking));
    // Lets the status just set be painted before the request begins.
    app_.process_pending_events();

    Page page;
    // The lambda fills `page` by reference. On a false result the import ends here, with no dialog
    // and no further status, and `page` is not looked at.
    if (!app_.while_busy([&]() { page = fetch_page(*platform_.http, url, app_.request_timeout_ms); })) return;
    if (!page.ok) {
        platform_.dialogs->show_error(tr("YouTube Error"),
                                      tr("Failed to load YouTube URL:\n%1").arg(QString::fromStdString(page.error)));
        set_status(tr("YouTube Rip Failed"), QString::fromLatin1(kStatusFailure));
        return;
    }
    // Private and deleted videos are already left out, so a playlist holding nothing else ends in
    // the empty case below, just like a page with no entries.
    const std::vector<std::string> titles = extract_youtube_titles(page.text);
    if (titles.empty()) {
        platform_.dialogs->show_warning(
            tr("YouTube Error"),
            tr("No tracks found. The playlist might be private, or the YouTube URL format is unsupported."));
        set_status(tr("YouTube Rip Failed"), QString::fromLatin1(kStatusFailure));
        return;
    }
    for (const std::string& title : titles) app_.add_to_working_list(title, false);
    // One signal and one redraw for the whole batch, after the last title is added. The count is
    // of titles handed over.
    emit requests_added(titles.size());
    app_.redraw_treeview();
    platform_.dialogs->show_info(tr("YouTube Ripped!"),
                                 tr("Successfully extracted %1 tracks from the YouTube Playlist!").arg(titles.size()));
    set_status(tr("Loaded %1 YouTube Tracks").arg(titles.size()), QString::fromLatin1(kStatusSuccess));
}

// Runs the same steps as the YouTube import, but every failed fetch, whether a timeout or an HTTP
// error, leads to the same advice, so `page.error` is not shown.
void Imports::fetch_generic_web_playlist(const std::string& url) {
    set_status(tr("Scanning Web Playlist..."), QString::fromLatin1(kStatusWorking));
    app_.process_pending_events();

    Page page;
    if (!app_.while_busy([&]() { page = fetch_page(*platform_.http, url, app_.request_timeout_ms); })) return;
    if (!page.ok) {
        // Most often the site refused a visitor that is not a browser: the
        // DJ is sent the TuneMyMusic way.
        platform_.dialogs->show_warning(
            tr("Connection Blocked"),
            tr("This platform blocked our automatic scanner.\n\nPlease click 'Open TuneMyMusic', process "
               "your link there, and paste the TuneMyMusic link back here!"));
        set_status(tr("Playlist Rip Failed"), QString::fromLatin1(kStatusFailure));
        return;
    }
    // The pasted `url` decides whether the JSON-LD reading is tried, not the address a redirect
    // may have led to.
    const std::vector<std::string> lines =
        extract_web_playlist_lines(page.text, url, app_.endpoints.apple_music_domain);
    if (lines.empty()) {
        platform_.dialogs->show_warning(
            tr("Encrypted Playlist Detected"),
            tr("This platform heavily hides its tracklist data to prevent bots from reading it.\n\n"
               "PLEASE USE THIS WORKAROUND:\n1. Click the 'Open TuneMyMusic' button.\n2. Follow their steps to "
               "connect and generate a TuneMyMusic share link.\n3. Paste that TuneMyMusic link here!"));
        set_status(tr("Playlist Rip Failed"), QString::fromLatin1(kStatusFailure));
        return;
    }
    for (const std::string& line : lines) app_.add_to_working_list(line, false);
    emit requests_added(lines.size());
    app_.redraw_treeview();
    platform_.dialogs->show_info(tr("Playlist Ripped!"),
                                 tr("Successfully extracted %1 tracks from the link!").arg(lines.size()));
    set_status(tr("Loaded %1 Tracks").arg(lines.size()), QString::fromLatin1(kStatusSuccess));
}

// Works in two stages: the share service, then the link's own page if that gave no lines. A
// failure of the first stage is only logged; the DJ sees a dialog only when the second fails or
// finds nothing.
void Imports::fetch_tunemymusic_url(const std::string& url) {
    set_status(tr("Connecting to TuneMyMusic..."), QString::fromLatin1(kStatusWorking));
    app_.process_pending_events();
    // Both the share id and the page request use this completed link; the pasted text is not used
    // again.
    const std::string link = complete_tunemymusic_link(url);
    const HttpHeaders headers = tunemymusic_headers(app_.endpoints.tunemymusic_site);

    // The share service first: the playlist as data, when the link has an id.
    std::vector<std::string> lines;
    if (const auto share_id = tunemymusic_share_id(link)) {
        Page answer;
        if (!app_.while_busy([&]() {
                answer = fetch_page(*platform_.http, app_.endpoints.tunemymusic_share_api + "/api/share/" + *share_id,
                                    kTuneMyMusicTimeoutMs, headers);
            }))
            return;
        // Starts as the fetch error and is replaced by the parser's once an answer came, so both
        // kinds of failure reach the one log line below.
        std::string api_error = answer.error;
        if (answer.ok) {
            // The answer's own bytes: it must be valid UTF-8 as it stands.
            ShareAnswer share = tunemymusic_share_lines(
                std::string_view(answer.body.constData(), static_cast<std::size_t>(answer.body.size())));
            // Only the lines are moved out of `share`; its error is a separate member and can
            // still be read afterwards.
            lines = distinct_in_order(std::move(share.lines));
            api_error = share.error;
        }
        if (!api_error.empty()) {
            qCInfo(lc_import).noquote() << "TuneMyMusic API fallback triggered:" << QString::fromStdString(api_error);
        }
    }

    // The test is on the lines, not on the error: lines that came with an error are kept, and an
    // answer with neither still leads to the page.
    if (lines.empty()) {
        Page page;
        if (!app_.while_busy([&]() { page = fetch_page(*platform_.http, link, kTuneMyMusicTimeoutMs, headers); }))
            return;
        if (!page.ok) {
            // Shared by two branches: a real 429 status, and a failure without a status whose text
            // mentions 429.
            const auto rate_limited = [this]() {
                platform_.dialogs->show_error(tr("Rate Limited"),
                                              tr("Error 429: Too Many Requests. TuneMyMusic is temporarily blocking "
                                                 "your connection. Please wait a minute and try again."));
            };
            if (page.status == 403) {
                platform_.dialogs->show_error(
                    tr("TuneMyMusic Blocked"),
                    tr("Error 403: Forbidden.\nTuneMyMusic's Cloudflare protection blocked the automated request.\n\n"
                       "To bypass this, please click 'Open TuneMyMusic Helper' on the right side of the app to "
                       "export your list manually."));
            } else if (page.status == 429) {
                rate_limited();
            } else if (page.status != 0) {
                // Any other status must be caught before the text search below: a 500 whose
                // message happens to contain "429", perhaps from its URL, is then reported as 500.
                platform_.dialogs->show_error(tr("TuneMyMusic Error"), tr("HTTP Error: %1").arg(page.status));
            } else if (page.error.find("429") != std::string::npos) {
                rate_limited();
            } else {
                platform_.dialogs->show_error(
                    tr("TuneMyMusic Error"),
                    tr("Failed to load TuneMyMusic URL:\n%1").arg(QString::fromStdString(page.error)));
            }
            set_status(tr("TuneMyMusic Rip Failed"), QString::fromLatin1(kStatusFailure));
            return;
        }
        lines = tunemymusic_page_lines(page.text);
    }

    // Reached with nothing only when the page loaded but held no readable tracks; failed loads
    // have returned above.
    if (lines.empty()) {
        platform_.dialogs->show_warning(
            tr("No Tracks Found"),
            tr("Could not read tracks. TuneMyMusic may have changed their layout or the link is expired/private."));
        set_status(tr("TuneMyMusic Rip Failed"), QString::fromLatin1(kStatusFailure));
        return;
    }
    for (const std::string& line : lines) app_.add_to_working_list(line, false);
    emit requests_added(lines.size());
    app_.redraw_treeview();
    platform_.dialogs->show_info(tr("TuneMyMusic Ripped!"),
                                 tr("Successfully extracted %1 tracks from the TuneMyMusic link!").arg(lines.size()));
    // Set last, so the count stays in the status in place of the connecting message.
    set_status(tr("Loaded %1 TuneMyMusic Tracks").arg(lines.size()), QString::fromLatin1(kStatusSuccess));
}

}  // namespace djv
