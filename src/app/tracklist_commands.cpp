// The tracklist table and the inspector: redraw, selection, alternatives.

#include "app/dj_vantorel.h"
#include "matching/careful.h"
#include "outputs/core/tracklist_view.h"

#include <algorithm>

namespace djv {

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
    rows_ = std::move(rows);
    emit rows_changed();
    // Every row is new, so nothing is selected any more.
    on_tree_select();
}

std::vector<int> DJVantorel::selected_rows() const { return view_ ? view_->selected_rows() : std::vector<int>(); }

TracklistEntry* DJVantorel::entry_for_row(int row) {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return nullptr;
    const std::string id = rows_[static_cast<std::size_t>(row)].id.toStdString();
    for (TracklistEntry& entry : working_tracklist)
        if (entry.id == id) return &entry;
    return nullptr;
}

int DJVantorel::row_of_id(const std::string& id) const {
    const QString wanted = QString::fromStdString(id);
    for (std::size_t r = 0; r < rows_.size(); ++r)
        if (rows_[r].id == wanted) return static_cast<int>(r);
    return -1;
}

void DJVantorel::select_row_by_id(const std::string& id) {
    const int row = row_of_id(id);
    if (row < 0 || !view_) return;
    view_->select_row(row, /*alone=*/true, /*scroll=*/true);
}

void DJVantorel::on_tree_select() {
    const std::vector<int> rows = selected_rows();
    if (rows.empty()) {
        inspector_ = InspectorContent{};
        inspector_.request = tr("Select a track...");
        current_alt_matches = ordered_json::array();
        emit inspector_changed();
        return;
    }
    const TracklistEntry* entry = entry_for_row(rows.front());
    if (!entry) return;

    InspectorContent shown;
    shown.request = QString::fromStdString(entry->original.value_or(tr("Unknown Request").toStdString()));
    if (entry->is_linked()) {
        shown.title = QString::fromStdString(entry->title.value_or(tr("Unknown Title").toStdString()));
        shown.title_colour = QStringLiteral("#56d364");
        shown.artist = QString::fromStdString(entry->artist.value_or(tr("Unknown Artist").toStdString()));
        shown.artist_colour = QStringLiteral("#c9d1d9");
        shown.meta = QString::fromStdString(inspector_meta_line(*entry));
    } else {
        // "✖ MISSING", or "💬 NOT A SONG" for chatter that careful matching saw.
        shown.title =
            entry_group(*entry) == RowGroup::missing ? QString::fromStdString(row_status(*entry)) : tr("✖ MISSING");
        shown.title_colour = QStringLiteral("#ff7b72");
        shown.artist = tr("No file matched in library");
        shown.artist_colour = QStringLiteral("#8b949e");
        shown.meta = tr("Use buttons below to search pools");
    }
    shown.reasons = QString::fromStdString(inspector_reasons_line(*entry));
    // In the colour of its row: green for sure, amber for a look, red for none.
    const std::optional<Confidence> confidence = stored_confidence(*entry);
    shown.reasons_colour = confidence == Confidence::sure    ? QStringLiteral("#3fb950")
                           : confidence == Confidence::check ? QStringLiteral("#e3b341")
                                                             : QStringLiteral("#ff7b72");

    current_alt_matches = entry->candidates();
    // Two lines read the same when one song sits in two folders: the
    // tooltip tells them apart by the file's full path.
    for (const auto& candidate : current_alt_matches) {
        std::string tip = json_text(candidate, "path");
        if (json_has_value(candidate, "match_reasons")) tip += "\n" + json_text(candidate, "match_reasons");
        shown.alternatives.push_back(
            AlternativeLine{QString::fromStdString(alternative_line(candidate)), QString::fromStdString(tip)});
    }
    inspector_ = std::move(shown);
    emit inspector_changed();
}

void DJVantorel::apply_alt_match() {
    const int line = view_ ? view_->chosen_alternative() : -1;
    if (line < 0) return;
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
