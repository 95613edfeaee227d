// Editing the tracklist from the table: keyboard selection, copy, delete,
// clear, and linking a file by hand.

#include "app/dj_vantorel.h"
#include "outputs/core/setlist.h"
#include "outputs/core/tracklist_view.h"

#include <QFileInfo>

#include <algorithm>

namespace djv {

bool DJVantorel::shift_down_override() { return view_ && view_->grow_selection(+1); }
bool DJVantorel::shift_up_override() { return view_ && view_->grow_selection(-1); }

bool DJVantorel::select_all_tracks() {
    if (view_) view_->select_all_rows();
    return true;
}

bool DJVantorel::copy_selected_tracks() {
    const std::vector<int> rows = selected_rows();
    if (rows.empty()) return false;
    QStringList lines;
    for (const int row : rows) {
        if (const TracklistEntry* entry = entry_for_row(row)) lines << QString::fromStdString(entry_copy_line(*entry));
    }
    if (!lines.isEmpty()) {
        platform_.clipboard->set_text(lines.join(QLatin1Char('\n')));
        process_pending_events();
    }
    return true;
}

void DJVantorel::clear_tracklist() {
    if (!platform_.dialogs->ask_yes_no(tr("Clear List"),
                                       tr("Are you sure you want to clear the entire working tracklist?")))
        return;
    working_tracklist.clear();
    redraw_treeview();
    on_tree_select();
}

bool DJVantorel::delete_selected_track(bool from_key) {
    const std::vector<int> rows = selected_rows();
    if (rows.empty()) return false;
    std::vector<std::string> ids;
    for (const int row : rows) ids.push_back(rows_[static_cast<std::size_t>(row)].id.toStdString());
    for (const std::string& id : ids) {
        const auto it = std::find_if(working_tracklist.begin(), working_tracklist.end(),
                                     [&id](const TracklistEntry& e) { return e.id == id; });
        if (it != working_tracklist.end()) working_tracklist.erase(it);
    }
    redraw_treeview();
    on_tree_select();
    return from_key;
}

void DJVantorel::link_file_by_hand() {
    const std::vector<int> rows = selected_rows();
    if (rows.empty()) return;
    TracklistEntry* entry = entry_for_row(rows.front());
    if (!entry) return;

    // The request goes on the clipboard first, to paste into a store's or
    // a music app's search while the file dialog is open.
    platform_.clipboard->set_text(QString::fromStdString(entry->original.value_or("")));
    process_pending_events();

    // Events run while the dialog is open: the entry is found again by its
    // identifier afterwards, not by a pointer or a row number.
    const std::optional<std::string> id = entry->id;
    const QString file = platform_.dialogs->open_file(QString(), QString(), platform_.environment->home_dir());
    if (file.isEmpty() || !id) return;
    const auto found = std::find_if(working_tracklist.begin(), working_tracklist.end(),
                                    [&id](const TracklistEntry& e) { return e.id == id; });
    if (found == working_tracklist.end()) return;
    entry = &*found;

    entry->path = file.toStdString();
    entry->artist = "Manual";
    entry->title = QFileInfo(file).fileName().toStdString();
    const std::size_t moved_to =
        position_after_grouping(working_tracklist, static_cast<std::size_t>(entry - working_tracklist.data()));
    redraw_treeview();

    // The linked row is selected where it now stands, without scrolling.
    const auto new_id = working_tracklist[moved_to].id;
    const int row = new_id ? row_of_id(*new_id) : -1;
    if (row >= 0 && view_) view_->select_row(row, /*alone=*/true, /*scroll=*/false);
    on_tree_select();
}

}  // namespace djv
