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
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) folder += '/';
    folder += "Library/Application Support/VirtualDJ/Playlists";
    return folder;
}

namespace {

template <typename CleanPath>
std::string write_m3u_with(const std::vector<TracklistEntry>& entries, std::string_view eol,
                           CleanPath clean) {
    std::string out = "#EXTM3U";
    out += eol;
    for (const auto& entry : entries) {
        // Whatever the type: a blocked request linked by hand is played too.
        if (!entry.is_linked()) continue;
        out += "#EXTINF:0,";
        out += entry.text_or_empty("artist");
        out += " - ";
        out += entry.text_or_empty("title");
        out += eol;
        out += clean(*entry.path());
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

}  // namespace djv
