#pragma once
// The DJ's other programs as library sources, taken together: which one a
// file belongs to, reading it with its own reader, and where each keeps its
// library when it keeps it in a usual place.

#include "library/library_sink.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace djv {

enum class OtherLibrary { rekordbox, traktor, mixxx, music };

// Every kind, in the order the DJ is told about them.
inline constexpr OtherLibrary kOtherLibraries[] = {OtherLibrary::rekordbox, OtherLibrary::traktor, OtherLibrary::mixxx,
                                                   OtherLibrary::music};

// The program's own name, as the DJ knows it: "rekordbox", "Traktor",
// "Mixxx", "Music / iTunes".
const char* other_library_name(OtherLibrary kind);

// Which library the start of a file (its first kilobytes) is: a SQLite
// database is Mixxx's; an XML document by its root element (DJ_PLAYLISTS
// for rekordbox, NML for Traktor, plist for Music). nullopt for anything
// else, so that a file picked by mistake is refused rather than misread.
std::optional<OtherLibrary> other_library_kind(std::string_view head);
// The same for a file on disk: nullopt too when it is no regular file or
// cannot be read, and for a SQLite database without Mixxx's tables.
std::optional<OtherLibrary> other_library_kind_of_file(const std::string& path);

// Reads the file with the reader of its kind; gives the number of records
// added.
std::size_t read_other_library(OtherLibrary kind, const std::string& path, LibrarySink& sink);

// Where each program keeps its library when it has a usual place, the
// first that is there: Traktor's newest collection.nml below `documents`,
// Mixxx's database, the Music library XML below `music`. rekordbox has none
// (the DJ exports its collection where they like). `local_app_data` is
// Windows' %LOCALAPPDATA% (empty elsewhere).
struct OtherLibraryPlace {
    OtherLibrary kind;
    std::string path;
};
std::vector<OtherLibraryPlace> other_library_places(const std::string& home, const std::string& documents,
                                                    const std::string& music, const std::string& local_app_data = {});

}  // namespace djv
