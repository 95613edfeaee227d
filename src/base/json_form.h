#pragma once
// The one JSON writer of the program: settings file, gig archive and request
// bodies all come out of it in the same form. And its reader, for the files
// the program writes.
//
// One line, ", " between members and elements, ": " after member names,
// every character outside printable ASCII as a lower-case \uXXXX escape
// (surrogate pairs beyond U+FFFF), the slash left alone, integers plain.
//
// Texts are UTF-8, but file names need not be: a byte that is not part of
// valid UTF-8 is written as the lone surrogate U+DC80..U+DCFF that stands
// for it (the "surrogateescape" convention of PEP 383), and read back as
// that byte. Valid text is not touched by this.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace djv {

std::string write_json(const nlohmann::ordered_json& value);

// A JSON text read as nlohmann's parser reads it (member order kept, a
// member name given twice keeps its first place and its last value), with
// two differences: a \udc80..\udcff escape that is not the second half of a
// surrogate pair gives back its byte, and objects with very many members
// are read in time linear in their size.
struct JsonRead {
    std::optional<nlohmann::ordered_json> value;  // nullopt when the text is not JSON
    std::size_t error_byte = 0;                   // where reading stopped, counted from 1 as nlohmann does
};
JsonRead read_json(std::string_view text);

// True when no bracket of a JSON text nests deeper than `max_depth`
// (strings skipped; validity is the parser's business). Reading, copying
// and writing a parsed document each recurse as deep as it nests, so texts
// from outside are checked with this before they are parsed.
bool json_nesting_within(std::string_view text, int max_depth);

}  // namespace djv
