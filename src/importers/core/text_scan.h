#pragma once
// Small scanning tools for the page readers: they give the same matches as
// the regular expressions that describe the readers, in time linear in the
// page, whatever the page holds.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace djv {

// "The next occurrence at or after x" with the last answer kept: a reader
// that asks with positions that only grow searches the page once in all.
class NextOf {
public:
    NextOf(std::string_view text, std::string_view needle, bool ignore_case = false)
        : text_(text), needle_(needle), ignore_case_(ignore_case) {}
    // npos when there is none.
    std::size_t from(std::size_t x);

private:
    std::size_t find(std::size_t x) const;

    std::string_view text_, needle_;
    bool ignore_case_;
    std::size_t asked_ = 1, answer_ = 0;  // nothing known yet
};

// `needle` at `at` in `text`, ASCII letters compared without case.
bool matches_at_ignoring_case(std::string_view text, std::size_t at, std::string_view needle);

// Every tag of a page ("<", one or more characters other than ">", ">")
// replaced by a line break; the pieces between, stripped of white space at
// both ends and with their HTML character references decoded, in order.
std::vector<std::string> page_text_pieces(std::string_view page);
// The same pieces handed to `take` one at a time, so that a page of a
// million empty lines is never held as a million strings.
void for_each_page_text_piece(std::string_view page, const std::function<void(std::string&&)>& take);

// Every occurrence of `from` in `text` replaced by `to`, left to right.
void replace_all(std::string& text, std::string_view from, std::string_view to);

// The lines without repeats (exact, case-sensitive), each first one kept in
// its place.
std::vector<std::string> distinct_in_order(std::vector<std::string> lines);

}  // namespace djv
