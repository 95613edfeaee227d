/*
 * Turns tracklist entries into plain text from their artist and title, treating an absent field
 * the same as an empty one.
 */
#include "outputs/core/setlist.h"

namespace djv {

std::string setlist_text(const std::vector<TracklistEntry>& entries) {
    std::string text;
    std::size_t count = 1;
    for (const TracklistEntry& entry : entries) {
        if (entry.type != "track") continue;
        const std::string artist = entry.artist.value_or("");
        const std::string title = entry.title.value_or("");
        if (artist.empty() || title.empty()) continue;
        if (!text.empty()) text.push_back('\n');
        // The counter moves only when a line is written: if the first and third entries qualify,
        // they are numbered 1 and 2.
        text += std::to_string(count++) + ". " + artist + " - " + title;
    }
    return text;
}

std::string entry_copy_line(const TracklistEntry& entry) {
    const std::string artist = entry.artist.value_or("");
    const std::string title = entry.title.value_or("");
    if (!artist.empty() && !title.empty()) return artist + " - " + title;
    return entry.original.value_or("");
}

}  // namespace djv
