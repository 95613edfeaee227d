#pragma once
// The automaton of the library's keys, for the keys inside a very long
// request. Part of the library's index (library/library_index.h).

#include "library/track_view.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace djv {

// One bit a node, in node order, with the count of set bits before each
// word: a sparse set of nodes numbered in node order, for values kept only
// for its members.
class NodeBits {
public:
    void push_back(bool bit) {
        if (size_ % 64 == 0) {
            before_.push_back(words_.empty() ? 0 : before_.back() + std::uint32_t(std::popcount(words_.back())));
            words_.push_back(0);
        }
        if (bit) words_.back() |= std::uint64_t(1) << (size_ % 64);
        ++size_;
    }
    bool test(std::uint32_t v) const { return (words_[v >> 6] >> (v & 63)) & 1; }
    // Set bits before v.
    std::uint32_t rank(std::uint32_t v) const {
        const std::uint64_t below = (std::uint64_t(1) << (v & 63)) - 1;
        return before_[v >> 6] + std::uint32_t(std::popcount(words_[v >> 6] & below));
    }
    std::size_t heap_bytes() const {
        return words_.capacity() * sizeof(std::uint64_t) + before_.capacity() * sizeof(std::uint32_t);
    }

private:
    std::vector<std::uint64_t> words_;
    std::vector<std::uint32_t> before_;
    std::uint32_t size_ = 0;
};

// Aho-Corasick automaton over the record keys of 2 or more characters: all
// keys lying inside a request's key come out of one pass over the request,
// in time proportional to the request plus the keys found, however many
// lengths the keys have and however they overlap.
//
// A million records of "Artist - Title" names make some 17 million trie
// nodes, so a node costs about 7.5 bytes: the trie is stored in breadth-first
// order with the children of each node next to each other and sorted by
// byte, which leaves a byte for the label, 2 for where the children start
// (relative to a base per 64 nodes, which have fewer than 64 * 256 children
// together) and 4 for the suffix link. Few nodes end in a whole key (one in
// sixteen there), so the key found at a node is kept only for those.
class KeyAutomaton {
public:
    static constexpr std::uint32_t kNone = UINT32_MAX;

    std::size_t records() const { return records_; }

    // Over records [0, records); key_of(r) gives record r's key.
    template <class KeyOf>
    void build(std::size_t records, KeyOf key_of);

    // Appends the newest record of every distinct key inside `target`, once
    // each, in no particular order.
    void find(std::string_view target, std::vector<std::uint32_t>& newest);

    // Older record with the same key, or kNone.
    std::uint32_t older_same_key(std::uint32_t r) const { return older_same_key_[r]; }

    std::size_t heap_bytes() const {
        return label_.capacity() + first_child_offset_.capacity() * sizeof(std::uint16_t) + has_key_.heap_bytes() +
               sizeof(std::uint32_t) *
                   (first_child_base_.capacity() + fail_.capacity() + key_at_.capacity() + newest_.capacity() +
                    next_key_.capacity() + seen_.capacity() + older_same_key_.capacity());
    }

private:
    // A key on its way down the trie while it is built.
    struct Pending {
        std::uint64_t ahead;  // 8 key bytes from the last depth divisible by 8, first in the low byte
        std::uint32_t record;
        std::uint32_t length;
        std::uint32_t node;  // reached so far
    };
    static std::uint8_t byte_at(const Pending& p, std::size_t depth) {
        return std::uint8_t(p.ahead >> (8 * (depth % 8)));
    }
    static void sort_by_byte(Pending* begin, Pending* end, std::size_t depth, std::vector<Pending>& scratch);

    std::uint32_t first_child(std::uint32_t v) const { return first_child_base_[v >> 6] + first_child_offset_[v]; }
    void push_first_child(std::uint32_t first) {
        if (first_child_offset_.size() % 64 == 0) first_child_base_.push_back(first);
        first_child_offset_.push_back(std::uint16_t(first - first_child_base_.back()));
    }

    // Child of node v by byte c, or 0 (the root is nobody's child).
    std::uint32_t child(std::uint32_t v, std::uint8_t c) const {
        if (v == 0) return root_child_[c];
        std::uint32_t b = first_child(v);
        const std::uint32_t e = first_child(v + 1);
        if (e - b > 8) {
            b = std::uint32_t(std::lower_bound(label_.begin() + b, label_.begin() + e, c) - label_.begin());
            return b < e && label_[b] == c ? b : 0;
        }
        for (; b < e; ++b)
            if (label_[b] == c) return b;
        return 0;
    }

    // Longest key (its id) that is node v's text or a suffix of it, or kNone.
    std::uint32_t key_at(std::uint32_t v) const { return has_key_.test(v) ? key_at_[has_key_.rank(v)] : kNone; }

    void link(const NodeBits& own_key);

    std::size_t records_ = 0;
    // Per node, in breadth-first order; node 0 is the root.
    std::vector<std::uint8_t> label_;  // byte of the edge into the node
    std::vector<std::uint32_t> first_child_base_;
    std::vector<std::uint16_t> first_child_offset_;  // one more than nodes: the last ends the children
    std::vector<std::uint32_t> fail_;                // longest proper suffix in the trie
    std::array<std::uint32_t, 256> root_child_{};
    NodeBits has_key_;
    std::vector<std::uint32_t> key_at_;  // per node in has_key_
    // Per distinct key, numbered in the order of the nodes where they end.
    std::vector<std::uint32_t> newest_;    // newest record holding it
    std::vector<std::uint32_t> next_key_;  // next shorter key that is a suffix of it, or kNone
    // Request in which the key was last reported: the shorter keys on its
    // chain were reported with it, so a walk down a chain stops there.
    std::vector<std::uint32_t> seen_;
    std::uint32_t generation_ = 0;
    std::vector<std::uint32_t> older_same_key_;  // per record
};

// Level by level: the keys that go deeper than the level are held grouped by
// their node on it, in node order and with records ascending within a node;
// each group is split by the keys' next byte into the node's children, which
// so come out in breadth-first order with their bytes sorted. The groups
// visit the keys in no useful order, so each key's bytes are fetched eight
// at a time.
template <class KeyOf>
void KeyAutomaton::build(std::size_t records, KeyOf key_of) {
    *this = KeyAutomaton();  // frees the old automaton before the new one grows
    records_ = records;
    older_same_key_.assign(records, kNone);
    NodeBits own_key;  // nodes where a key ends
    label_.push_back(0);
    own_key.push_back(false);
    std::vector<Pending> at, next, scratch;
    for (std::uint32_t r = 0; r < records; ++r) {
        const std::size_t length = key_of(r).size();
        if (length >= kMinKeyLength) at.push_back(Pending{0, r, std::uint32_t(length), 0});
    }
    std::uint32_t placed = 0;  // nodes whose children are known
    for (std::size_t depth = 0; !at.empty(); ++depth) {
        if (depth % 8 == 0) {
            for (Pending& p : at) {
                const std::string_view rest = key_of(p.record).substr(depth, 8);
                p.ahead = 0;
                for (std::size_t i = 0; i < rest.size(); ++i)
                    p.ahead |= std::uint64_t(std::uint8_t(rest[i])) << (8 * i);
            }
        }
        const std::uint32_t level_end = std::uint32_t(label_.size());
        next.clear();
        std::size_t i = 0;
        for (; placed < level_end; ++placed) {
            push_first_child(std::uint32_t(label_.size()));
            std::size_t j = i;
            while (j < at.size() && at[j].node == placed) ++j;
            sort_by_byte(at.data() + i, at.data() + j, depth, scratch);
            while (i < j) {
                const std::uint8_t c = byte_at(at[i], depth);
                const std::uint32_t node = std::uint32_t(label_.size());
                label_.push_back(c);
                bool ends = false;
                for (; i < j && byte_at(at[i], depth) == c; ++i) {
                    Pending p = at[i];
                    if (p.length > depth + 1) {
                        p.node = node;
                        next.push_back(p);
                    } else if (!ends) {
                        newest_.push_back(p.record);
                        ends = true;
                    } else {
                        older_same_key_[p.record] = newest_.back();
                        newest_.back() = p.record;
                    }
                }
                own_key.push_back(ends);
            }
        }
        at.swap(next);
    }
    for (; placed <= label_.size(); ++placed) push_first_child(std::uint32_t(label_.size()));
    label_.shrink_to_fit();
    first_child_base_.shrink_to_fit();
    first_child_offset_.shrink_to_fit();
    newest_.shrink_to_fit();
    for (std::uint32_t v = first_child(0); v < first_child(1); ++v) root_child_[label_[v]] = v;
    link(own_key);
}

}  // namespace djv
