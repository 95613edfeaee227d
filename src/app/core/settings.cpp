#include "app/core/settings.h"

#include "app/core/json_form.h"

namespace djv {

namespace {
constexpr int kSettingsMaxDepth = 512;
}

const std::vector<std::pair<std::string, std::string>>& default_sources() {
    // The public web site of each service; the only place these hosts live.
    static const std::vector<std::pair<std::string, std::string>> sources = {
        {"YouTube", "https://www.youtube.com/results?search_query={q}"},
        {"SoundCloud", "https://soundcloud.com/search?q={q}"},
        {"Apple Music", "https://music.apple.com/us/search?term={q}"},
        {"Beatport", "https://www.beatport.com/search?q={q}"},
        {"Bandcamp", "https://bandcamp.com/search?q={q}"},
        {"Amazon Music", "https://music.amazon.com/search/{q}"},
        {"Direct Music Service", "https://www.directmusicservice.com/browse"},
        {"MP3 Millions", "https://www.mp3millions.com/search?q={q}"},
        {"Google", "https://www.google.com/search?q={q}"},
    };
    return sources;
}

ordered_json default_settings() {
    ordered_json record = ordered_json::object();
    record[kSpotifyClientId] = "";
    record[kSpotifyClientSecret] = "";
    record[kSpotifyRefreshToken] = "";
    ordered_json sources = ordered_json::object();
    for (const auto& [name, tmpl] : default_sources()) sources[name] = tmpl;
    record[kCustomSources] = std::move(sources);
    return record;
}

std::optional<ordered_json> settings_from_text(std::string_view text) {
    // A settings record is a few levels deep; anything far deeper is not one.
    if (!json_nesting_within(text, kSettingsMaxDepth)) return std::nullopt;
    ordered_json stored = ordered_json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (stored.is_discarded() || !stored.is_object()) return std::nullopt;

    auto sources = stored.find(kCustomSources);
    if (sources != stored.end()) {
        if (!sources->is_object()) return std::nullopt;
        // Defaults the DJ does not have (any more) come back at the end;
        // stored sources keep their order and their templates.
        for (const auto& [name, tmpl] : default_sources()) {
            if (!sources->contains(name)) (*sources)[name] = tmpl;
        }
    }

    ordered_json record = default_settings();
    for (auto it = stored.begin(); it != stored.end(); ++it) record[it.key()] = it.value();
    return record;
}

std::string settings_to_text(const ordered_json& record) {
    ordered_json out = record;
    for (const char* key : kSecretKeys) out[key] = "";
    return write_json(out);
}

std::string settings_text(const ordered_json& record, const char* key) {
    if (!record.is_object()) return {};
    auto it = record.find(key);
    if (it == record.end() || !it->is_string()) return {};
    return it->get<std::string>();
}

}  // namespace djv
