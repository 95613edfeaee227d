#include "base/search_key.h"

#include <QChar>
#include <QString>

#include <array>
#include <cstdint>
#include <cstring>

namespace djv {
namespace {

// Removed from every text in this order, one pass each. Plain text, no word
// boundaries: "left" loses its "ft" on purpose (record-pool names hide tags
// inside words, and a lost "ft" costs less than a missed tag).
constexpr std::array<std::string_view, 19> kJunkTags = {
    "_pn",   "-pn",   "(pn)",     "dms",        "promo only",   "po_", "_po",  "ilm_", "clean", "dirty",
    "intro", "outro", "extended", "radio edit", "original mix", "ft",  "feat", "ft.",  "feat."};

// Most file names and request lines are plain ASCII; they take a byte path
// that never touches Qt. Everything else goes through UTF-32 with Qt's
// Unicode tables. Both run the same step templates below, instantiated once
// per character class set.
struct AsciiClasses {
    // Only called after lower-casing, so A-Z cannot occur.
    static bool word(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }
    static bool digit(char c) { return c >= '0' && c <= '9'; }
    static bool space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
};

struct UnicodeClasses {
    static bool word(char32_t c) {
        if (c < 0x80) return AsciiClasses::word(char(c)) || (c >= 'A' && c <= 'Z');
        return QChar::isLetter(c) || QChar::isDigit(c);
    }
    static bool digit(char32_t c) {
        if (c < 0x80) return c >= '0' && c <= '9';
        return QChar::isDigit(c);
    }
    static bool space(char32_t c) { return is_unicode_space(c); }
};

bool is_ascii(std::string_view s) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s.data());
    std::size_t n = s.size(), i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, p + i, 8);
        if (w & 0x8080808080808080ULL) return false;
    }
    for (; i < n; ++i)
        if (p[i] & 0x80) return false;
    return true;
}

void ascii_lower_into(std::string_view in, std::string& out) {
    out.resize(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        out[i] = (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
    }
}

// Decodes UTF-8 with bad bytes as U+FFFD (Qt's decoder decides how many).
std::u32string to_utf32(const QString& s) {
    std::u32string out;
    out.reserve(s.size());
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s[i];
        if (c.isHighSurrogate() && i + 1 < n && s[i + 1].isLowSurrogate()) {
            out.push_back(QChar::surrogateToUcs4(c, s[i + 1]));
            ++i;
        } else {
            out.push_back(c.isSurrogate() ? char32_t(0xFFFD) : char32_t(c.unicode()));
        }
    }
    return out;
}

QString from_utf8(std::string_view text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

std::string to_utf8(std::u32string_view s) {
    const QString q = QString::fromUcs4(s.data(), qsizetype(s.size()));
    const QByteArray b = q.toUtf8();
    return std::string(b.constData(), std::size_t(b.size()));
}

// Removes tokens of `min_d` to `max_d` digits plus a suffix that stand as a
// whole word: the tempo ("128bpm") and musical key ("8a") marks of file
// names. One left-to-right pass; a failed start skips the rest of its word,
// so the pass stays linear whatever the text.
template <class Classes, class Str>
void remove_digit_tokens(Str& s, std::size_t min_d, std::size_t max_d, bool tempo) {
    const std::size_t n = s.size();
    std::size_t w = 0, i = 0;
    bool prev_word = false;  // class of the character before i, as read
    while (i < n) {
        const auto c = s[i];
        if (!prev_word && Classes::digit(c)) {
            std::size_t d = 1;
            while (i + d < n && d <= max_d && Classes::digit(s[i + d])) ++d;
            std::size_t end = 0;
            if (d >= min_d && d <= max_d) {
                const std::size_t j = i + d;
                if (tempo) {
                    if (j + 3 <= n && s[j] == 'b' && s[j + 1] == 'p' && s[j + 2] == 'm') end = j + 3;
                } else if (j < n && (s[j] == 'a' || s[j] == 'b')) {
                    end = j + 1;
                }
                if (end != 0 && end < n && Classes::word(s[end])) end = 0;
            }
            if (end != 0) {
                prev_word = true;  // the token ends in a letter
                i = end;
                continue;
            }
        }
        prev_word = Classes::word(c);
        s[w++] = c;
        ++i;
    }
    s.resize(w);
}

// Deletes every non-overlapping occurrence of `tag` found left to right in
// one pass, compacting in place.
template <class Str, class View>
void remove_all(Str& s, View tag) {
    std::size_t pos = View(s).find(tag);
    if (pos == View::npos) return;
    std::size_t w = pos, r = pos + tag.size();
    for (;;) {
        const std::size_t next = View(s).find(tag, r);
        const std::size_t stop = next == View::npos ? s.size() : next;
        if (w != r)
            std::copy(s.begin() + std::ptrdiff_t(r), s.begin() + std::ptrdiff_t(stop), s.begin() + std::ptrdiff_t(w));
        w += stop - r;
        if (next == View::npos) break;
        r = next + tag.size();
    }
    s.resize(w);
}

const std::array<std::u32string, kJunkTags.size()>& junk_tags_utf32() {
    static const auto tags = [] {
        std::array<std::u32string, kJunkTags.size()> out;
        for (std::size_t i = 0; i < kJunkTags.size(); ++i)
            out[i] = std::u32string(kJunkTags[i].begin(), kJunkTags[i].end());
        return out;
    }();
    return tags;
}

// Steps shared by key and words on lower-cased ASCII text. On return every
// byte outside a-z0-9 is a separator for the last step.
void ascii_steps(std::string& s) {
    remove_digit_tokens<AsciiClasses>(s, 2, 3, true);
    remove_digit_tokens<AsciiClasses>(s, 1, 2, false);
    // Characters only disappear from here on, so a tag with a byte that the
    // text lacks cannot occur in it: skip its pass.
    bool present[128] = {};
    for (char c : s) present[static_cast<unsigned char>(c)] = true;
    for (std::string_view tag : kJunkTags) {
        bool possible = true;
        for (char c : tag) possible = possible && present[static_cast<unsigned char>(c)];
        if (possible) remove_all(s, tag);
    }
}

// The same steps on any text, lower-casing included. Code points outside
// a-z0-9 come back as a space: the last step only tells a-z0-9 from the rest.
std::string general_steps(std::string_view text) {
    std::u32string s = to_utf32(from_utf8(text).toLower());
    remove_digit_tokens<UnicodeClasses>(s, 2, 3, true);
    remove_digit_tokens<UnicodeClasses>(s, 1, 2, false);
    for (const auto& tag : junk_tags_utf32()) remove_all(s, std::u32string_view(tag));
    std::string out(s.size(), ' ');
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char32_t c = s[i];
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) out[i] = char(c);
    }
    return out;
}

bool key_char(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

std::string key_of(std::string_view s) {
    std::string key;
    key.reserve(s.size());
    for (char c : s)
        if (key_char(c)) key.push_back(c);
    return key;
}

// Words are the runs of a-z0-9 of two or more: replacing every other
// character by a space and splitting at whitespace gives exactly these.
void words_of(std::string_view s, std::vector<std::string>& words) {
    words.clear();
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        if (!key_char(s[i])) {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < n && key_char(s[j])) ++j;
        if (j - i > 1) words.emplace_back(s.substr(i, j - i));
        i = j;
    }
}

// The normalised text, by the fast path when it applies.
std::string matching_form(std::string_view text) {
    if (is_ascii(text)) {
        std::string s;
        ascii_lower_into(text, s);
        ascii_steps(s);
        return s;
    }
    return general_steps(text);
}

// Length of the leading numbering run, or 0.
template <class Classes, class Str>
std::size_t numbering_prefix_length(const Str& s) {
    std::size_t i = 0;
    while (i < s.size() && Classes::digit(s[i])) ++i;
    if (i == 0) return 0;
    const std::size_t digits_end = i;
    while (i < s.size() && (s[i] == '.' || s[i] == '-' || Classes::space(s[i]))) ++i;
    return i == digits_end ? 0 : i;
}

}  // namespace

bool is_unicode_space(char32_t c) {
    if (c < 0x80) return AsciiClasses::space(char(c));
    return QChar::isSpace(c);
}

std::size_t utf8_length(std::string_view text) {
    if (is_ascii(text)) return text.size();
    return to_utf32(from_utf8(text)).size();
}

std::string trim_unicode_space(std::string_view text) {
    if (is_ascii(text)) {
        std::size_t b = 0, e = text.size();
        while (b < e && AsciiClasses::space(text[b])) ++b;
        while (e > b && AsciiClasses::space(text[e - 1])) --e;
        return std::string(text.substr(b, e - b));
    }
    const std::u32string s = to_utf32(from_utf8(text));
    std::size_t b = 0, e = s.size();
    while (b < e && is_unicode_space(s[b])) ++b;
    while (e > b && is_unicode_space(s[e - 1])) --e;
    return to_utf8(std::u32string_view(s).substr(b, e - b));
}

std::string unicode_lower(std::string_view text) {
    if (is_ascii(text)) {
        std::string out;
        ascii_lower_into(text, out);
        return out;
    }
    return detail::unicode_lower_general(text);
}

std::string clean_search_key(std::string_view text) { return key_of(matching_form(text)); }

std::vector<std::string> get_clean_words(std::string_view text) {
    std::vector<std::string> words;
    words_of(matching_form(text), words);
    return words;
}

void clean_search_key_and_words(std::string_view text, std::string& key, std::vector<std::string>& words) {
    const std::string form = matching_form(text);
    key = key_of(form);
    words_of(form, words);
}

std::string strip_numbering_prefix(std::string_view text) {
    if (is_ascii(text)) {
        return std::string(text.substr(numbering_prefix_length<AsciiClasses>(text)));
    }
    return detail::strip_numbering_prefix_general(text);
}

namespace detail {

std::string unicode_lower_general(std::string_view text) {
    const QByteArray b = from_utf8(text).toLower().toUtf8();
    return std::string(b.constData(), std::size_t(b.size()));
}

std::string clean_search_key_general(std::string_view text) { return key_of(general_steps(text)); }

std::vector<std::string> get_clean_words_general(std::string_view text) {
    std::vector<std::string> words;
    words_of(general_steps(text), words);
    return words;
}

std::string strip_numbering_prefix_general(std::string_view text) {
    const std::u32string s = to_utf32(from_utf8(text));
    const std::size_t cut = numbering_prefix_length<UnicodeClasses>(s);
    return to_utf8(std::u32string_view(s).substr(cut));
}

}  // namespace detail
}  // namespace djv
