#pragma once
// A small gig for the playlist writers: names that are not ASCII, "&" and
// both quotes in titles, a Windows drive, a Mac home and a Mac external
// drive, a track without tempo or key, sizes and lengths known and not.

#include "outputs/core/dj_playlist.h"

#include <vector>

namespace djv::test {

inline std::vector<PlaylistTrack> sample_playlist() {
    return {
        {"C:\\Música\\Beyoncé - Halo.mp3", "Beyoncé", "Halo", "80", "Ebm", 5120000, 261},
        {"/Users/dj/Music/Rock & Roll/AC_DC - T.N.T..mp3", "AC/DC", "T.N.T. \"Live\" & 'Loud' <Edit>", "126.5", "8A",
         std::nullopt, std::nullopt},
        {"/Volumes/USB Stick/Sigur Rós/Hoppípolla.flac", "Sigur Rós", "Hoppípolla", "", "", 33000000, 270},
    };
}

}  // namespace djv::test
