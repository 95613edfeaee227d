/*
 * Checks, filters and writes UTF-8 byte by byte. The lead bytes and second-byte ranges are coded
 * twice, in valid_utf8_sequence, which is_valid_utf8 steps through a text with, and in
 * append_valid_utf8, which drop_invalid_utf8 runs over one whole text; a change to one needs the
 * same change in the other. Nothing is kept between calls, so a caller that feeds
 * append_valid_utf8 in pieces must put the bytes it did not take in front of the next piece.
 */
#include "base/utf8.h"

#include <cstdint>
#include <cstring>

namespace djv {

// `i` must be below s.size(), since the lead byte is read without a check.
std::size_t valid_utf8_sequence(std::string_view s, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) return 1;
    std::size_t n;
    // Range of the second byte, narrowed for four lead bytes: E0 and F0 raise `lo` against
    // overlong forms, ED lowers `hi` against surrogates, F4 lowers it against values past
    // U+10FFFF. With E0 the lowest pair is E0 A0, which is U+0800, the first value that needs
    // three bytes.
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF)
        n = 2;
    else if (c == 0xE0) {
        n = 3;
        lo = 0xA0;
    } else if (c == 0xED) {
        n = 3;
        hi = 0x9F;
    } else if (c >= 0xE1 && c <= 0xEF)
        n = 3;
    else if (c == 0xF0) {
        n = 4;
        lo = 0x90;
    } else if (c >= 0xF1 && c <= 0xF3)
        n = 4;
    else if (c == 0xF4) {
        n = 4;
        hi = 0x8F;
    } else
        return 0;
    // Must come before the continuation bytes are read; a sequence cut off by the end gives 0 like
    // a malformed one.
    if (i + n > s.size()) return 0;
    if (b(i + 1) < lo || b(i + 1) > hi) return 0;
    for (std::size_t k = 2; k < n; ++k)
        if (b(i + k) < 0x80 || b(i + k) > 0xBF) return 0;
    return n;
}

bool is_valid_utf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = valid_utf8_sequence(s, i);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

namespace {

// True when none of the 8 bytes at p has its high bit set.
inline bool ascii8(const char* p) {
    std::uint64_t w;
    // memcpy because `p` may have any alignment.
    std::memcpy(&w, p, 8);
    return (w & 0x8080808080808080ull) == 0;
}

}  // namespace

std::size_t append_valid_utf8(std::string& out, std::string_view bytes, bool at_end) {
    const std::size_t n = bytes.size();
    const char* data = bytes.data();
    std::size_t i = 0;
    while (i < n) {
        // Copy the whole ASCII run at once: the common case.
        std::size_t j = i;
        while (j + 8 <= n && ascii8(data + j)) j += 8;
        while (j < n && static_cast<unsigned char>(data[j]) < 0x80) ++j;
        if (j > i) {
            out.append(data + i, j - i);
            i = j;
            if (i == n) break;
        }
        const auto b = static_cast<unsigned char>(data[i]);
        std::size_t len = 0;
        unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        if (b >= 0xC2 && b <= 0xDF)
            len = 2;
        else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            if (b == 0xE0) lo = 0xA0;
            if (b == 0xED) hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;
        }
        if (len == 0) {
            ++i;
            continue;
        }
        // Take the sequence if complete; otherwise drop the bytes that began
        // it (its maximal valid prefix) and go on after them.
        std::size_t k = 1;
        // For E2 82 41 this stops at k = 2: E2 82 is dropped and 41 is looked at afresh, so a
        // broken sequence never swallows the character after it.
        while (k < len && i + k < n) {
            const auto c = static_cast<unsigned char>(data[i + k]);
            const unsigned char l = k == 1 ? lo : 0x80, h = k == 1 ? hi : 0xBF;
            if (c < l || c > h) break;
            ++k;
        }
        if (k < len && i + k == n && !at_end) return i;  // the rest comes with the next piece
        if (k == len) out.append(data + i, len);
        i += k;
    }
    return n;
}

std::string drop_invalid_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    append_valid_utf8(out, bytes, true);
    return out;
}

// The range of `cp` is not checked here. U+20AC takes the three-byte branch: 2, 02 and 2C become
// E2 82 AC.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace djv
