#pragma once
// Compact storage for the texts of a large library: one arena of blocks
// instead of a heap string per text, and a set of paths built on it.
//
// A library of a million records holds some six million short texts; as
// std::string each costs its 32-byte header, a heap block with its own
// header and rounding, and a cache miss to reach. Here a record's texts sit
// next to each other in a block of a few megabytes, each after its length.

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace djv {

// Appends only. A reference names the block (high 32 bits) and the offset in
// it (low 32 bits); blocks never move, so views into them stay valid for the
// arena's life. Blocks grow from 64 KiB to 2 MiB; the big ones are aligned
// and offered to the kernel for huge pages, which spares a page fault every
// 4 KiB while a large library is read.
class TextArena {
public:
    static constexpr std::size_t kBlockSize = std::size_t(1) << 21;

    // Room for `n` bytes; gives its reference and where to write them.
    std::uint64_t allocate(std::size_t n, char*& out) {
        if (blocks_.empty() || n > block_size_ - used_) new_block(n);
        out = blocks_.back().get() + used_;
        const std::uint64_t ref = (std::uint64_t(blocks_.size() - 1) << 32) | std::uint64_t(used_);
        used_ += n;
        return ref;
    }

    const char* at(std::uint64_t ref) const {
        return blocks_[std::size_t(ref >> 32)].get() + std::size_t(ref & 0xFFFFFFFFu);
    }

    std::size_t heap_bytes() const { return reserved_ + blocks_.capacity() * sizeof(blocks_[0]); }

private:
    struct Free {
        void operator()(char* p) const { std::free(p); }
    };

    void new_block(std::size_t n) {
        std::size_t size = blocks_.empty() ? kFirstBlock : std::min(block_size_ * 2, kBlockSize);
        while (size < n) size *= 2;
        void* p = nullptr;
        if (size >= kBlockSize) {
            p = std::aligned_alloc(kBlockSize, size);
#ifdef MADV_HUGEPAGE
            if (p) ::madvise(p, size, MADV_HUGEPAGE);
#endif
        } else {
            p = std::malloc(size);
        }
        if (!p) throw std::bad_alloc();
        blocks_.emplace_back(static_cast<char*>(p));
        block_size_ = size;
        used_ = 0;
        reserved_ += size;
    }

    static constexpr std::size_t kFirstBlock = std::size_t(1) << 16;
    std::vector<std::unique_ptr<char, Free>> blocks_;
    std::size_t block_size_ = 0;
    std::size_t used_ = 0;
    std::size_t reserved_ = 0;
};

// Lengths before texts: seven bits a byte, low bits first.
inline char* put_length(char* p, std::size_t n) {
    while (n >= 0x80) {
        *p++ = char(std::uint8_t(n | 0x80));
        n >>= 7;
    }
    *p++ = char(std::uint8_t(n));
    return p;
}
inline std::size_t length_size(std::size_t n) {
    std::size_t bytes = 1;
    while (n >= 0x80) n >>= 7, ++bytes;
    return bytes;
}
// Bytes that put_text writes for `text`.
inline std::size_t stored_size(std::string_view text) { return length_size(text.size()) + text.size(); }
// Writes `text` after its length; gives the end of what was written.
inline char* put_text(char* p, std::string_view text) {
    p = put_length(p, text.size());
    if (!text.empty()) std::memcpy(p, text.data(), text.size());
    return p + text.size();
}
// Reads a text written after its length; moves `p` past it.
inline std::string_view take_text(const char*& p) {
    if (!(std::uint8_t(*p) & 0x80)) {  // the common case: a length below 128
        const std::size_t n = std::uint8_t(*p++);
        const std::string_view text(p, n);
        p += n;
        return text;
    }
    std::size_t n = 0;
    int shift = 0;
    while (std::uint8_t(*p) & 0x80) {
        n |= std::size_t(std::uint8_t(*p++) & 0x7F) << shift;
        shift += 7;
    }
    n |= std::size_t(std::uint8_t(*p++)) << shift;
    const std::string_view text(p, n);
    p += n;
    return text;
}

// A growing array whose elements never move: element i lives in a segment
// of its own that is never reallocated (segments double in size), so one
// thread may read the elements already published while another appends.
template <class T>
class StableArray {
public:
    std::size_t size() const { return size_; }
    const T& operator[](std::size_t i) const { return at(i); }
    // Replaces element i: only from the appending thread, and only for
    // elements that no other thread reads meanwhile.
    void set(std::size_t i, const T& value) {
        const std::size_t k = segment_of(i);
        segments_[k][i - start_of(k)] = value;
    }

    void push_back(const T& value) {
        const std::size_t k = segment_of(size_);
        if (!segments_[k]) segments_[k] = std::make_unique_for_overwrite<T[]>(kFirst << k);
        segments_[k][size_ - start_of(k)] = value;
        ++size_;
    }

    std::size_t heap_bytes() const {
        std::size_t n = 0;
        for (std::size_t k = 0; k < kSegments && segments_[k]; ++k) n += (kFirst << k) * sizeof(T);
        return n;
    }

private:
    static constexpr std::size_t kFirst = 64;
    static constexpr std::size_t kSegments = 40;
    static std::size_t segment_of(std::size_t i) { return std::size_t(std::bit_width(i / kFirst + 1)) - 1; }
    static std::size_t start_of(std::size_t k) { return kFirst * ((std::size_t(1) << k) - 1); }
    const T& at(std::size_t i) const {
        const std::size_t k = segment_of(i);
        return segments_[k][i - start_of(k)];
    }

    std::unique_ptr<T[]> segments_[kSegments];
    std::size_t size_ = 0;
};

// A 64-bit hash of a text, eight bytes at a time (keys and paths are
// short), every bit of the result mixed.
inline std::uint64_t text_hash(std::string_view s) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ s.size();
    std::size_t i = 0;
    for (; i + 8 <= s.size(); i += 8) {
        std::uint64_t w;
        std::memcpy(&w, s.data() + i, 8);
        h = (h ^ w) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    if (i < s.size()) {
        std::uint64_t w = 0;
        std::memcpy(&w, s.data() + i, s.size() - i);
        h = (h ^ w) * 0xC4CEB9FE1A85EC53ull;
    }
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
    return h;
}

// A set of texts compared byte for byte: the paths already in the library,
// each with a number of its own (the library gives the record that holds
// the path). Open addressing over 32-bit hashes and entry numbers, texts in
// an arena.
class PathSet {
public:
    // True when `path` was not in the set before; then it is kept with
    // `value`, otherwise nothing changes.
    bool insert(std::string_view path, std::uint32_t value = 0) {
        const std::uint32_t h = hash(path);
        if ((entries_.size() + 1) * 2 > slots_.size()) grow();
        std::size_t s = h & (slots_.size() - 1);
        for (;; s = (s + 1) & (slots_.size() - 1)) {
            const Slot slot = slots_[s];
            if (slot.entry_plus1 == 0) break;
            if (slot.hash == h && text(slot.entry_plus1 - 1) == path) return false;
        }
        char* out = nullptr;
        const std::uint64_t ref = arena_.allocate(stored_size(path), out);
        put_text(out, path);
        entries_.push_back(ref);
        values_.push_back(value);
        slots_[s] = Slot{h, std::uint32_t(entries_.size())};
        return true;
    }

    bool contains(std::string_view path) const { return find(path) != nullptr; }
    // The value kept with `path`, or null when the path is not in the set.
    const std::uint32_t* find(std::string_view path) const {
        if (slots_.empty()) return nullptr;
        const std::uint32_t h = hash(path);
        for (std::size_t s = h & (slots_.size() - 1);; s = (s + 1) & (slots_.size() - 1)) {
            const Slot slot = slots_[s];
            if (slot.entry_plus1 == 0) return nullptr;
            if (slot.hash == h && text(slot.entry_plus1 - 1) == path) return &values_[slot.entry_plus1 - 1];
        }
    }
    std::size_t count(std::string_view path) const { return contains(path) ? 1 : 0; }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

    std::size_t heap_bytes() const {
        return arena_.heap_bytes() + entries_.capacity() * sizeof(std::uint64_t) +
               values_.capacity() * sizeof(std::uint32_t) + slots_.capacity() * sizeof(Slot);
    }

private:
    struct Slot {
        std::uint32_t hash;
        std::uint32_t entry_plus1;  // 0: empty
    };

    static std::uint32_t hash(std::string_view s) { return std::uint32_t(text_hash(s)); }

    std::string_view text(std::size_t entry) const {
        const char* p = arena_.at(entries_[entry]);
        return take_text(p);
    }

    void grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{0, 0});
        for (const Slot& slot : old) {
            if (slot.entry_plus1 == 0) continue;
            std::size_t s = slot.hash & (slots_.size() - 1);
            while (slots_[s].entry_plus1 != 0) s = (s + 1) & (slots_.size() - 1);
            slots_[s] = slot;
        }
    }

    TextArena arena_;
    std::vector<std::uint64_t> entries_;
    std::vector<std::uint32_t> values_;
    std::vector<Slot> slots_;
};

}  // namespace djv
