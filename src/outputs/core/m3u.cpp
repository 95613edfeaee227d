/*
 * Builds the text of an extended M3U playlist and tells which linked entries it could not take.
 * Both forms of write_m3u run through write_m3u_with and differ only in how they call
 * clean_mac_path. The writer and m3u_left_out ask the same m3u_can_hold, so a linked entry is
 * either written or reported, never both.
 */
#include "outputs/core/m3u.h"

#include "library/clean_mac_path.h"

namespace djv {

std::string_view platform_eol() {
#ifdef _WIN32
    return "\r\n";
#else
    return "\n";
#endif
}

std::string vdj_playlists_folder(std::string_view home) {
    std::string folder(home);
    // A backslash counts as a separator too, so a home such as "C:\Users\x\" gets no second one.
    // An empty home gives a path that starts at "/".
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) folder += '/';
    folder += "Library/Application Support/VirtualDJ/Playlists";
    return folder;
}

std::string without_control_characters(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Where char is signed, bytes from 0x80 up would be negative and pass the "< 0x20" test,
        // which would turn all non-ASCII text into spaces.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            out.push_back(' ');
        } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
            out.push_back(' ');  // U+0080 to U+009F
            // Steps over the second byte, so the pair becomes one space: C2 85 turns into 20,
            // while C2 A9 is copied unchanged.
            ++i;
        } else if (c == 0xE2 && i + 2 < text.size() && text[i + 1] == '\x80' &&
                   (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
            out.push_back(' ');  // U+2028, U+2029
            i += 2;
        } else {
            out.push_back(char(c));
        }
    }
    return out;
}

namespace {

// Reads the path without checking that there is one, so callers must test is_linked() first, as
// both do.
bool m3u_can_hold(const TracklistEntry& entry) { return entry.path->find_first_of("\r\n") == std::string::npos; }

template <typename CleanPath>
std::string write_m3u_with(const std::vector<TracklistEntry>& entries, std::string_view eol, CleanPath clean) {
    std::string out = "#EXTM3U";
    out += eol;
    for (const auto& entry : entries) {
        // Whatever the type: a blocked request linked by hand is played too.
        if (!entry.is_linked() || !m3u_can_hold(entry)) continue;
        out += "#EXTINF:0,";
        // Missing members leave their place empty: an entry with neither gives "#EXTINF:0, - ".
        out += without_control_characters(entry.artist.value_or(""));
        out += " - ";
        out += without_control_characters(entry.title.value_or(""));
        out += eol;
        // The path does not go through without_control_characters, since a replaced character
        // would make it name another file.
        out += clean(*entry.path);
        out += eol;
    }
    return out;
}

}  // namespace

std::string write_m3u(const std::vector<TracklistEntry>& entries, std::string_view eol) {
    return write_m3u_with(entries, eol, [](const std::string& p) { return clean_mac_path(p); });
}

std::string write_m3u(const std::vector<TracklistEntry>& entries, std::string_view eol, bool macos) {
    return write_m3u_with(entries, eol, [macos](const std::string& p) { return clean_mac_path(p, macos); });
}

std::vector<std::size_t> m3u_left_out(const std::vector<TracklistEntry>& entries) {
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].is_linked() && !m3u_can_hold(entries[i])) out.push_back(i);
    return out;
}

}  // namespace djv
