// Request intake and the do-not-play list.

#include "app/intake_flow.h"

#include "app/command_feedback.h"
#include "app/dj_vantorel.h"
#include "base/search_key.h"
#include "base/settings.h"
#include "matching/careful.h"
#include "matching/intake.h"
#include "matching/ranking.h"
#include "outputs/core/tracklist_view.h"

namespace djv {

CarefulSources IntakeFlow::careful_sources() {
    return CarefulSources{app_.database, app_.careful_index, app_.tags.empty() ? nullptr : &app_.tags, {}};
}

void IntakeFlow::add_to_working_list(const std::string& original_text, bool redraw) {
    auto entry = app_.careful_matching ? make_careful_intake_entry(original_text, careful_sources(), app_.dnp_keys)
                                       : make_intake_entry(original_text, app_.database, app_.dnp_keys);
    if (!entry) return;  // a blank line adds nothing and redraws nothing
    app_.working_tracklist.push_back(std::move(*entry));
    if (redraw) app_.redraw_treeview();
}

void IntakeFlow::update_dnp_list() {
    app_.dnp_keys = dnp_keys_from_text(app_.view() ? app_.view()->dnp_text() : std::string());
    //: Short for "Do Not Play": the songs the client does not want to hear.
    platform_.dialogs->show_info(tr("DNP"), tr("%1 blocked phrases registered.").arg(app_.dnp_keys.keys.size()));
}

void IntakeFlow::set_careful_matching(bool on) {
    emit app_.careful_matching_changed(on);
    if (on == app_.careful_matching) return;
    app_.careful_matching = on;
    app_.settings[kCarefulMatching] = on;
    // A failed save has told the DJ; the choice still holds for this session.
    app_.save_settings();
    if (on && (!app_.read_tags_for_careful_matching() || !app_.prepare_careful_index())) return;
    rematch_automatic_entries();
}

void IntakeFlow::rematch_automatic_entries() {
    // The selected entries, by their place in the list, which a new match
    // keeps.
    std::vector<std::size_t> selected;
    for (const int row : app_.selected_rows())
        if (const TracklistEntry* entry = app_.entry_for_row(row))
            selected.push_back(static_cast<std::size_t>(entry - app_.working_tracklist.data()));

    {
        BusyCursor busy;
        // Whether a request is blocked was settled when it came in.
        const DnpList no_blocks;
        for (TracklistEntry& entry : app_.working_tracklist) {
            if (!matched_by_intake(entry)) continue;
            const std::optional<std::string> original = entry.original;
            if (!original) continue;
            auto again = app_.careful_matching ? make_careful_intake_entry(*original, careful_sources(), no_blocks)
                                               : make_intake_entry(*original, app_.database, no_blocks);
            if (again) entry = std::move(*again);
        }
    }

    std::vector<std::size_t> moved_to;
    for (const std::size_t i : selected) moved_to.push_back(position_after_grouping(app_.working_tracklist, i));
    app_.redraw_treeview();
    bool alone = true;
    for (const std::size_t at : moved_to) {
        const int row = app_.row_of_id(app_.working_tracklist[at].id.value_or(""));
        if (row < 0 || !app_.view()) continue;
        app_.view()->select_row(row, alone, /*scroll=*/false);
        alone = false;
    }
}

}  // namespace djv
