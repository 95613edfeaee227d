/*
 * Checks how the settings record travels between the application, its JSON file in the home folder
 * and the credential store. The fixtures set the scene before a test body runs, with a file
 * written before the application starts, a second window or a store that does not answer. The
 * tests then change app->settings, save or load, and compare the record, the bytes on disk, the
 * stored secrets and the dialogs shown. Dialogs add up from the start of the application until a
 * test clears them, so a count also covers what the start itself showed.
 */
#include "base/settings.h"
#include "support/app_fixture.h"
#include "support/file_size_limit.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QRegularExpression>

#include <functional>

#include <sys/stat.h>

namespace djv::test {
namespace {

// A file that cannot be opened reads as empty, so a check that some text is absent also holds for
// a missing file. Such a check needs another beside it that proves there was text.
QByteArray read_all(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// A failed ASSERT leaves only this function, and it needs a void return type; the calling test
// goes on. The file is closed, and so flushed, when `f` goes out of scope.
void write_all(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// What an editor that saves "Unicode" writes: UTF-16, little-endian.
QByteArray utf16(const QString& text) {
    // size() counts 16-bit units, so the byte count is twice that. The byte order mark is not
    // added here; it comes with the text.
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// A settings file written before the application object starts.
class SettingsFile : public AppFixture {
protected:
    // Null means that no file is written at all. An empty but non-null value writes a file of zero
    // bytes, so the two cases stay apart.
    QByteArray initial;
    void prepare_home() override {
        if (!initial.isNull()) write_all(home_file(".tarvello_settings.json"), initial);
    }
};

class BadSettingsFile : public SettingsFile, public ::testing::WithParamInterface<QByteArray> {
protected:
    // The base class writes whatever `initial` holds, so the parameter has to be stored there
    // first.
    void prepare_home() override {
        initial = GetParam();
        SettingsFile::prepare_home();
    }
};

// The application has already started on the damaged file when this body runs, so the first checks
// look at what the start did.
TEST_P(BadSettingsFile, IsKeptAsideAndTheDjToldOnceWhere) {
    // Nothing is salvaged: some of the files have a readable client id "abc", and still the whole
    // record has to be the defaults.
    EXPECT_EQ(app->settings, default_settings());
    EXPECT_EQ(source_combo()->count(), 9);

    // Beside itself, under a name with the time of start, byte for byte.
    const QStringList aside =
        QDir(home.path()).entryList({".tarvello_settings.json.unreadable-*"}, QDir::Files | QDir::Hidden);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(
        QRegularExpression("^\\.tarvello_settings\\.json\\.unreadable-\\d{8}-\\d{6}$").match(aside[0]).hasMatch())
        << aside[0].toStdString();
    EXPECT_EQ(read_all(home_file(aside[0])), GetParam());
    // The file was moved, not copied: its old name stays free until the next save.
    EXPECT_FALSE(QFileInfo::exists(app->settings_file));

    ASSERT_EQ(dialogs->shown.size(), 1u);
    EXPECT_EQ(dialogs->shown[0].kind, DialogKind::warning);
    EXPECT_EQ(dialogs->shown[0].title, "Settings Not Read");
    EXPECT_TRUE(dialogs->shown[0].message.contains(home_file(aside[0]))) << dialogs->shown[0].message.toStdString();

    // Saves go on with the defaults and leave the kept file alone.
    app->settings["custom_sources"]["Pool"] = "https://pool.test/?q={q}";
    EXPECT_TRUE(app->save_settings());
    EXPECT_EQ(read_all(home_file(aside[0])), GetParam());
    EXPECT_TRUE(read_all(app->settings_file).contains("\"Pool\""));
    // The list was not cleared, so this is still the warning from the start; saving adds no second
    // one.
    EXPECT_EQ(dialogs->shown.size(), 1u);
}

// The list and the text in place of the sources are valid JSON of the wrong shape, so parsing
// alone does not catch them. The binary case gives its length because its first byte is zero:
// taken as a C string it would be empty, which counts as no file. The 17 bytes are the 16 written
// out and the closing zero.
INSTANTIATE_TEST_SUITE_P(
    Files, BadSettingsFile,
    ::testing::Values(
        QByteArray("{\"spotify_client_id\": \"abc\", \"custom_sour"),                            // truncated
        QByteArray("{\"spotify_client_id\": \"abc\", \"custom_sources\": {\"Pool\": \"x\"},}"),  // a trailing comma
        utf16(QStringLiteral("\uFEFF{\"spotify_client_id\": \"abc\"}")),                         // saved as UTF-16
        QByteArray("[\"YouTube\"]"), QByteArray("{\"custom_sources\": \"YouTube\"}"),
        QByteArray("\x00\x01\xff\xfe binary \x89PNG", 17)));

TEST_F(SettingsFile, AnEmptyFileIsTheSameAsNone) {
    initial = "";
    // The application started without a file, since `initial` was null then. The empty one is put
    // in place now and loaded by hand.
    prepare_home();
    app->settings = app->load_settings();
    EXPECT_EQ(app->settings, default_settings());
    EXPECT_TRUE(dialogs->shown.empty());
    // The empty file stays where it is; it is not set aside like an unreadable one.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden), QStringList{".tarvello_settings.json"});
}

// An old file with both secrets in plain text, no sources, and a key "theme" that has to survive a
// save.
class MovedSecrets : public SettingsFile {
    void prepare_home() override {
        initial =
            R"({"spotify_client_id": "id-1", "spotify_client_secret": "sec-1", "spotify_refresh_token": "ref-1", "theme": "night"})";
        SettingsFile::prepare_home();
    }
};

TEST_F(MovedSecrets, SecretsFromAnOldFileGoToTheStoreAndLeaveTheFile) {
    EXPECT_EQ(settings_text(app->settings, kSpotifyClientSecret), "sec-1");
    EXPECT_EQ(settings_text(app->settings, kSpotifyRefreshToken), "ref-1");
    // Already in the store before any save, so the move happens while the application starts.
    EXPECT_EQ(credentials->read("spotify_client_secret"), std::optional<QString>("sec-1"));
    EXPECT_EQ(credentials->read("spotify_refresh_token"), std::optional<QString>("ref-1"));

    app->save_settings();
    const QByteArray text = read_all(app->settings_file);
    EXPECT_FALSE(text.contains("sec-1"));
    EXPECT_FALSE(text.contains("ref-1"));
    // The secret keys stay in the file with empty values, the sources the old file lacked are
    // filled in after them, and "theme" keeps its value at the end.
    EXPECT_TRUE(text.startsWith(
        R"({"spotify_client_id": "id-1", "spotify_client_secret": "", "spotify_refresh_token": "", "custom_sources": {"YouTube": )"));
    EXPECT_TRUE(text.endsWith(R"(, "theme": "night"})")) << text.toStdString();
    EXPECT_EQ(QFileInfo(app->settings_file).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    EXPECT_TRUE(dialogs->shown.empty()) << "the store took them: no warning";
}

TEST_F(SettingsFile, SecretsComeFromTheStoreWhenTheFileHasNone) {
    // Written after the start, so the record has to be loaded again to pick it up. The other
    // secret is in neither place and reads as empty text.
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

    // Clearing the secret in the record has to delete the stored one, or the next load would bring
    // it back.
    app->settings[kSpotifyClientSecret] = "";
    app->save_settings();
    EXPECT_EQ(credentials->read("spotify_client_secret"), std::nullopt);
    const QByteArray text = read_all(app->settings_file);
    EXPECT_TRUE(text.contains("Beatport \\u00dcn\\u00efcode"));
    EXPECT_FALSE(text.contains('\n'));
    // Replaced by a rename, not rewritten in place.
    struct stat after {};
    ASSERT_EQ(::stat(app->settings_file.toLocal8Bit().constData(), &after), 0);
    // The old and the new file exist side by side until the rename, so their inode numbers differ;
    // writing in place would keep the number.
    EXPECT_NE(before.st_ino, after.st_ino);
    // No temporary file is left beside it.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // And a fresh start reads back what was saved.
    EXPECT_EQ(app->load_settings()["custom_sources"], app->settings["custom_sources"]);
}

// A save takes over what changed in the file meanwhile. A file that is gone or empty must not be
// taken for one from which all settings were deleted.
TEST_F(SettingsFile, AFileGoneSinceStartLosesNothingAtTheNextSave) {
    app->settings["custom_sources"]["BPM Supreme"] = "https://bpm.test/?q={q}";
    app->settings["spotify_client_id"] = "my-id";
    ASSERT_TRUE(app->save_settings());
    // The first pass saves with no file at all, the second with an empty one.
    for (const bool emptied : {false, true}) {
        QFile::remove(app->settings_file);
        if (emptied) write_all(app->settings_file, "");
        app->settings["custom_sources"]["Pool"] = "https://pool.test/?q={q}";
        ASSERT_TRUE(app->save_settings());
        // The missing default sources are not filled in, so the record shows just what the file
        // holds. value() throws if the text cannot be read, which fails the test.
        const ordered_json saved =
            settings_from_text(read_all(app->settings_file).toStdString(), /*add_missing_sources=*/false).value();
        EXPECT_EQ(saved["custom_sources"]["BPM Supreme"], "https://bpm.test/?q={q}") << emptied;
        EXPECT_EQ(saved["custom_sources"]["Pool"], "https://pool.test/?q={q}") << emptied;
        EXPECT_EQ(settings_text(saved, kSpotifyClientId), "my-id") << emptied;
        EXPECT_EQ(settings_text(app->settings, kSpotifyClientId), "my-id") << emptied;
        // Removed and saved again so that "Pool" is a new change in the second pass as well.
        app->settings["custom_sources"].erase("Pool");
        ASSERT_TRUE(app->save_settings());
    }
}

TEST_F(SettingsFile, AFailedSaveSaysWhyAndTheRecordShowsWhatIsSaved) {
    app->settings["spotify_client_id"] = "saved";
    ASSERT_TRUE(app->save_settings());
    const QByteArray before = read_all(app->settings_file);
    struct Case {
        const char* what;
        std::function<void()> save;
        QString reason;
    };
    const QString file = app->settings_file;
    const std::vector<Case> cases = {
        {"full home folder",
         [&]() {
             // A named local, so that it lives through the save and is gone before the checks that
             // follow.
             FileSizeLimit full_disk(64);
             EXPECT_FALSE(app->save_settings());
         },
         "File too large: '" + file + "'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        dialogs->shown.clear();
        app->settings["spotify_client_id"] = "changed";
        app->settings["custom_sources"]["Pool"] = "https://pool.test/?q={q}";
        c.save();
        ASSERT_EQ(dialogs->shown.size(), 1u);
        EXPECT_EQ(dialogs->shown[0].kind, DialogKind::error);
        EXPECT_EQ(dialogs->shown[0].title, "Error");
        EXPECT_EQ(dialogs->shown[0].message,
                  "The settings could not be saved, so this change is not kept.\n\nError: " + c.reason);
        // The failed save puts the record back to what was last saved: "changed" gives way to
        // "saved", and the new source is gone.
        EXPECT_EQ(settings_text(app->settings, kSpotifyClientId), "saved");
        EXPECT_FALSE(app->settings["custom_sources"].contains("Pool"));
        EXPECT_EQ(read_all(file), before);
    }
    // The failed save leaves neither a temporary file nor a lock behind.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden), QStringList{".tarvello_settings.json"});
}

// A second window on the same home folder, started at the same time.
class TwoWindows : public AppFixture {
protected:
    // The base class comes first, so that the second window starts on the home folder it has set
    // up. The dialogs and the credential store are replaced before the platform is moved into the
    // application.
    void SetUp() override {
        AppFixture::SetUp();
        other_window = std::make_unique<MainWindow>();
        Platform platform = make_real_platform(other_window.get());
        auto scripted = std::make_unique<ScriptedDialogs>();
        // Taken before the move below, after which `scripted` is null. The pointer does not own
        // the dialogs and must not be used once `other` is reset.
        other_dialogs = scripted.get();
        platform.dialogs = std::move(scripted);
        platform.credentials = std::make_unique<MemoryCredentialStore>();
        other = std::make_unique<DJVantorel>(std::move(platform));
        other_window->attach(*other);
    }
    // The application goes before the window it is attached to, and the shared fixture last.
    void TearDown() override {
        other.reset();
        other_window.reset();
        AppFixture::TearDown();
    }
    std::unique_ptr<MainWindow> other_window;
    ScriptedDialogs* other_dialogs = nullptr;
    std::unique_ptr<DJVantorel> other;
};

// An ordered_json object keeps its keys in the order they were added, so comparing these lists
// checks the order of the sources as well as their names.
QStringList source_names(const ordered_json& record) {
    QStringList names;
    for (auto it = record["custom_sources"].begin(); it != record["custom_sources"].end(); ++it)
        names << QString::fromStdString(it.key());
    return names;
}

TEST_F(TwoWindows, SavingInTurnKeepsBothWindowsChanges) {
    app->settings["custom_sources"]["Pool A"] = "https://a.test/?q={q}";
    ASSERT_TRUE(app->save_settings());

    // The other window still holds what it read at start.
    other->settings["custom_sources"]["Pool B"] = "https://b.test/?q={q}";
    other->settings["custom_sources"].erase("Google");
    other->settings["spotify_client_id"] = "id-b";
    // This window never saw "Pool A". Its save has to apply only its own changes, a new source, a
    // removed one and a client id, and keep "Pool A" from the file.
    ASSERT_TRUE(other->save_settings());

    // This record still has "Google" and lacks "Pool B". Saving it must neither bring back the
    // first nor drop the second.
    app->settings["custom_sources"].erase("SoundCloud");
    app->settings["custom_sources"]["YouTube"] = "https://yt.test/?q={q}";
    ASSERT_TRUE(app->save_settings());

    // "YouTube" keeps its first place although its address changed, and the added sources follow
    // the defaults in the order they were saved.
    const QStringList expected = {"YouTube",      "Apple Music",  "Beatport",
                                  "Bandcamp",     "Amazon Music", "Direct Music Service",
                                  "MP3 Millions", "Pool A",       "Pool B"};
    const ordered_json saved =
        settings_from_text(read_all(app->settings_file).toStdString(), /*add_missing_sources=*/false).value();
    EXPECT_EQ(source_names(saved), expected);
    EXPECT_EQ(saved["custom_sources"]["YouTube"], "https://yt.test/?q={q}");
    EXPECT_EQ(settings_text(saved, kSpotifyClientId), "id-b");
    // Each window holds what it saved.
    EXPECT_EQ(source_names(app->settings), expected);
    EXPECT_EQ(settings_text(app->settings, kSpotifyClientId), "id-b");
    // The second window has not saved since, so it still lists "SoundCloud"; a save does not reach
    // into the other window's record.
    EXPECT_EQ(source_names(other->settings),
              (QStringList{"YouTube", "SoundCloud", "Apple Music", "Beatport", "Bandcamp", "Amazon Music",
                           "Direct Music Service", "MP3 Millions", "Pool A", "Pool B"}));
    // The lock went with the save.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::Files | QDir::Hidden), QStringList{".tarvello_settings.json"});
    EXPECT_TRUE(dialogs->shown.empty());
    EXPECT_TRUE(other_dialogs->shown.empty());
}

// A credential store that does not answer: secrets stay in memory, and the
// DJ is told once.
class NoCredentialStore : public AppFixture {
protected:
    std::unique_ptr<CredentialStore> make_credentials() override {
        // Without these variables a Linux keychain service cannot be found over the session bus.
        // They are unset for the whole process, not just for this fixture.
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
    // Two saves with two different secrets, and still a single warning.
    ASSERT_EQ(dialogs->shown_of(DialogKind::warning).size(), 1u);
    EXPECT_EQ(dialogs->shown_of(DialogKind::warning)[0].title, "Credential Store");
    EXPECT_EQ(credentials->read("spotify_client_secret"), std::optional<QString>("memory-only"));
    const QByteArray text = read_all(app->settings_file);
    // Proves that there is a file with text in it, as the two checks below would also hold for a
    // missing one.
    EXPECT_FALSE(text.isEmpty());
    EXPECT_FALSE(text.contains("memory-only"));
    // The quotes matter: the key "spotify_refresh_token" is in the file and contains the bare
    // word, while the quoted form matches only the value.
    EXPECT_FALSE(text.contains("\"token\""));
}

}  // namespace
}  // namespace djv::test
