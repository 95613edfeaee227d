#include "library/clean_mac_path.h"

#include "base/html_decode.h"

namespace djv {
namespace {

constexpr std::string_view kReplacementUtf8 = "\xEF\xBF\xBD";

// Gives -1 for a non-digit, which escape_at relies on to reject an escape.
int hex_value(char ch) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The length test comes first, so both digits exist before they are read; a "%" in "100%" or "%4"
// stays literal.
bool escape_at(std::string_view text, std::size_t i) {
    return i + 2 < text.size() && text[i] == '%' && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0;
}

// Appends `bytes` as UTF-8, putting one U+FFFD in place of each maximal
// subpart of an ill-formed sequence (the Unicode recommendation, which is
// also what Python's "replace" error handler does).
void append_utf8_replacing(std::string& out, std::string_view bytes) {
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        int trail = 0;
        unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the first trail byte
        if (b >= 0xC2 && b <= 0xDF) {
            trail = 1;
        } else if (b == 0xE0) {
            trail = 2, lo = 0xA0;
        } else if ((b >= 0xE1 && b <= 0xEC) || b == 0xEE || b == 0xEF) {
            trail = 2;
        } else if (b == 0xED) {
            trail = 2, hi = 0x9F;  // no surrogates
        } else if (b == 0xF0) {
            trail = 3, lo = 0x90;
        } else if (b >= 0xF1 && b <= 0xF3) {
            trail = 3;
        } else if (b == 0xF4) {
            trail = 3, hi = 0x8F;  // nothing past U+10FFFF
        } else {
            // A stray trail byte, C0, C1 or anything above F4 cannot start a character, so each
            // costs one replacement.
            out += kReplacementUtf8;
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        int seen = 0;
        while (seen < trail && j < n) {
            const auto c = static_cast<unsigned char>(bytes[j]);
            const unsigned char min = seen == 0 ? lo : 0x80;
            const unsigned char max = seen == 0 ? hi : 0xBF;
            if (c < min || c > max) break;
            ++seen;
            ++j;
        }
        if (seen == trail)
            out.append(bytes.substr(i, j - i));
        else
            out += kReplacementUtf8;
        // The byte that broke the sequence is not consumed and gets examined as a new start: E2 82
        // 41 gives one U+FFFD, then "A".
        i = j;
    }
}

void replace_all(std::string& text, char from, char to) {
    for (char& c : text)
        if (c == from) c = to;
}

// `what` must not be empty, or the search would never advance. Text joined by a removal is not
// searched again.
void erase_all(std::string& text, std::string_view what) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    for (std::size_t hit; (hit = text.find(what, i)) != std::string::npos; i = hit + what.size())
        out.append(text, i, hit - i);
    out.append(text, i, std::string::npos);
    text = std::move(out);
}

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

#ifdef __APPLE__
constexpr bool kRunningOnMacos = true;
#else
constexpr bool kRunningOnMacos = false;
#endif

}  // namespace

std::string percent_decode_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::string run;
    std::size_t i = 0;
    while (i < text.size()) {
        if (!escape_at(text, i)) {
            out += text[i];
            ++i;
            continue;
        }
        // A run of escapes is decoded as one byte sequence, so a character
        // split over several escapes comes back whole.
        run.clear();
        // "%C3%A9" collects the bytes C3 A9, which become one "é". A literal character ends the
        // run.
        while (escape_at(text, i)) {
            run += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
            i += 3;
        }
        append_utf8_replacing(out, run);
    }
    return out;
}

std::string local_path_form(std::string path) {
    if (path.size() >= 2 && is_ascii_letter(path[0]) && path[1] == ':') replace_all(path, '/', '\\');
    return path;
}

std::optional<std::string> file_url_path(std::string_view url) {
    auto lower_starts = [](std::string_view text, std::string_view prefix) {
        if (text.size() < prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i)
            if (char(text[i] | 0x20) != prefix[i]) return false;
        return true;
    };
    // The scheme and the host name are case-insensitive.
    if (!lower_starts(url, "file:")) return std::nullopt;
    std::string_view rest = url.substr(5);
    std::string path;
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const std::size_t slash = rest.find('/');
        const std::string_view host = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
        if (!host.empty() && !(host.size() == 9 && lower_starts(host, "localhost"))) path.append("//").append(host);
    }
    // "?" and "#" stay part of the name: these programs leave them
    // unescaped in file names more often than they write a query.
    path += percent_decode_utf8(rest);
    // "/C:/Music/a.mp3": the slash before a drive letter is the URL's.
    if (path.size() >= 3 && path[0] == '/' && is_ascii_letter(path[1]) && path[2] == ':' &&
        (path.size() == 3 || path[3] == '/'))
        path.erase(0, 1);
    if (path.empty() || path == "/" || path.find('\0') != std::string::npos) return std::nullopt;
    return local_path_form(std::move(path));
}

std::string clean_mac_path(std::string_view raw_path) { return clean_mac_path(raw_path, kRunningOnMacos); }

std::string clean_mac_path(std::string_view raw_path, bool macos) {
    // References before escapes, each decoded once: "%26amp%3B" stands for
    // the text "&amp;", not for "&".
    std::string path = percent_decode_utf8(decode_html_references(raw_path));

    if (path.size() >= 2 && is_ascii_letter(path[0]) && path[1] == ':')
        replace_all(path, '/', '\\');
    else
        replace_all(path, '\\', '/');

    // The longer prefix is tested first, otherwise "localhost" would stay in the path. Separators
    // are already converted, so a backslashed prefix matches too.
    if (path.starts_with("file://localhost"))
        erase_all(path, "file://localhost");
    else if (path.starts_with("file://"))
        erase_all(path, "file://");

    if (macos && (path.starts_with("Volumes/") || path.starts_with("Users/"))) path.insert(0, 1, '/');
    return path;
}

}  // namespace djv
