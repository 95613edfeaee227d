#pragma once
// Tracklist entries as the window's commands leave them, for tests.

#include "base/records.h"

#include <QString>

#include <string>

namespace djv::test {

// A request linked to a file: the shape of a manual link or an auto-link,
// or of any entry with a file, as far as the exports care.
inline TracklistEntry linked(const std::string& artist, const std::string& title, const QString& path) {
    TracklistEntry entry = TracklistEntry::unmatched(artist + " - " + title);
    entry.set("path", path.toStdString());
    entry.set("artist", artist);
    entry.set("title", title);
    return entry;
}

}  // namespace djv::test
