// Playlist pages through the real HTTP client, from a server on 127.0.0.1.

#include "support/app_fixture.h"
#include "support/local_http_server.h"
#include "support/qt_printers.h"
#include "ui/tracklist_model.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTcpServer>
#include <QTest>
#include <QTimer>

#include <functional>

namespace djv::test {
namespace {

QByteArray youtube_page(const QList<QByteArray>& titles) {
    QByteArray page = "<html><script>var ytInitialData = {\"contents\":[";
    for (const QByteArray& t : titles)
        page += "{\"playlistVideoRenderer\":{\"videoId\":\"v\",\"title\":{\"runs\":[{\"text\":\"" + t + "\"}]}}},";
    // The last entry keeps its comma too, so the array is not strict JSON and the importer must
    // cope with that.
    return page + "]};</script></html>";
}

// Adds a view of the working tracklist to the application fixture, so a test can compare what an
// import left behind with a plain list of strings.
class WebImport : public AppFixture {
protected:
    // Keeps the order of the tracklist, so one comparison checks the texts, their order and their
    // number.
    QStringList originals() const {
        QStringList out;
        for (const auto& e : app->working_tracklist) out << QString::fromStdString(e.text_or_empty("original"));
        return out;
    }
};

// Four titles go in and two come out: the private video placeholder is dropped, the second Queen
// title is a repeat, and the escapes become an apostrophe and an ampersand. The label, the dialog
// and the status must all give the count after that, 2, not the 4 entries of the page.
TEST_F(WebImport, YouTubePlaylistGivesItsTitlesOnce) {
    LocalHttpServer server([](const HttpRequestSeen&) {
        return HttpAnswer::text(youtube_page({"Queen - Don\\u0027t Stop Me Now", "[Private video]",
                                              "Simon \\u0026 Garfunkel - Cecilia", "Queen - Don\\u0027t Stop Me Now"}));
    });
    app->fetch_youtube_playlist(server.url("/playlist?list=PL1").toStdString());
    EXPECT_EQ(originals(), (QStringList{"Queen - Don't Stop Me Now", "Simon & Garfunkel - Cecilia"}));
    EXPECT_EQ(lbl_track_count()->text(), "Total Tracks: 2");
    // An assertion, not an expectation, because the next lines index the first dialog and would
    // read past an empty list.
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].kind, DialogKind::info);
    EXPECT_EQ(dialogs->shown[0].title, "YouTube Ripped!");
    EXPECT_EQ(dialogs->shown[0].message, "Successfully extracted 2 tracks from the YouTube Playlist!");
    EXPECT_EQ(lbl_db_status()->text(), "Loaded 2 YouTube Tracks");
    EXPECT_EQ(label_colour(lbl_db_status()), "#3fb950");
    // The handler gives the same page for any path, so only the request log can show that the page
    // was loaded once and that the query string was sent along.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].path, "/playlist?list=PL1");
    // Compared in full because the importer presents itself as a desktop browser, and a different
    // header could bring a different page.
    EXPECT_EQ(server.requests()[0].header("User-Agent"),
              "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Chrome/122.0.0.0 Safari/537.36");
}

// Only the second address serves titles, so finding the track proves that the client went on to
// it. The redirect target is a bare path, which the client must resolve against the host of the
// first request.
TEST_F(WebImport, YouTubeFollowsARedirect) {
    LocalHttpServer server([](const HttpRequestSeen& request) {
        if (request.path.startsWith("/short")) return HttpAnswer::redirect("/playlist?list=PL2");
        return HttpAnswer::text(youtube_page({"Daft Punk - One More Time"}));
    });
    app->fetch_youtube_playlist(server.url("/short").toStdString());
    EXPECT_EQ(originals(), QStringList{"Daft Punk - One More Time"});
}

// Runs one failure after another through the same window. HTTP errors, a refused connection, a
// timeout and a link without a scheme are errors with a reason, while a page that loads but holds
// no playlist is only a warning.
TEST_F(WebImport, YouTubeFailuresSayWhatHappened) {
    quint16 free_port = 0;
    {
        // Port 0 lets the system pick an unused port. The probe closes at the end of this block,
        // so nothing listens there when the refused case connects; the number has to be kept
        // outside the block.
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        free_port = probe.serverPort();
    }
    LocalHttpServer server([](const HttpRequestSeen& request) {
        if (request.path == "/missing") return HttpAnswer::text("gone", 404, "Not Found");
        // The reason phrase is left empty here, yet the dialog is expected to say "Too Many
        // Requests", so the client must supply the standard phrase for the code itself.
        if (request.path == "/busy") return HttpAnswer::text("slow down", 429, "");
        if (request.path == "/hang") return HttpAnswer::never();
        return HttpAnswer::text("<html>a single video, no playlist data</html>");
    });
    // Bounds the case that never gets an answer to half a second. It must be set before the loop,
    // as the fetch does not return until the page is loaded or given up.
    app->request_timeout_ms = 500;
    struct Case {
        QString url;
        DialogKind kind;
        QString message;
    };
    // The messages are beginnings, not whole texts: the loop compares them with startsWith, so
    // detail that follows the reason does not matter.
    const Case cases[] = {
        {server.url("/missing"), DialogKind::error,
         "Failed to load YouTube URL:\n404 Client Error: Not Found for url: " + server.url("/missing")},
        {server.url("/busy"), DialogKind::error,
         "Failed to load YouTube URL:\n429 Client Error: Too Many Requests for url: " + server.url("/busy")},
        {QStringLiteral("http://127.0.0.1:%1/playlist").arg(free_port), DialogKind::error,
         "Failed to load YouTube URL:\nConnection refused"},
        {server.url("/hang"), DialogKind::error, "Failed to load YouTube URL:\nTimed out waiting for the server"},
        {"www.youtube.com/playlist?list=PL3", DialogKind::error,
         "Failed to load YouTube URL:\nProtocol \"\" is unknown"},
        {server.url("/watch"), DialogKind::warning,
         "No tracks found. The playlist might be private, or the YouTube URL format is unsupported."},
    };
    for (const Case& c : cases) {
        // Dialogs pile up across fetches, so the list is emptied to make the count of one belong
        // to this case.
        dialogs->shown.clear();
        // Puts a different text and colour in the label first. Otherwise the failure status of the
        // previous case would still stand there and satisfy the checks even if this fetch set
        // nothing.
        app->set_status("before", "#a5d6ff");
        app->fetch_youtube_playlist(c.url.toStdString());
        ASSERT_EQ(dialogs->shown.size(), 1u) << c.url.toStdString();
        EXPECT_EQ(dialogs->shown[0].kind, c.kind) << c.url.toStdString();
        EXPECT_EQ(dialogs->shown[0].title, "YouTube Error");
        EXPECT_TRUE(dialogs->shown[0].message.startsWith(c.message)) << dialogs->shown[0].message.toStdString();
        EXPECT_EQ(lbl_db_status()->text(), "YouTube Rip Failed");
        EXPECT_EQ(label_colour(lbl_db_status()), "#ff7b72");
    }
    // Checked once after the loop, since a track added by any of the cases would still be in the
    // list.
    EXPECT_TRUE(app->working_tracklist.empty());
}

// The fetch does not return until the page is done but keeps events running meanwhile, which is
// how the timer below can act in the middle of it. A command given then must have no effect, and a
// close is refused at first and carried out after the fetch has returned.
TEST_F(WebImport, WhileAPageLoadsTheWindowTakesNoCommandAndACloseWaits) {
    LocalHttpServer server([](const HttpRequestSeen&) { return HttpAnswer::never(); });
    app->request_timeout_ms = 400;
    // Both start as true, the opposite of what is expected, so the test fails if the timer never
    // gets to act.
    bool closed = true, enabled = true;
    // Once the request is out, however long a loaded machine took to send it.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&]() {
        if (server.requests().empty()) return;
        // Stopped before the click and the close, so that they happen once even if handling them
        // lets further timer events through.
        poll.stop();
        enabled = button("📋 Copy List (Socials)")->isEnabled();
        QTest::mouseClick(button("🗑️ Clear Entire Tracklist"), Qt::LeftButton);
        // close() returns false when the window ignores the close event, which is what a window
        // busy with a page must do.
        closed = window->close();
    });
    poll.start(10);
    // The server never answers, so this returns when the 400 ms timeout ends the request. By then
    // the timer has made its click and its close.
    app->fetch_generic_web_playlist(server.url("/slow").toStdString());
    EXPECT_FALSE(enabled);
    EXPECT_FALSE(closed);
    // Neither the click nor the reading's own dialogs: the DJ asked to close.
    EXPECT_TRUE(dialogs->shown.empty());
    // Still visible straight after the fetch: the close is not done inside it but left to the
    // event loop, which the wait below runs.
    EXPECT_TRUE(window->isVisible());
    QTest::qWait(50);
    EXPECT_FALSE(window->isVisible());
}

// The paste holds two links and one plain track line. The window is closed while the first link
// hangs, and after that neither the second link nor the plain line may be taken.
TEST_F(WebImport, ClosingDuringAPasteReadsNoFurtherLinks) {
    LocalHttpServer proxy([](const HttpRequestSeen&) { return HttpAnswer::never(); });
    // The proxy is set through variables of the whole process, so the old values are kept and put
    // back as soon as the call returns, or later tests would go through this server.
    const QByteArray old_proxy = qgetenv("http_proxy"), old_no_proxy = qgetenv("no_proxy");
    // Sends the requests for an outside host to the local server, so the test needs no network and
    // can see each link that is asked for.
    qputenv("http_proxy", QStringLiteral("http://127.0.0.1:%1").arg(proxy.port()).toUtf8());
    qputenv("no_proxy", "");
    app->request_timeout_ms = 300;
    // The order matters: the links come before the plain line, so an import that merely skipped
    // links after a close would still add "A - B" and be caught.
    txt_input()->setPlainText("http://www.deezer.com/playlist/1\nhttp://www.deezer.com/playlist/2\nA - B");
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&]() {
        if (proxy.requests().empty()) return;
        poll.stop();
        // Runs while the first link is being read, so the paste has to notice the close when that
        // request times out after 300 ms.
        window->close();
    });
    poll.start(10);
    app->process_pasted_text();
    qputenv("http_proxy", old_proxy);
    qputenv("no_proxy", old_no_proxy);
    // A client sends a proxy the whole address instead of a path, hence the full link. One entry
    // means the second link was never requested.
    EXPECT_EQ(proxy.paths(), QList<QByteArray>{"http://www.deezer.com/playlist/1"});
    EXPECT_TRUE(app->working_tracklist.empty());
    EXPECT_TRUE(dialogs->shown.empty());
}

// Names under .invalid never resolve in DNS, so the title can only have come by way of the proxy.
TEST_F(WebImport, PagesComeThroughTheProxyTheSystemNames) {
    LocalHttpServer proxy([](const HttpRequestSeen&) { return HttpAnswer::text(youtube_page({"Via - The Proxy"})); });
    const QByteArray old_proxy = qgetenv("http_proxy"), old_no_proxy = qgetenv("no_proxy");
    qputenv("http_proxy", QStringLiteral("http://127.0.0.1:%1").arg(proxy.port()).toUtf8());
    qputenv("no_proxy", "");
    app->fetch_youtube_playlist("http://youtube.invalid/playlist?list=PL4");
    // Restored before the checks, because the failing assertion below would leave the function and
    // skip anything after it.
    qputenv("http_proxy", old_proxy);
    qputenv("no_proxy", old_no_proxy);
    EXPECT_EQ(originals(), QStringList{"Via - The Proxy"});
    ASSERT_FALSE(proxy.requests().empty());
    EXPECT_EQ(proxy.requests()[0].path, "http://youtube.invalid/playlist?list=PL4");
}

// The fetches share one window. The first gives a track, and the failures after it must leave that
// track alone, which the size check at the end confirms.
TEST_F(WebImport, StreamingPagesGiveTheirLinesOrSendTheDjToTuneMyMusic) {
    LocalHttpServer server([](const HttpRequestSeen& request) {
        if (request.path == "/blocked") return HttpAnswer::text("no bots", 403, "Forbidden");
        if (request.path == "/hidden") return HttpAnswer::text("<html><body><div id=app></div></body></html>");
        // Holds a title in its metadata and a list item that also looks like a track. Only the
        // title may be taken, so the list items are a fallback for pages without one.
        return HttpAnswer::text(
            "<html><head><meta property=\"og:title\" content=\"Robyn - Dancing On My Own\"></head>"
            "<body><li>Not - read when a title is found</li></body></html>");
    });
    app->fetch_generic_web_playlist(server.url("/playlist/1").toStdString());
    EXPECT_EQ(originals(), QStringList{"Robyn - Dancing On My Own"});
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].title, "Playlist Ripped!");
    EXPECT_EQ(dialogs->shown[0].message, "Successfully extracted 1 tracks from the link!");
    EXPECT_EQ(lbl_db_status()->text(), "Loaded 1 Tracks");
    EXPECT_EQ(server.requests()[0].header("User-Agent"),
              "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 Chrome/122.0.0.0 Safari/537.36");

    dialogs->shown.clear();
    // This page loads without an error but has no lines to read, so the dialog speaks of hidden
    // data, not of a blocked connection.
    app->fetch_generic_web_playlist(server.url("/hidden").toStdString());
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].kind, DialogKind::warning);
    EXPECT_EQ(dialogs->shown[0].title, "Encrypted Playlist Detected");
    EXPECT_EQ(dialogs->shown[0].message,
              "This platform heavily hides its tracklist data to prevent bots from reading it.\n\nPLEASE USE THIS "
              "WORKAROUND:\n1. Click the 'Open TuneMyMusic' button.\n2. Follow their steps to connect and generate a "
              "TuneMyMusic share link.\n3. Paste that TuneMyMusic link here!");
    EXPECT_EQ(lbl_db_status()->text(), "Playlist Rip Failed");

    // A 403 answer and a link without a scheme end in the same dialog and status: here the user
    // gets the workaround and not the technical reason, unlike the YouTube import.
    for (const std::string& url :
         {server.url("/blocked").toStdString(), std::string("music.apple.com/us/playlist/x")}) {
        dialogs->shown.clear();
        app->fetch_generic_web_playlist(url);
        ASSERT_EQ(dialogs->shown.size(), 1u);
        EXPECT_EQ(dialogs->shown[0].kind, DialogKind::warning);
        EXPECT_EQ(dialogs->shown[0].title, "Connection Blocked");
        EXPECT_EQ(dialogs->shown[0].message,
                  "This platform blocked our automatic scanner.\n\nPlease click 'Open TuneMyMusic', process your link "
                  "there, and paste the TuneMyMusic link back here!");
        EXPECT_EQ(lbl_db_status()->text(), "Playlist Rip Failed");
        EXPECT_EQ(label_colour(lbl_db_status()), "#ff7b72");
    }
    EXPECT_EQ(app->working_tracklist.size(), 1u);
}

// The page offers two sources that disagree. The track list must win, giving the artist and name
// of its entry with the &eacute; entity decoded, and "A - B" from the metadata must not appear.
TEST_F(WebImport, ApplePagesAreReadForTheirTrackListWhereverTheDomainIsSet) {
    LocalHttpServer server([](const HttpRequestSeen&) {
        return HttpAnswer::text(
            "<script type=\"application/ld+json\">{\"track\":[{\"name\":\"Halo\",\"byArtist\":"
            "{\"name\":\"Beyonc&eacute;\"}}]}</script><meta property=\"og:title\" content=\"A - B\">");
    });
    // The Apple reading is chosen by comparing with this setting, so naming the local host makes
    // the test server count as Apple Music.
    app->endpoints.apple_music_domain = "127.0.0.1";
    app->fetch_generic_web_playlist(server.url("/us/playlist/x").toStdString());
    EXPECT_EQ(originals(), QStringList{"Beyoncé - Halo"});
}

// Each test sets the handler before it fetches, since calling an empty std::function throws. The
// share service is tried first and the page is the fallback, so a handler usually answers both
// paths.
class TuneMyMusicImport : public WebImport {
protected:
    // One server for the share service and the site: the paths tell them apart.
    std::function<HttpAnswer(const HttpRequestSeen&)> handler;
    // The lambda looks up the handler at each request, so a test can assign it while the server is
    // already running. Declared after the handler, the server is also destroyed before it.
    LocalHttpServer server{[this](const HttpRequestSeen& request) { return handler(request); }};

    // The base class must run first, because the endpoints belong to the app it prepares. The
    // server is a member and already has its port by now.
    void SetUp() override {
        WebImport::SetUp();
        app->endpoints.tunemymusic_share_api = QStringLiteral("http://127.0.0.1:%1").arg(server.port()).toStdString();
        // Keeps the public address although no page is loaded from it: the tests expect it as the
        // Referer header.
        app->endpoints.tunemymusic_site = "https://www.tunemymusic.com/";
    }
    std::string share_link(const QString& id) const { return server.url("/share/" + id).toStdString(); }
};

// The id is cut out of the link without its query, so "Abc123?x=1" asks for /api/share/Abc123.
// Three entries give two tracks: the repeat goes, and the one with an empty artist becomes "Song"
// with no dash in front.
TEST_F(TuneMyMusicImport, ShareServiceFirstWithTheBrowserHeaders) {
    handler = [](const HttpRequestSeen& request) {
        if (request.path == "/api/share/Abc123")
            return HttpAnswer::text(
                R"({"Tracks":[{"Artist":"Tom &amp; Jerry","Title":"Theme"},{"Artist":"","Title":"Song"},)"
                R"({"Artist":"Tom &amp; Jerry","Title":"Theme"}]})");
        return HttpAnswer::text("<li>Page - never read</li>");
    };
    app->fetch_tunemymusic_url(share_link("Abc123?x=1"));
    EXPECT_EQ(originals(), (QStringList{"Tom & Jerry - Theme", "Song"}));
    // One request means the page was not loaded as well once the service had given tracks.
    ASSERT_EQ(server.requests().size(), 1u);
    const HttpRequestSeen seen = server.requests()[0];
    EXPECT_EQ(seen.header("User-Agent"),
              "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/123.0.0.0 "
              "Safari/537.36");
    EXPECT_EQ(seen.header("Accept"),
              "text/html,application/xhtml+xml,application/xml;q=0.9,image/avif,image/webp,*/*;q=0.8");
    EXPECT_EQ(seen.header("Accept-Language"), "en-US,en;q=0.5");
    EXPECT_EQ(seen.header("Referer"), "https://www.tunemymusic.com/");
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].title, "TuneMyMusic Ripped!");
    EXPECT_EQ(dialogs->shown[0].message, "Successfully extracted 2 tracks from the TuneMyMusic link!");
    EXPECT_EQ(lbl_db_status()->text(), "Loaded 2 TuneMyMusic Tracks");
}

// The page carries its tracks as JSON in a script, with lower-case keys where the share service
// uses capitals, and both spellings must be understood.
TEST_F(TuneMyMusicImport, AFailingShareServiceFallsBackToThePage) {
    handler = [](const HttpRequestSeen& request) {
        if (request.path.startsWith("/api/share/")) return HttpAnswer::text("denied", 403, "Forbidden");
        return HttpAnswer::text(
            "<script id=\"__NEXT_DATA__\" type=\"application/json\">"
            "{\"tracks\":[{\"artist\":\"Robyn\",\"title\":\"Honey\"}]}</script>");
    };
    // The reason for the fallback goes to standard output and not to a dialog, so it has to be
    // captured around the call.
    testing::internal::CaptureStdout();
    app->fetch_tunemymusic_url(share_link("Zz9"));
    const std::string said = testing::internal::GetCapturedStdout();
    EXPECT_EQ(said, "TuneMyMusic API fallback triggered: 403 Client Error: Forbidden for url: " +
                        server.url("/api/share/Zz9").toStdString() + "\n");
    EXPECT_EQ(originals(), QStringList{"Robyn - Honey"});
    // The order shows that the page is asked for only after the service has refused.
    EXPECT_EQ(server.paths(), (QList<QByteArray>{"/api/share/Zz9", "/share/Zz9"}));
}

TEST_F(TuneMyMusicImport, AShareAnswerThatIsNotUtf8FallsBackToThePage) {
    handler = [](const HttpRequestSeen& request) {
        // A lone E9 byte is Latin-1 for é but not valid UTF-8. The JSON is otherwise well formed,
        // so the encoding alone must make the importer give the answer up.
        if (request.path.startsWith("/api/share/"))
            return HttpAnswer::text("{\"Tracks\":[{\"Artist\":\"Caf\xE9\",\"Title\":\"X\"}]}");
        return HttpAnswer::text("<li>Robyn - Honey</li>");
    };
    testing::internal::CaptureStdout();
    app->fetch_tunemymusic_url(share_link("Ab1"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "TuneMyMusic API fallback triggered: the answer is not valid UTF-8\n");
    EXPECT_EQ(originals(), QStringList{"Robyn - Honey"});
}

// The share service answers with an empty object, which has no tracks but is no error, so each
// case goes on to the page and its result decides the dialog.
TEST_F(TuneMyMusicImport, PageFailuresAreToldApart) {
    handler = [](const HttpRequestSeen& request) {
        if (request.path.startsWith("/api/share/")) return HttpAnswer::text("{}");
        if (request.path == "/share/blocked") return HttpAnswer::text("cf", 403, "");
        if (request.path == "/share/limited") return HttpAnswer::text("slow", 429, "Too Many Requests");
        if (request.path == "/share/broken") return HttpAnswer::text("oops", 500, "Internal Server Error");
        if (request.path == "/share/hang") return HttpAnswer::never();
        return HttpAnswer::text("<html><body>Nothing here</body></html>");
    };
    struct Case {
        std::string link;
        DialogKind kind;
        QString title;
        QString message;
    };
    // The link to port 1 still has its share lookup answered by the test server, as that address
    // comes from the endpoints; only its page fails to connect. Its message stops after the first
    // line because the reason behind it is not checked.
    const Case cases[] = {
        {share_link("blocked"), DialogKind::error, "TuneMyMusic Blocked",
         "Error 403: Forbidden.\nTuneMyMusic's Cloudflare protection blocked the automated request.\n\nTo bypass this, "
         "please click 'Open TuneMyMusic Helper' on the right side of the app to export your list manually."},
        {share_link("limited"), DialogKind::error, "Rate Limited",
         "Error 429: Too Many Requests. TuneMyMusic is temporarily blocking your connection. Please wait a minute and "
         "try again."},
        {share_link("broken"), DialogKind::error, "TuneMyMusic Error", "HTTP Error: 500"},
        {share_link("empty"), DialogKind::warning, "No Tracks Found",
         "Could not read tracks. TuneMyMusic may have changed their layout or the link is expired/private."},
        {"http://127.0.0.1:1/share/x", DialogKind::error, "TuneMyMusic Error", "Failed to load TuneMyMusic URL:\n"},
        // Ten seconds of silence end the reading.
        {share_link("hang"), DialogKind::error, "TuneMyMusic Error",
         "Failed to load TuneMyMusic URL:\nTimed out waiting for the server"},
    };
    testing::internal::CaptureStdout();
    for (const Case& c : cases) {
        dialogs->shown.clear();
        app->fetch_tunemymusic_url(c.link);
        ASSERT_EQ(dialogs->shown.size(), 1u) << c.link;
        EXPECT_EQ(dialogs->shown[0].kind, c.kind) << c.link;
        EXPECT_EQ(dialogs->shown[0].title, c.title) << c.link;
        EXPECT_TRUE(dialogs->shown[0].message.startsWith(c.message)) << dialogs->shown[0].message.toStdString();
        EXPECT_EQ(lbl_db_status()->text(), "TuneMyMusic Rip Failed");
    }
    // Ends the capture and drops the text, since the fallback notices are not what this test is
    // about.
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(app->working_tracklist.empty());
}

}  // namespace
}  // namespace djv::test
