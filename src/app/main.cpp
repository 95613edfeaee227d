#include "app/dj_vantorel.h"

#include <QApplication>
#include <QIcon>
#include <QMainWindow>

int main(int argc, char** argv) {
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
