#include "app/dj_vantorel.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QIcon>

#include <signal.h>

int main(int argc, char** argv) {
    // Past a file-size limit a write then fails with EFBIG and is reported
    // like a full disk, instead of the signal ending the program unsaved.
    ::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("DJ Vantorel"));
    // Ties the window to the installed menu entry (Wayland uses it for the icon).
    QGuiApplication::setDesktopFileName(QStringLiteral("djvantorel"));
    QApplication::setWindowIcon(
        QIcon::fromTheme(QStringLiteral("djvantorel"), QIcon(QStringLiteral(":/icons/djvantorel.svg"))));

    djv::MainWindow window;
    djv::DJVantorel dj(djv::make_real_platform(&window));
    window.attach(dj);
    return app.exec();
}
