#pragma once
// The one JSON writer of the program: settings file, gig archive and request
// bodies all come out of it in the same form. And its reader, for the files
// the program writes.
//
// One line, ", " between members and elements, ": " after member names,
// every character outside printable ASCII as a lower-case \uXXXX escape
// (surrogate pairs beyond U+FFFF), the slash left alone, integers plain.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace djv {

std::string write_json(const nlohmann::ordered_json& value);

// A JSON text read as nlohmann's parser reads it (member order kept, a
// member name given twice keeps its first place and its last value), but
// in time linear in its size however many members an object has.
struct JsonRead {
    std::optional<nlohmann::ordered_json> value;  // nullopt when the text is not JSON
    std::size_t error_byte = 0;  // where reading stopped, counted from 1 as nlohmann does
};
JsonRead read_json(std::string_view text);

// True when no bracket of a JSON text nests deeper than `max_depth`
// (strings skipped; validity is the parser's business). Reading, copying
// and writing a parsed document each recurse as deep as it nests, so texts
// from outside are checked with this before they are parsed.
bool json_nesting_within(std::string_view text, int max_depth);

}  // namespace djv
