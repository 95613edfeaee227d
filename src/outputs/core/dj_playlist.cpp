/*
 * Turns the linked entries of a tracklist into playlist tracks and supplies the text and number
 * forms for writing them out. playlist_tracks fills in what the entries hold; add_file_facts then
 * works on that same list, adding what only the disk can tell. The escaping and number functions
 * keep no state and can be called in any order.
 */
#include "outputs/core/dj_playlist.h"

#include "base/utf8.h"
#include "library/clean_mac_path.h"
#include "library/tags.h"

#include <sys/stat.h>

#include <charconv>
#include <cmath>
#include <system_error>

namespace djv {

PathStyle running_path_style() {
#if defined(_WIN32)
    return PathStyle::windows;
#elif defined(__APPLE__)
    return PathStyle::mac;
#else
    return PathStyle::posix;
#endif
}

std::vector<PlaylistTrack> playlist_tracks(const std::vector<TracklistEntry>& entries) {
    std::vector<PlaylistTrack> tracks;
    for (const TracklistEntry& entry : entries) {
        // Skipped before the path is dereferenced. Positions in the result can therefore differ
        // from those in `entries`.
        if (!entry.is_linked()) continue;
        PlaylistTrack track;
        // The library holds local paths already, decoded once by their
        // reader: decoding again would turn a "%41" in a file's name into "A".
        track.path = local_path_form(*entry.path);
        track.artist = entry.artist.value_or("");
        track.title = entry.title.value_or("");
        track.bpm = entry.bpm.value_or("");
        track.key = entry.key.value_or("");
        tracks.push_back(std::move(track));
    }
    return tracks;
}

void add_file_facts(std::vector<PlaylistTrack>& tracks) {
    for (PlaylistTrack& track : tracks) {
        struct stat info {};
        // A track whose file is gone or is no regular file stays in the list, with its size and
        // length untouched.
        if (::stat(track.path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        track.size_bytes = static_cast<std::int64_t>(info.st_size);
        // Rounds to the nearest second: 215499 ms gives 215 and 215500 ms gives 216. Without a
        // positive duration the length is left as it was.
        if (const std::optional<FileTags> tags = read_file_tags(track.path); tags && tags->duration_ms > 0)
            track.length_seconds = (tags->duration_ms + 500) / 1000;
    }
}

std::string xml_escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = valid_utf8_sequence(text, i);
        // One U+FFFD for each bad byte, then on by a single byte, so valid text right after it is
        // still read.
        if (n == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
            continue;
        }
        const std::string_view character = text.substr(i, n);
        i += n;
        // This and U+FFFF are well-formed UTF-8 but not characters XML 1.0 allows, so one space
        // takes the place of each.
        if (n == 3 && character == "\xEF\xBF\xBE") {
            out += ' ';  // U+FFFE
            continue;
        }
        if (n == 3 && character == "\xEF\xBF\xBF") {
            out += ' ';  // U+FFFF
            continue;
        }
        if (n > 1) {
            out += character;
            continue;
        }
        switch (const char c = character[0]) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        // Tab and line breaks go out as references because an XML parser turns the raw characters
        // into spaces inside an attribute value.
        case '\t': out += "&#9;"; break;
        case '\n': out += "&#10;"; break;
        case '\r': out += "&#13;"; break;
        // The other control characters have no XML 1.0 form, not even as a reference.
        default: out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
        }
    }
    return out;
}

std::optional<double> tempo_value(std::string_view bpm) {
    while (!bpm.empty() && bpm.front() == ' ') bpm.remove_prefix(1);
    while (!bpm.empty() && bpm.back() == ' ') bpm.remove_suffix(1);
    // Plain decimals only: "1e3" or "inf" name no tempo a library holds.
    std::size_t digits = 0, points = 0;
    for (const char c : bpm) {
        if (c >= '0' && c <= '9')
            ++digits;
        else if (c == '.')
            ++points;
        else
            return std::nullopt;
    }
    // Rejects "", "." and "1.2.3"; a sign has already failed in the loop.
    if (digits == 0 || points > 1) return std::nullopt;
    double value = 0;
    const auto [end, ec] = std::from_chars(bpm.data(), bpm.data() + bpm.size(), value, std::chars_format::fixed);
    // The whole text must be used up and give a finite tempo above zero: "128.50" gives 128.5,
    // while "0" and a number too large for a double give nullopt.
    if (ec != std::errc() || end != bpm.data() + bpm.size() || !std::isfinite(value) || value <= 0) return std::nullopt;
    return value;
}

std::string fixed_decimals(double value, int decimals) {
    // The largest double has 309 digits before the point, which leaves room for some 89 decimals.
    char buf[400];
    const auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals).ptr;
    return std::string(buf, end);
}

std::string shortest_decimal(double value) {
    char buf[400];
    // With no precision given, to_chars writes the fewest digits that read back as the same
    // double: 128.0 becomes "128" and 128.5 stays "128.5".
    const auto end = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed).ptr;
    return std::string(buf, end);
}

}  // namespace djv
