#pragma once
// The two record types that everything else works on: a file of the DJ's
// library and a request of the working tracklist.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace djv {

using ordered_json = nlohmann::ordered_json;

// One audio file of the library. Plain struct: it is hot in ranking.
// All text is UTF-8.
struct LibraryTrack {
    std::string artist;
    std::string title;
    std::string path;
    std::string bpm;
    std::string key;
    std::string search_key;
};

// What an audio file's own tags say about it. Empty texts: the tag is not
// there. duration_ms 0: unknown.
struct FileTags {
    std::string artist;
    std::string title;
    int duration_ms = 0;
};

// A library record as ranked for one request: a copy with its score.
struct Candidate {
    LibraryTrack track;
    int match_score = 100;

    // The ordered form it takes inside an entry's possible_matches:
    // artist, title, path, bpm, key, search_key, match_score.
    ordered_json to_json() const;
};

// Last path component, extension included. Both separators count, since
// library paths may come from either platform.
std::string path_base_name(const std::string& path);

// One request of the working tracklist. An ordered JSON object underneath so
// that member order and unknown members survive a load and a save. A member
// that is absent and one that is null read the same through the accessors.
class TracklistEntry {
public:
    TracklistEntry() : obj_(ordered_json::object()) {}
    explicit TracklistEntry(ordered_json obj) : obj_(std::move(obj)) {}

    // The three shapes that intake creates.
    static TracklistEntry unmatched(const std::string& original);
    static TracklistEntry blocked(const std::string& original);
    static TracklistEntry matched(const std::string& original,
                                  const std::vector<Candidate>& candidates);

    // Text members: nullopt when absent, null or not a string.
    std::optional<std::string> text(const char* name) const;
    // Text member or "" when it has no value.
    std::string text_or_empty(const char* name) const { return text(name).value_or(std::string()); }
    bool has_value(const char* name) const;

    std::optional<std::string> id() const { return text("id"); }
    std::string type() const { return text_or_empty("type"); }
    std::optional<std::string> path() const { return text("path"); }
    bool is_linked() const;  // non-empty path
    std::optional<std::string> original() const { return text("original"); }
    // match_score; absent (or null, or not a number) reads as 100.
    int match_score() const;

    // Candidate objects of possible_matches (empty when absent or null).
    const ordered_json& possible_matches() const;

    // Sets a member in place; a new member is appended after the others.
    void set(const char* name, ordered_json value);

    // Applies a candidate as the entry's chosen match: path, artist (or the
    // file name when the artist is empty), title, bpm, key, match_score.
    void apply_candidate(const ordered_json& candidate);

    const ordered_json& json() const { return obj_; }
    ordered_json& json() { return obj_; }

private:
    ordered_json obj_;
};

// Reads a candidate object as stored in possible_matches.
std::string json_text(const ordered_json& obj, const char* name);
bool json_has_value(const ordered_json& obj, const char* name);
// match_score of an entry or candidate object: 100 when it has none (or
// nothing usable); a fraction is cut off.
int json_match_score(const ordered_json& obj);

}  // namespace djv
