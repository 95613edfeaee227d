#pragma once
// The files the DJ's other programs keep their own collections in. The
// playlist writers write a whole new file for the DJ to import, never into
// one of these: replacing a collection while its program uses it (or at
// all) would lose the DJ's cues, grids and crates.

#include <optional>
#include <string>

namespace djv {

// The program whose own collection or database `path` names, or nullopt:
// Traktor's collection.nml in its "Traktor ..." folder, rekordbox's
// master.db and datafile.edb, Mixxx's mixxxdb.sqlite, VirtualDJ's
// database.xml in a VirtualDJ folder (and its older "VirtualDJ ... Database
// ....xml"), the Music and iTunes library files, Lexicon's, Engine DJ's m.db
// and Serato's "database V2". Judged by names, in any letter case (the Mac
// and Windows file systems ignore it), wherever the folder lies: these
// programs keep them on external drives and in moved documents folders too.
// A link is followed, so that a link to a collection counts as one.
std::optional<std::string> dj_software_collection_owner(const std::string& path);

inline bool is_dj_software_collection(const std::string& path) {
    return dj_software_collection_owner(path).has_value();
}

}  // namespace djv
