// Request intake and the do-not-play list.

#include "app/dj_vantorel.h"
#include "matching/intake.h"
#include "matching/search_key.h"

#include <QPlainTextEdit>

namespace djv {

std::string DJVantorel::clean_search_key(const std::string& text) const { return djv::clean_search_key(text); }

std::vector<Candidate> DJVantorel::get_matches(const std::string& original_text) const {
    return djv::get_matches(database, original_text);
}

bool DJVantorel::is_dnp(const std::string& search_key) const { return djv::is_dnp(dnp_keys, search_key); }

void DJVantorel::add_to_working_list(const std::string& original_text, bool redraw) {
    auto entry = make_intake_entry(original_text, database, dnp_keys);
    if (!entry) return;  // a blank line adds nothing and redraws nothing
    working_tracklist.push_back(std::move(*entry));
    if (redraw) redraw_treeview();
}

void DJVantorel::update_dnp_list() {
    dnp_keys = dnp_keys_from_text(box_text(txt_dnp));
    platform_.dialogs->show_info(QStringLiteral("DNP"),
                                 QStringLiteral("%1 blocked phrases registered.").arg(dnp_keys.keys.size()));
}

}  // namespace djv
