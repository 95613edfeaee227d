// The tracklist table and the inspector: redraw, selection, alternatives.

#include "app/dj_vantorel.h"
#include "matching/careful.h"
#include "outputs/core/tracklist_view.h"
#include "ui/theme.h"
#include "ui/tracklist_model.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QTableView>

#include <algorithm>

namespace djv {

namespace {
// The reasons line shows only when there are reasons.
void show_reasons(QLabel* label, const std::string& text) {
    label->setText(QString::fromStdString(text));
    label->setVisible(!text.empty());
}
}  // namespace

void DJVantorel::redraw_treeview() {
    // Identifiers are never reused, so one from an earlier redraw can never
    // point at a row of this one.
    regroup_and_number(working_tracklist, next_row_id_);
    // Careful entries that share a file say so (and stop saying so once
    // they no longer do); other entries are left as they are.
    note_shared_files(working_tracklist);

    std::vector<TracklistRow> rows;
    rows.reserve(working_tracklist.size());
    std::size_t n = 0;
    for (const TracklistEntry& entry : working_tracklist) {
        TracklistRow row;
        row.id = QString::fromStdString(*entry.id);
        const auto values = row_values(entry, ++n);
        for (int c = 0; c < kTreeColumnCount; ++c)
            row.values[static_cast<std::size_t>(c)] = QString::fromStdString(values[static_cast<std::size_t>(c)]);
        row.tag = QString::fromLatin1(row_tag_name(entry));
        rows.push_back(std::move(row));
    }
    tree_model->set_rows(std::move(rows));
    lbl_track_count->setText(tr("Total Tracks: %1").arg(working_tracklist.size()));
    // Every row is new, so nothing is selected any more.
    on_tree_select();
}

std::vector<int> DJVantorel::selected_rows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : tree->selectionModel()->selectedRows()) rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

TracklistEntry* DJVantorel::entry_for_row(int row) {
    if (row < 0 || row >= tree_model->rowCount()) return nullptr;
    const std::string id = tree_model->row_at(row).id.toStdString();
    for (TracklistEntry& entry : working_tracklist)
        if (entry.id == id) return &entry;
    return nullptr;
}

void DJVantorel::select_row_by_id(const std::string& id) {
    const int row = tree_model->row_of_id(QString::fromStdString(id));
    if (row < 0) return;
    const QModelIndex index = tree_model->index(row, tree_column::number);
    tree->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    tree->scrollTo(index);
}

void DJVantorel::on_tree_select() {
    const std::vector<int> rows = selected_rows();
    if (rows.empty()) {
        lbl_req_track->setText(tr("Select a track..."));
        lbl_match_title->setText(QString());
        lbl_match_artist->setText(QString());
        lbl_match_meta->setText(QString());
        show_reasons(lbl_match_reasons, std::string());
        list_alts->clear();
        current_alt_matches = ordered_json::array();
        return;
    }
    const TracklistEntry* entry = entry_for_row(rows.front());
    if (!entry) return;

    lbl_req_track->setText(QString::fromStdString(entry->original.value_or(tr("Unknown Request").toStdString())));
    if (entry->is_linked()) {
        lbl_match_title->setText(QString::fromStdString(entry->title.value_or(tr("Unknown Title").toStdString())));
        set_label_colour(lbl_match_title, QStringLiteral("#56d364"));
        lbl_match_artist->setText(QString::fromStdString(entry->artist.value_or(tr("Unknown Artist").toStdString())));
        set_label_colour(lbl_match_artist, QStringLiteral("#c9d1d9"));
        lbl_match_meta->setText(QString::fromStdString(inspector_meta_line(*entry)));
    } else {
        // "✖ MISSING", or "💬 NOT A SONG" for chatter that careful matching saw.
        lbl_match_title->setText(entry_group(*entry) == RowGroup::missing ? QString::fromStdString(row_status(*entry))
                                                                          : tr("✖ MISSING"));
        set_label_colour(lbl_match_title, QStringLiteral("#ff7b72"));
        lbl_match_artist->setText(tr("No file matched in library"));
        set_label_colour(lbl_match_artist, QStringLiteral("#8b949e"));
        lbl_match_meta->setText(tr("Use buttons below to search pools"));
    }
    show_reasons(lbl_match_reasons, inspector_reasons_line(*entry));
    // In the colour of its row: green for sure, amber for a look, red for none.
    const std::optional<Confidence> confidence = stored_confidence(*entry);
    set_label_colour(lbl_match_reasons, confidence == Confidence::sure    ? QStringLiteral("#3fb950")
                                        : confidence == Confidence::check ? QStringLiteral("#e3b341")
                                                                          : QStringLiteral("#ff7b72"));

    list_alts->clear();
    current_alt_matches = entry->candidates();
    // Two lines read the same when one song sits in two folders: the
    // tooltip tells them apart by the file's full path.
    for (const auto& candidate : current_alt_matches) {
        auto* item = new QListWidgetItem(QString::fromStdString(alternative_line(candidate)));
        std::string tip = json_text(candidate, "path");
        if (json_has_value(candidate, "match_reasons")) tip += "\n" + json_text(candidate, "match_reasons");
        item->setToolTip(QString::fromStdString(tip));
        list_alts->addItem(item);
    }
}

void DJVantorel::apply_alt_match() {
    const int line = list_alts->currentRow();
    if (line < 0 || list_alts->selectedItems().isEmpty()) return;
    const std::vector<int> rows = selected_rows();
    if (rows.empty()) return;
    TracklistEntry* entry = entry_for_row(rows.front());
    if (!entry) return;
    if (line >= static_cast<int>(current_alt_matches.size())) return;

    const ordered_json& candidate = current_alt_matches[static_cast<std::size_t>(line)];
    entry->apply_candidate(candidate);
    // A careful entry takes the confidence and reasons of the file chosen;
    // one that careful matching would not have chosen is the DJ's choice.
    if (is_careful_entry(*entry)) {
        const std::optional<Confidence> confidence = stored_confidence(candidate);
        if (confidence && *confidence != Confidence::none) {
            entry->match_confidence = confidence_name(*confidence);
            entry->match_reasons = json_text(candidate, "match_reasons");
        } else {
            entry->match_confidence = confidence_name(Confidence::check);
            entry->match_reasons = "chosen by the DJ";
        }
    }
    // The entry may change group: find where the redraw's sort puts it.
    const std::size_t moved_to =
        position_after_grouping(working_tracklist, static_cast<std::size_t>(entry - working_tracklist.data()));
    redraw_treeview();

    const auto new_id = working_tracklist[moved_to].id;
    if (new_id && !new_id->empty()) {
        select_row_by_id(*new_id);
        on_tree_select();
    }
}

}  // namespace djv
