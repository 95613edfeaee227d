#include "library/tags.h"

#include "base/file_read.h"
#include "base/file_write.h"
#include "base/search_key.h"

#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/infotag.h>
#include <taglib/tag.h>
#include <taglib/tdebuglistener.h>
#include <taglib/tiostream.h>
#include <taglib/wavfile.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

namespace djv {
namespace {

// TagLib's complaints about damaged files go nowhere: a library full of
// them would otherwise fill the terminal.
class QuietTagLib : public TagLib::DebugListener {
public:
    void printMessage(const TagLib::String&) override {}
};

void silence_taglib() {
    static QuietTagLib listener;
    static const bool done = [] {
        TagLib::setDebugListener(&listener);
        return true;
    }();
    (void)done;
}

// A read-only TagLib stream over a file already opened (and checked to be a
// regular file) by open_and_read. Reads never ask for more than the file
// holds, whatever length a damaged header claims. TagLib reads in small
// pieces, mostly near the file's start and end: those are served from one
// window of the file, read whole, so that a file costs a few system calls.
class FdStream : public TagLib::IOStream {
public:
    FdStream(int fd, const std::string& name, long length) : fd_(fd), name_(name), length_(length) {}

    TagLib::FileName name() const override { return name_.c_str(); }

    TagLib::ByteVector readBlock(unsigned long length) override {
        if (pos_ >= length_ || length == 0) return TagLib::ByteVector();
        const unsigned long left = static_cast<unsigned long>(length_ - pos_);
        const unsigned long want = std::min({length, left, static_cast<unsigned long>(UINT_MAX / 2)});
        if (want <= kWindow) {
            if (pos_ < window_pos_ || pos_ + static_cast<long>(want) > window_pos_ + long(window_.size()))
                fill_window();
            const std::size_t from = static_cast<std::size_t>(pos_ - window_pos_);
            const std::size_t n = std::min<std::size_t>(want, window_.size() - std::min(from, window_.size()));
            pos_ += static_cast<long>(n);
            return TagLib::ByteVector(window_.data() + from, static_cast<unsigned int>(n));
        }
        TagLib::ByteVector data(static_cast<unsigned int>(want));
        const std::size_t got = read_at(data.data(), want, pos_);
        data.resize(static_cast<unsigned int>(got));
        pos_ += static_cast<long>(got);
        return data;
    }

    void writeBlock(const TagLib::ByteVector&) override {}
    void insert(const TagLib::ByteVector&, unsigned long, unsigned long) override {}
    void removeBlock(unsigned long, unsigned long) override {}
    bool readOnly() const override { return true; }
    bool isOpen() const override { return fd_ >= 0; }

    void seek(long offset, Position p) override {
        const long base = p == Beginning ? 0 : p == Current ? pos_ : length_;
        const long to = base + offset;
        if (to >= 0) pos_ = to;  // as fseek: a seek before the start fails
    }

    long tell() const override { return pos_; }
    long length() override { return length_; }
    void truncate(long) override {}

private:
    static constexpr unsigned long kWindow = 64 * 1024;

    std::size_t read_at(char* to, std::size_t count, long at) {
        std::size_t got = 0;
        while (got < count) {
            const ssize_t n = ::pread(fd_, to + got, count - got, at + static_cast<long>(got));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<std::size_t>(n);
        }
        return got;
    }

    // The window that holds the read at pos_: aligned, and so placed that a
    // backward scan near the end or a forward one near the start stays in it.
    void fill_window() {
        long start = pos_ - pos_ % static_cast<long>(kWindow / 2);
        if (start + static_cast<long>(kWindow) > length_) start = std::max(0L, length_ - static_cast<long>(kWindow));
        if (start > pos_) start = pos_;
        window_.resize(static_cast<std::size_t>(std::min<long>(static_cast<long>(kWindow), length_ - start)));
        window_.resize(read_at(window_.data(), window_.size(), start));
        window_pos_ = start;
    }

    int fd_;
    const std::string& name_;
    long length_;
    long pos_ = 0;
    std::vector<char> window_;
    long window_pos_ = 0;
};

std::string tag_text(const TagLib::String& s) {
    std::string text = s.to8Bit(true);
    // A multi-value frame may carry its separators through.
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
    return trim_unicode_space(text);
}

std::int64_t mtime_ns_of(const struct stat& st) {
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// The tags of the regular file open as `fd` (of size `size`).
std::optional<FileTags> read_open_file(int fd, const std::string& path, std::uint64_t size) {
    if (size == 0 || size > static_cast<std::uint64_t>(LONG_MAX)) return std::nullopt;
    silence_taglib();
    try {
        FdStream stream(fd, path, static_cast<long>(size));
        const TagLib::FileRef ref(&stream, true, TagLib::AudioProperties::Fast);
        if (ref.isNull() || !ref.tag()) return std::nullopt;
        // TagLib takes any file named .mp3 (and some damaged others) as
        // valid; only one with a readable audio header is audio.
        const TagLib::AudioProperties* audio = ref.audioProperties();
        if (!audio || audio->sampleRate() <= 0) return std::nullopt;
        FileTags tags;
        tags.artist = tag_text(ref.tag()->artist());
        tags.title = tag_text(ref.tag()->title());
        // A WAV file's tag is its ID3v2 chunk only; many programs write the
        // RIFF INFO list instead (or as well).
        if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(ref.file()); wav && wav->hasInfoTag()) {
            if (tags.artist.empty()) tags.artist = tag_text(wav->InfoTag()->artist());
            if (tags.title.empty()) tags.title = tag_text(wav->InfoTag()->title());
        }
        tags.duration_ms = std::max(0, audio->lengthInMilliseconds());
        return tags;
    } catch (...) {
        // Out of memory on a hostile length, or a bug of the parser: no tags.
        return std::nullopt;
    }
}

struct Opened {
    std::optional<FileTags> tags;
    std::uint64_t size = 0;
    std::int64_t mtime_ns = 0;
    bool regular = false;
};

// Opens `path` as open_regular_file does (never waiting on a named pipe,
// only a regular file kept), keeping the status it read: that is the size
// and time the tags belong to. The descriptor stays non-blocking, which
// changes nothing for a regular file and saves two system calls a file.
Opened open_and_read(const std::string& path) {
    Opened out;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return out;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        out.regular = true;
        out.size = static_cast<std::uint64_t>(st.st_size);
        out.mtime_ns = mtime_ns_of(st);
        out.tags = read_open_file(fd, path, out.size);
    }
    ::close(fd);
    return out;
}

// --- The cache file -------------------------------------------------------
//
// "DJVTAGC\0", version (u32), 0 (u32), entry count (u64), the entries, and a
// checksum (u64) of all that comes before it. All numbers little-endian.
// Entries in path order. Entry: the length of the path's beginning that is
// the previous path's (u32), the length of the rest (u32), the rest, size
// (u64), mtime in ns (i64), has tags
// (u8: 0 or 1); with tags: artist length (u32), artist, title length (u32),
// title, duration in ms (i32, not negative).

constexpr char kMagic[8] = {'D', 'J', 'V', 'T', 'A', 'G', 'C', '\0'};
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kHeaderBytes = 8 + 4 + 4 + 8;
constexpr std::size_t kMinEntryBytes = 4 + 4 + 8 + 8 + 1;
// Far more than any library's cache; a larger file is no cache of ours.
constexpr std::size_t kMaxCacheBytes = std::size_t(1) << 30;

std::uint64_t checksum(std::string_view bytes) {
    std::uint64_t h = 0x6a09e667f3bcc908ULL ^ bytes.size();
    std::size_t i = 0;
    auto mix = [&h](std::uint64_t w) {
        h ^= w;
        h *= 0x9E3779B97F4A7C15ULL;
        h ^= h >> 29;
    };
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, bytes.data() + i, 8);
        mix(w);
    }
    std::uint64_t tail = 0;
    for (std::size_t k = 0; i < bytes.size(); ++i, ++k)
        tail |= std::uint64_t(static_cast<unsigned char>(bytes[i])) << (8 * k);
    mix(tail);
    return h;
}

void put_u32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void put_u64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
void put_text(std::string& out, const std::string& s) {
    put_u32(out, static_cast<std::uint32_t>(s.size()));
    out.append(s);
}

// Bounds-checked reading of the cache bytes: any read past the end fails
// and stays failed.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}
    bool ok() const { return ok_; }
    std::size_t left() const { return bytes_.size() - pos_; }

    std::uint64_t number(int width) {
        if (!ok_ || left() < static_cast<std::size_t>(width)) return fail();
        std::uint64_t v = 0;
        for (int i = 0; i < width; ++i) v |= std::uint64_t(static_cast<unsigned char>(bytes_[pos_ + i])) << (8 * i);
        pos_ += static_cast<std::size_t>(width);
        return v;
    }
    // A text after its length.
    std::string_view text() { return raw(number(4)); }
    std::string_view raw(std::uint64_t n) {
        if (!ok_ || left() < n) {
            fail();
            return {};
        }
        const std::string_view s = bytes_.substr(pos_, n);
        pos_ += n;
        return s;
    }

private:
    std::uint64_t fail() {
        ok_ = false;
        return 0;
    }
    std::string_view bytes_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

}  // namespace

std::optional<FileTags> read_file_tags(const std::string& path) { return open_and_read(path).tags; }

std::string TagCache::to_bytes() const {
    std::string out;
    out.reserve(kHeaderBytes + entries_.size() * 96 + 8);
    out.append(kMagic, sizeof kMagic);
    put_u32(out, kVersion);
    put_u32(out, 0);
    put_u64(out, entries_.size());
    // In path order, each path as the length it shares with the one before
    // and the rest: a folder's files share all but their names.
    std::vector<const std::pair<const std::string, Entry>*> sorted;
    sorted.reserve(entries_.size());
    for (const auto& item : entries_) sorted.push_back(&item);
    std::sort(sorted.begin(), sorted.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
    std::string_view previous;
    for (const auto* item : sorted) {
        const std::string& path = item->first;
        const Entry& e = item->second;
        const std::size_t shared = static_cast<std::size_t>(
            std::mismatch(path.begin(),
                          path.begin() + static_cast<std::ptrdiff_t>(std::min(path.size(), previous.size())),
                          previous.begin())
                .first -
            path.begin());
        put_u32(out, static_cast<std::uint32_t>(shared));
        put_text(out, path.substr(shared));
        previous = path;
        put_u64(out, e.size);
        put_u64(out, static_cast<std::uint64_t>(e.mtime_ns));
        out.push_back(e.has_tags ? '\1' : '\0');
        if (e.has_tags) {
            put_text(out, e.tags.artist);
            put_text(out, e.tags.title);
            put_u32(out, static_cast<std::uint32_t>(std::max(0, e.tags.duration_ms)));
        }
    }
    put_u64(out, checksum(out));
    return out;
}

bool TagCache::from_bytes(std::string_view bytes) {
    entries_.clear();
    changed_ = false;
    if (bytes.size() < kHeaderBytes + 8) return false;
    const std::string_view body = bytes.substr(0, bytes.size() - 8);
    Reader sum(bytes.substr(body.size()));
    if (sum.number(8) != checksum(body)) return false;

    Reader in(body);
    if (in.raw(sizeof kMagic) != std::string_view(kMagic, sizeof kMagic)) return false;
    if (in.number(4) != kVersion || in.number(4) != 0) return false;
    const std::uint64_t count = in.number(8);
    if (!in.ok() || count > in.left() / kMinEntryBytes) return false;

    std::unordered_map<std::string, Entry> entries;
    entries.reserve(static_cast<std::size_t>(count));
    std::string previous, path;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t shared = in.number(4);
        const std::string_view rest = in.text();
        if (!in.ok() || shared > previous.size()) return false;
        path.assign(previous, 0, static_cast<std::size_t>(shared));
        path.append(rest);
        // Strictly in order: no path twice.
        if (i > 0 && !(previous < path)) return false;
        Entry e;
        e.size = in.number(8);
        e.mtime_ns = static_cast<std::int64_t>(in.number(8));
        const std::uint64_t has = in.number(1);
        if (has > 1) return false;
        e.has_tags = has == 1;
        if (e.has_tags) {
            e.tags.artist = std::string(in.text());
            e.tags.title = std::string(in.text());
            const std::uint64_t ms = in.number(4);
            if (ms > static_cast<std::uint64_t>(INT_MAX)) return false;
            e.tags.duration_ms = static_cast<int>(ms);
        }
        if (!in.ok()) return false;
        entries.emplace(path, std::move(e));
        previous.swap(path);
    }
    if (in.left() != 0) return false;
    entries_ = std::move(entries);
    return true;
}

bool TagCache::load(const std::string& folder) {
    folder_ = folder;
    entries_.clear();
    changed_ = false;
    std::string bytes;
    if (read_regular_file(folder + "/" + kFileName, bytes, nullptr, kMaxCacheBytes)) return false;
    return from_bytes(bytes);
}

std::optional<FileTags> TagCache::find(const std::string& path, std::uint64_t size, std::int64_t mtime_ns) {
    const auto it = entries_.find(path);
    if (it == entries_.end() || it->second.size != size || it->second.mtime_ns != mtime_ns) return std::nullopt;
    it->second.used = true;
    return it->second.has_tags ? it->second.tags : FileTags{};
}

void TagCache::store(const std::string& path, std::uint64_t size, std::int64_t mtime_ns,
                     const std::optional<FileTags>& tags) {
    Entry& e = entries_[path];
    e.size = size;
    e.mtime_ns = mtime_ns;
    e.has_tags = tags.has_value();
    e.tags = tags.value_or(FileTags{});
    e.used = true;
    changed_ = true;
}

void TagCache::drop_unused() {
    std::erase_if(entries_, [this](const auto& item) {
        if (item.second.used) return false;
        changed_ = true;
        return true;
    });
}

std::optional<std::string> TagCache::save() {
    if (folder_.empty()) return std::string("No folder for the tag cache");
    if (!changed_) return std::nullopt;
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec) return ec.message() + ": '" + folder_ + "'";
    if (auto error = write_file_replacing(folder_ + "/" + kFileName, to_bytes())) return error;
    changed_ = false;
    return std::nullopt;
}

namespace detail {

std::vector<std::pair<std::size_t, FileTags>> read_tags_for_paths_on(
    const std::vector<std::string>& paths, TagCache* cache,
    const std::function<bool(std::size_t done, std::size_t total)>& progress, unsigned threads) {
    constexpr std::size_t kStatsPerProgress = 1024;
    constexpr std::size_t kChunk = 16;  // files a reader takes at a time
    const std::size_t total = paths.size();
    std::vector<std::optional<FileTags>> tags(total);
    std::size_t done = 0;
    bool stopped = false;

    const auto collect = [&]() {
        std::vector<std::pair<std::size_t, FileTags>> found;
        for (std::size_t i = 0; i < total; ++i)
            if (tags[i] && (!tags[i]->artist.empty() || !tags[i]->title.empty()))
                found.emplace_back(i, std::move(*tags[i]));
        return found;
    };

    // The cache first: a stat is all a known file costs (a link counts as
    // its target). What it does not know is read below.
    std::vector<std::size_t> misses;
    for (std::size_t i = 0; i < total; ++i) {
        if (progress && i % kStatsPerProgress == 0 && !progress(done, total)) return collect();
        if (!cache) {
            misses.push_back(i);
            continue;
        }
        struct stat st {};
        if (::stat(paths[i].c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            ++done;
            continue;
        }
        if ((tags[i] = cache->find(paths[i], static_cast<std::uint64_t>(st.st_size), mtime_ns_of(st))))
            ++done;
        else
            misses.push_back(i);
    }

    // The rest through TagLib, by chunks, on one or two threads. Only this
    // thread calls `progress` (after each chunk of its own) and touches the
    // cache (once the readers are done).
    std::vector<Opened> reads(misses.size());
    std::vector<unsigned char> finished(misses.size(), 0);
    std::atomic<std::size_t> next{0}, read_count{0};
    std::atomic<bool> stop{false};
    const auto work = [&](bool reports) {
        try {
            while (!stop.load(std::memory_order_relaxed)) {
                const std::size_t begin = next.fetch_add(kChunk);
                if (begin >= misses.size()) return;
                const std::size_t end = std::min(misses.size(), begin + kChunk);
                for (std::size_t k = begin; k < end; ++k) {
                    reads[k] = open_and_read(paths[misses[k]]);
                    finished[k] = 1;
                }
                read_count += end - begin;
                if (reports && progress && !progress(done + read_count.load(), total)) {
                    stopped = true;
                    stop = true;
                }
            }
        } catch (...) {
            stop = true;  // out of memory: what was read so far stands
        }
    };
    if (threads > 1 && misses.size() >= 4 * kChunk) {
        std::thread helper(work, false);
        work(true);
        helper.join();
    } else {
        work(true);
    }
    for (std::size_t k = 0; k < misses.size(); ++k) {
        if (!finished[k] || !reads[k].regular) continue;
        const std::size_t i = misses[k];
        if (cache) cache->store(paths[i], reads[k].size, reads[k].mtime_ns, reads[k].tags);
        tags[i] = std::move(reads[k].tags);
    }
    if (progress && !stopped) progress(total, total);
    return collect();
}

}  // namespace detail

std::vector<std::pair<std::size_t, FileTags>> read_tags_for_paths(
    const std::vector<std::string>& paths, TagCache* cache,
    const std::function<bool(std::size_t done, std::size_t total)>& progress) {
    return detail::read_tags_for_paths_on(paths, cache, progress, kTagReadThreads);
}

}  // namespace djv
