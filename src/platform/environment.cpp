/*
 * Tells the rest of the program where the user's folders are and what time it is, by asking Qt at
 * each call. Nothing is cached, and callers see only the Environment interface that the factory
 * returns.
 */
#include "platform/platform.h"

#include <QDateTime>
#include <QDir>
#include <QStandardPaths>

namespace djv {

namespace {

QString standard_dir(QStandardPaths::StandardLocation location, const QString& fallback_name) {
    const QString dir = QStandardPaths::writableLocation(location);
    if (!dir.isEmpty()) return dir;
    // Qt returns an empty path when it cannot determine the location. With the home folder
    // /home/dj the downloads folder is then /home/dj/Downloads, which need not exist.
    return QDir(QDir::homePath()).filePath(fallback_name);
}

class QtEnvironment final : public Environment {
public:
    QString home_dir() const override { return QDir::homePath(); }
    QString desktop_dir() const override {
        return standard_dir(QStandardPaths::DesktopLocation, QStringLiteral("Desktop"));
    }
    QString downloads_dir() const override {
        return standard_dir(QStandardPaths::DownloadLocation, QStringLiteral("Downloads"));
    }
    QString documents_dir() const override {
        return standard_dir(QStandardPaths::DocumentsLocation, QStringLiteral("Documents"));
    }
    QString music_dir() const override { return standard_dir(QStandardPaths::MusicLocation, QStringLiteral("Music")); }
    qint64 now_epoch_seconds() const override { return QDateTime::currentSecsSinceEpoch(); }
};

}  // namespace

std::unique_ptr<Environment> make_qt_environment() { return std::make_unique<QtEnvironment>(); }

}  // namespace djv
