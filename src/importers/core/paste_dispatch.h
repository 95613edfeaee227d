#pragma once
// Which way each line of the request box goes: to a playlist reader, to the
// PDF reader, nowhere (M3U directives), or to intake as one request.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace djv {

// What the rules look for, in one place.
namespace paste_domains {
inline constexpr const char* kYouTubePlaylist = "youtube.com/playlist";
inline constexpr const char* kYouTubeShort = "youtu.be";
inline constexpr const char* kSpotifyWebPlayer = "open.spotify.com";
inline constexpr const char* kSpotifyUri = "spotify:";
inline constexpr const char* kTuneMyMusic = "tunemymusic.com";
inline constexpr const char* kWebPlaylistPages[] = {"music.apple.com", "deezer.com", "music.amazon.", "tidal.com",
                                                    "soundcloud.com"};
}  // namespace paste_domains

enum class PasteAction { youtube, spotify, tunemymusic, web_page, pdf, skip, request };

struct PasteStep {
    PasteAction action;
    std::string text;  // the whole line for readers; the (reduced) request for intake
};

// The box's lines, stripped of surrounding whitespace, blank ones dropped.
std::vector<std::string> paste_lines(std::string_view box_text);

// The first rule that fits a stripped line. `path_exists` answers whether
// something exists at a path (relative to the working directory).
// `windows_paths` makes the backslash a path separator too.
PasteStep classify_paste_line(const std::string& line, const std::function<bool(const std::string&)>& path_exists,
                              bool windows_paths);

// The audio-path reduction alone: a path to an audio file becomes its name
// without the extension; anything else comes back unchanged.
std::string reduce_audio_path(const std::string& line, bool windows_paths);

}  // namespace djv
