#pragma once
// The one JSON writer of the program: settings file, gig archive and request
// bodies all come out of it in the same form.
//
// One line, ", " between members and elements, ": " after member names,
// every character outside printable ASCII as a lower-case \uXXXX escape
// (surrogate pairs beyond U+FFFF), the slash left alone, integers plain.

#include <nlohmann/json.hpp>
#include <string>

namespace djv {

std::string write_json(const nlohmann::ordered_json& value);

}  // namespace djv
