// Editing the tracklist from the table: context menu, keyboard selection,
// copy, delete, clear, and linking a file by hand.

#include "app/dj_vantorel.h"
#include "outputs/core/setlist.h"
#include "outputs/core/tracklist_view.h"
#include "ui/tracklist_model.h"

#include <QFileInfo>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTableView>

#include <algorithm>

namespace djv {

void DJVantorel::show_context_menu(const QPoint& global_pos) {
    const int row = tree->rowAt(tree->viewport()->mapFromGlobal(global_pos).y());
    if (row < 0) return;
    const QModelIndex index = tree_model->index(row, tree_column::number);
    // A right click inside a multiple selection keeps it, so that the menu
    // acts on all of it.
    if (!tree->selectionModel()->isRowSelected(row, QModelIndex()))
        tree->selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    context_menu->popup(global_pos);
}

namespace {

// Adds the row `step` away from the focus row to the selection and moves the
// focus there. Nothing is ever deselected this way.
bool grow_selection(QTableView* tree, int step) {
    const QModelIndex focus = tree->currentIndex();
    if (!focus.isValid()) return false;
    const int next = focus.row() + step;
    if (next >= 0 && next < tree->model()->rowCount()) {
        const QModelIndex index =
            tree->model()->index(next, focus.column() < 0 ? int(tree_column::number) : focus.column());
        tree->selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        tree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        tree->scrollTo(index);
    }
    return true;
}

}  // namespace

bool DJVantorel::shift_down_override() { return grow_selection(tree, +1); }
bool DJVantorel::shift_up_override() { return grow_selection(tree, -1); }

bool DJVantorel::select_all_tracks() {
    tree->selectAll();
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
    for (const int row : rows) ids.push_back(tree_model->row_at(row).id.toStdString());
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
    const int row = new_id ? tree_model->row_of_id(QString::fromStdString(*new_id)) : -1;
    if (row >= 0)
        tree->selectionModel()->select(tree_model->index(row, tree_column::number),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    on_tree_select();
}

}  // namespace djv
