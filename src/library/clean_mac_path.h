#pragma once
// Turns a path stored by other DJ software (file URLs, percent-encoding,
// character references, either platform's separators) into a local path.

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

}  // namespace djv
