#pragma once
// The two record types that everything else works on: a file of the DJ's
// library and a request of the working tracklist.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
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

namespace detail {
// The place of a member set now: after every member any entry holds.
std::uint64_t next_member_place();
}  // namespace detail

// A member of an entry that the program knows by name. It reads as the
// std::optional it is: a member that is absent, one that is null and one
// that holds a value of a type the program does not read all read as no
// value. Underneath it also keeps what writing needs and reading must not
// see: where the member stands among the entry's members, and a value of an
// unexpected type ("artist": 5) as it was read, so that an archive read and
// written again comes out byte for byte.
//
// Assigning gives the member its value and nothing else: a member the entry
// already had keeps its place, a new one comes after every member the entry
// has, in the order of assignment, as with a JSON object's members. (emplace
// and reset, which optional also offers, skip that bookkeeping: avoid them.)
template <class T>
class EntryMember : public std::optional<T> {
public:
    EntryMember() = default;
    EntryMember(const EntryMember&) = default;
    EntryMember(EntryMember&&) noexcept = default;
    EntryMember& operator=(const EntryMember& other) { return assign(other.base()); }
    EntryMember& operator=(EntryMember&& other) noexcept { return assign(std::move(other.base())); }
    template <class U = T>
    requires std::is_constructible_v<std::optional<T>, U &&> &&
        (!std::is_same_v<std::remove_cvref_t<U>, EntryMember>)EntryMember& operator=(U&& value) {
        return assign(std::optional<T>(std::forward<U>(value)));
    }

    // True when the member holds a value, readable or not: an archive's
    // "bpm": 128 holds one, though it does not read as a text.
    bool holds_any() const { return this->has_value() || !as_read_.is_null(); }

private:
    friend class TracklistEntry;
    const std::optional<T>& base() const { return *this; }
    std::optional<T>& base() { return *this; }
    EntryMember& assign(std::optional<T> value) {
        base() = std::move(value);
        as_read_ = nullptr;
        if (place_ == 0) place_ = detail::next_member_place();
        return *this;
    }
    // Carries everything over: for whole entries, not single members.
    void take(const EntryMember& other) {
        base() = other.base();
        place_ = other.place_;
        as_read_ = other.as_read_;
    }
    void take(EntryMember&& other) noexcept {
        base() = std::move(other.base());
        place_ = other.place_;
        as_read_ = std::move(other.as_read_);
    }
    // 0 when the entry does not hold the member. The members of a loaded
    // object are numbered from 1 in their order; a member set later takes a
    // number from one counter shared by all entries, above any of those.
    std::uint64_t place_ = 0;
    // A value of an unexpected type as read (null when there is none): it
    // is written back until the member is assigned.
    ordered_json as_read_;
};

// One request of the working tracklist: typed members for every member the
// program reads or writes, and the other members of a loaded archive kept
// as they were read, in their places.
//
// Why this shape: the archive must come back byte for byte (member order,
// unknown members between known ones, a null or an oddly typed known member
// included), and a member set later must land where an ordered JSON object
// would put it. The order a set of members ends in depends on the order the
// program sets them (careful matching adds match_reasons before a pick by
// the DJ adds bpm, key and match_score), so a fixed order of the typed
// members cannot give it. Each member therefore carries its own place, and
// writing sorts by place; everything else about the archive is plain data.
// (Keeping the object as read beside the typed members would hold every
// value twice, and writing would have to tell which of the two is newer.)
class TracklistEntry {
public:
    EntryMember<std::string> id;
    EntryMember<std::string> type;  // "track" or "dnp"
    EntryMember<std::string> path;
    EntryMember<std::string> artist;
    EntryMember<std::string> title;
    EntryMember<std::string> bpm;
    EntryMember<std::string> key;
    EntryMember<std::string> original;
    // The candidates as ordered objects (see Candidate::to_json); a value
    // that is not a list does not read.
    EntryMember<ordered_json> possible_matches;
    // A whole number; a fraction reads cut off, and a number out of int's
    // range or anything else does not read.
    EntryMember<int> match_score;
    // Careful matching's verdict ("sure", "check", "none") and its reasons.
    EntryMember<std::string> match_confidence;
    EntryMember<std::string> match_reasons;

    TracklistEntry() = default;
    // Reads a JSON object member by member (anything else reads as an empty
    // entry).
    explicit TracklistEntry(ordered_json object);
    TracklistEntry(const TracklistEntry&) = default;
    TracklistEntry(TracklistEntry&&) noexcept = default;
    TracklistEntry& operator=(const TracklistEntry& other);
    TracklistEntry& operator=(TracklistEntry&& other) noexcept;

    // The three shapes that intake creates.
    static TracklistEntry unmatched(const std::string& original);
    static TracklistEntry blocked(const std::string& original);
    static TracklistEntry matched(const std::string& original, const std::vector<Candidate>& candidates);

    bool is_linked() const { return path && !path->empty(); }
    // match_score, or 100 when it has none.
    int score() const { return match_score.value_or(100); }
    // The candidate objects of possible_matches (empty when it has none).
    const ordered_json& candidates() const;

    // Applies a candidate as the entry's chosen match: path, artist (or the
    // file name when the artist is empty), title, bpm, key, match_score.
    void apply_candidate(const ordered_json& candidate);

    // The entry as the ordered object the archive holds.
    ordered_json to_json() const;

    // Any member by its name, as the archive holds it: for members the
    // program does not know, and for archives made by hand. A text member:
    // nullopt when absent, null or not a string.
    std::optional<std::string> text(const char* name) const;
    std::string text_or_empty(const char* name) const { return text(name).value_or(std::string()); }
    bool has_value(const char* name) const;  // present and not null
    // Sets a member in place; a new member is appended after the others.
    void set(const char* name, ordered_json value);

private:
    struct OtherMember {
        std::uint64_t place;
        std::string name;
        ordered_json value;
    };
    std::vector<OtherMember> others_;

    template <class F>
    static void each_known(F&& f);
    std::optional<ordered_json> member_json(const char* name) const;
};

// Reads a candidate object as stored in possible_matches.
std::string json_text(const ordered_json& obj, const char* name);
bool json_has_value(const ordered_json& obj, const char* name);
// match_score of an entry or candidate object: 100 when it has none (or
// nothing usable); a fraction is cut off.
int json_match_score(const ordered_json& obj);

}  // namespace djv
