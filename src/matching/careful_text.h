#pragma once
// Folded words: the form in which careful matching compares titles and
// artists. Case and accents are folded, letters of every script are kept,
// punctuation goes; "Y.M.C.A." is one word, "Don't" is "dont", "&" and "+"
// are "and", and a dropped final g ("Believin'") is put back.
// A second form spells every script in plain Latin letters (ICU's
// "Any-Latin; Latin-ASCII", with Russian and Greek spelled as their names
// usually are: "sh" for "ш", "i" for "η"), so that "Кино" meets "Kino".

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace djv {

using Words = std::vector<std::string>;

// Folded words of UTF-8 text (bad bytes break words and are dropped).
Words fold_words(std::string_view text);

// The words of the text spelled in Latin letters, folded the same way.
// Equal to fold_words for text of plain ASCII.
Words latin_words(std::string_view text);

// True when the text holds a byte outside ASCII.
bool has_non_ascii(std::string_view text);

// A hash of a word sequence (order matters), the same for equal sequences.
std::uint64_t hash_words(const Words& words, std::size_t from, std::size_t count);
inline std::uint64_t hash_words(const Words& words) { return hash_words(words, 0, words.size()); }

// Words joined by single spaces.
std::string join_words(const Words& words);

}  // namespace djv
