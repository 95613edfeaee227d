#include "library/key_automaton.h"

namespace djv {

// Stable, so that records stay ascending within a byte.
void KeyAutomaton::sort_by_byte(Pending* begin, Pending* end, std::size_t depth, std::vector<Pending>& scratch) {
    const std::size_t n = std::size_t(end - begin);
    if (n <= 32) {
        for (Pending* p = begin + 1; p < end; ++p) {
            const Pending moving = *p;
            Pending* q = p;
            for (; q > begin && byte_at(q[-1], depth) > byte_at(moving, depth); --q) *q = q[-1];
            *q = moving;
        }
        return;
    }
    std::array<std::size_t, 257> start{};
    for (const Pending* p = begin; p < end; ++p) ++start[std::size_t(byte_at(*p, depth)) + 1];
    for (std::size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
    scratch.resize(n);
    for (const Pending* p = begin; p < end; ++p) scratch[start[byte_at(*p, depth)]++] = *p;
    std::copy(scratch.begin(), scratch.end(), begin);
}

// Suffix links and key chains, parents before children and so in node
// order: a node's longest proper suffix is shallower than the node, so its
// own links are final.
void KeyAutomaton::link(const NodeBits& own_key) {
    const std::uint32_t nodes = std::uint32_t(label_.size());
    fail_.assign(nodes, 0);
    next_key_.assign(newest_.size(), kNone);
    seen_.assign(newest_.size(), 0);
    has_key_.push_back(false);
    for (std::uint32_t p = 0; p < nodes; ++p) {
        for (std::uint32_t v = first_child(p); v < first_child(p + 1); ++v) {
            std::uint32_t f = 0;
            if (p != 0) {
                for (std::uint32_t s = fail_[p];; s = fail_[s]) {
                    f = child(s, label_[v]);
                    if (f != 0 || s == 0) break;
                }
            }
            fail_[v] = f;
            std::uint32_t key = key_at(f);
            if (own_key.test(v)) {
                const std::uint32_t own = own_key.rank(v);
                next_key_[own] = key;
                key = own;
            }
            has_key_.push_back(key != kNone);
            if (key != kNone) key_at_.push_back(key);
        }
    }
    key_at_.shrink_to_fit();
}

void KeyAutomaton::find(std::string_view target, std::vector<std::uint32_t>& newest) {
    if (label_.empty()) return;  // never built: no records
    if (++generation_ == 0) {    // wrapped: marks of old requests would pass for this one
        std::fill(seen_.begin(), seen_.end(), 0);
        generation_ = 1;
    }
    std::uint32_t v = 0;
    for (const char ch : target) {
        const std::uint8_t c = std::uint8_t(ch);
        for (;;) {
            const std::uint32_t next = child(v, c);
            if (next != 0 || v == 0) {
                v = next;
                break;
            }
            v = fail_[v];
        }
        for (std::uint32_t k = key_at(v); k != kNone && seen_[k] != generation_; k = next_key_[k]) {
            seen_[k] = generation_;
            newest.push_back(newest_[k]);
        }
    }
}

}  // namespace djv
