#pragma once
// The settings record and its file form. File I/O and the credential store
// are the application's business; this is the part that is a function of
// its inputs.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace djv {

using ordered_json = nlohmann::ordered_json;

inline constexpr const char* kSpotifyClientId = "spotify_client_id";
inline constexpr const char* kSpotifyClientSecret = "spotify_client_secret";
inline constexpr const char* kSpotifyRefreshToken = "spotify_refresh_token";
inline constexpr const char* kCustomSources = "custom_sources";

inline constexpr const char* kSettingsFileName = ".tarvello_settings.json";

// The two secrets that live in the credential store, never in the file.
inline constexpr const char* kSecretKeys[] = {kSpotifyClientSecret, kSpotifyRefreshToken};

// The online search sources offered out of the box, in their order.
const std::vector<std::pair<std::string, std::string>>& default_sources();

// Three empty Spotify keys and a fresh map of the default sources.
ordered_json default_settings();

// The record that a settings file's text gives, before the secrets are
// looked at: nullopt when the text is not a JSON object or its
// custom_sources is not an object (the caller then uses the defaults).
std::optional<ordered_json> settings_from_text(std::string_view text);

// The file's text for a record: one line, secrets written as empty text.
std::string settings_to_text(const ordered_json& record);

// A text member of the record, empty when missing or not text.
std::string settings_text(const ordered_json& record, const char* key);

}  // namespace djv
