#pragma once
// The normal forms on which every match is made: the compact search key
// (a-z0-9 only), the clean word list, and the numbering-prefix strip.
// Input and output are UTF-8. Invalid UTF-8 never throws: bad bytes read as
// U+FFFD (which is not a letter, digit or space of the key alphabet).

#include <string>
#include <string_view>
#include <vector>

namespace djv {

// Unicode full lower-case mapping ("İ" -> "i" + U+0307).
std::string unicode_lower(std::string_view text);

std::string clean_search_key(std::string_view text);
std::vector<std::string> get_clean_words(std::string_view text);
// Removes a leading run of digits followed by ".", "-" or whitespace.
// Does not lower-case.
std::string strip_numbering_prefix(std::string_view text);

// Key and word list of one text in one go (ranking needs both of the same
// text; this spares the second normalisation).
void clean_search_key_and_words(std::string_view text, std::string& key, std::vector<std::string>& words);

// Number of characters (code points) of UTF-8 text; a bad byte counts as one.
std::size_t utf8_length(std::string_view text);

// True for a Unicode whitespace character given as a code point.
bool is_unicode_space(char32_t c);

// Removes Unicode whitespace at both ends.
std::string trim_unicode_space(std::string_view text);

namespace detail {
// The general Unicode implementations, which the functions above bypass for
// pure-ASCII text with a hand-written byte path. Exposed so that tests can
// hold both paths to the same results.
std::string unicode_lower_general(std::string_view text);
std::string clean_search_key_general(std::string_view text);
std::vector<std::string> get_clean_words_general(std::string_view text);
std::string strip_numbering_prefix_general(std::string_view text);
}  // namespace detail

}  // namespace djv
