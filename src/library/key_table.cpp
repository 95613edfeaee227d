/*
 * Finds every library key that occurs inside a request, through an open-addressed hash table that
 * doubles as keys arrive. Each window of the request passes the bit filter first, then a linear
 * probe that compares hash, length and at last the key's own text. Places come from masks, so the
 * slot count must stay a power of two.
 */
#include "library/key_table.h"

#include <algorithm>

namespace djv {

void KeyTable::find(std::string_view target, std::vector<std::uint32_t>& newest) const {
    if (distinct_ == 0) return;
    std::vector<std::size_t> found;  // slots
    for (std::size_t len = kMinKeyLength; len < lengths_.size() && len <= target.size(); ++len) {
        if (lengths_[len] == 0) continue;
        for (std::size_t i = 0; i + len <= target.size(); ++i) {
            const std::string_view window = target.substr(i, len);
            const std::uint64_t h = hash_of(window);
            if (!filter_has(h)) continue;
            for (std::size_t s = slot_of(h);; s = (s + 1) & (slots_.size() - 1)) {
                const Slot& slot = slots_[s];
                // An empty slot ends the probe, and one exists because add() keeps the table at
                // most half full.
                if (slot.newest_plus1 == 0) break;
                if (slot.hash == h && slot.length == len && key_of_(slot.newest_plus1 - 1) == window) {
                    found.push_back(s);
                    break;
                }
            }
        }
    }
    // A key occurring twice, as "ab" in "abab", was found twice at one slot.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    for (std::size_t s : found) newest.push_back(slots_[s].newest_plus1 - 1);
}

void KeyTable::grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{0, 0, 0});
    // Four filter bits a slot, eight a key: about one window in eight
    // that holds no key still reaches the table.
    filter_.assign(slots_.size() / 16, 0);
    for (const Slot& slot : old) {
        if (slot.newest_plus1 == 0) continue;
        // The mask has changed, so places are worked out again from the stored hashes.
        std::size_t s = slot_of(slot.hash);
        while (slots_[s].newest_plus1 != 0) s = (s + 1) & (slots_.size() - 1);
        slots_[s] = slot;
        set_filter(slot.hash);
    }
}

}  // namespace djv
