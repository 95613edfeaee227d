#include "platform/platform.h"
#include "support/qt_printers.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace djv {
namespace {

const QString kSecretName = QStringLiteral("spotify_refresh_token");
// Non-ASCII on purpose: the store must give back the very text.
const QString kSecret = QStringLiteral("AQD-tok\u00e9n/\u2713+==");

TEST(MemoryCredentialStore, KeepsOneValuePerName) {
    MemoryCredentialStore store;
    EXPECT_TRUE(store.available());
    EXPECT_EQ(store.read("a"), std::nullopt);

    EXPECT_TRUE(store.write("a", "first"));
    EXPECT_TRUE(store.write("b", ""));
    EXPECT_TRUE(store.write("a", "second"));
    EXPECT_EQ(store.read("a"), QString("second"));
    // An empty secret is still a stored secret.
    EXPECT_EQ(store.read("b"), QString(""));

    EXPECT_TRUE(store.remove("a"));
    EXPECT_EQ(store.read("a"), std::nullopt);
    EXPECT_EQ(store.read("b"), QString(""));
    EXPECT_TRUE(store.remove("never-there"));
}

// The keychain tests need a process of their own: one with no session bus at
// all, one with a private bus and keyring daemon. The DISABLED_ tests are
// that process's part; the tests after them start it.

TEST(KeychainChild, DISABLED_NoSessionBus) {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "a session bus is set";
    std::unique_ptr<CredentialStore> store = make_keychain_store();
    EXPECT_TRUE(store->available());  // not asked yet

    // Kept for this run, but the caller hears that it will not survive it.
    EXPECT_FALSE(store->write(kSecretName, kSecret));
    EXPECT_FALSE(store->available());
    EXPECT_EQ(store->read(kSecretName), kSecret);
    EXPECT_EQ(store->read("spotify_client_secret"), std::nullopt);

    EXPECT_FALSE(store->write(kSecretName, "replaced"));
    EXPECT_EQ(store->read(kSecretName), QString("replaced"));
    store->remove(kSecretName);
    EXPECT_EQ(store->read(kSecretName), std::nullopt);
    EXPECT_FALSE(store->available());
}

TEST(KeychainChild, DISABLED_ReadFirstWithoutSessionBus) {
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "a session bus is set";
    std::unique_ptr<CredentialStore> store = make_keychain_store();
    EXPECT_EQ(store->read(kSecretName), std::nullopt);
    EXPECT_FALSE(store->available());
    EXPECT_FALSE(store->write(kSecretName, kSecret));
    EXPECT_EQ(store->read(kSecretName), kSecret);
}

TEST(KeychainChild, DISABLED_SecretServiceRoundTrip) {
    std::unique_ptr<CredentialStore> store = make_keychain_store();
    EXPECT_EQ(store->read(kSecretName), std::nullopt);
    EXPECT_TRUE(store->available());

    EXPECT_TRUE(store->write(kSecretName, kSecret));
    EXPECT_TRUE(store->write("spotify_client_secret", "abc123"));
    EXPECT_TRUE(store->write(kSecretName, kSecret + "2"));
    // A second store object has no memory of its own to answer from.
    std::unique_ptr<CredentialStore> other = make_keychain_store();
    EXPECT_EQ(other->read(kSecretName), kSecret + "2");
    EXPECT_EQ(other->read("spotify_client_secret"), QString("abc123"));
    // Filed under the service: another service sees nothing.
    EXPECT_EQ(make_keychain_store("Some Other Program")->read(kSecretName), std::nullopt);

    EXPECT_TRUE(store->remove(kSecretName));
    EXPECT_EQ(other->read(kSecretName), std::nullopt);
    EXPECT_EQ(other->read("spotify_client_secret"), QString("abc123"));
    EXPECT_TRUE(store->remove(kSecretName));  // nothing left to remove is no failure
    EXPECT_TRUE(store->available());
    EXPECT_TRUE(other->available());
}

struct ChildRun {
    int exit_code = -1;
    QString output;
};

// Runs this test binary again for one DISABLED_ test, in a home of its own.
ChildRun run_child(const QString& test_name, const QString& home, bool with_keyring) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DBUS_SESSION_BUS_ADDRESS", "DISPLAY", "WAYLAND_DISPLAY"}) env.remove(name);
    env.insert("HOME", home);
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_CACHE_HOME", home + "/.cache");
    // libdbus and GDBus also look for a bus at $XDG_RUNTIME_DIR/bus.
    const QString runtime = home + "/run";
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert("XDG_RUNTIME_DIR", runtime);

    const QString self = QCoreApplication::applicationFilePath();
    const QStringList test_args = {"--gtest_also_run_disabled_tests", "--gtest_filter=" + test_name};
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setStandardInputFile(QProcess::nullDevice());
    if (with_keyring) {
        child.start("dbus-run-session",
                    QStringList{"--", "sh", "-c",
                                "printf pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null;"
                                " exec \"$0\" \"$@\"",
                                self} +
                        test_args);
    } else {
        child.start(self, test_args);
    }
    ChildRun run;
    // A bound so that a hung store cannot hang the suite, not a speed check.
    if (!child.waitForStarted(30000) || !child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished(5000);
        run.output = QString::fromLocal8Bit(child.readAll());
        return run;
    }
    run.output = QString::fromLocal8Bit(child.readAll());
    if (child.exitStatus() == QProcess::NormalExit) run.exit_code = child.exitCode();
    return run;
}

void expect_passed_one(const ChildRun& run) {
    EXPECT_EQ(run.exit_code, 0) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains("[  PASSED  ] 1 test.")) << run.output.toStdString();
    EXPECT_FALSE(run.output.contains("[  SKIPPED ]")) << run.output.toStdString();
}

bool file_contains(const QString& path, const QByteArray& needle) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll().contains(needle);
}

TEST(KeychainCredentialStore, WithoutSessionBusKeepsSecretsInMemoryOnly) {
    for (const char* test :
         {"KeychainChild.DISABLED_NoSessionBus", "KeychainChild.DISABLED_ReadFirstWithoutSessionBus"}) {
        QTemporaryDir home;
        ASSERT_TRUE(home.isValid());
        expect_passed_one(run_child(test, home.path(), false));
        // Never on disk, in any encoding we would use.
        QDirIterator files(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            EXPECT_FALSE(file_contains(path, kSecret.toUtf8())) << path.toStdString();
            EXPECT_FALSE(file_contains(path, kSecret.toUtf8().toBase64())) << path.toStdString();
        }
    }
}

TEST(KeychainCredentialStore, RoundTripThroughSecretService) {
    if (QStandardPaths::findExecutable("dbus-run-session").isEmpty() ||
        QStandardPaths::findExecutable("gnome-keyring-daemon").isEmpty()) {
        GTEST_SKIP() << "dbus-run-session or gnome-keyring-daemon is not installed";
    }
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    expect_passed_one(run_child("KeychainChild.DISABLED_SecretServiceRoundTrip", home.path(), true));
}

}  // namespace
}  // namespace djv
