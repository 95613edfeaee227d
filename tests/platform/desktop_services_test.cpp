#include "platform/platform.h"
#include "support/qt_printers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace djv {
namespace {

TEST(Clipboard, GivesBackTheTextSet) {
    std::unique_ptr<Clipboard> clipboard = make_qt_clipboard();
    const QString setlist = QStringLiteral("1. Daft Punk - One More Time\n2. Beyonc\u00e9 - Halo\n");
    clipboard->set_text(setlist);
    EXPECT_EQ(clipboard->text(), setlist);
    clipboard->set_text(QString());
    EXPECT_EQ(clipboard->text(), QString());
}

// Points HOME and the XDG configuration at a folder for one test.
class HomeGuard {
public:
    explicit HomeGuard(const QString& home)
        : old_home_(qgetenv("HOME")),
          old_config_(qgetenv("XDG_CONFIG_HOME")),
          had_config_(qEnvironmentVariableIsSet("XDG_CONFIG_HOME")) {
        qputenv("HOME", home.toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home + "/.config").toLocal8Bit());
    }
    ~HomeGuard() {
        qputenv("HOME", old_home_);
        if (had_config_)
            qputenv("XDG_CONFIG_HOME", old_config_);
        else
            qunsetenv("XDG_CONFIG_HOME");
    }

private:
    QByteArray old_home_;
    QByteArray old_config_;
    bool had_config_;
};

TEST(Environment, FoldersFollowHomeAndTheUsersFolderNames) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    HomeGuard guard(home.path());
    std::unique_ptr<Environment> environment = make_qt_environment();

    EXPECT_EQ(environment->home_dir(), home.path());
    EXPECT_EQ(environment->desktop_dir(), home.path() + "/Desktop");
    EXPECT_EQ(environment->downloads_dir(), home.path() + "/Downloads");
    EXPECT_EQ(environment->documents_dir(), home.path() + "/Documents");
    EXPECT_EQ(environment->music_dir(), home.path() + "/Music");

    // A desktop in another language names its folders itself.
    ASSERT_TRUE(QDir(home.path()).mkpath(".config"));
    QFile dirs(home.path() + "/.config/user-dirs.dirs");
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    dirs.write(
        "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\nXDG_DOWNLOAD_DIR=\"$HOME/T\xc3\xa9l\xc3\xa9\x63hargements\"\n"
        "XDG_DOCUMENTS_DIR=\"$HOME/Documents/Work\"\nXDG_MUSIC_DIR=\"$HOME/Musique\"\n");
    dirs.close();
    EXPECT_EQ(environment->desktop_dir(), home.path() + "/Bureau");
    EXPECT_EQ(environment->downloads_dir(), home.path() + QStringLiteral("/T\u00e9l\u00e9chargements"));
    EXPECT_EQ(environment->documents_dir(), home.path() + "/Documents/Work");
    EXPECT_EQ(environment->music_dir(), home.path() + "/Musique");
}

TEST(Environment, NowIsTheWallClock) {
    std::unique_ptr<Environment> environment = make_qt_environment();
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const qint64 now = environment->now_epoch_seconds();
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    EXPECT_GE(now, before);
    EXPECT_LE(now, after);
}

TEST(RealPlatform, HasEveryService) {
    Platform platform = make_real_platform(nullptr);
    EXPECT_NE(platform.dialogs, nullptr);
    EXPECT_NE(platform.http, nullptr);
    EXPECT_NE(platform.processes, nullptr);
    EXPECT_NE(platform.desktop, nullptr);
    EXPECT_NE(platform.clipboard, nullptr);
    EXPECT_NE(platform.credentials, nullptr);
    EXPECT_NE(platform.environment, nullptr);
}

}  // namespace
}  // namespace djv
