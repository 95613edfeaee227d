#include "base/settings.h"

#include "base/json_form.h"

#include <algorithm>
#include <cstddef>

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

void add_missing_default_sources(ordered_json& record) {
    auto sources = record.find(kCustomSources);
    if (sources == record.end() || !sources->is_object()) return;
    for (const auto& [name, tmpl] : default_sources()) {
        if (!sources->contains(name)) (*sources)[name] = tmpl;
    }
}

std::optional<ordered_json> settings_from_text(std::string_view text, bool add_missing_sources) {
    // A settings record is a few levels deep; anything far deeper is not one.
    if (!json_nesting_within(text, kSettingsMaxDepth)) return std::nullopt;
    JsonRead read = read_json(text);
    if (!read.value || !read.value->is_object()) return std::nullopt;
    ordered_json& stored = *read.value;

    auto sources = stored.find(kCustomSources);
    if (sources != stored.end()) {
        if (!sources->is_object()) return std::nullopt;
        // Defaults the DJ does not have (any more) come back at the end;
        // stored sources keep their order and their templates.
        if (add_missing_sources) {
            for (const auto& [name, tmpl] : default_sources()) {
                if (!sources->contains(name)) (*sources)[name] = tmpl;
            }
        }
    }

    // Stored values take the place of the defaults' own members and any
    // other member follows in stored order. The ordered map looks a name up
    // by walking it, so only the defaults' few members are searched, and
    // the others (unique already) are appended; stored values are moved,
    // not copied, since a long list of sources makes them large.
    ordered_json record = default_settings();
    auto& members = static_cast<ordered_json::object_t::Container&>(record.get_ref<ordered_json::object_t&>());
    const std::size_t default_count = members.size();
    for (auto it = stored.begin(); it != stored.end(); ++it) {
        const auto defaults_end = members.begin() + static_cast<std::ptrdiff_t>(default_count);
        const auto known =
            std::find_if(members.begin(), defaults_end, [&](const auto& member) { return member.first == it.key(); });
        if (known != defaults_end)
            known->second = std::move(it.value());
        else
            members.emplace_back(it.key(), std::move(it.value()));
    }
    return record;
}

std::string settings_to_text(const ordered_json& record) {
    ordered_json out = record;
    for (const char* key : kSecretKeys) out[key] = "";
    return write_json(out);
}

ordered_json merge_settings_change(const ordered_json& base, const ordered_json& mine, ordered_json current) {
    if (!mine.is_object()) return current;
    if (!current.is_object()) current = ordered_json::object();
    static const ordered_json kNone = ordered_json::object();
    const auto in_base = [&](const std::string& key) -> const ordered_json* {
        if (!base.is_object()) return nullptr;
        const auto it = base.find(key);
        return it == base.end() ? nullptr : &*it;
    };
    for (auto it = mine.begin(); it != mine.end(); ++it) {
        const std::string& key = it.key();
        const ordered_json* before = in_base(key);
        const auto now = current.find(key);
        if (key == kCustomSources && it->is_object() && now != current.end() && now->is_object()) {
            const ordered_json& old_sources = before && before->is_object() ? *before : kNone;
            for (auto source = it->begin(); source != it->end(); ++source) {
                const auto was = old_sources.find(source.key());
                if (was == old_sources.end() || *was != *source) (*now)[source.key()] = *source;
            }
            for (auto source = old_sources.begin(); source != old_sources.end(); ++source) {
                if (!it->contains(source.key())) now->erase(source.key());
            }
            continue;
        }
        if (!before || *before != *it) current[key] = *it;
    }
    if (base.is_object()) {
        for (auto it = base.begin(); it != base.end(); ++it) {
            if (!mine.contains(it.key())) current.erase(it.key());
        }
    }
    return current;
}

std::string settings_text(const ordered_json& record, const char* key) {
    if (!record.is_object()) return {};
    auto it = record.find(key);
    if (it == record.end() || !it->is_string()) return {};
    return it->get<std::string>();
}

bool settings_flag(const ordered_json& record, const char* key) {
    if (!record.is_object()) return false;
    auto it = record.find(key);
    return it != record.end() && it->is_boolean() && it->get<bool>();
}

}  // namespace djv
