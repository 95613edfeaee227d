#pragma once
// Reader of the Lexicon SQLite library. It only reads; a failure ends the
// reading of that source silently and keeps what was read.

#include "library/library_sink.h"

#include <cstddef>
#include <string>

namespace djv {

// Lexicon database at `db_path`, opened read-only. Gives the number added.
// Reads the `tracks` table (with or without tempo and key columns), else the
// `Track` table of current Lexicon versions (archived and incoming tracks
// left out). A blob value reads as the text of its bytes. A database locked
// by its owner is waited for up to `busy_wait_ms` in all (the sink ticking)
// before it counts as unreadable; rows read before a failure stay.
std::size_t parse_lexicon(const std::string& db_path, LibrarySink& sink, int busy_wait_ms = 15'000);

// A floating-point column value as text: the shortest form that reads back
// to the same value, always with a fractional part ("128.0", "127.5"),
// switching to exponent form outside 1e-4 .. 1e16 ("1e+16", "1e-05").
std::string lexicon_float_text(double value);

}  // namespace djv
