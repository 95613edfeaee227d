#pragma once
// What long commands show while they run: the status label's colours and
// the busy cursor.

#include <QCursor>
#include <QDir>
#include <QGuiApplication>
#include <QString>

namespace djv {

inline constexpr const char* kStatusWorking = "#a5d6ff";
inline constexpr const char* kStatusSuccess = "#3fb950";
inline constexpr const char* kStatusFailure = "#ff7b72";

// The busy cursor for the length of a long command. A command that can be
// cancelled meanwhile shows Qt::BusyCursor: the arrow says a click still counts.
struct BusyCursor {
    explicit BusyCursor(Qt::CursorShape shape = Qt::WaitCursor) { QGuiApplication::setOverrideCursor(QCursor(shape)); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

// The "Error" message for a picked file that is a named pipe, a device or a
// folder: the readers take regular files only.
inline QString not_a_file_message(const QString& path) {
    return QCoreApplication::translate(
               "djv::DJVantorel",
               "%1\n\nThis is not a regular file (it may be a named pipe or a device), so it was not "
               "read. Pick a file saved on a disk.")
        .arg(QDir::toNativeSeparators(path));
}

}  // namespace djv
