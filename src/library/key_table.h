#pragma once
// The table of the library's distinct keys, for the keys inside an ordinary
// request. Part of the library's index (library/library_index.h).

#include "library/text_store.h"
#include "library/track_view.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace djv {

// Hash table of the distinct record keys of 2 or more characters, for "key
// inside the request's key" on requests of ordinary length: every window of
// the request whose length some key has is looked up. It follows each
// append (a key costs one hash and one insertion), so a library just read
// needs no build; the automaton (key_automaton.h) serves requests so long
// that their windows would cost more than its walk.
//
// A bit filter in cache answers most of the windows, which hold no key,
// without touching the table.
class KeyTable {
public:
    static constexpr std::uint32_t kNone = UINT32_MAX;

    void add(std::string_view key, std::uint32_t record) {
        older_same_key_.resize(std::size_t(record) + 1, kNone);
        if (key.size() < kMinKeyLength) return;
        if ((distinct_ + 1) * 2 > slots_.size()) grow();
        const std::uint64_t h = hash_of(key);
        std::size_t s = slot_of(h);
        for (;; s = (s + 1) & (slots_.size() - 1)) {
            Slot& slot = slots_[s];
            if (slot.newest_plus1 == 0) break;
            if (slot.hash == h && slot.length == key.size() && key_of_(slot.newest_plus1 - 1) == key) {
                older_same_key_[record] = slot.newest_plus1 - 1;
                slot.newest_plus1 = record + 1;
                return;
            }
        }
        slots_[s] = Slot{h, record + 1, std::uint32_t(key.size())};
        ++distinct_;
        set_filter(h);
        if (lengths_.size() <= key.size()) lengths_.resize(key.size() + 1, 0);
        ++lengths_[key.size()];
    }

    // Asks for the cache line where `key` would go: while a long read is
    // indexed, the insertion a few keys later then finds it there.
    void prefetch(std::string_view key) const {
        if (key.size() < kMinKeyLength || slots_.empty()) return;
        __builtin_prefetch(&slots_[slot_of(hash_of(key))]);
    }

    // Windows that a lookup of `target` would cost.
    std::size_t windows(std::size_t target_length) const {
        std::size_t n = 0;
        for (std::size_t len = kMinKeyLength; len < lengths_.size() && len <= target_length; ++len)
            if (lengths_[len] != 0) n += target_length - len + 1;
        return n;
    }

    // Appends the newest record of every distinct key inside `target`, once
    // each, in no particular order.
    void find(std::string_view target, std::vector<std::uint32_t>& newest) const;

    std::uint32_t older_same_key(std::uint32_t r) const { return older_same_key_[r]; }

    template <class KeyOf>
    void set_key_of(KeyOf key_of) {
        key_of_ = key_of;
    }

    std::size_t heap_bytes() const {
        return slots_.capacity() * sizeof(Slot) + filter_.capacity() * sizeof(std::uint64_t) +
               lengths_.capacity() * sizeof(std::uint32_t) + older_same_key_.capacity() * sizeof(std::uint32_t);
    }

private:
    struct Slot {
        std::uint64_t hash;
        std::uint32_t newest_plus1;  // 0: empty
        std::uint32_t length;
    };

    static std::uint64_t hash_of(std::string_view s) { return text_hash(s); }
    // A multiply mixes the hash into the high bits used for places.
    std::size_t slot_of(std::uint64_t h) const {
        return std::size_t((h * 0x9E3779B97F4A7C15ull) >> 32) & (slots_.size() - 1);
    }
    std::size_t filter_bit(std::uint64_t h) const {
        return std::size_t((h * 0xC2B2AE3D27D4EB4Full) >> 20) & (filter_.size() * 64 - 1);
    }
    bool filter_has(std::uint64_t h) const {
        const std::size_t b = filter_bit(h);
        return (filter_[b >> 6] >> (b & 63)) & 1;
    }
    void set_filter(std::uint64_t h) {
        const std::size_t b = filter_bit(h);
        filter_[b >> 6] |= std::uint64_t(1) << (b & 63);
    }

    void grow();

    std::function<std::string_view(std::uint32_t)> key_of_;
    std::vector<Slot> slots_;
    std::vector<std::uint64_t> filter_;
    std::vector<std::uint32_t> lengths_;  // distinct keys of each length
    std::size_t distinct_ = 0;
    std::vector<std::uint32_t> older_same_key_;  // per record
};

}  // namespace djv
