#pragma once
// Careful matching: a request is read as a title and perhaps an artist and a
// version, each library file as the same (from its name, its folders, its
// database fields and its tags), and they are compared word for word in
// folded text. Each request gets a chosen file or none, a confidence, and
// the reasons in one short line.

#include "base/records.h"
#include "library/library.h"
#include "matching/careful_text.h"
#include "matching/intake.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace djv {

enum class Confidence { none = 0, check = 1, sure = 2 };

// "none", "check", "sure".
const char* confidence_name(Confidence confidence);
// The confidence a candidate object or an entry stores, if it stores one.
std::optional<Confidence> stored_confidence(const ordered_json& candidate);
std::optional<Confidence> stored_confidence(const TracklistEntry& entry);

// The tags read for records of the library, by record number.
class TagTable {
public:
    void set(std::size_t record, FileTags tags);
    const FileTags* find(std::size_t record) const;
    std::size_t size() const { return tags_.size(); }
    bool empty() const { return tags_.empty(); }

private:
    std::unordered_map<std::uint32_t, FileTags> tags_;
};

// The folded-word index over a library: each record under the hash of each
// of its titles' word sequences (as named, as tagged, in Latin letters).
// Built only for careful matching, beside the library's own index.
class CarefulIndex {
public:
    // Indexes the records appended since the last call.
    void update(const Library& database, const TagTable* tags);
    // Indexes record `record` again under the titles of its tags.
    void add_tags(std::size_t record, const FileTags& tags);
    // Records indexed so far.
    std::size_t size() const { return indexed_; }
    // Heap bytes held.
    std::size_t memory_bytes() const;
    // Records whose title has this hash (with an occasional stranger, which
    // the comparison then turns away), ascending, without repeats.
    void find(std::uint64_t hash, std::vector<std::uint32_t>& out) const;

private:
    struct Entry {
        std::uint64_t hash;
        std::uint32_t record;
        bool operator<(const Entry& o) const { return hash != o.hash ? hash < o.hash : record < o.record; }
    };
    void add_titles(std::uint32_t record, const TrackView& view, const FileTags* tags);
    void merge_pending();

    std::vector<Entry> entries_;  // sorted
    std::vector<Entry> pending_;
    std::size_t indexed_ = 0;
};

// What careful matching works with.
struct CarefulSources {
    const Library& database;
    CarefulIndex& index;  // brought up to date on each match
    const TagTable* tags = nullptr;
    // True when the file is on disk; null: a stat of the path.
    std::function<bool(const std::string& path)> file_exists;
};

struct CarefulCandidate {
    Candidate candidate;  // match_score: 100 sure, 55 to 85 check, at most 50 none
    Confidence confidence = Confidence::none;
    std::string reasons;
    // Candidate object as stored in possible_matches, with its confidence
    // and reasons after the defined members.
    ordered_json to_json() const;
};

struct CarefulResult {
    bool not_a_request = false;
    // sure or check: candidates.front() is the chosen file.
    Confidence confidence = Confidence::none;
    std::string reasons;
    std::vector<CarefulCandidate> candidates;  // best first, at most 20
};

CarefulResult careful_match(const CarefulSources& sources, std::string_view request_line);

// The do-not-play test in folded words: a request is blocked when it holds
// every side of a registered line as a run of words, in either order.
bool careful_dnp_blocks(const DnpList& dnp, std::string_view request_line);

// The entry that careful intake appends for one request line (nothing for a
// blank line): blocked by the defined test or the folded one, else matched
// with "match_confidence" (sure or check) and "match_reasons", or left
// without a file with its "match_reasons" and candidates.
std::optional<TracklistEntry> make_careful_intake_entry(std::string_view original_text, const CarefulSources& sources,
                                                        const DnpList& dnp);

// Adds to the reasons of every careful entry whose file another entry also
// has a note that says so (and takes away such a note that no longer holds).
void note_shared_files(std::vector<TracklistEntry>& entries);

// True for an entry that careful matching made (it has "match_reasons").
bool is_careful_entry(const TracklistEntry& entry);

namespace detail {
// What careful matching reads from a file's name and folders: for tests.
struct NamedFile {
    std::string artist;  // as written, "" when none is known
    std::string title;
    bool artist_from_folder = false;
};
NamedFile name_of_file(std::string_view path);
// True when a line reads as chatter rather than a request.
bool looks_like_chatter(std::string_view line);
}  // namespace detail

}  // namespace djv
