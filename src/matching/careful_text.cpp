/*
 * Turns text into lists of plain words, so that two spellings of one title come out equal, and
 * hashes or joins such lists. Pure ASCII text is lowercased byte by byte, while anything else goes
 * through ICU for case folding and decomposition, optionally after a rewrite into Latin letters.
 * Both paths end in the same tokenizer, which expects text that is already folded and applies the
 * spelling rules word by word. The only state kept between calls is one transliterator per thread.
 */
#include "matching/careful_text.h"

#include "base/utf8.h"

#include <unicode/normalizer2.h>
#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <memory>

namespace djv {
namespace {

// ASCII is settled by plain comparisons; ICU is asked only about other characters, so letters of
// any script count as part of a word.
bool is_word_char(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
    return u_isalnum(UChar32(c)) || u_hasBinaryProperty(UChar32(c), UCHAR_ALPHABETIC);
}

bool is_apostrophe(char32_t c) {
    return c == U'\'' || c == U'\u2019' || c == U'\u02BC' || c == U'`' || c == U'\u00B4' || c == U'\u2018';
}

// A dropped final g ("lovin'", "believin") is put back, on both sides of
// every comparison, so the two spellings meet.
void restore_final_g(std::string& word) {
    // The minimum of five letters leaves short words such as "rain" alone. A word that really ends
    // in "in" changes too ("cabin" becomes "cabing"), which is harmless only while both sides of a
    // comparison pass through here.
    if (word.size() >= 5 && word.compare(word.size() - 2, 2, "in") == 0) word += 'g';
}

// Writes a word as its plain form: number words as digits ("Seven Rings"
// and "7 Rings"), and the spellings of speech ("Wanna", "Gonna", "U", "Ur")
// as what they stand for, so both ways of writing a title meet.
void spoken_forms(std::string& word, Words& out) {
    static const std::array<std::pair<std::string_view, std::string_view>, 21> kNumbers = {
        {{"zero", "0"},     {"one", "1"},      {"two", "2"},        {"three", "3"},     {"four", "4"},
         {"five", "5"},     {"six", "6"},      {"seven", "7"},      {"eight", "8"},     {"nine", "9"},
         {"ten", "10"},     {"eleven", "11"},  {"twelve", "12"},    {"thirteen", "13"}, {"fourteen", "14"},
         {"fifteen", "15"}, {"sixteen", "16"}, {"seventeen", "17"}, {"eighteen", "18"}, {"nineteen", "19"},
         {"twenty", "20"}}};
    for (const auto& [name, digits] : kNumbers)
        if (word == name) {
            out.emplace_back(digits);
            return;
        }
    static const std::array<std::pair<std::string_view, std::string_view>, 8> kSpoken = {{{"wanna", "want to"},
                                                                                          {"gonna", "going to"},
                                                                                          {"gotta", "got to"},
                                                                                          {"u", "you"},
                                                                                          {"ur", "your"},
                                                                                          {"luv", "love"},
                                                                                          {"tha", "the"},
                                                                                          {"ya", "you"}}};
    for (const auto& [spoken, plain] : kSpoken)
        if (word == spoken) {
            // An entry may stand for two words, and they must go out separately so that "wanna"
            // gives the same list as "want to". Only one space is looked for, so a three-word form
            // would need more code.
            const std::size_t space = plain.find(' ');
            if (space == std::string_view::npos) {
                out.emplace_back(plain);
            } else {
                out.emplace_back(plain.substr(0, space));
                out.emplace_back(plain.substr(space + 1));
            }
            return;
        }
    // The word is moved out, so the caller must clear it before using it again.
    out.push_back(std::move(word));
}

// Splits code points (already folded) into words.
Words tokenize(const std::u32string& s) {
    Words words;
    std::string word;
    std::size_t word_chars = 0;
    bool initials = false;
    auto finish = [&]() {
        if (!word.empty()) {
            // "9PM" and "9 PM": a number glued to a word is two words (but
            // not a tempo, a Camelot key or an ordinal: "128bpm", "8a", "21st").
            std::size_t digits = 0;
            while (digits < word.size() && word[digits] >= '0' && word[digits] <= '9') ++digits;
            const std::string_view rest = std::string_view(word).substr(digits);
            // "9pm" has the digits "9" and the rest "pm", so it becomes two words. "8a" stays
            // whole because its rest is a single letter, and "128bpm" because its rest is on the
            // exception list.
            if (digits > 0 && rest.size() >= 2 &&
                std::all_of(rest.begin(), rest.end(), [](char c) { return c >= 'a' && c <= 'z'; }) && rest != "bpm" &&
                rest != "th" && rest != "st" && rest != "nd" && rest != "rd" && rest != "s") {
                words.push_back(word.substr(0, digits));
                word.erase(0, digits);
            }
            restore_final_g(word);
            spoken_forms(word, words);
        }
        word.clear();
        word_chars = 0;
        initials = false;
    };
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char32_t c = s[i];
        if (is_word_char(c)) {
            append_utf8(word, c);
            ++word_chars;
            continue;
        }
        // Skipping the sign without ending the word makes "don't" into "dont" and lets "lovin'"
        // reach the final g rule as "lovin". With no word begun, the sign falls through and acts
        // as a separator.
        if (is_apostrophe(c) && !word.empty()) continue;
        // Letters written as signs inside a name: "Ke$ha", "P!nk".
        const bool letter_next = i + 1 < s.size() && is_word_char(s[i + 1]);
        if (c == U'$' && (!word.empty() || letter_next)) {
            word += 's';
            ++word_chars;
            continue;
        }
        // Letters are needed on both sides, so the mark in "Help! Me" still ends a word while
        // "p!nk" becomes "pink".
        if (c == U'!' && !word.empty() && letter_next) {
            word += 'i';
            ++word_chars;
            continue;
        }
        // The character after the next one must not be a word character, which proves that the
        // next letter stands alone. "y.m.c.a." thus becomes "ymca", but "a-ha" splits into "a" and
        // "ha". The flag carries the run on once the word holds more than one letter.
        if ((c == U'.' || c == U'-') && (word_chars == 1 || initials) && i + 1 < s.size() && is_word_char(s[i + 1]) &&
            (i + 2 >= s.size() || !is_word_char(s[i + 2]))) {
            // "Y.M.C.A.", "L-O-V-E": single letters glued by dots or hyphens.
            initials = true;
            continue;
        }
        finish();
        // The sign ends the word before it and then adds its own, so "r&b" gives "r", "and", "b".
        if (c == U'&' || c == U'+') words.emplace_back("and");
    }
    finish();
    return words;
}

// Each byte is taken as one code point, which is right only for ASCII, so callers test with
// has_non_ascii first.
std::u32string ascii_lower32(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (char ch : text) {
        char32_t c = static_cast<unsigned char>(ch);
        if (c >= 'A' && c <= 'Z') c += 32;
        out += c;
    }
    return out;
}

// Case folded, decomposed, without combining marks.
std::u32string fold_code_points(std::string_view text) {
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    u.foldCase();
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFKDInstance(status);
    icu::UnicodeString decomposed;
    if (U_SUCCESS(status)) {
        // Decomposition splits an accented letter into its base and a combining mark, which the
        // loop below drops: "é" leaves "e". If ICU fails, the text goes on merely case folded, and
        // accents then remain.
        decomposed = nfd->normalize(u, status);
        if (U_FAILURE(status)) decomposed = u;
    } else {
        decomposed = u;
    }
    std::u32string out;
    out.reserve(std::size_t(decomposed.length()));
    for (int32_t i = 0; i < decomposed.length();) {
        const UChar32 c = decomposed.char32At(i);
        // A character outside the basic plane takes two UTF-16 units, so the step depends on the
        // character.
        i += U16_LENGTH(c);
        if (u_charType(c) == U_NON_SPACING_MARK) continue;
        out += char32_t(c);
    }
    return out;
}

icu::Transliterator* to_latin() {
    // One transliterator a thread: an instance is not safe to share, and
    // making one costs far more than using it.
    thread_local std::unique_ptr<icu::Transliterator> instance = [] {
        // The steps of the identifier run from left to right, so Russian and Greek get their own
        // rules before the general one sees what remains. On failure the null pointer is kept for
        // the life of the thread, and callers must check for it.
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Transliterator> t(icu::Transliterator::createInstance(
            icu::UnicodeString::fromUTF8("Russian-Latin/BGN; Greek-Latin/UNGEGN; Any-Latin; Latin-ASCII"),
            UTRANS_FORWARD, status));
        if (U_FAILURE(status)) t.reset();
        return t;
    }();
    return instance.get();
}

}  // namespace

bool has_non_ascii(std::string_view text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    return false;
}

Words fold_words(std::string_view text) {
    // A shortcut only: decomposition leaves ASCII unchanged, so both branches would give the same
    // words.
    if (!has_non_ascii(text)) return tokenize(ascii_lower32(text));
    return tokenize(fold_code_points(text));
}

Words latin_words(std::string_view text) {
    if (!has_non_ascii(text)) return tokenize(ascii_lower32(text));
    icu::Transliterator* t = to_latin();
    if (!t) return fold_words(text);
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    t->transliterate(u);
    std::string latin;
    u.toUTF8String(latin);
    // Transliterated text can still hold capitals and marks, so it is folded afterwards, as the
    // tokenizer requires.
    return tokenize(fold_code_points(latin));
}

std::uint64_t hash_words(const Words& words, std::size_t from, std::size_t count) {
    // FNV-1a over the words with a separator byte that no word holds.
    std::uint64_t h = 1469598103934665603ULL;
    // A range that runs past the end is cut short, and an empty one returns the starting value.
    for (std::size_t i = from; i < from + count && i < words.size(); ++i) {
        for (unsigned char c : words[i]) {
            h ^= c;
            h *= 1099511628211ULL;
        }
        // Without the separator, "ab", "c" and "a", "bc" would hash alike. The byte 0xFF does not
        // occur in UTF-8.
        h ^= 0xFF;
        h *= 1099511628211ULL;
    }
    return h;
}

std::string join_words(const Words& words) {
    std::string out;
    for (const std::string& w : words) {
        if (!out.empty()) out += ' ';
        out += w;
    }
    return out;
}

}  // namespace djv
