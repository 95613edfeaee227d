#pragma once
// Reader of VirtualDJ's database.xml. It only reads; a failure ends the
// reading of that source silently and keeps what was read.

#include "library/library_sink.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace djv {

// VirtualDJ database text (already read); gives the number added. Bytes that
// are not valid UTF-8 are dropped first.
std::size_t parse_vdj_text(std::string_view text, LibrarySink& sink);
// Reads the file in pieces of a megabyte as it parses it, so that the file
// never sits in memory whole.
std::size_t parse_vdj(const std::string& xml_path, LibrarySink& sink);

// A VirtualDJ tempo attribute as the record's tempo: the decimal number read
// from it (a value between 0 and 5 being a beat period in seconds), rounded
// to the nearest whole number, halves to even. nullopt when the text is no
// finite decimal number; empty text for a period too short for any tempo.
std::optional<std::string> vdj_tempo_text(std::string_view text);

namespace detail {
// parse_vdj_text with the text handed over in pieces of `piece_size` bytes,
// as parse_vdj hands over the pieces of a file: the result must not depend
// on where the pieces end.
std::size_t parse_vdj_pieces(std::string_view text, std::size_t piece_size, LibrarySink& sink);
}  // namespace detail

}  // namespace djv
