#pragma once
// A reader of the DJ's other software under test: a library of its own to
// fill, and the paths it knows.

#include "library/library_sink.h"

#include <cstddef>
#include <string>

namespace djv::test {

// `Parse` is the reader: parse_..._text(text, sink) or parse_...(path, sink).
template <auto Parse>
struct ReaderUnderTest {
    Library database;
    PathSet seen;
    LibrarySink sink{database, seen, {}};
    template <class Input>
    std::size_t read(const Input& input) {
        return Parse(input, sink);
    }
};

// Built in steps: GCC 12 warns falsely (-Wrestrict) about short literals
// concatenated into strings.
inline std::string numbered(const char* before, std::size_t n, const char* after) {
    std::string text = before;
    text.append(std::to_string(n)).append(after);
    return text;
}

}  // namespace djv::test
