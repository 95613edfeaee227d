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
// True: requests are matched carefully (see matching/careful.h). Absent
// reads as false.
inline constexpr const char* kCarefulMatching = "careful_matching";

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
// Without `add_missing_sources` it holds the stored sources only, as the
// file has them.
std::optional<ordered_json> settings_from_text(std::string_view text, bool add_missing_sources = true);

// Adds each default source that the record's custom_sources lacks at its
// end, in default order.
void add_missing_default_sources(ordered_json& record);

// The file's text for a record: one line, secrets written as empty text.
std::string settings_to_text(const ordered_json& record);

// What a save writes when the file may have changed since this window read
// it (another window saved meanwhile): `current` (the file's record now)
// with this window's own changes laid over it, those being what `mine`
// holds differently from `base` (the record as this window last read or
// saved it). A changed key takes this window's value; a key removed here is
// removed; custom_sources is merged source by source, so that sources added
// or removed in either window all stay added or removed.
ordered_json merge_settings_change(const ordered_json& base, const ordered_json& mine, ordered_json current);

// A text member of the record, empty when missing or not text.
std::string settings_text(const ordered_json& record, const char* key);
// A yes-or-no member of the record: true only when it is the JSON value true.
bool settings_flag(const ordered_json& record, const char* key);

}  // namespace djv
