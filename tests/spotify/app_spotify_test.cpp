// The Spotify commands through the real HTTP client against a fake Spotify
// on 127.0.0.1: setting up the DJ's app, reading playlists, signing in and
// exporting. Only the dialogs and the browser are stand-ins.

#include "support/app_fixture.h"
#include "support/browser_stand_in.h"
#include "support/entries.h"
#include "support/fake_spotify.h"
#include "support/file_size_limit.h"
#include "support/qt_printers.h"
#include "ui/tracklist_model.h"

#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>

namespace djv::test {

namespace {

// The share suffix after the id is part of the test: the importer has to cut the 22 characters of
// the id out of the address.
const QString kLink = QStringLiteral("https://open.spotify.com/playlist/37i9dQZF1DXcBWIGoYBM5M?si=1a2b");
// Must stay the id inside kLink. The fake looks its playlists up by this key, and playlist_path
// builds the expected request paths from it.
const QByteArray kPlaylistId = "37i9dQZF1DXcBWIGoYBM5M";

// Compared as a whole with the dialog's message, so a change of wording in the program has to be
// made here as well.
const QString kSetupText = QStringLiteral(
    "SPOTIFY API SETUP REQUIRED\n\n"
    "Spotify recently completely blocked anonymous public playlist reading. You must now use your own free Developer "
    "API keys to import tracks.\n\n"
    "1. Go to: developer.spotify.com/dashboard\n"
    "2. Log in & click 'Create App'\n"
    "3. Set App Name to 'DJ App'\n"
    "4. Set Redirect URI to EXACTLY: http://127.0.0.1:8888/callback\n"
    "5. Copy your Client ID and Client Secret from the dashboard.\n\n"
    "Are you ready to paste your Client ID and Secret?");

// The fixed beginning of an export failure. The tests append the detail they expect, such as an
// HTTP status with its address or a timeout.
const QString kExportFailed = QStringLiteral(
    "Export failed.\n\nIf you are getting a 401 or 403 Error, your Spotify Developer App is in 'Development Mode'. "
    "You MUST go to developer.spotify.com, click your app, go to 'User Management', and add your Spotify email "
    "address there.\n\nError details: ");

// Numbers from 1, so the entry at index i reads "Artist i+1 - Song i+1". A lost, doubled or
// misplaced page then shows up as a wrong number.
std::vector<QByteArray> numbered_tracks(int count) {
    std::vector<QByteArray> tracks;
    for (int i = 1; i <= count; ++i)
        tracks.push_back(spotify_track("Artist " + QByteArray::number(i), "Song " + QByteArray::number(i)));
    return tracks;
}

// A test scripts the dialog answers and the fake's playlists, search hits or injected failures,
// runs one command on app, and then compares the dialogs shown, the status label, the stored
// settings and the requests the fake has seen. Answers and expectations are set per test; the
// secrecy check in TearDown applies to them all.
class SpotifyCommands : public AppFixture {
protected:
    FakeSpotify spotify;
    BrowserStandIn browser;

    // Both endpoints lead to the same fake server, which tells the services apart by path:
    // /authorize and /api/token belong to the accounts service, /v1/ to the Web API. They are set
    // after the base class has done its own set-up.
    void SetUp() override {
        AppFixture::SetUp();
        app->endpoints.spotify_accounts = spotify.base();
        app->endpoints.spotify_api = spotify.base();
    }
    void TearDown() override {
        // Nothing secret ever reaches a dialog, the status label or the file.
        const QByteArray file = settings_file_text();
        // The values are read at the end of the test. If a test has replaced valid_refresh, it is
        // the replacement that is looked for.
        for (const QByteArray& secret : {spotify.client_secret, spotify.app_token, spotify.user_token,
                                         spotify.valid_refresh, spotify.new_refresh}) {
            const QString text = QString::fromUtf8(secret);
            for (const ShownDialog& d : dialogs->shown) {
                EXPECT_FALSE(d.message.contains(text)) << d.title.toStdString();
                EXPECT_FALSE(d.title.contains(text));
            }
            EXPECT_FALSE(lbl_db_status()->text().contains(text));
            EXPECT_FALSE(file.contains(secret)) << file.toStdString();
        }
        // Whatever the fake noted as a problem while it was answering fails the test here, even
        // when the test itself did not look at that request.
        EXPECT_EQ(spotify.problems(), QStringList());
        AppFixture::TearDown();
    }

    // Fills the settings in memory and nothing else; a test that needs them in the file or the
    // credential store calls save_settings afterwards. The default argument empties the refresh
    // token, which makes the DJ one who has not signed in, also when an earlier round of a loop
    // had stored a token.
    void store_credentials(const QByteArray& refresh = QByteArray()) {
        app->settings["spotify_client_id"] = spotify.client_id.toStdString();
        app->settings["spotify_client_secret"] = spotify.client_secret.toStdString();
        app->settings["spotify_refresh_token"] = refresh.toStdString();
    }
    // A missing key and a stored empty text both come back as "", so a comparison with "" means
    // "not set or emptied".
    std::string setting(const char* key) const { return app->settings.value(key, std::string()); }
    // A file that cannot be opened gives an empty array, so a check that some text is absent also
    // passes without a file. Tests that mean "no file was written" ask QFile::exists instead.
    QByteArray settings_file_text() const {
        QFile file(app->settings_file);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Reads the working tracklist and not the table, so it also shows entries that no redraw has
    // brought to the screen yet.
    QStringList originals() const {
        QStringList out;
        for (const auto& e : app->working_tracklist) out << QString::fromStdString(e.text_or_empty("original"));
        return out;
    }
    // Counts the model resets while work runs. The handler writes to a local variable by
    // reference, so the connection has to be cut before returning; a later reset would write into
    // a dead stack frame.
    int redraws_during(const std::function<void()>& work) {
        int resets = 0;
        const auto connection =
            QObject::connect(tree_model(), &QAbstractItemModel::modelReset, [&resets]() { ++resets; });
        work();
        QObject::disconnect(connection);
        return resets;
    }
    // The suffix is the query string. The importer's own first request is "?limit=50", while the
    // fake's "next" links put the offset first, as in "?offset=50&limit=50".
    QString playlist_path(const QString& suffix = QString()) const {
        return "/v1/playlists/" + QString::fromLatin1(kPlaylistId) + "/items" + suffix;
    }
};

// --- The DJ's developer app ---

TEST_F(SpotifyCommands, SetupAsksLineByLineAndKeepsTheSecretOutOfTheFile) {
    // The answers are queues, one for each kind of dialog, and each dialog takes the next one: yes
    // to the setup, then the id, then the secret.
    dialogs->yes_no_answers = {true};
    // The blanks and the tab imitate a careless copy from the dashboard. The stored values below
    // are expected without them.
    dialogs->string_answers = {QStringLiteral("  ") + QString::fromLatin1(spotify.client_id) + "\t",
                               QString::fromLatin1(spotify.client_secret) + " "};
    EXPECT_TRUE(app->ensure_spotify_credentials());

    ASSERT_EQ(dialogs->shown.size(), 3u);
    EXPECT_EQ(dialogs->shown[0].kind, DialogKind::yes_no);
    EXPECT_EQ(dialogs->shown[0].title, "Spotify Integration");
    EXPECT_EQ(dialogs->shown[0].message, kSetupText);
    EXPECT_EQ(dialogs->shown[1].title, "Spotify Setup");
    EXPECT_EQ(dialogs->shown[1].message, "Paste your Client ID:");
    EXPECT_FALSE(dialogs->shown[1].masked);
    EXPECT_EQ(dialogs->shown[2].title, "Spotify Setup");
    EXPECT_EQ(dialogs->shown[2].message, "Paste your Client Secret:");
    EXPECT_TRUE(dialogs->shown[2].masked);

    EXPECT_EQ(setting("spotify_client_id"), spotify.client_id.toStdString());
    EXPECT_EQ(setting("spotify_client_secret"), spotify.client_secret.toStdString());
    // The secret lives in memory and in the credential store, while the settings file holds just
    // the id. That the secret is absent from the file is checked in TearDown.
    EXPECT_EQ(credentials->read("spotify_client_secret"), QString::fromLatin1(spotify.client_secret));
    EXPECT_TRUE(settings_file_text().contains(spotify.client_id));

    // Stored: nothing more is asked.
    dialogs->shown.clear();
    EXPECT_TRUE(app->ensure_spotify_credentials());
    EXPECT_TRUE(dialogs->shown.empty());
}

// Credentials that could not be written must not linger in memory either, or the program would
// work until the next start and then ask again for no visible reason.
TEST_F(SpotifyCommands, ASetupThatCannotBeSavedSaysWhyAndKeepsNothing) {
    dialogs->yes_no_answers = {true};
    dialogs->string_answers = {QString::fromLatin1(spotify.client_id), QString::fromLatin1(spotify.client_secret)};
    {
        // Lets no file grow past 64 bytes, so writing the settings fails as on a full disk. The
        // block ends the limit before the checks.
        FileSizeLimit full_disk(64);
        EXPECT_FALSE(app->fetch_spotify_playlist_from_url(kLink.toStdString()));
    }
    // The first three dialogs are the question, the id and the secret; the fourth reports the
    // failed save. The import then stops as a cancelled setup, before it has sent a request.
    ASSERT_EQ(dialogs->shown.size(), 4u);
    EXPECT_EQ(dialogs->shown[3].kind, DialogKind::error);
    EXPECT_EQ(dialogs->shown[3].title, "Error");
    EXPECT_EQ(dialogs->shown[3].message,
              "The settings could not be saved, so this change is not kept.\n\nError: "
              "File too large: '" +
                  app->settings_file + "'");
    EXPECT_EQ(lbl_db_status()->text(), "Spotify Setup Cancelled");
    EXPECT_EQ(setting("spotify_client_id"), "");
    EXPECT_FALSE(QFile::exists(app->settings_file));
    EXPECT_TRUE(spotify.requests().empty());
}

TEST_F(SpotifyCommands, DecliningOrCancellingTheSetupStoresNothing) {
    // For the text dialogs std::nullopt stands for Cancel and an empty QString for OK with nothing
    // typed. The last field is the number of dialogs shown before the setup gives up.
    struct Case {
        std::deque<bool> yes_no;
        std::deque<std::optional<QString>> strings;
        std::size_t dialogs;
    };
    // Both kinds of missing answer end the setup at once: refusing the question leaves one dialog,
    // no id two, no secret three. In the last two cases an id was already typed, and it must not
    // be kept alone.
    const Case cases[] = {
        {{false}, {}, 1},
        {{true}, {std::nullopt}, 2},
        {{true}, {QString()}, 2},
        {{true}, {QStringLiteral("id"), std::nullopt}, 3},
        {{true}, {QStringLiteral("id"), QString()}, 3},
    };
    for (const Case& c : cases) {
        // The list of dialogs grows over the whole test, so it is emptied before each case to let
        // the count speak for that case.
        dialogs->shown.clear();
        dialogs->yes_no_answers = c.yes_no;
        dialogs->string_answers = c.strings;
        EXPECT_FALSE(app->ensure_spotify_credentials());
        EXPECT_EQ(dialogs->shown.size(), c.dialogs);
        EXPECT_EQ(setting("spotify_client_id"), "");
        EXPECT_EQ(setting("spotify_client_secret"), "");
        EXPECT_FALSE(QFile::exists(app->settings_file));
    }
    // The import says so in the status label.
    dialogs->yes_no_answers = {false};
    EXPECT_FALSE(app->fetch_spotify_playlist_from_url(kLink.toStdString()));
    EXPECT_EQ(lbl_db_status()->text(), "Spotify Setup Cancelled");
    EXPECT_EQ(label_colour(lbl_db_status()), "#ff7b72");
    EXPECT_TRUE(spotify.requests().empty());
}

// The setup looks for an empty answer before it trims. Three spaces therefore pass the dialog and
// are stored as "", and it is left to the token functions to turn an empty id away without asking
// the service.
TEST_F(SpotifyCommands, InputsOfSpacesPassTheirDialogsButGiveNoToken) {
    dialogs->yes_no_answers = {true};
    dialogs->string_answers = {QStringLiteral("   "), QStringLiteral(" ")};
    EXPECT_TRUE(app->ensure_spotify_credentials());
    EXPECT_EQ(setting("spotify_client_id"), "");
    EXPECT_EQ(app->get_spotify_client_credentials_token(), std::nullopt);
    // Here the id is empty and the second argument is not, so one missing part is enough to give
    // no token.
    EXPECT_EQ(app->get_spotify_token("", "x"), std::nullopt);
    EXPECT_TRUE(spotify.requests().empty());
}

// --- Playlist import ---

TEST_F(SpotifyCommands, APlaylistOf250TracksComesInPageByPageWithOneRedraw) {
    spotify.playlists[kPlaylistId] = {numbered_tracks(250)};
    store_credentials();
    bool read = false;
    // The table is rebuilt once after the last page, not once for each of the five. The import's
    // result travels out through read because the measured function returns nothing.
    EXPECT_EQ(redraws_during([&]() { read = app->fetch_spotify_playlist_from_url(kLink.toStdString()); }), 1);
    EXPECT_TRUE(read);

    ASSERT_EQ(app->working_tracklist.size(), 250u);
    EXPECT_EQ(originals().first(), "Artist 1 - Song 1");
    // Index 137 lies in the third page, which covers 100 to 149, so the middle of the list is
    // checked besides both ends.
    EXPECT_EQ(originals()[137], "Artist 138 - Song 138");
    EXPECT_EQ(originals().last(), "Artist 250 - Song 250");

    // One application token, then five pages of 50 (Spotify's largest page)
    // following "next", each with that token.
    const auto token_requests = spotify.requests_to("/api/token");
    ASSERT_EQ(token_requests.size(), 1u);
    // The id and the secret travel in the Basic authorization header; the body names the grant and
    // nothing else.
    EXPECT_EQ(token_requests[0].header("Authorization"), FakeSpotify::basic(spotify.client_id, spotify.client_secret));
    EXPECT_EQ(token_requests[0].body, "grant_type=client_credentials");
    QList<QByteArray> pages;
    // requests_to matches by the start of the path, so "/v1/" collects every Web API request in
    // the order it arrived.
    for (const HttpRequestSeen& r : spotify.requests_to("/v1/")) {
        pages << r.path;
        EXPECT_EQ(r.header("Authorization"), "Bearer " + spotify.app_token);
    }
    // 250 tracks at 50 a page give offsets 0 to 200. There is no sixth request, because the import
    // ends where no next page is named and does not probe for an empty one.
    EXPECT_EQ(pages, (QList<QByteArray>{
                         playlist_path("?limit=50").toUtf8(), playlist_path("?offset=50&limit=50").toUtf8(),
                         playlist_path("?offset=100&limit=50").toUtf8(), playlist_path("?offset=150&limit=50").toUtf8(),
                         playlist_path("?offset=200&limit=50").toUtf8()}));

    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].kind, DialogKind::info);
    EXPECT_EQ(dialogs->shown[0].title, "Spotify Link Ripped!");
    EXPECT_EQ(dialogs->shown[0].message, "Successfully extracted 250 tracks via Official API!");
    EXPECT_EQ(lbl_db_status()->text(), "Loaded 250 Spotify Tracks");
    EXPECT_EQ(label_colour(lbl_db_status()), "#3fb950");
}

TEST_F(SpotifyCommands, GoneTracksAndEmptyNamesAreSkippedInBothShapes) {
    // The last field of the playlist switches the fake to the other JSON shape for its items. The
    // same entries have to come out of both.
    for (const bool older : {false, true}) {
        // Emptied so that the second round cannot pass on the entries of the first.
        app->working_tracklist.clear();
        // Six items go in and four come out. The null item and the one with an empty name are
        // dropped, while a track without artists stays, whether the list is empty or the key is
        // missing: it becomes " - Intro", with nothing before the separator. The success message
        // counts the four that were kept.
        spotify.playlists[kPlaylistId] = {
            {spotify_track("Robyn", "Dancing On My Own"), "null", R"({"name": "", "artists": [{"name": "Ghost"}]})",
             R"({"name": "Intro", "artists": []})", R"({"name": "Outro"})",
             spotify_track("Daft Punk", "One More Time")},
            false,
            older};
        store_credentials();
        // Also covers the URI form of a playlist, which has no address and no query around the id.
        EXPECT_TRUE(app->fetch_spotify_playlist_from_url("spotify:playlist:" + kPlaylistId.toStdString()));
        EXPECT_EQ(originals(),
                  (QStringList{"Robyn - Dancing On My Own", " - Intro", " - Outro", "Daft Punk - One More Time"}))
            << older;
        EXPECT_EQ(dialogs->shown.back().message, "Successfully extracted 4 tracks via Official API!");
    }
}

TEST_F(SpotifyCommands, AnEmptyPlaylistWarnsAndLeavesTheStatusAsItWas) {
    spotify.playlists[kPlaylistId] = {};
    store_credentials();
    // An empty playlist counts as read, so the result is true, yet the table is not redrawn
    // because nothing in it has changed.
    EXPECT_EQ(redraws_during([&]() { EXPECT_TRUE(app->fetch_spotify_playlist_from_url(kLink.toStdString())); }), 0);
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].kind, DialogKind::warning);
    EXPECT_EQ(dialogs->shown[0].title, "Spotify");
    EXPECT_EQ(dialogs->shown[0].message, "Playlist was found, but it appears to be empty.");
    // This is the text set before the first request; neither the loaded nor the failed status
    // replaces it.
    EXPECT_EQ(lbl_db_status()->text(), "Connecting to Spotify API...");
    EXPECT_EQ(label_colour(lbl_db_status()), "#a5d6ff");
}

TEST_F(SpotifyCommands, LinksWithoutAPlaylistIdAskNothing) {
    // The first link has an id of the right length but names an album; the second is a playlist
    // whose id is one character short, 21 instead of 22.
    for (const char* link : {"https://open.spotify.com/album/37i9dQZF1DXcBWIGoYBM5M",
                             "https://open.spotify.com/playlist/37i9dQZF1DXcBWIGoYBM5"}) {
        dialogs->shown.clear();
        EXPECT_FALSE(app->fetch_spotify_playlist_from_url(link));
        ASSERT_EQ(dialogs->shown.size(), 1u) << link;
        EXPECT_EQ(dialogs->shown[0].kind, DialogKind::error);
        EXPECT_EQ(dialogs->shown[0].title, "Error");
        EXPECT_EQ(dialogs->shown[0].message, "Invalid Spotify Playlist URL.");
    }
    // No credentials are stored here and still no setup question appears, so the link is checked
    // before the setup starts.
    EXPECT_TRUE(spotify.requests().empty());
}

TEST_F(SpotifyCommands, ARefusedApplicationTokenClearsTheCredentialsSoTheNextCommandAsks) {
    spotify.refuse_app_token = true;
    store_credentials(spotify.valid_refresh);
    // Puts the credentials into the file and the credential store first. Otherwise the checks
    // below that they are gone would pass without anything having been removed.
    app->save_settings();
    // The technical reason is printed to standard output, while the dialog gives the DJ advice.
    // Capturing it lets the test compare both.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(app->fetch_spotify_playlist_from_url(kLink.toStdString()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Failed to get Client Credentials token: 400 Client Error: Bad Request for url: " + spotify.base() +
                  "/api/token\n");
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].kind, DialogKind::error);
    EXPECT_EQ(dialogs->shown[0].title, "Spotify API Error");
    EXPECT_EQ(dialogs->shown[0].message,
              "Failed to authenticate with Spotify. Please double check your Client ID and Secret in settings.");
    EXPECT_EQ(lbl_db_status()->text(), "Spotify Auth Failed");
    // Id and secret are dropped from memory, the credential store and the file together. One left
    // behind would make the next command try the refused pair again instead of opening the setup.
    EXPECT_EQ(setting("spotify_client_id"), "");
    EXPECT_EQ(setting("spotify_client_secret"), "");
    EXPECT_EQ(credentials->read("spotify_client_secret"), std::nullopt);
    EXPECT_FALSE(settings_file_text().contains(spotify.client_id));
    // The sign-in is the DJ's and stays.
    EXPECT_EQ(setting("spotify_refresh_token"), spotify.valid_refresh.toStdString());

    dialogs->shown.clear();
    app->fetch_spotify_playlist_from_url(kLink.toStdString());
    ASSERT_FALSE(dialogs->shown.empty());
    EXPECT_EQ(dialogs->shown[0].title, "Spotify Integration");
}

TEST_F(SpotifyCommands, ATokenRequestWithoutAnAnswerKeepsTheCredentials) {
    // Port 0 lets the system pick a free port. Once the probe has gone out of scope nobody listens
    // there, and a connection is refused at once.
    quint16 closed_port = 0;
    {
        QTcpServer probe;
        ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
        closed_port = probe.serverPort();
    }
    // Keeps the case that hangs short, but must stay long enough for the fake's ordinary answers.
    app->request_timeout_ms = 300;
    // The rule under test: credentials are cleared when the service has judged them, as with 400
    // invalid_client or 401. A refused connection, a timeout or a 503 says nothing about them, and
    // wiping them would force a needless new setup.
    struct Case {
        const char* what;
        std::optional<HttpAnswer> answer;  // none: nobody listens
        bool cleared;
        QString message;  // the start of the dialog's text
    };
    const QString refused =
        "Failed to authenticate with Spotify. Please double check your Client ID and Secret in settings.";
    const std::vector<Case> cases = {
        {"closed port", std::nullopt, false, "Could not reach Spotify.\n\nError: Connection refused"},
        {"hangs", HttpAnswer::never(), false, "Could not reach Spotify.\n\nError: Timed out waiting for the server"},
        {"503", FakeSpotify::json("{}", 503, "Service Unavailable"), false,
         "Could not reach Spotify.\n\nError: 503 Server Error: Service Unavailable"},
        {"invalid_client", FakeSpotify::json(R"({"error": "invalid_client"})", 400, "Bad Request"), true, refused},
        {"401", FakeSpotify::json(R"({"error": "unauthorized"})", 401, "Unauthorized"), true, refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Stored and saved anew in each round, because a case that clears them would leave the
        // next one to run into the setup dialogs.
        store_credentials(spotify.valid_refresh);
        ASSERT_TRUE(app->save_settings());
        // Without an answer the accounts endpoint points at the closed port; otherwise it goes
        // back to the fake, which also undoes the change of the first case.
        app->endpoints.spotify_accounts =
            c.answer ? spotify.base() : QStringLiteral("http://127.0.0.1:%1").arg(closed_port).toStdString();
        // An injected answer replaces the fake's own, and std::nullopt lets the fake answer as
        // usual. The lambda refers to the case itself, which lives until the end of the test.
        spotify.inject = [&c](const HttpRequestSeen& r) -> std::optional<HttpAnswer> {
            if (r.path == "/api/token") return c.answer;
            return std::nullopt;
        };
        dialogs->shown.clear();
        // Captured so that the expected failure messages do not clutter the test's output; the
        // text is thrown away.
        testing::internal::CaptureStdout();
        EXPECT_FALSE(app->fetch_spotify_playlist_from_url(kLink.toStdString()));
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(dialogs->shown.size(), 1u);
        EXPECT_EQ(dialogs->shown[0].title, "Spotify API Error");
        EXPECT_TRUE(dialogs->shown[0].message.startsWith(c.message)) << dialogs->shown[0].message.toStdString();
        // The advice to check the id and secret may appear only when they were refused. With the
        // network down it would send the DJ looking in the wrong place.
        EXPECT_EQ(dialogs->shown[0].message.contains("double check"), c.cleared);
        EXPECT_EQ(lbl_db_status()->text(), "Spotify Auth Failed");
        EXPECT_EQ(setting("spotify_client_id"), c.cleared ? "" : spotify.client_id.toStdString());
        EXPECT_EQ(settings_file_text().contains(spotify.client_id), !c.cleared);
        EXPECT_EQ(credentials->read("spotify_client_secret"),
                  c.cleared ? std::nullopt : std::optional<QString>(QString::fromLatin1(spotify.client_secret)));
    }
}

// The same rule as for the application token, here for the two ways of getting a user token:
// refreshing a stored sign-in and exchanging the code from the browser.
TEST_F(SpotifyCommands, ASignInWithoutAnAnswerSaysSoAndKeepsTheCredentials) {
    app->request_timeout_ms = 300;
    struct Case {
        const char* what;
        QByteArray grant;  // the token request that gets `answer`
        HttpAnswer answer;
        bool browser;  // the consent page was opened
        bool cleared;
        QString message;
    };
    const QString unreachable = "Could not reach Spotify to sign in.\n\nError: ";
    const QString refused = "Could not authorize Spotify. Double check your Client ID, Secret, and Redirect URI.";
    const std::vector<Case> cases = {
        {"refresh hangs", "refresh_token", HttpAnswer::never(), false, false,
         unreachable + "Timed out waiting for the server"},
        {"refresh 502", "refresh_token", FakeSpotify::json("", 502, "Bad Gateway"), false, false,
         unreachable + "502 Server Error: Bad Gateway"},
        {"exchange hangs", "authorization_code", HttpAnswer::never(), true, false,
         unreachable + "Timed out waiting for the server"},
        {"exchange invalid_client", "authorization_code",
         FakeSpotify::json(R"({"error": "invalid_client", "error_description": "Invalid client secret"})", 400,
                           "Bad Request"),
         true, true, refused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A stored refresh token makes the export try the refresh first; without one it goes
        // straight to the consent page. This is how each case reaches the grant it wants to fail.
        store_credentials(c.grant == "refresh_token" ? spotify.valid_refresh : QByteArray());
        ASSERT_TRUE(app->save_settings());
        // Both kinds of token request go to the same path, so the form field grant_type decides
        // which one gets the injected answer.
        spotify.inject = [&c](const HttpRequestSeen& r) -> std::optional<HttpAnswer> {
            if (r.path == "/api/token" && FakeSpotify::form(r.body)["grant_type"] == c.grant) return c.answer;
            return std::nullopt;
        };
        browser.urls.clear();
        dialogs->shown.clear();
        // The refresh cases fail before any address is asked for. Setting the queue again in each
        // round replaces an answer they left unused.
        dialogs->string_answers = {QStringLiteral("http://127.0.0.1:8888/callback?code=AQcode-42")};
        app->export_direct_spotify();
        // A refresh that got no answer does not fall back to the browser. The stored sign-in may
        // still be good, so opening the consent page would be a wasted detour.
        EXPECT_EQ(browser.urls.size(), c.browser ? 1 : 0);
        ASSERT_FALSE(dialogs->shown.empty());
        // The exchange cases show the login dialog first, so the error is looked for at the end of
        // the list and not at the start.
        EXPECT_EQ(dialogs->shown.back().kind, DialogKind::error);
        EXPECT_EQ(dialogs->shown.back().title, "Error");
        EXPECT_TRUE(dialogs->shown.back().message.startsWith(c.message)) << dialogs->shown.back().message.toStdString();
        EXPECT_EQ(setting("spotify_client_id"), c.cleared ? "" : spotify.client_id.toStdString());
        EXPECT_EQ(setting("spotify_client_secret"), c.cleared ? "" : spotify.client_secret.toStdString());
        EXPECT_EQ(settings_file_text().contains(spotify.client_id), !c.cleared);
    }
    EXPECT_TRUE(spotify.requests_to("/v1/").empty());
}

TEST_F(SpotifyCommands, PageFailuresAreToldApartAndKeepTheCredentials) {
    spotify.playlists[kPlaylistId] = {numbered_tracks(3)};
    store_credentials();
    app->request_timeout_ms = 400;
    struct Case {
        HttpAnswer answer;
        QString title, message;
    };
    // Two groups share this table. An HTTP status is titled "Spotify Error" and gets its own
    // sentence or the status with its reason phrase. An answer that cannot be used, or none at
    // all, is titled "Spotify Rip Error" and names the cause. Positions count from 1: the HTML
    // text has 21 bytes and fails at its first, and the artist without a name is in item 1.
    const std::vector<Case> cases = {
        {FakeSpotify::api_error(404, "Not Found", "Resource not found"), "Spotify Error",
         "Playlist not found. Make sure the playlist is PUBLIC."},
        {FakeSpotify::api_error(401, "Unauthorized", "The access token expired"), "Spotify Error",
         "API Token expired or invalid."},
        {FakeSpotify::api_error(500, "Internal Server Error", "Oops"), "Spotify Error",
         "Spotify API Error 500: Internal Server Error"},
        {FakeSpotify::api_error(502, "Bad Gateway Here", "x"), "Spotify Error",
         "Spotify API Error 502: Bad Gateway Here"},
        // HTTP/2 answers carry no reason phrase.
        {FakeSpotify::api_error(503, "", "x"), "Spotify Error", "Spotify API Error 503: Service Unavailable"},
        {FakeSpotify::json("<html>upstream</html>"), "Spotify Rip Error",
         "Could not extract tracks.\n\nError: The answer is not valid JSON (error at byte 1 of 21)."},
        {FakeSpotify::json(R"({"items": [{"item": {"name": "X", "artists": [{}]}}]})"), "Spotify Rip Error",
         "Could not extract tracks.\n\nError: The first artist of item 1 has no name."},
        {HttpAnswer::never(), "Spotify Rip Error",
         "Could not extract tracks.\n\nError: Timed out waiting for the server"},
        // The token goes only to the Web API, and a page that leads back
        // to itself is not read for ever.
        {FakeSpotify::json(R"({"items": [], "next": "http://elsewhere.example/v1/playlists/x/items"})"),
         "Spotify Rip Error", "Could not extract tracks.\n\nError: The next page is not on Spotify's Web API."},
        {FakeSpotify::json(R"({"items": [], "next": ")" + QByteArray::fromStdString(spotify.base()) +
                           playlist_path("?limit=50").toUtf8() + "\"}"),
         "Spotify Rip Error",
         "Could not extract tracks.\n\nError: The playlist's pages lead back to a page already read."},
    };
    for (const Case& c : cases) {
        // Matches every playlist request, so each failure strikes the first page and no earlier
        // page can have added tracks.
        spotify.inject = [&c](const HttpRequestSeen& r) -> std::optional<HttpAnswer> {
            if (r.path.startsWith("/v1/playlists/")) return c.answer;
            return std::nullopt;
        };
        dialogs->shown.clear();
        EXPECT_FALSE(app->fetch_spotify_playlist_from_url(kLink.toStdString()));
        ASSERT_EQ(dialogs->shown.size(), 1u) << c.message.toStdString();
        EXPECT_EQ(dialogs->shown[0].kind, DialogKind::error);
        EXPECT_EQ(dialogs->shown[0].title, c.title);
        EXPECT_EQ(dialogs->shown[0].message, c.message);
        EXPECT_EQ(lbl_db_status()->text(), "Spotify Rip Failed");
        EXPECT_EQ(label_colour(lbl_db_status()), "#ff7b72");
        // Even a 401 on a page leaves the id in place. It speaks against the token, whereas the id
        // and secret are judged by the token service.
        EXPECT_EQ(setting("spotify_client_id"), spotify.client_id.toStdString());
    }
    // Holds for the whole table: the item with the nameless artist is not half imported, and the
    // two answers with a bad next page carry no items.
    EXPECT_TRUE(app->working_tracklist.empty());
}

TEST_F(SpotifyCommands, AFailureOnPageTwoKeepsPageOneForTheNextRedraw) {
    spotify.playlists[kPlaylistId] = {numbered_tracks(120)};
    // The first request has no offset and is answered normally, so 50 tracks arrive before the
    // second page fails.
    spotify.inject = [](const HttpRequestSeen& r) -> std::optional<HttpAnswer> {
        if (r.path.contains("offset=50")) return FakeSpotify::api_error(500, "Internal Server Error", "x");
        return std::nullopt;
    };
    store_credentials();
    // The failed import returns false and draws nothing, but it does not take back what it has
    // read: the list holds 50 entries while the table still shows none.
    EXPECT_EQ(redraws_during([&]() { EXPECT_FALSE(app->fetch_spotify_playlist_from_url(kLink.toStdString())); }), 0);
    EXPECT_EQ(app->working_tracklist.size(), 50u);
    EXPECT_EQ(tree_model()->rowCount(), 0);
    EXPECT_EQ(dialogs->shown.back().message, "Spotify API Error 500: Internal Server Error");

    // Through the paste box the dispatcher's redraw shows them.
    app->working_tracklist.clear();
    // process_pasted_text redraws after the import whatever its result, which is why the 50
    // entries of the failed import become visible this way.
    txt_input()->setPlainText(kLink);
    app->process_pasted_text();
    EXPECT_EQ(tree_model()->rowCount(), 50);
}

TEST_F(SpotifyCommands, DevelopmentModePlaylistsAreReadWithTheDjsStoredSignIn) {
    // From here the fake refuses playlist tracks to the application token with 403. The user token
    // may read a playlist only if its dj_may_read is set.
    spotify.development_mode = true;
    spotify.playlists[kPlaylistId] = {numbered_tracks(60), /*dj_may_read=*/true};
    // The key has to look like a real id of 22 characters, or the import would stop at the link
    // check and never reach the 403.
    spotify.playlists["0therPeoplesPlaylist0a"] = {numbered_tracks(5), /*dj_may_read=*/false};
    const QString help = QStringLiteral(
        "Spotify API Error 403: Forbidden\n\n"
        "Spotify gives the tracks of a playlist only to a signed-in Spotify account that owns the playlist or "
        "collaborates on it.\n"
        "Sign in once through \"🟢 Connect & Export to Spotify\" and DJ Vantorel can read every playlist you own or "
        "collaborate on, such as a shared playlist that your client adds songs to.\n"
        "For any other playlist, paste a TuneMyMusic link of it, or export it as CSV and load that with "
        "\"📥 Import CSV (DJI / Spotify)\".");

    // Never signed in: the reason and the ways that remain.
    store_credentials();
    EXPECT_FALSE(app->fetch_spotify_playlist_from_url(kLink.toStdString()));
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].title, "Spotify Error");
    EXPECT_EQ(dialogs->shown[0].message, help);
    // Without a stored refresh token no second grant is tried; the 403 leads straight to the help
    // text.
    EXPECT_EQ(spotify.grants(), QList<QByteArray>{"client_credentials"});

    // Signed in before: the DJ's own playlist comes in, without a browser
    // or a question.
    store_credentials(spotify.valid_refresh);
    dialogs->shown.clear();
    EXPECT_TRUE(app->fetch_spotify_playlist_from_url(kLink.toStdString()));
    // All 60 tracks are there once: the refused attempt added none, and reading began again at the
    // first page.
    EXPECT_EQ(app->working_tracklist.size(), 60u);
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].title, "Spotify Link Ripped!");
    EXPECT_TRUE(browser.urls.isEmpty());
    // The list covers the whole test so far. The second import again asks for the application
    // token first and turns to the stored sign-in only after the refusal.
    EXPECT_EQ(spotify.grants(), (QList<QByteArray>{"client_credentials", "client_credentials", "refresh_token"}));
    const auto pages = spotify.requests_to("/v1/playlists/");
    // One refused page from the first import, then three from the second: the application token's
    // refused try at index 1 and two pages for 60 tracks with the user token. So index 3 is the
    // last page and has to carry the user token.
    ASSERT_EQ(pages.size(), 1u + 3u);
    EXPECT_EQ(pages[0].header("Authorization"), "Bearer " + spotify.app_token);
    EXPECT_EQ(pages[3].header("Authorization"), "Bearer " + spotify.user_token);
    EXPECT_EQ(pages[1].path, playlist_path("?limit=50").toUtf8());

    // Somebody else's playlist stays closed to both tokens.
    dialogs->shown.clear();
    EXPECT_FALSE(app->fetch_spotify_playlist_from_url("https://open.spotify.com/playlist/0therPeoplesPlaylist0a"));
    // One dialog, although two tokens were refused: the first 403 is not reported while the
    // sign-in still offers a way.
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].message, help);
    EXPECT_EQ(app->working_tracklist.size(), 60u);

    // An expired sign-in is no sign-in.
    spotify.valid_refresh = "AQsomething-newer";
    // The fake now expects another refresh token, so the one in the settings is refused.
    dialogs->shown.clear();
    EXPECT_FALSE(app->fetch_spotify_playlist_from_url(kLink.toStdString()));
    EXPECT_EQ(dialogs->shown[0].message, help);
    // An import does not start a sign-in by itself; it explains how to get one. Opening the
    // browser is left to the export.
    EXPECT_TRUE(browser.urls.isEmpty());
}

TEST_F(SpotifyCommands, AShortRateLimitOnAPageIsWaitedOutWithACountdown) {
    spotify.playlists[kPlaylistId] = {numbered_tracks(70)};
    std::atomic<int> refused{0};
    spotify.inject = [&refused](const HttpRequestSeen& r) -> std::optional<HttpAnswer> {
        // The counter moves only for requests for the second page, because && skips it for the
        // others. The first such request is refused and the next falls through to the normal
        // answer.
        if (r.path.contains("offset=50") && refused++ == 0) {
            HttpAnswer slow = FakeSpotify::api_error(429, "Too Many Requests", "API rate limit exceeded");
            // The header gives the wait in seconds, here long enough for the countdown to show two
            // different texts.
            slow.headers.emplace_back("Retry-After", "2");
            return slow;
        }
        return std::nullopt;
    };
    store_credentials();
    QStringList seen;
    // The timer can fire only because the wait keeps the event loop running. At 250 ms it looks
    // several times in each second, so neither step of the countdown slips by.
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&]() { seen << lbl_db_status()->text(); });
    sampler.start(250);
    EXPECT_TRUE(app->fetch_spotify_playlist_from_url(kLink.toStdString()));
    sampler.stop();
    // 50 and 20 tracks: the refused page was asked for again, neither skipped nor added twice.
    EXPECT_EQ(app->working_tracklist.size(), 70u);
    EXPECT_TRUE(seen.contains("Spotify asked us to slow down: trying again in 2 s...")) << seen.join('|').toStdString();
    EXPECT_TRUE(seen.contains("Spotify asked us to slow down: trying again in 1 s...")) << seen.join('|').toStdString();
    // One refused request and one repeat, so a single wait was enough.
    EXPECT_EQ(refused.load(), 2);
}

// --- Sign-in and export ---

TEST_F(SpotifyCommands, TheFirstExportSignsInThroughTheBrowserAndLaterOnesDoNot) {
    store_credentials();
    app->working_tracklist.push_back(linked("Daft Punk", "One More Time", "/m/a.mp3"));
    // The pasted address carries a second parameter after the code. Only the code may go to the
    // token service, without "&state=x".
    dialogs->string_answers = {QStringLiteral("http://127.0.0.1:8888/callback?code=AQcode-42&state=x"),
                               QStringLiteral("Friday Gig")};
    // The fake hands over the decoded search text, artist and title joined by a space;
    // std::nullopt means that nothing was found.
    spotify.search = [](const QByteArray& q) -> std::optional<QByteArray> {
        if (q == "Daft Punk One More Time") return QByteArray("spotify:track:0DiWol3AO6WpXZgp0goxAV");
        return std::nullopt;
    };
    app->export_direct_spotify();

    ASSERT_EQ(browser.urls.size(), 1);
    // The redirect address has to be the one from the setup text, since the service compares it
    // with the registered one. Its slashes stay and its colons become %3A. The scopes cover the
    // export and the reading of the DJ's own private playlists.
    EXPECT_EQ(browser.urls[0], QString::fromStdString(spotify.base()) +
                                   "/authorize?client_id=0123456789abcdef0123456789abcdef&response_type=code"
                                   "&redirect_uri=http%3A//127.0.0.1%3A8888/callback"
                                   "&scope=playlist-modify-public%20playlist-read-private");
    ASSERT_EQ(dialogs->shown.size(), 3u);
    EXPECT_EQ(dialogs->shown[0].title, "Spotify Login");
    EXPECT_EQ(dialogs->shown[0].message,
              "1. Spotify just opened in your browser. Click 'Agree'.\n"
              "2. Spotify then sends your browser to an empty page at http://127.0.0.1:8888/callback on this computer "
              "(the browser may say that it cannot connect: that is expected).\n"
              "3. COPY the entire address bar (it contains your code).\n"
              "4. PASTE it exactly here:");
    EXPECT_EQ(dialogs->shown[1].title, "Spotify");
    EXPECT_EQ(dialogs->shown[1].message, "Name your playlist:");
    EXPECT_EQ(dialogs->shown[2].kind, DialogKind::info);
    EXPECT_EQ(dialogs->shown[2].title, "Success");
    EXPECT_EQ(dialogs->shown[2].message, "Successfully exported 1 tracks to Spotify!");

    // The refresh token is in the credential store, not in the file.
    EXPECT_EQ(setting("spotify_refresh_token"), spotify.new_refresh.toStdString());
    // TearDown checks that neither the old nor the new refresh token has reached the settings
    // file.
    EXPECT_EQ(credentials->read("spotify_refresh_token"), QString::fromLatin1(spotify.new_refresh));
    EXPECT_TRUE(QFile::exists(app->settings_file));

    const auto made = spotify.requests_to("/v1/me/playlists");
    ASSERT_EQ(made.size(), 1u);
    // Compared byte by byte, so the order of the keys and the space after each colon and comma
    // count too.
    EXPECT_EQ(made[0].body, R"({"name": "Friday Gig", "description": "Generated by DJ Vantorel"})");
    const auto added = spotify.requests_to("/v1/playlists/");
    // All found tracks go in one request here; the split into several is tested further down.
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].path, "/v1/playlists/" + spotify.new_playlist_id + "/items");
    EXPECT_EQ(added[0].body, R"({"uris": ["spotify:track:0DiWol3AO6WpXZgp0goxAV"]})");
    // "/v1/me" is also the beginning of "/v1/me/playlists", so the first match is taken: the
    // profile is read before the playlist is made.
    EXPECT_EQ(spotify.requests_to("/v1/me").front().path, "/v1/me");

    // Next time the stored sign-in is enough: no browser, no login dialog.
    spotify.valid_refresh = spotify.new_refresh;
    dialogs->shown.clear();
    dialogs->string_answers = {QStringLiteral("Saturday Gig")};
    app->export_direct_spotify();
    // The list still holds the one address from the first export, so the second opened nothing.
    EXPECT_EQ(browser.urls.size(), 1);
    ASSERT_EQ(dialogs->shown.size(), 2u);
    EXPECT_EQ(dialogs->shown[0].message, "Name your playlist:");
    EXPECT_EQ(dialogs->shown[1].title, "Success");
    // One exchange of the code, then one refresh. The export works with user tokens alone and asks
    // for no application token.
    EXPECT_EQ(spotify.grants(), (QList<QByteArray>{"authorization_code", "refresh_token"}));
}

TEST_F(SpotifyCommands, ASignInStoredDuringAFailedSaveStaysOutOfTheFile) {
    store_credentials();
    ASSERT_TRUE(app->save_settings());
    const QByteArray before = settings_file_text();
    // The limit below is 64 bytes. If the file were smaller, the save could succeed and the test
    // would prove nothing.
    ASSERT_GT(before.size(), 64);
    // Not saved yet: the save with the refresh token would write it.
    app->settings["custom_sources"]["Beatport"] = "https://www.beatport.com/search?q={q}";
    // The second answer cancels the name, so the export ends right after the sign-in and no
    // playlist gets in the way of the checks.
    dialogs->string_answers = {QStringLiteral("http://127.0.0.1:8888/callback?code=AQcode-42"), std::nullopt};
    {
        // A full disk while the refresh token is saved.
        FileSizeLimit full_disk(64);
        app->export_direct_spotify();
    }
    // The file is the same byte for byte. A failed save neither cuts the old file short nor lets
    // the unsaved source through.
    EXPECT_EQ(settings_file_text(), before);
    // The credential store is separate from the file, so the new sign-in survives although the
    // settings could not be written.
    EXPECT_EQ(credentials->read("spotify_refresh_token"), QString::fromLatin1(spotify.new_refresh));
    // The last dialog is the one for the name: the failed save did not stop the export.
    EXPECT_EQ(dialogs->shown.back().message, "Name your playlist:");
}

TEST_F(SpotifyCommands, AnExpiredRefreshTokenLeadsToTheBrowser) {
    // A token that the fake does not accept. Its refusal is an answer, unlike a timeout, and
    // therefore leads on to the browser.
    store_credentials("AQexpired-after-six-months");
    dialogs->string_answers = {std::nullopt};
    app->export_direct_spotify();
    // The login was cancelled, so there was no code to exchange and the refused refresh stays the
    // only grant.
    EXPECT_EQ(spotify.grants(), QList<QByteArray>{"refresh_token"});
    EXPECT_EQ(browser.urls.size(), 1);
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].title, "Spotify Login");
    // Cancelling the login clears the app's id and secret without a word;
    // the old refresh token stays.
    EXPECT_EQ(setting("spotify_client_id"), "");
    EXPECT_EQ(setting("spotify_client_secret"), "");
    EXPECT_EQ(setting("spotify_refresh_token"), "AQexpired-after-six-months");
    dialogs->shown.clear();
    // Without an id the export begins with the setup question again; it does not use the old
    // refresh token that is still stored.
    app->export_direct_spotify();
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].title, "Spotify Integration");
}

TEST_F(SpotifyCommands, PastedAddressesWithoutAUsableCodeFailTheSignIn) {
    struct Case {
        QString pasted;
        bool signs_in;
        bool keeps_credentials;  // a stale code says nothing against the app's id
    };
    // Of two codes the first counts. A refusal by the user, an empty code and a bare code without
    // its address are turned away before any request and clear the credentials. A code that only
    // the service rejects leaves them, so one stale address does not cost the DJ a new setup.
    const Case cases[] = {
        {"http://127.0.0.1:8888/callback?code=AQcode-42&code=AQother", true, true},
        {"http://127.0.0.1:8888/callback?error=access_denied", false, false},
        {"http://127.0.0.1:8888/callback?code=", false, false},
        {"AQcode-42", false, false},
        {"http://127.0.0.1:8888/callback?code=AQwrong", false, true},
    };
    for (const Case& c : cases) {
        store_credentials();
        dialogs->shown.clear();
        // The second answer is used only in the case that signs in: it cancels the name, so no
        // playlist is made.
        dialogs->string_answers = {c.pasted, std::nullopt};
        app->export_direct_spotify();
        // Two dialogs in each case: the login, then either the question for a name or the error.
        EXPECT_EQ(dialogs->shown.size(), 2u) << c.pasted.toStdString();
        if (c.signs_in) {
            EXPECT_EQ(dialogs->shown[1].message, "Name your playlist:");
            EXPECT_EQ(setting("spotify_client_id"), spotify.client_id.toStdString());
        } else {
            EXPECT_EQ(dialogs->shown[1].kind, DialogKind::error);
            EXPECT_EQ(dialogs->shown[1].title, "Error");
            EXPECT_EQ(dialogs->shown[1].message,
                      "Could not authorize Spotify. Double check your Client ID, Secret, and Redirect URI.");
            EXPECT_EQ(setting("spotify_client_id"), c.keeps_credentials ? spotify.client_id.toStdString() : "");
        }
    }
    // Only the wrong code and the good one reached the token service.
    EXPECT_EQ(spotify.grants(), (QList<QByteArray>{"authorization_code", "authorization_code"}));
    EXPECT_TRUE(spotify.requests_to("/v1/me/playlists").empty());
}

TEST_F(SpotifyCommands, AnEmptyNameCreatesNothing) {
    store_credentials(spotify.valid_refresh);
    app->working_tracklist.push_back(linked("A", "B", "/m/a.mp3"));
    // An empty text, as after OK without typing. It ends the export without a message, so the
    // dialog for the name stays the only one.
    dialogs->string_answers = {QString()};
    app->export_direct_spotify();
    EXPECT_EQ(dialogs->shown.size(), 1u);
    // The search by prefix would also count "/v1/me/playlists", so exactly one match means that
    // the profile was read and nothing was created.
    EXPECT_EQ(spotify.requests_to("/v1/me").size(), 1u);
    EXPECT_TRUE(spotify.requests_to("/v1/me/playlists").empty());
    EXPECT_TRUE(spotify.requests_to("/v1/search").empty());
}

TEST_F(SpotifyCommands, TwoHundredFiftyFoundTracksGoInBatchesOf100InTracklistOrder) {
    store_credentials(spotify.valid_refresh);
    for (int i = 1; i <= 250; ++i)
        app->working_tracklist.push_back(
            linked("Artist " + std::to_string(i), "Song " + std::to_string(i), "/m/x.mp3"));
    // These two have no linked track. They count as entries in the progress text, 252 in all, but
    // are not searched for, which leaves 250 searches.
    app->working_tracklist.push_back(TracklistEntry::unmatched("Nobody - Nothing"));
    app->working_tracklist.push_back(TracklistEntry::blocked("Macarena"));
    // Takes the last word of the search text, so "Artist 7 Song 7" becomes "spotify:track:7". Each
    // address thus carries the number of its entry, and the order inside the batches can be
    // checked.
    spotify.search = [](const QByteArray& q) -> std::optional<QByteArray> {
        return "spotify:track:" + q.mid(q.lastIndexOf(' ') + 1);
    };
    // A status of the test's own, so that the end can show that the export puts back both text and
    // colour.
    app->set_status("Library ready", "#3fb950");
    dialogs->string_answers = {QStringLiteral("Big Night")};
    QStringList seen;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&]() { seen << lbl_db_status()->text(); });
    sampler.start(20);
    app->export_direct_spotify();
    sampler.stop();

    EXPECT_EQ(spotify.requests_to("/v1/search").size(), 250u);
    const auto added = spotify.requests_to("/v1/playlists/");
    // 250 addresses at 100 a request make batches of 100, 100 and 50.
    ASSERT_EQ(added.size(), 3u);
    // Writes the expected body for the entries from to to, both included, with a comma before each
    // one but the first.
    const auto batch = [](int from, int to) {
        QByteArray body = "{\"uris\": [";
        for (int i = from; i <= to; ++i)
            body += (i > from ? ", " : "") + QByteArray("\"spotify:track:") + QByteArray::number(i) + "\"";
        return body + "]}";
    };
    EXPECT_EQ(added[0].body, batch(1, 100));
    EXPECT_EQ(added[1].body, batch(101, 200));
    EXPECT_EQ(added[2].body, batch(201, 250));
    EXPECT_EQ(dialogs->shown.back().message, "Successfully exported 250 tracks to Spotify!");

    // The window told how far it had got, and then had its status back.
    EXPECT_FALSE(seen.filter(QRegularExpression("^Exporting to Spotify: entry \\d+ of 252\\.\\.\\.$")).isEmpty())
        << seen.join('|').toStdString();
    EXPECT_EQ(lbl_db_status()->text(), "Library ready");
    EXPECT_EQ(label_colour(lbl_db_status()), "#3fb950");
}

TEST_F(SpotifyCommands, SearchTextsKeepTheSlashAndEscapeTheRest) {
    store_credentials(spotify.valid_refresh);
    // An empty title still leaves the joining space, which is sent as a trailing %20.
    app->working_tracklist.push_back(linked("Queen", "", "/m/q.mp3"));
    // Left unescaped, & would end the search text, # would cut off the rest of the address and +
    // could be read as a space. The slash is harmless inside a query and stays.
    app->working_tracklist.push_back(linked("AC/DC", "Back In Black & Co?#+", "/m/b.mp3"));
    // The title is a whole file name and is sent as it stands, with its ending. The accented
    // letter is encoded as its two UTF-8 bytes, %C3%A9.
    app->working_tracklist.push_back(linked("Manual", "Beyoncé - Halo.mp3", "/dl/Beyoncé - Halo.mp3"));
    app->working_tracklist.push_back(linked("A", "B", "/m/c.mp3"));
    spotify.search = [](const QByteArray&) -> std::optional<QByteArray> { return QByteArray("spotify:track:same"); };
    dialogs->string_answers = {QStringLiteral("Gig")};
    app->export_direct_spotify();
    QList<QByteArray> queries;
    for (const HttpRequestSeen& r : spotify.requests_to("/v1/search")) queries << r.path;
    EXPECT_EQ(queries,
              (QList<QByteArray>{"/v1/search?q=Queen%20&type=track&limit=1",
                                 "/v1/search?q=AC/DC%20Back%20In%20Black%20%26%20Co%3F%23%2B&type=track&limit=1",
                                 "/v1/search?q=Manual%20Beyonc%C3%A9%20-%20Halo.mp3&type=track&limit=1",
                                 "/v1/search?q=A%20B&type=track&limit=1"}));
    // The same track found twice goes in twice.
    EXPECT_EQ(spotify.requests_to("/v1/playlists/").at(0).body,
              R"({"uris": ["spotify:track:same", "spotify:track:same", "spotify:track:same", "spotify:track:same"]})");
}

TEST_F(SpotifyCommands, NothingFoundStillLeavesTheEmptyPlaylist) {
    store_credentials(spotify.valid_refresh);
    app->working_tracklist.push_back(linked("Nobody", "Knows", "/m/a.mp3"));
    dialogs->string_answers = {QStringLiteral("Gig")};
    app->export_direct_spotify();
    // The playlist is created before the first search, so it exists even when no search finds
    // anything.
    EXPECT_EQ(spotify.requests_to("/v1/me/playlists").size(), 1u);
    // With no addresses to add, no request with an empty list is sent.
    EXPECT_TRUE(spotify.requests_to("/v1/playlists/").empty());
    EXPECT_EQ(dialogs->shown.back().message, "Successfully exported 0 tracks to Spotify!");
}

TEST_F(SpotifyCommands, AFailureAfterThePlaylistWasMadeSaysWhatFailed) {
    store_credentials(spotify.valid_refresh);
    app->working_tracklist.push_back(linked("A", "One", "/m/a.mp3"));
    app->working_tracklist.push_back(linked("B", "Two", "/m/b.mp3"));
    app->working_tracklist.push_back(linked("C", "Three", "/m/c.mp3"));
    spotify.search = [](const QByteArray&) -> std::optional<QByteArray> { return QByteArray("spotify:track:1"); };
    spotify.inject = [](const HttpRequestSeen& r) -> std::optional<HttpAnswer> {
        // Only the second of the three searches fails, so there is one hit before it and one entry
        // after it.
        if (r.path.startsWith("/v1/search?q=B%20Two")) return FakeSpotify::api_error(500, "Internal Server Error", "x");
        return std::nullopt;
    };
    dialogs->string_answers = {QStringLiteral("Gig")};
    app->export_direct_spotify();
    ASSERT_EQ(dialogs->shown.size(), 2u);
    EXPECT_EQ(dialogs->shown[1].kind, DialogKind::error);
    EXPECT_EQ(dialogs->shown[1].title, "Spotify Error");
    EXPECT_EQ(dialogs->shown[1].message, kExportFailed + "500 Server Error: Internal Server Error for url: " +
                                             QString::fromStdString(spotify.base()) +
                                             "/v1/search?q=B%20Two&type=track&limit=1");
    // The failure does not undo the playlist that was already made.
    EXPECT_EQ(spotify.requests_to("/v1/me/playlists").size(), 1u);
    // The third entry is no longer searched for: the first failed search ends the export.
    EXPECT_EQ(spotify.requests_to("/v1/search").size(), 2u);
    // Tracks are added only after all searches are done, so the hit for the first entry is not
    // sent either.
    EXPECT_TRUE(spotify.requests_to("/v1/playlists/").empty());
    // A failure after the sign-in keeps the credentials.
    EXPECT_EQ(setting("spotify_client_id"), spotify.client_id.toStdString());

    // A profile the service refuses ends the export before the name.
    spotify.inject = [](const HttpRequestSeen& r) -> std::optional<HttpAnswer> {
        // Compared for equality and not by prefix, so that "/v1/me/playlists" would still be
        // answered normally.
        if (r.path == "/v1/me")
            return FakeSpotify::api_error(403, "Forbidden", "User not registered in the Developer Dashboard");
        return std::nullopt;
    };
    dialogs->shown.clear();
    app->export_direct_spotify();
    // No name is queued for this run, and none is needed: the single dialog is the error.
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].message, kExportFailed + "403 Client Error: Forbidden for url: " +
                                             QString::fromStdString(spotify.base()) + "/v1/me");
}

TEST_F(SpotifyCommands, ARateLimitOnThe120thSearchIsWaitedOutAndALongOneFails) {
    store_credentials(spotify.valid_refresh);
    for (int i = 1; i <= 150; ++i)
        app->working_tracklist.push_back(
            linked("Artist " + std::to_string(i), "Song " + std::to_string(i), "/m/x.mp3"));
    spotify.search = [](const QByteArray& q) -> std::optional<QByteArray> {
        return "spotify:track:" + q.mid(q.lastIndexOf(' ') + 1);
    };
    std::atomic<int> slowed{0};
    // The lambda below reads this by reference, so the second half of the test can change the wait
    // without setting a new one.
    QByteArray wait = "1";
    spotify.inject = [&](const HttpRequestSeen& r) -> std::optional<HttpAnswer> {
        // Counts only the requests for entry 120 and refuses the first of them. The closing %20
        // ends the number, so a longer one would not match.
        if (r.path.startsWith("/v1/search?q=Artist%20120%20") && slowed++ == 0) {
            HttpAnswer slow = FakeSpotify::api_error(429, "Too Many Requests", "API rate limit exceeded");
            slow.headers.emplace_back("Retry-After", wait);
            return slow;
        }
        return std::nullopt;
    };
    dialogs->string_answers = {QStringLiteral("Gig")};
    app->export_direct_spotify();
    EXPECT_EQ(slowed.load(), 2);
    // 150 entries and one repeat. The searches before entry 120 are not done again.
    EXPECT_EQ(spotify.requests_to("/v1/search").size(), 151u);
    EXPECT_EQ(dialogs->shown.back().title, "Success");
    EXPECT_EQ(dialogs->shown.back().message, "Successfully exported 150 tracks to Spotify!");

    // An hour is not waited for: the export fails at once.
    slowed = 0;
    wait = "3600";
    dialogs->shown.clear();
    dialogs->string_answers = {QStringLiteral("Gig 2")};
    app->export_direct_spotify();
    // One request for entry 120 and no second: the long wait is reported as a failure, not slept
    // through.
    EXPECT_EQ(slowed.load(), 1);
    ASSERT_EQ(dialogs->shown.size(), 2u);
    EXPECT_EQ(dialogs->shown[1].title, "Spotify Error");
    // The refusal is reported like any other HTTP error, with its status and the address of the
    // search.
    EXPECT_EQ(dialogs->shown[1].message,
              kExportFailed + "429 Client Error: Too Many Requests for url: " + QString::fromStdString(spotify.base()) +
                  "/v1/search?q=Artist%20120%20Song%20120&type=track&limit=1");
}

TEST_F(SpotifyCommands, ASecondRateLimitIsAFailure) {
    store_credentials(spotify.valid_refresh);
    app->working_tracklist.push_back(linked("A", "B", "/m/x.mp3"));
    spotify.inject = [](const HttpRequestSeen& r) -> std::optional<HttpAnswer> {
        if (!r.path.startsWith("/v1/search")) return std::nullopt;
        HttpAnswer slow = FakeSpotify::api_error(429, "", "API rate limit exceeded");
        // Zero seconds make the repeat follow at once, which keeps the test quick. Every search is
        // refused here, the repeat too.
        slow.headers.emplace_back("Retry-After", "0");
        return slow;
    };
    dialogs->string_answers = {QStringLiteral("Gig")};
    app->export_direct_spotify();
    // The first try and one repeat. After a second refusal the export gives up, so a service that
    // keeps refusing cannot hold it for ever.
    EXPECT_EQ(spotify.requests_to("/v1/search").size(), 2u);
    // The fake sent no reason phrase, so the program fills in the standard one for 429.
    EXPECT_TRUE(dialogs->shown.back().message.endsWith(
        "429 Client Error: Too Many Requests for url: " + QString::fromStdString(spotify.base()) +
        "/v1/search?q=A%20B&type=track&limit=1"));
}

TEST_F(SpotifyCommands, AServiceThatHangsEndsAsAConnectionFailure) {
    store_credentials(spotify.valid_refresh);
    app->request_timeout_ms = 300;
    spotify.inject = [](const HttpRequestSeen& r) -> std::optional<HttpAnswer> {
        if (r.path == "/v1/me") return HttpAnswer::never();
        return std::nullopt;
    };
    app->export_direct_spotify();
    ASSERT_EQ(dialogs->shown.size(), 1u);
    // A timeout has neither a status nor an address to show, so the detail is just the reason.
    EXPECT_EQ(dialogs->shown[0].message, kExportFailed + "Timed out waiting for the server");
}

TEST_F(SpotifyCommands, ALongExportTakesNoOtherCommandAndClosingTheWindowStopsIt) {
    store_credentials(spotify.valid_refresh);
    for (int i = 1; i <= 200; ++i)
        app->working_tracklist.push_back(
            linked("Artist " + std::to_string(i), "Song " + std::to_string(i), "/m/x.mp3"));
    spotify.search = [](const QByteArray&) -> std::optional<QByteArray> { return QByteArray("spotify:track:1"); };
    spotify.inject = [](const HttpRequestSeen& r) -> std::optional<HttpAnswer> {
        // Slows each search down, so that 200 of them take about two seconds and the poll every 5
        // ms can step in long before the end.
        if (r.path.startsWith("/v1/search")) QThread::msleep(10);
        return std::nullopt;
    };
    dialogs->string_answers = {QStringLiteral("Gig")};
    window->show();
    QPushButton* search = button("🔍 Search Online");
    // A click once the searches run, a close a few searches later: by what
    // the fake has seen, not by the clock.
    bool clicked = false;
    QTimer poll;
    // Runs in the middle of the export, which handles window events while it waits for answers.
    // That is also what lets a real click or close reach the program at that time.
    QObject::connect(&poll, &QTimer::timeout, [&]() {
        const std::size_t searched = spotify.requests_to("/v1/search").size();
        if (!clicked && searched >= 1) {
            // Set before the click, so that a timer event handled during the click cannot send a
            // second one.
            clicked = true;
            QTest::mouseClick(search, Qt::LeftButton);
        } else if (clicked && searched >= 10) {
            // Stopped before the close, so that the window is closed once and not again on each
            // further tick.
            poll.stop();
            window->close();
        }
    });
    poll.start(5);
    app->export_direct_spotify();

    // Neither the click nor a dialog after the close: the DJ is leaving.
    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].message, "Name your playlist:");
    EXPECT_TRUE(app->closing());
    // Between the two bounds: the export had begun searching and broke off before the end of the
    // list.
    const std::size_t searched = spotify.requests_to("/v1/search").size();
    EXPECT_GT(searched, 0u);
    EXPECT_LT(searched, 200u);
    // The close came before the searches were done, so no track was added to the playlist.
    EXPECT_TRUE(spotify.requests_to("/v1/playlists/").empty());
    // The window closes once the command has returned.
    QTest::qWait(50);
    // The wait above runs the event loop once the export has returned; the window must have gone
    // by then.
    EXPECT_FALSE(window->isVisible());
}

}  // namespace
}  // namespace djv::test
