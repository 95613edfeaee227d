#include "app/core/settings.h"
#include "support/app_fixture.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace djv::test {
namespace {

QByteArray read_all(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

void write_all(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A settings file written before the application object starts.
class SettingsFile : public AppFixture {
protected:
    QByteArray initial;
    void prepare_home() override {
        if (!initial.isNull()) write_all(home_file(".tarvello_settings.json"), initial);
    }
};

class BadSettingsFile : public SettingsFile, public ::testing::WithParamInterface<QByteArray> {
protected:
    void prepare_home() override {
        initial = GetParam();
        SettingsFile::prepare_home();
    }
};

TEST_P(BadSettingsFile, StartsWithDefaultsAndLeavesTheFileAloneUntilASave) {
    EXPECT_EQ(app->settings, default_settings());
    EXPECT_EQ(app->source_combo->count(), 9);
    EXPECT_EQ(read_all(app->settings_file), GetParam());
    EXPECT_TRUE(dialogs->shown.empty());

    app->save_settings();
    EXPECT_EQ(read_all(app->settings_file), QByteArray::fromStdString(settings_to_text(default_settings())));
}

INSTANTIATE_TEST_SUITE_P(Files, BadSettingsFile,
                         ::testing::Values(QByteArray("{\"spotify_client_id\": \"abc\", \"custom_sour"),  // truncated
                                           QByteArray("[\"YouTube\"]"),
                                           QByteArray("{\"custom_sources\": \"YouTube\"}"),
                                           QByteArray("\x00\x01\xff\xfe binary \x89PNG", 17),
                                           QByteArray("")));

class MovedSecrets : public SettingsFile {
    void prepare_home() override {
        initial = R"({"spotify_client_id": "id-1", "spotify_client_secret": "sec-1", "spotify_refresh_token": "ref-1", "theme": "night"})";
        SettingsFile::prepare_home();
    }
};

TEST_F(MovedSecrets, SecretsFromAnOldFileGoToTheStoreAndLeaveTheFile) {
    EXPECT_EQ(settings_text(app->settings, kSpotifyClientSecret), "sec-1");
    EXPECT_EQ(settings_text(app->settings, kSpotifyRefreshToken), "ref-1");
    EXPECT_EQ(credentials->read("spotify_client_secret"), std::optional<QString>("sec-1"));
    EXPECT_EQ(credentials->read("spotify_refresh_token"), std::optional<QString>("ref-1"));

    app->save_settings();
    const QByteArray text = read_all(app->settings_file);
    EXPECT_FALSE(text.contains("sec-1"));
    EXPECT_FALSE(text.contains("ref-1"));
    EXPECT_TRUE(text.startsWith(R"({"spotify_client_id": "id-1", "spotify_client_secret": "", "spotify_refresh_token": "", "custom_sources": {"YouTube": )"));
    EXPECT_TRUE(text.endsWith(R"(, "theme": "night"})")) << text.toStdString();
    EXPECT_EQ(QFileInfo(app->settings_file).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    EXPECT_TRUE(dialogs->shown.empty()) << "the store took them: no warning";
}

TEST_F(SettingsFile, SecretsComeFromTheStoreWhenTheFileHasNone) {
    credentials->write("spotify_refresh_token", "from-store");
    app->settings = app->load_settings();
    EXPECT_EQ(settings_text(app->settings, kSpotifyRefreshToken), "from-store");
    EXPECT_EQ(settings_text(app->settings, kSpotifyClientSecret), "");
}

TEST_F(SettingsFile, SaveWritesOneAsciiLineAtomicallyAndAnEmptySecretRemovesTheStoredOne) {
    app->settings["custom_sources"]["Beatport Ünïcode"] = "https://x.example/{q}";
    app->settings[kSpotifyClientSecret] = "abc";
    app->save_settings();
    EXPECT_EQ(credentials->read("spotify_client_secret"), std::optional<QString>("abc"));
    struct stat before {};
    ASSERT_EQ(::stat(app->settings_file.toLocal8Bit().constData(), &before), 0);
    EXPECT_EQ(before.st_mode & 0777, 0600u);

    app->settings[kSpotifyClientSecret] = "";
    app->save_settings();
    EXPECT_EQ(credentials->read("spotify_client_secret"), std::nullopt);
    const QByteArray text = read_all(app->settings_file);
    EXPECT_TRUE(text.contains("Beatport \\u00dcn\\u00efcode"));
    EXPECT_FALSE(text.contains('\n'));
    // Replaced by a rename, not rewritten in place.
    struct stat after {};
    ASSERT_EQ(::stat(app->settings_file.toLocal8Bit().constData(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // And a fresh start reads back what was saved.
    EXPECT_EQ(app->load_settings()["custom_sources"], app->settings["custom_sources"]);
}

TEST_F(SettingsFile, AFailedSaveLeavesNothingBehindAndTheRecordKeepsTheChange) {
    app->settings_file = home_file("no-such-folder/.tarvello_settings.json");
    app->settings["spotify_client_id"] = "changed";
    app->save_settings();
    EXPECT_FALSE(QFileInfo::exists(app->settings_file));
    EXPECT_EQ(settings_text(app->settings, kSpotifyClientId), "changed");
}

// A credential store that does not answer: secrets stay in memory, and the
// DJ is told once.
class NoCredentialStore : public AppFixture {
protected:
    std::unique_ptr<CredentialStore> make_credentials() override {
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qunsetenv("DISPLAY");
        return make_keychain_store(QStringLiteral("DJ Vantorel test %1").arg(QCoreApplication::applicationPid()));
    }
};

TEST_F(NoCredentialStore, SecretsStayInMemoryWithOneWarningAndNeverReachTheFile) {
    app->settings[kSpotifyClientSecret] = "memory-only";
    app->save_settings();
    app->settings[kSpotifyRefreshToken] = "token";
    app->save_settings();
    ASSERT_EQ(dialogs->shown_of(DialogKind::warning).size(), 1u);
    EXPECT_EQ(dialogs->shown_of(DialogKind::warning)[0].title, "Credential Store");
    EXPECT_EQ(credentials->read("spotify_client_secret"), std::optional<QString>("memory-only"));
    const QByteArray text = read_all(app->settings_file);
    EXPECT_FALSE(text.isEmpty());
    EXPECT_FALSE(text.contains("memory-only"));
    EXPECT_FALSE(text.contains("\"token\""));
}

}  // namespace
}  // namespace djv::test
