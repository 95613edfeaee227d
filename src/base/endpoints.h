#pragma once
// Every remote address the program talks to or opens, with its real default.
// Tests point a field at 127.0.0.1 instead.

#include <string>

namespace djv {

struct Endpoints {
    std::string dj_intelligence_home = "https://www.djintelligence.com/";
    // TuneMyMusic's web site; its home page is "home" below it.
    std::string tunemymusic_site = "https://www.tunemymusic.com/";
    // TuneMyMusic's share service, which answers "/api/share/{share_id}".
    std::string tunemymusic_share_api = "https://api.tunemymusic.com";
    // Apple Music's web domain: its playlist pages carry a JSON-LD track list.
    std::string apple_music_domain = "music.apple.com";
    // Spotify's accounts service ("/authorize", "/api/token") and Web API.
    std::string spotify_accounts = "https://accounts.spotify.com";
    std::string spotify_api = "https://api.spotify.com";
    // Spotify's developer site, shown to the DJ (never fetched), without a
    // scheme; the dashboard is its "/dashboard".
    std::string spotify_developer_site = "developer.spotify.com";
};

}  // namespace djv
