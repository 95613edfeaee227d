#pragma once
// Checking UTF-8 in files from outside, by the strict rules: no overlong
// forms, no encoded surrogates, nothing beyond U+10FFFF.

#include <cstddef>
#include <string>
#include <string_view>

namespace djv {

// Length of the valid UTF-8 sequence that begins at `i`, or 0 when the byte
// there does not begin one.
std::size_t valid_utf8_sequence(std::string_view s, std::size_t i);

bool is_valid_utf8(std::string_view s);

// The text with every byte that is not part of a valid sequence dropped.
std::string drop_invalid_utf8(std::string_view bytes);

// Appends the bytes of `bytes` that form valid UTF-8 to `out`. Without
// `at_end`, a sequence cut off by the end of `bytes` that is valid so far is
// left for the next piece: gives how many bytes were taken.
std::size_t append_valid_utf8(std::string& out, std::string_view bytes, bool at_end);

// Appends the UTF-8 form of one code point (at most U+10FFFF).
void append_utf8(std::string& out, char32_t code_point);

}  // namespace djv
