/*
 * Plays an audio file and shows a file in the file manager by handing both jobs to tools of the
 * platform. The operating system decides at compile time which branch exists; both methods work
 * from the absolute path and go through the process and desktop services that the object creates
 * for itself. Failure comes back as a value: an error text from play, false from reveal.
 */
#include "platform/platform.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace djv {

namespace {

struct Player {
    const char* program;
    // The path is appended after these, so the first entry runs as: ffplay -nodisp -autoexit
    // -loglevel quiet /music/a.mp3
    QStringList args_before_file;
};

// Each plays one file without a window and ends when it is done or
// terminated.
const Player kLinuxPlayers[] = {
    {"ffplay",
     {QStringLiteral("-nodisp"), QStringLiteral("-autoexit"), QStringLiteral("-loglevel"), QStringLiteral("quiet")}},
    {"mpv", {QStringLiteral("--no-video")}},
    {"gst-play-1.0", {}},
};

// The path as handed to a tool: absolute, so that a name beginning with "-"
// can never read as an option.
QString absolute(const QString& path) { return QFileInfo(path).absoluteFilePath(); }

class QtMediaTools final : public MediaTools {
public:
    PlayerStart play(const QString& path) override {
        PlayerStart result;
#if defined(Q_OS_WIN)
        // Success leaves both fields of the result unset here, so callers must judge by the empty
        // error, not by a non-null process.
        if (!desktop_->open_file(absolute(path)))
            result.error = QStringLiteral("No application is set to open %1").arg(QDir::toNativeSeparators(path));
#elif defined(Q_OS_MACOS)
        result.process = processes_->start(QStringLiteral("afplay"), {absolute(path)});
        if (!result.process) result.error = QStringLiteral("afplay could not be started.");
#else
        QStringList looked_for;
        // Table order is preference order, and the first program found settles the matter: if it
        // fails to start, its error is returned and the later entries are not tried. With only mpv
        // installed, ffplay is skipped and mpv gets --no-video and the file.
        for (const Player& player : kLinuxPlayers) {
            const QString name = QString::fromLatin1(player.program);
            looked_for << name;
            // One name per lookup, because the arguments depend on which program was found.
            const QString program = processes_->find_program({name});
            if (program.isEmpty()) continue;
            QStringList args = player.args_before_file;
            args << absolute(path);
            result.process = processes_->start(program, args);
            if (result.process) return result;
            result.error = QStringLiteral("%1 could not be started.").arg(name);
            return result;
        }
        // Reached only when no lookup succeeded, so looked_for names the whole table by now.
        result.error = QStringLiteral(
                           "No audio player is installed. Looked for: %1.\n"
                           "Install one of them (for example the package ffmpeg, mpv or "
                           "gstreamer1.0-tools) to preview tracks.")
                           .arg(looked_for.join(QStringLiteral(", ")));
#endif
        return result;
    }

    bool reveal(const QString& path) override {
        const QString file = absolute(path);
#if defined(Q_OS_WIN)
        return processes_
            ->run(QStringLiteral("explorer"),
                  {QStringLiteral("/select,"), QDir::toNativeSeparators(QDir::cleanPath(file))})
            .started;
#elif defined(Q_OS_MACOS)
        return processes_->run(QStringLiteral("open"), {QStringLiteral("-R"), file}).started;
#else
        // The file manager selects the file when it speaks the freedesktop
        // interface; otherwise its folder is opened.
        QByteArray uri = QUrl::fromLocalFile(file).toEncoded();
        // The URI is put between single quotes below, where a quote would end the string and a
        // backslash would start an escape. "Don't.mp3" therefore travels as "Don%27t.mp3".
        uri.replace('\'', "%27").replace('\\', "%5C");
        const QString gdbus = processes_->find_program({QStringLiteral("gdbus")});
        if (!gdbus.isEmpty()) {
            // Waited for, because the exit code tells whether the file manager took the call; any
            // failure falls through to xdg-open.
            const ProcessResult shown = processes_->run(
                gdbus, {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--timeout"),
                        QStringLiteral("5"), QStringLiteral("--dest"), QStringLiteral("org.freedesktop.FileManager1"),
                        QStringLiteral("--object-path"), QStringLiteral("/org/freedesktop/FileManager1"),
                        QStringLiteral("--method"), QStringLiteral("org.freedesktop.FileManager1.ShowItems"),
                        QStringLiteral("['%1']").arg(QString::fromLatin1(uri)), QString()});
            if (shown.started && shown.exit_code == 0) return true;
        }
        const QString opener = processes_->find_program({QStringLiteral("xdg-open")});
        if (opener.isEmpty()) return false;
        // The folder is passed, since xdg-open on the file itself would open it in an application.
        return processes_->start_detached(opener, {QFileInfo(file).absolutePath()});
#endif
    }

private:
    // Instances of its own, not the ones that make_real_platform puts into Platform.
    std::unique_ptr<Processes> processes_ = make_qt_processes();
    std::unique_ptr<Desktop> desktop_ = make_qt_desktop();
};

}  // namespace

std::unique_ptr<MediaTools> make_media_tools() { return std::make_unique<QtMediaTools>(); }

}  // namespace djv
