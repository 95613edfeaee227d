#pragma once
// Filling the library: the music folder scan, the DJ software databases, and
// what careful matching reads besides them (the files' tags, its index).

#include "app/flow_service.h"
#include "library/library_sink.h"

#include <cstddef>
#include <string>

namespace djv {

class LibraryLoading : public FlowService {
    Q_OBJECT

public:
    using FlowService::FlowService;

    void scan_music_folder();
    void load_local_databases();
    std::size_t parse_lexicon(const std::string& db_path);
    std::size_t parse_vdj(const std::string& xml_path);
    // rekordbox, Traktor, Mixxx and Music: reads each that keeps its library
    // in its usual place, then offers to pick a file for the others, and
    // tells the DJ what was read from where.
    void load_other_dj_libraries();
    // Reads the tags of the scanned files whose tags are not read yet,
    // through the tag cache, with the count in the status label and Cancel
    // beside it. False when the DJ closed the window meanwhile.
    bool read_tags_for_careful_matching();
    // Brings careful matching's index up to date with the library beside
    // the window (a million records take seconds). False when the DJ
    // closed the window meanwhile.
    bool prepare_careful_index();

signals:
    // Records came into the library: how many, and how many it holds now.
    void records_added(std::size_t added, std::size_t total);

private:
    LibrarySink library_sink();
};

}  // namespace djv
