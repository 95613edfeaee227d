#include "app/dj_vantorel.h"

#include <QApplication>
#include <QIcon>
#include <QMainWindow>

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

    QMainWindow window;
    djv::DJVantorel dj(&window, djv::make_real_platform(&window));
    return app.exec();
}
