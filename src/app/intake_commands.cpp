// Request intake and the do-not-play list.

#include "app/command_feedback.h"
#include "app/dj_vantorel.h"
#include "base/search_key.h"
#include "base/settings.h"
#include "matching/careful.h"
#include "matching/intake.h"
#include "matching/ranking.h"
#include "outputs/core/tracklist_view.h"

namespace djv {

CarefulSources DJVantorel::careful_sources() {
    return CarefulSources{database, careful_index, tags.empty() ? nullptr : &tags, {}};
}

void DJVantorel::add_to_working_list(const std::string& original_text, bool redraw) {
    auto entry = careful_matching ? make_careful_intake_entry(original_text, careful_sources(), dnp_keys)
                                  : make_intake_entry(original_text, database, dnp_keys);
    if (!entry) return;  // a blank line adds nothing and redraws nothing
    working_tracklist.push_back(std::move(*entry));
    if (redraw) redraw_treeview();
}

void DJVantorel::update_dnp_list() {
    dnp_keys = dnp_keys_from_text(view_ ? view_->dnp_text() : std::string());
    //: Short for "Do Not Play": the songs the client does not want to hear.
    platform_.dialogs->show_info(tr("DNP"), tr("%1 blocked phrases registered.").arg(dnp_keys.keys.size()));
}

void DJVantorel::set_careful_matching(bool on) {
    emit careful_matching_changed(on);
    if (on == careful_matching) return;
    careful_matching = on;
    settings[kCarefulMatching] = on;
    // A failed save has told the DJ; the choice still holds for this session.
    save_settings();
    if (on && (!read_tags_for_careful_matching() || !prepare_careful_index())) return;
    rematch_automatic_entries();
}

void DJVantorel::rematch_automatic_entries() {
    // The selected entries, by their place in the list, which a new match
    // keeps.
    std::vector<std::size_t> selected;
    for (const int row : selected_rows())
        if (const TracklistEntry* entry = entry_for_row(row))
            selected.push_back(static_cast<std::size_t>(entry - working_tracklist.data()));

    {
        BusyCursor busy;
        // Whether a request is blocked was settled when it came in.
        const DnpList no_blocks;
        for (TracklistEntry& entry : working_tracklist) {
            if (!matched_by_intake(entry)) continue;
            const std::optional<std::string> original = entry.original;
            if (!original) continue;
            auto again = careful_matching ? make_careful_intake_entry(*original, careful_sources(), no_blocks)
                                          : make_intake_entry(*original, database, no_blocks);
            if (again) entry = std::move(*again);
        }
    }

    std::vector<std::size_t> moved_to;
    for (const std::size_t i : selected) moved_to.push_back(position_after_grouping(working_tracklist, i));
    redraw_treeview();
    bool alone = true;
    for (const std::size_t at : moved_to) {
        const int row = row_of_id(working_tracklist[at].id.value_or(""));
        if (row < 0 || !view_) continue;
        view_->select_row(row, alone, /*scroll=*/false);
        alone = false;
    }
}

}  // namespace djv
