#include "app/dj_vantorel.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("DJ Vantorel"));

    QMainWindow window;
    djv::DJVantorel dj(&window, djv::make_real_platform(&window));
    return app.exec();
}
