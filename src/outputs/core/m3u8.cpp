#include "outputs/core/m3u8.h"

#include "base/utf8.h"
#include "outputs/core/m3u.h"

namespace djv {

namespace {

std::string line_text(std::string_view text) { return without_control_characters(drop_invalid_utf8(text)); }

}  // namespace

bool m3u8_can_hold(const PlaylistTrack& track) { return track.path.find_first_of("\r\n") == std::string::npos; }

std::string write_m3u8(std::string_view name, const std::vector<PlaylistTrack>& tracks) {
    std::string out = "#EXTM3U\n";
    if (!name.empty()) out += "#PLAYLIST:" + line_text(name) + "\n";
    for (const PlaylistTrack& t : tracks) {
        if (!m3u8_can_hold(t)) continue;
        out += "#EXTINF:" + std::to_string(t.length_seconds.value_or(-1)) + ",";
        out += line_text(t.artist) + " - " + line_text(t.title) + "\n";
        out += t.path + "\n";
    }
    return out;
}

}  // namespace djv
