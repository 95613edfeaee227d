#pragma once
// What long commands show while they run: the status label's colours and
// the busy cursor.

#include <QApplication>

namespace djv {

inline constexpr const char* kStatusWorking = "#a5d6ff";
inline constexpr const char* kStatusSuccess = "#3fb950";
inline constexpr const char* kStatusFailure = "#ff7b72";

// The busy cursor for the length of a long command.
struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

}  // namespace djv
