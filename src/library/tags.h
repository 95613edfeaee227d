#pragma once
// The tags inside the library's audio files (artist, title, length), read
// with TagLib, and a cache of them on disk so that a library scanned before
// is not opened file by file again.

#include "base/records.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace djv {

// Artist and title (UTF-8, trimmed of Unicode space; empty when the tag is
// not there) and the length in milliseconds (0 when unknown) of the audio
// file at `path`: MP3, M4A, FLAC, WAV, AIFF, Ogg Vorbis, Opus, by its
// extension or else by its content. nullopt for a file TagLib cannot read
// as audio: not audio at all, damaged, empty, missing, no regular file (a
// named pipe is never opened for reading). Pictures and other frames are not
// looked at.
std::optional<FileTags> read_file_tags(const std::string& path);

// Tags by path, valid for the size and modification time the file had when
// they were read. Files without tags are remembered too, so that a damaged
// file is not opened again on every scan. Not thread-safe.
class TagCache {
public:
    // The cache file's name inside the folder given to load.
    static constexpr const char* kFileName = "file-tags.cache";

    // Forgets everything and reads the cache file in `folder` (which save
    // writes back to). A missing, damaged, truncated or foreign file leaves
    // the cache empty. False when no usable cache file was there.
    bool load(const std::string& folder);

    // The tags stored for `path` when the file still has that size and
    // modification time: nullopt when not known or changed. A file stored
    // as having no tags gives a FileTags whose texts are empty.
    std::optional<FileTags> find(const std::string& path, std::uint64_t size, std::int64_t mtime_ns);

    // What was read from `path` at that size and time; nullopt: no tags.
    void store(const std::string& path, std::uint64_t size, std::int64_t mtime_ns, const std::optional<FileTags>& tags);

    // Writes the cache file into the load folder (created when missing) as a
    // whole-file replacement. nullopt on success or when nothing changed
    // since the load; otherwise the reason. An error, too, when load was
    // never called.
    std::optional<std::string> save();

    // Drops the entries neither found nor stored since load: files that
    // left the library. For after a complete scan.
    void drop_unused();

    std::size_t size() const { return entries_.size(); }
    const std::string& folder() const { return folder_; }

    // The serialized form and its reader (what save and load use).
    std::string to_bytes() const;
    bool from_bytes(std::string_view bytes);

private:
    struct Entry {
        std::uint64_t size = 0;
        std::int64_t mtime_ns = 0;
        bool has_tags = false;
        bool used = false;
        FileTags tags;
    };
    std::unordered_map<std::string, Entry> entries_;
    std::string folder_;
    bool changed_ = false;
};

// How many threads read_tags_for_paths reads files on. A second one gave
// nothing measurable (bench_tags on two shared cores), and on a USB hard
// disk two readers would make it seek between them.
inline constexpr unsigned kTagReadThreads = 1;

// Reads the tags of each of `paths` (regular files; a link counts as its
// target), through `cache` when given: a file whose size and modification
// time match its entry is not opened; any other is read and stored. Gives
// (index into `paths`, tags) for every file with an artist or title tag, in
// the order of `paths`. Files are read on kTagReadThreads threads; the cache
// and `progress` are used on the calling thread only. `progress` (may be
// empty) is called now and then with the count done; when it returns false
// the reading stops, and what was read so far is returned (and stored).
std::vector<std::pair<std::size_t, FileTags>> read_tags_for_paths(
    const std::vector<std::string>& paths, TagCache* cache,
    const std::function<bool(std::size_t done, std::size_t total)>& progress);

namespace detail {
// read_tags_for_paths on `threads` threads (1 or 2), for the benchmark.
std::vector<std::pair<std::size_t, FileTags>> read_tags_for_paths_on(
    const std::vector<std::string>& paths, TagCache* cache,
    const std::function<bool(std::size_t done, std::size_t total)>& progress, unsigned threads);
}  // namespace detail

}  // namespace djv
