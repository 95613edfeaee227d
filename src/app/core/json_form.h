#pragma once
// The one JSON writer of the program: settings file, gig archive and request
// bodies all come out of it in the same form.
//
// One line, ", " between members and elements, ": " after member names,
// every character outside printable ASCII as a lower-case \uXXXX escape
// (surrogate pairs beyond U+FFFF), the slash left alone, integers plain.

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace djv {

std::string write_json(const nlohmann::ordered_json& value);

// True when no bracket of a JSON text nests deeper than `max_depth`
// (strings skipped; validity is the parser's business). Reading, copying
// and writing a parsed document each recurse as deep as it nests, so texts
// from outside are checked with this before they are parsed.
bool json_nesting_within(std::string_view text, int max_depth);

}  // namespace djv
