#include "base/records.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace djv {

ordered_json Candidate::to_json() const {
    ordered_json o = ordered_json::object();
    o["artist"] = track.artist;
    o["title"] = track.title;
    o["path"] = track.path;
    o["bpm"] = track.bpm;
    o["key"] = track.key;
    o["search_key"] = track.search_key;
    o["match_score"] = match_score;
    return o;
}

std::string path_base_name(const std::string& path) {
    const auto cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

TracklistEntry TracklistEntry::unmatched(const std::string& original) {
    ordered_json o = ordered_json::object();
    o["id"] = nullptr;
    o["type"] = "track";
    o["path"] = nullptr;
    o["artist"] = "";
    o["title"] = "";
    o["original"] = original;
    o["possible_matches"] = ordered_json::array();
    return TracklistEntry(std::move(o));
}

TracklistEntry TracklistEntry::blocked(const std::string& original) {
    ordered_json o = ordered_json::object();
    o["id"] = nullptr;
    o["type"] = "dnp";
    o["original"] = original;
    o["possible_matches"] = ordered_json::array();
    return TracklistEntry(std::move(o));
}

TracklistEntry TracklistEntry::matched(const std::string& original,
                                       const std::vector<Candidate>& candidates) {
    const Candidate& best = candidates.front();
    ordered_json o = ordered_json::object();
    o["id"] = nullptr;
    o["type"] = "track";
    o["path"] = best.track.path;
    o["artist"] = best.track.artist.empty() ? path_base_name(best.track.path) : best.track.artist;
    o["title"] = best.track.title;
    o["bpm"] = best.track.bpm;
    o["key"] = best.track.key;
    o["original"] = original;
    ordered_json list = ordered_json::array();
    for (const auto& c : candidates) list.push_back(c.to_json());
    o["possible_matches"] = std::move(list);
    o["match_score"] = best.match_score;
    return TracklistEntry(std::move(o));
}

std::string json_text(const ordered_json& obj, const char* name) {
    if (!obj.is_object()) return {};
    auto it = obj.find(name);
    if (it == obj.end() || !it->is_string()) return {};
    return it->get<std::string>();
}

bool json_has_value(const ordered_json& obj, const char* name) {
    if (!obj.is_object()) return false;
    auto it = obj.find(name);
    return it != obj.end() && !it->is_null();
}

std::optional<std::string> TracklistEntry::text(const char* name) const {
    auto it = obj_.find(name);
    if (it == obj_.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

bool TracklistEntry::has_value(const char* name) const { return json_has_value(obj_, name); }

bool TracklistEntry::is_linked() const {
    auto p = path();
    return p && !p->empty();
}

namespace {
// A score as stored; a hand-edited archive may hold anything, and a number
// outside int's range must not turn into an undefined conversion.
int score_of(const ordered_json& value) {
    constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    if (value.is_number_integer()) {
        const auto v = value.is_number_unsigned() ? static_cast<double>(value.get<std::uint64_t>())
                                                  : static_cast<double>(value.get<std::int64_t>());
        if (v >= lo && v <= hi) return static_cast<int>(value.get<std::int64_t>());
    } else if (value.is_number_float()) {
        const double v = value.get<double>();
        if (std::isfinite(v) && v >= lo && v <= hi) return static_cast<int>(v);
    }
    return 100;
}
}  // namespace

int json_match_score(const ordered_json& obj) {
    if (!obj.is_object()) return 100;
    auto it = obj.find("match_score");
    return it == obj.end() ? 100 : score_of(*it);
}

int TracklistEntry::match_score() const { return json_match_score(obj_); }

const ordered_json& TracklistEntry::possible_matches() const {
    static const ordered_json empty = ordered_json::array();
    auto it = obj_.find("possible_matches");
    if (it == obj_.end() || !it->is_array()) return empty;
    return *it;
}

void TracklistEntry::set(const char* name, ordered_json value) {
    // ordered_json's operator[] keeps an existing member in place and appends
    // a new one at the end: exactly the record rule.
    obj_[name] = std::move(value);
}

void TracklistEntry::apply_candidate(const ordered_json& c) {
    const std::string path = json_text(c, "path");
    const std::string artist = json_text(c, "artist");
    set("path", path);
    set("artist", artist.empty() ? path_base_name(path) : artist);
    set("title", json_text(c, "title"));
    set("bpm", json_text(c, "bpm"));
    set("key", json_text(c, "key"));
    set("match_score", json_match_score(c));
}

}  // namespace djv
