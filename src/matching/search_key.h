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

}  // namespace djv
