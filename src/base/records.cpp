/*
 * Turns tracklist entries from JSON objects into typed members and back, keeping member order,
 * unknown members and values of an unexpected type. The constructor numbers a loaded object's
 * members from 1; a member first set later takes a higher number from a shared counter, and
 * to_json sorts by these numbers. Known members are reached through each_known, which hands a
 * callback their name and member pointer, while the others wait in others_. read_into splits a
 * JSON value into a typed value and an as-read remainder, and written joins the two again. The
 * order of assignments in the functions that build an entry is therefore the order of its written
 * members.
 */
#include "base/records.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <tuple>

namespace djv {

ordered_json Candidate::to_json() const {
    ordered_json o = ordered_json::object();
    // The ordered object appends each new name, so the order of these lines is the written order.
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
    // With no separator the whole path is the name; a path that ends in one, such as "a/b/", gives
    // an empty name.
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

namespace detail {
std::uint64_t next_member_place() {
    // Loaded members are numbered by their index, far below this.
    static std::atomic<std::uint64_t> next{std::uint64_t{1} << 40};
    // Relaxed order is enough: callers need distinct, rising numbers from this one counter, and no
    // other data is published through it.
    return next.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace detail

TracklistEntry TracklistEntry::unmatched(const std::string& original) {
    TracklistEntry e;
    // Assigning nullopt still gives the member a place, so it is written as null; without this
    // line "id" would be absent from the object.
    e.id = std::nullopt;
    e.type = "track";
    e.path = std::nullopt;
    e.artist = "";
    e.title = "";
    e.original = original;
    e.possible_matches = ordered_json::array();
    return e;
}

TracklistEntry TracklistEntry::blocked(const std::string& original) {
    TracklistEntry e;
    // Path, artist and title are not assigned here, so they are absent from the written object
    // rather than null.
    e.id = std::nullopt;
    e.type = "dnp";
    e.original = original;
    e.possible_matches = ordered_json::array();
    return e;
}

TracklistEntry TracklistEntry::matched(const std::string& original, const std::vector<Candidate>& candidates) {
    // The list must not be empty, and its first element is taken as the best match without
    // comparing scores.
    const Candidate& best = candidates.front();
    TracklistEntry e;
    e.id = std::nullopt;
    e.type = "track";
    e.path = best.track.path;
    e.artist = best.track.artist.empty() ? path_base_name(best.track.path) : best.track.artist;
    e.title = best.track.title;
    e.bpm = best.track.bpm;
    e.key = best.track.key;
    e.original = original;
    ordered_json list = ordered_json::array();
    list.get_ref<ordered_json::array_t&>().reserve(candidates.size());
    for (const auto& c : candidates) list.push_back(c.to_json());
    e.possible_matches = std::move(list);
    e.match_score = best.match_score;
    return e;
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

namespace {
// A score as stored; a hand-edited archive may hold anything, and a number
// outside int's range must not turn into an undefined conversion.
std::optional<int> stored_score(const ordered_json& value) {
    // A double holds both int limits exactly, so signed, unsigned and fractional numbers can share
    // one range check before the cast: 3000000000 gives nullopt, 87.9 gives 87.
    constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    if (value.is_number_integer()) {
        const auto v = value.is_number_unsigned() ? static_cast<double>(value.get<std::uint64_t>())
                                                  : static_cast<double>(value.get<std::int64_t>());
        if (v >= lo && v <= hi) return static_cast<int>(value.get<std::int64_t>());
    } else if (value.is_number_float()) {
        const double v = value.get<double>();
        if (std::isfinite(v) && v >= lo && v <= hi) return static_cast<int>(v);
    }
    return std::nullopt;
}

// Reading one member's value into its typed member. What the type cannot
// give back exactly is kept as read, for writing.
void read_into(std::optional<std::string>& value, ordered_json& as_read, ordered_json&& v) {
    // A null leaves both outputs empty; only the place kept by the caller then tells it from an
    // absent member.
    value.reset();
    as_read = nullptr;
    if (v.is_string())
        value = std::move(v.get_ref<std::string&>());
    else if (!v.is_null())
        as_read = std::move(v);
}

// The score is read before v is moved from. 87 is held by the typed value alone, 87.5 reads as 87
// and keeps 87.5 beside it, and the text "87" gives no value but is kept.
void read_into(std::optional<int>& value, ordered_json& as_read, ordered_json&& v) {
    value = stored_score(v);
    as_read = nullptr;
    // A fraction reads cut off, so it is written as it was.
    if (!v.is_null() && !(value && v.is_number_integer())) as_read = std::move(v);
}

void read_into(std::optional<ordered_json>& value, ordered_json& as_read, ordered_json&& v) {
    value.reset();
    as_read = nullptr;
    if (v.is_array())
        value = std::move(v);
    else if (!v.is_null())
        as_read = std::move(v);
}

template <class T>
ordered_json written(const std::optional<T>& value, const ordered_json& as_read) {
    // The as-read value must win, since for a fraction both are set and the typed one has lost its
    // decimals. Assigning the member clears as_read_, so a newer value is not hidden by it.
    if (!as_read.is_null()) return as_read;
    if (!value) return nullptr;
    return ordered_json(*value);
}

}  // namespace

int json_match_score(const ordered_json& obj) {
    if (!obj.is_object()) return 100;
    auto it = obj.find("match_score");
    // A null, a text or a number out of range also ends up as 100.
    return it == obj.end() ? 100 : stored_score(*it).value_or(100);
}

// Every member the program knows, with its name, in intake's order.
template <class F>
void TracklistEntry::each_known(F&& f) {
    // The members differ in type, so callbacks take the pointer as auto. The walk cannot be
    // stopped early, which is why callers that look up one name carry a flag.
    f("id", &TracklistEntry::id);
    f("type", &TracklistEntry::type);
    f("path", &TracklistEntry::path);
    f("artist", &TracklistEntry::artist);
    f("title", &TracklistEntry::title);
    f("bpm", &TracklistEntry::bpm);
    f("key", &TracklistEntry::key);
    f("original", &TracklistEntry::original);
    f("possible_matches", &TracklistEntry::possible_matches);
    f("match_score", &TracklistEntry::match_score);
    f("match_confidence", &TracklistEntry::match_confidence);
    f("match_reasons", &TracklistEntry::match_reasons);
}

TracklistEntry::TracklistEntry(ordered_json object) {
    if (!object.is_object()) return;
    auto& members = static_cast<ordered_json::object_t::Container&>(object.get_ref<ordered_json::object_t&>());
    // Counting starts at 1 because 0 means absent. For {"id": null, "x": 1, "bpm": 128}, id gets
    // place 1 with no value, x goes to others_ with place 2, and bpm gets place 3 with 128 kept as
    // read.
    std::uint64_t place = 0;
    for (auto& [name, value] : members) {
        ++place;
        bool known = false;
        each_known([&](const char* known_name, auto member) {
            if (known || name != known_name) return;
            known = true;
            auto& m = this->*member;
            read_into(m.base(), m.as_read_, std::move(value));
            m.place_ = place;
        });
        // The value is still intact here, as it is moved out above only when a known name matched.
        if (!known) others_.push_back(OtherMember{place, name, std::move(value)});
    }
}

TracklistEntry& TracklistEntry::operator=(const TracklistEntry& other) {
    if (this == &other) return *this;
    // take copies places and as-read values too. The members' own assignment would keep this
    // entry's old places and drop what was kept as read.
    each_known([&](const char*, auto member) { (this->*member).take(other.*member); });
    others_ = other.others_;
    return *this;
}

TracklistEntry& TracklistEntry::operator=(TracklistEntry&& other) noexcept {
    if (this == &other) return *this;
    each_known([&](const char*, auto member) { (this->*member).take(std::move(other.*member)); });
    others_ = std::move(other.others_);
    return *this;
}

ordered_json TracklistEntry::to_json() const {
    struct Out {
        std::uint64_t place;
        std::string_view name;
        ordered_json value;
    };
    std::vector<Out> out;
    out.reserve(12 + others_.size());
    each_known([&](const char* name, auto member) {
        const auto& m = this->*member;
        // A value given without assignment has no place: after the others.
        if (m.place_ == 0 && !m.has_value()) return;
        out.push_back(Out{m.place_ == 0 ? UINT64_MAX : m.place_, name, written(m.base(), m.as_read_)});
    });
    for (const OtherMember& o : others_) out.push_back(Out{o.place, o.name, o.value});
    // Members without a place share UINT64_MAX, so the sort must be stable to leave them in
    // each_known's order.
    std::stable_sort(out.begin(), out.end(), [](const Out& a, const Out& b) { return a.place < b.place; });
    ordered_json object(ordered_json::value_t::object);
    // Appending to the underlying vector skips the search for an equal name. That relies on unique
    // names: known ones live in their typed members, and set searches others_ before it appends.
    auto& members = static_cast<ordered_json::object_t::Container&>(object.get_ref<ordered_json::object_t&>());
    members.reserve(out.size());
    for (Out& o : out) members.emplace_back(std::string(o.name), std::move(o.value));
    return object;
}

const ordered_json& TracklistEntry::candidates() const {
    static const ordered_json empty = ordered_json::array();
    // The type is checked again because a direct assignment, unlike read_into, can store JSON that
    // is not an array.
    return possible_matches && possible_matches->is_array() ? *possible_matches : empty;
}

std::optional<ordered_json> TracklistEntry::member_json(const char* name) const {
    std::optional<ordered_json> found;
    bool known = false;
    each_known([&](const char* known_name, auto member) {
        if (known || std::string_view(name) != known_name) return;
        known = true;
        const auto& m = this->*member;
        // nullopt means absent, while a member that has a place but no value comes back as JSON
        // null.
        if (m.place_ != 0 || m.has_value()) found = written(m.base(), m.as_read_);
    });
    if (known) return found;
    for (const OtherMember& o : others_)
        if (o.name == name) return o.value;
    return std::nullopt;
}

std::optional<std::string> TracklistEntry::text(const char* name) const {
    const std::optional<ordered_json> v = member_json(name);
    if (!v || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
}

// A value kept as read counts too: with "bpm": 128 this is true, though text("bpm") gives nullopt.
bool TracklistEntry::has_value(const char* name) const {
    const std::optional<ordered_json> v = member_json(name);
    return v && !v->is_null();
}

void TracklistEntry::set(const char* name, ordered_json value) {
    bool known = false;
    each_known([&](const char* known_name, auto member) {
        if (known || std::string_view(name) != known_name) return;
        known = true;
        auto& m = this->*member;
        // read_into is used instead of the member's assignment so that a value of another type is
        // kept for writing. It does not touch the place, so a new member is given one on the next
        // line.
        read_into(m.base(), m.as_read_, std::move(value));
        if (m.place_ == 0) m.place_ = detail::next_member_place();
    });
    if (known) return;
    for (OtherMember& o : others_) {
        if (o.name == name) {
            o.value = std::move(value);
            return;
        }
    }
    // Known and other members draw from the same counter, so they sort together in the order they
    // were set.
    others_.push_back(OtherMember{detail::next_member_place(), name, std::move(value)});
}

void TracklistEntry::apply_candidate(const ordered_json& c) {
    const std::string chosen = json_text(c, "path");
    const std::string by = json_text(c, "artist");
    // The candidate may be an element of this entry's own possible_matches, which these
    // assignments leave alone. On an entry from unmatched, path, artist and title keep their
    // places, while bpm, key and match_score are new and land after possible_matches.
    path = chosen;
    artist = by.empty() ? path_base_name(chosen) : by;
    title = json_text(c, "title");
    bpm = json_text(c, "bpm");
    key = json_text(c, "key");
    match_score = json_match_score(c);
}

}  // namespace djv
