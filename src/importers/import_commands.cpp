// The request box and the readers it hands links to.

#include "importers/imports.h"

#include "app/dj_vantorel.h"
#include "importers/core/paste_dispatch.h"

#include <QFileInfo>

namespace djv {

void Imports::process_pasted_text() {
#ifdef Q_OS_WIN
    constexpr bool windows_paths = true;
#else
    constexpr bool windows_paths = false;
#endif
    const auto exists = [](const std::string& path) { return QFileInfo::exists(QString::fromStdString(path)); };

    for (const std::string& line : paste_lines(app_.view() ? app_.view()->request_text() : std::string())) {
        // The DJ closed the window while a link was read: no more links.
        if (app_.closing()) return;
        const PasteStep step = classify_paste_line(line, exists, windows_paths);
        switch (step.action) {
        case PasteAction::youtube: fetch_youtube_playlist(step.text); break;
        case PasteAction::spotify: app_.fetch_spotify_playlist_from_url(step.text); break;
        case PasteAction::tunemymusic: fetch_tunemymusic_url(step.text); break;
        case PasteAction::web_page: fetch_generic_web_playlist(step.text); break;
        case PasteAction::pdf: process_pdf_file(step.text); break;
        case PasteAction::skip: break;
        case PasteAction::request: app_.add_to_working_list(step.text, false); break;
        }
    }
    app_.redraw_treeview();
    app_.clear_input();
}

}  // namespace djv
