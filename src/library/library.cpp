/*
 * Forwards the library's operations to the index object it owns, which holds both the records and
 * the structures over them. Appends and views go straight through, while index() and the byte
 * counts first bring the index up to the last record. A library that was moved from holds no index
 * object: size() and complete_index() allow for that, append() and view() do not.
 */
#include "library/library.h"

#include "library/library_index.h"

namespace djv {

Library::Library() : index_(std::make_unique<Index>()) {}
// Defaulted here because deleting the index needs its full type, which the header only declares.
Library::~Library() = default;
Library::Library(Library&&) noexcept = default;
Library& Library::operator=(Library&&) noexcept = default;

void Library::append(const LibraryTrack& t) { index_->add(TrackView::of(t)); }
void Library::append(const TrackView& t) { index_->add(t); }
void Library::fill_tempo_and_key(std::size_t i, std::string_view bpm, std::string_view key) {
    index_->fill_tempo_and_key(i, bpm, key);
}

std::size_t Library::size() const { return index_ ? index_->size() : 0; }  // 0 once moved from
TrackView Library::view(std::size_t i) const { return index_->view(i); }

std::vector<LibraryTrack> Library::tracks() const {
    std::vector<LibraryTrack> out;
    out.reserve(size());
    for (std::size_t i = 0; i < size(); ++i) out.push_back(view(i).copy());
    return out;
}

void Library::complete_index() const {
    if (index_) index_->sync();
}

const LibraryIndex& Library::index() const {
    index_->sync();
    return *index_;
}

Library::MemoryUse Library::memory_use() const {
    complete_index();
    MemoryUse m;
    m.keys = index_->key_arena.heap_bytes();
    m.texts = index_->arena.heap_bytes();
    m.records = index_->record_at.heap_bytes() + index_->key_at.heap_bytes();
    m.postings = index_->posting_bytes();
    m.key_table = index_->table_bytes();
    m.automaton = index_->automaton_bytes();
    return m;
}

std::size_t Library::index_bytes() const {
    complete_index();
    return index_->posting_bytes() + index_->table_bytes() + index_->automaton_bytes();
}

}  // namespace djv
