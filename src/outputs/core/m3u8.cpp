/*
 * Turns playlist tracks into extended M3U text and such text back into tracks. The writer sends
 * the name, artist and title through one cleaning step and copies paths untouched, after
 * m3u8_can_hold has ruled out those that would break across lines. The reader carries one pending
 * track from line to line: an "#EXTINF" line fills it, and the next path line completes and stores
 * it.
 */
#include "outputs/core/m3u8.h"

#include "base/utf8.h"
#include "outputs/core/m3u.h"

#include <charconv>
#include <system_error>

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

std::vector<PlaylistTrack> read_m3u8(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::vector<PlaylistTrack> tracks;
    PlaylistTrack next;
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        const std::string_view line = text.substr(0, end);
        // Without a line end the rest of the text is the last line. A CR LF pair leaves an empty
        // line between its two characters, which is skipped below.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty()) continue;
        if (line.starts_with("#EXTINF:")) {
            const std::string_view info = line.substr(8);
            const std::size_t comma = info.find(',');
            int seconds = -1;
            const std::string_view length = info.substr(0, comma);
            // Parsing stops at the first character that is no digit, so "215.7" gives 215; text
            // that is no number leaves -1, an unknown length.
            const auto [ptr, ec] = std::from_chars(length.data(), length.data() + length.size(), seconds);
            // Starting afresh drops the details of an earlier "#EXTINF" that no path followed.
            next = PlaylistTrack{};
            if (ec == std::errc() && seconds >= 0) next.length_seconds = seconds;
            if (comma != std::string_view::npos) {
                const std::string_view shown = info.substr(comma + 1);
                // "A - B - C" reads as artist "A" and title "B - C", so an artist that itself
                // holds " - " does not survive a round trip.
                const std::size_t dash = shown.find(" - ");
                if (dash == std::string_view::npos) {
                    next.title = shown;
                } else {
                    next.artist = shown.substr(0, dash);
                    next.title = shown.substr(dash + 3);
                }
            }
            continue;
        }
        // Other directives leave the pending track alone, so one may stand between "#EXTINF" and
        // its path.
        if (line.front() == '#') continue;
        next.path = line;
        tracks.push_back(std::move(next));
        // A path without an "#EXTINF" of its own must not inherit the previous track's details.
        next = PlaylistTrack{};
    }
    return tracks;
}

}  // namespace djv
