#include "library/folder_scan.h"

#include "base/search_key.h"

#include <array>

namespace djv {
namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

// Position of the extension's dot, or npos. Dots that open the name (as in
// ".mp3" or "._Song.mp3") never begin an extension.
std::size_t extension_dot(std::string_view name) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return dot;
    if (name.find_first_not_of('.') > dot) return std::string_view::npos;
    return dot;
}

std::string_view stem_of(std::string_view name) {
    const std::size_t dot = extension_dot(name);
    return dot == std::string_view::npos ? name : name.substr(0, dot);
}

std::string join_path(const std::string& folder, const std::string& file_name) {
    if (folder.empty()) return file_name;
    const char last = folder.back();
    if (last == kSeparator || last == '/') return folder + file_name;
    std::string path = folder;
    path += kSeparator;
    path += file_name;
    return path;
}

}  // namespace

bool is_audio_file_name(std::string_view name) {
    static constexpr std::array<std::string_view, 6> kAudio = {".m4a", ".mp3", ".wav", ".aiff", ".aif", ".flac"};
    const std::size_t dot = extension_dot(name);
    if (dot == std::string_view::npos) return false;
    const std::string_view raw = name.substr(dot);
    if (raw.size() > 5) {
        // No audio extension is longer; but "İ" (2 bytes) lower-cases to
        // "i" + U+0307, so only plain ASCII may be ruled out by length.
        bool ascii = true;
        for (char c : raw) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
        if (ascii) return false;
    }
    const std::string ext = unicode_lower(raw);
    for (std::string_view a : kAudio)
        if (ext == a) return true;
    return false;
}

// trim_unicode_space as a view, for text of plain ASCII; false for any
// other text, which the general trim must do.
static bool trim_ascii_view(std::string_view text, std::string_view& out) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    std::size_t b = 0, e = text.size();
    while (b < e && space(text[b])) ++b;
    while (e > b && space(text[e - 1])) --e;
    out = text.substr(b, e - b);
    return true;
}

TrackView file_track_view(std::string_view path, std::string_view file_name, std::string& key_storage,
                          std::string& artist_storage, std::string& title_storage) {
    const std::string_view stem = stem_of(file_name);
    TrackView t;
    auto trimmed = [](std::string_view text, std::string& storage) {
        std::string_view v;
        if (trim_ascii_view(text, v)) return v;
        storage = trim_unicode_space(text);
        return std::string_view(storage);
    };
    const std::size_t split = stem.find(" - ");
    if (split == std::string_view::npos) {
        t.artist = "Unknown";
        t.title = trimmed(stem, title_storage);
    } else {
        t.artist = trimmed(stem.substr(0, split), artist_storage);
        t.title = trimmed(stem.substr(split + 3), title_storage);
    }
    t.path = path;
    key_storage = clean_search_key(stem);
    t.search_key = key_storage;
    return t;
}

LibraryTrack track_from_file(const std::string& folder, const std::string& file_name) {
    std::string key, artist, title;
    return file_track_view(join_path(folder, file_name), file_name, key, artist, title).copy();
}

}  // namespace djv
