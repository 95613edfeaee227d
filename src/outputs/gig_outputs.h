#pragma once
// The gig going out: the VirtualDJ playlist, the audio copies, the gig
// archive, and the tools around the list (auto-link, online search,
// preview, reveal, setlist).

#include "app/flow_service.h"

#include <QString>

namespace djv {

class GigOutputs : public FlowService {
    Q_OBJECT

public:
    using FlowService::FlowService;

    void save_gig();
    void load_gig();
    void push_to_vdj();
    // The matched entries, in list order, as a playlist for VirtualDJ,
    // rekordbox, Traktor, or Serato, Engine DJ and Mixxx (M3U8), named as
    // the DJ chooses: always a whole new file, never over the program's
    // own collection.
    void export_dj_playlist();
    void export_audio_files_for_drive();
    void scan_recent_downloads();
    void search_custom_source();
    void toggle_audio_preview();
    void reveal_in_file_manager();
    void copy_all_tracks_to_clipboard();

signals:
    // A file of the gig was written whole.
    void written(const QString& path);
};

}  // namespace djv
