// Playlist pages from the web: YouTube, and the other streaming services.

#include "app/dj_vantorel.h"
#include "importers/core/http_failure.h"
#include "importers/core/utf8.h"
#include "importers/core/web_page.h"
#include "importers/core/youtube_page.h"

namespace djv {

namespace {

constexpr const char* kWorking = "#a5d6ff";
constexpr const char* kSuccess = "#3fb950";
constexpr const char* kFailure = "#ff7b72";

const QByteArray kBrowserUserAgent =
    QByteArrayLiteral("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Chrome/122.0.0.0 Safari/537.36");

struct Page {
    bool ok = false;
    std::string text;   // the body as UTF-8, bad bytes dropped
    std::string error;  // why there is none
};

// A public page as a browser asks for it. A server that sends nothing for
// `timeout_ms` is given up like a refused connection.
Page fetch_page(HttpClient& http, const std::string& url, int timeout_ms) {
    const HttpResponse response =
        http.get(QString::fromStdString(url), {{QByteArrayLiteral("User-Agent"), kBrowserUserAgent}}, timeout_ms);
    Page page;
    if (response.ok) {
        page.ok = true;
        page.text = drop_invalid_utf8(std::string_view(response.body.constData(), static_cast<std::size_t>(response.body.size())));
    } else if (response.status != 0) {
        page.error = http_status_failure(response.status, response.reason.toStdString(), response.final_url.toStdString());
    } else {
        page.error = response.reason.toStdString();
    }
    return page;
}

}  // namespace

void DJVantorel::fetch_youtube_playlist(const std::string& url) {
    set_status(QStringLiteral("Connecting to YouTube..."), QString::fromLatin1(kWorking));
    process_pending_events();

    const Page page = fetch_page(*platform_.http, url, page_timeout_ms);
    if (!page.ok) {
        platform_.dialogs->show_error(QStringLiteral("YouTube Error"),
                                      QStringLiteral("Failed to load YouTube URL:\n%1").arg(QString::fromStdString(page.error)));
        set_status(QStringLiteral("YouTube Rip Failed"), QString::fromLatin1(kFailure));
        return;
    }
    const std::vector<std::string> titles = extract_youtube_titles(page.text);
    if (titles.empty()) {
        platform_.dialogs->show_warning(
            QStringLiteral("YouTube Error"),
            QStringLiteral("No tracks found. The playlist might be private, or the YouTube URL format is unsupported."));
        set_status(QStringLiteral("YouTube Rip Failed"), QString::fromLatin1(kFailure));
        return;
    }
    for (const std::string& title : titles) add_to_working_list(title, false);
    redraw_treeview();
    platform_.dialogs->show_info(
        QStringLiteral("YouTube Ripped!"),
        QStringLiteral("Successfully extracted %1 tracks from the YouTube Playlist!").arg(titles.size()));
    set_status(QStringLiteral("Loaded %1 YouTube Tracks").arg(titles.size()), QString::fromLatin1(kSuccess));
}

void DJVantorel::fetch_generic_web_playlist(const std::string& url) {
    set_status(QStringLiteral("Scanning Web Playlist..."), QString::fromLatin1(kWorking));
    process_pending_events();

    const Page page = fetch_page(*platform_.http, url, page_timeout_ms);
    if (!page.ok) {
        // Most often the site refused a visitor that is not a browser: the
        // DJ is sent the TuneMyMusic way.
        platform_.dialogs->show_warning(
            QStringLiteral("Connection Blocked"),
            QStringLiteral("This platform blocked our automatic scanner.\n\nPlease click 'Open TuneMyMusic', process "
                           "your link there, and paste the TuneMyMusic link back here!"));
        set_status(QStringLiteral("Playlist Rip Failed"), QString::fromLatin1(kFailure));
        return;
    }
    const std::vector<std::string> lines = extract_web_playlist_lines(page.text, url, endpoints.apple_music_domain);
    if (lines.empty()) {
        platform_.dialogs->show_warning(
            QStringLiteral("Encrypted Playlist Detected"),
            QStringLiteral("This platform heavily hides its tracklist data to prevent bots from reading it.\n\n"
                           "PLEASE USE THIS WORKAROUND:\n1. Click the 'Open TuneMyMusic' button.\n2. Follow their steps to "
                           "connect and generate a TuneMyMusic share link.\n3. Paste that TuneMyMusic link here!"));
        set_status(QStringLiteral("Playlist Rip Failed"), QString::fromLatin1(kFailure));
        return;
    }
    for (const std::string& line : lines) add_to_working_list(line, false);
    redraw_treeview();
    platform_.dialogs->show_info(QStringLiteral("Playlist Ripped!"),
                                 QStringLiteral("Successfully extracted %1 tracks from the link!").arg(lines.size()));
    set_status(QStringLiteral("Loaded %1 Tracks").arg(lines.size()), QString::fromLatin1(kSuccess));
}

}  // namespace djv
