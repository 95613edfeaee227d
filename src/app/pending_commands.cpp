// Commands that are wired to the window already and whose work arrives with
// Spotify. Until then each one leaves everything as it is.

#include "app/dj_vantorel.h"

namespace djv {

// The Spotify playlist reader reached from the request box.
void DJVantorel::fetch_spotify_playlist_from_url(const std::string&) {}

// Spotify.
void DJVantorel::export_direct_spotify() {}

}  // namespace djv
