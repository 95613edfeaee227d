#pragma once
// Spotify: the DJ's app credentials and tokens, a client's playlist into the
// tracklist, and the tracklist into a new playlist of the DJ's account.

#include "app/flow_service.h"

#include <cstddef>
#include <optional>
#include <string>

namespace djv {

struct SpotifyTokenFailure;

class SpotifyFlow : public FlowService {
    Q_OBJECT

public:
    using FlowService::FlowService;

    bool ensure_spotify_credentials();
    std::optional<std::string> get_spotify_client_credentials_token(SpotifyTokenFailure* failure = nullptr);
    std::optional<std::string> get_spotify_token(const std::string& client_id, const std::string& client_secret,
                                                 SpotifyTokenFailure* failure = nullptr);
    // True when the playlist was read to its end.
    bool fetch_spotify_playlist_from_url(const std::string& url);
    void export_direct_spotify();

signals:
    // The tracklist went into a new playlist of the DJ's account: how many
    // of its tracks Spotify found.
    void exported(std::size_t tracks);
};

}  // namespace djv
