#pragma once
// Turns a path stored by other DJ software (file URLs, percent-encoding,
// character references, either platform's separators) into a local path.

#include <optional>
#include <string>
#include <string_view>

namespace djv {

// Percent-decoding: runs of %XX bytes are decoded as UTF-8, bad sequences
// become U+FFFD; everything else ("+" included) is left alone.
std::string percent_decode_utf8(std::string_view text);

// `macos` selects the macOS-only leading-slash rule; the default is the
// platform the program runs on.
std::string clean_mac_path(std::string_view raw_path);
std::string clean_mac_path(std::string_view raw_path, bool macos);

// A path in the form the library keeps it in on every platform: a path
// that begins with a drive letter takes backslashes ("C:\Music\a.mp3"),
// any other path stays as it is.
std::string local_path_form(std::string path);

// The local path of a file address as rekordbox and the Music app write
// them, XML references already decoded: "file://localhost/Users/dj/a%20b.mp3"
// and "file:///Users/dj/a%20b.mp3" give "/Users/dj/a b.mp3",
// "file://localhost/C:/Music/a.mp3" gives "C:\Music\a.mp3", a host other
// than localhost gives a network path ("//server/share/a.mp3"). nullopt for
// an address that names no file ("https://...", an empty path).
std::optional<std::string> file_url_path(std::string_view url);

}  // namespace djv
