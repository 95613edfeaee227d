#include "base/html_decode.h"

#include "base/html_entities_table.h"
#include "base/utf8.h"

#include <algorithm>
#include <cstdint>

namespace djv {
namespace {

bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool is_hex_digit(unsigned char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int hex_value(unsigned char c) {
    if (is_digit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

// Numeric references to 0x80..0x9F are read the way old pages meant them:
// as Windows-1252. The five holes of that code page keep their C1 value.
constexpr char32_t kC1Replacements[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr char32_t kReplacement = 0xFFFD;
constexpr std::uint32_t kBeyondUnicode = 0x110000;

// `pos` is just after "&#". Returns how many bytes from `pos` belong to the
// reference, or 0 when the text there is not a numeric reference.
std::size_t decode_numeric(std::string_view text, std::size_t pos, std::string& out) {
    std::size_t i = pos;
    const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
    if (hex) ++i;
    const std::size_t digits_start = i;
    std::uint32_t value = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (hex ? !is_hex_digit(c) : !is_digit(c)) break;
        // Saturate instead of overflowing: any value past Unicode is
        // replaced the same way however long the digit run is.
        if (value < kBeyondUnicode) value = value * (hex ? 16 : 10) + (hex ? hex_value(c) : c - '0');
        ++i;
    }
    if (i == digits_start) return 0;
    if (i < text.size() && text[i] == ';') ++i;

    char32_t cp;
    if (value == 0 || value >= kBeyondUnicode || (value >= 0xD800 && value <= 0xDFFF))
        cp = kReplacement;
    else if (value >= 0x80 && value <= 0x9F)
        cp = kC1Replacements[value - 0x80];
    else
        cp = value;  // noncharacters and other controls stay what they name
    append_utf8(out, cp);
    return i - pos;
}

// `pos` is just after "&". Finds the longest table name that the text starts
// with, narrowing the sorted table one character at a time, so the work per
// "&" is bounded by the longest name whatever follows.
std::size_t decode_named(std::string_view text, std::size_t pos, std::string& out) {
    const HtmlEntity* first = kHtmlEntities;
    const HtmlEntity* last = kHtmlEntities + kHtmlEntityCount;
    const HtmlEntity* best = nullptr;
    for (std::size_t k = 0;; ++k) {
        // Every row left in [first, last) starts with the k characters read
        // so far; a row of exactly that length sorts first.
        if (first != last && first->name.size() == k) {
            best = first;
            ++first;
        }
        if (first == last || pos + k >= text.size() || k >= kHtmlEntityMaxNameLength) break;
        const auto c = static_cast<unsigned char>(text[pos + k]);
        first = std::partition_point(first, last,
                                     [&](const HtmlEntity& e) { return static_cast<unsigned char>(e.name[k]) < c; });
        last = std::partition_point(first, last,
                                    [&](const HtmlEntity& e) { return static_cast<unsigned char>(e.name[k]) == c; });
    }
    if (!best) return 0;
    out += best->utf8;
    return best->name.size();
}

}  // namespace

std::string decode_html_references(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t amp = text.find('&', i);
        if (amp == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, amp - i));
        const std::size_t after = amp + 1;
        std::size_t used = 0;
        if (after < text.size() && text[after] == '#') used = decode_numeric(text, after + 1, out);
        if (used > 0) {
            i = after + 1 + used;
            continue;
        }
        if (after < text.size() && text[after] != '#') used = decode_named(text, after, out);
        if (used > 0) {
            i = after + used;
        } else {
            // Not a reference: the "&" stays and scanning resumes right after
            // it, so a following "&" still gets its chance.
            out += '&';
            i = after;
        }
    }
    return out;
}

}  // namespace djv
