// The tools around the tracklist: auto-link from Downloads, online search,
// preview, reveal and the setlist for socials.

#include "outputs/gig_outputs.h"

#include "app/dj_vantorel.h"
#include "base/settings.h"
#include "outputs/core/auto_link.h"
#include "outputs/core/online_search.h"
#include "outputs/core/setlist.h"

#include <QFileInfo>

#include <optional>

namespace djv {

namespace {

#ifdef Q_OS_WIN
// Handed to list_recent_downloads(), which is told here that names differing only in case are the
// same.
constexpr bool kNamesIgnoreCase = true;
#else
// Every platform but Windows takes this branch, macOS included.
constexpr bool kNamesIgnoreCase = false;
#endif

}  // namespace

// Lists the recent audio files, links those that match and tells the count. A missing folder or a
// broken-off scan ends without a message.
void GigOutputs::scan_recent_downloads() {
    const QString downloads = platform_.environment->downloads_dir();
    if (!QFileInfo::exists(downloads)) return;
    const auto recent =
        list_recent_downloads(downloads.toStdString(), platform_.environment->now_epoch_seconds(), kNamesIgnoreCase);
    // A download that vanished while it was looked at ends the scan; nothing
    // has been linked by then.
    if (!recent) return;
    // An empty list is an answer, "nothing recent", and gets a message, unlike the missing list
    // above.
    if (recent->empty()) {
        platform_.dialogs->show_info(tr("Scan"), tr("No recent audio files found in Downloads folder."));
        return;
    }
    // Changes the tracklist in place and returns how many entries it linked.
    const std::size_t linked = auto_link_downloads(app_.working_tracklist, *recent);
    if (linked > 0) {
        // Redrawn before the message, which is modal, so that the new links already show behind
        // it. With nothing linked there is nothing to redraw.
        app_.redraw_treeview();
        platform_.dialogs->show_info(tr("Success!"), tr("Successfully auto-linked %1 downloaded tracks!").arg(linked));
    } else {
        platform_.dialogs->show_info(tr("No Matches"), tr("Scanned recent downloads, but couldn't find matches."));
    }
}

// Copies the request's search text to the clipboard, then opens the chosen source, with the text
// in the address when the template has a place for it.
void GigOutputs::search_custom_source() {
    const std::vector<int> rows = app_.selected_rows();
    if (rows.empty()) {
        platform_.dialogs->show_warning(tr("Selection Required"),
                                        tr("Please select a track from the center list first before clicking Search!"));
        return;
    }
    // Only the first selected row is searched: with rows 4 and 7 selected, in that order, it is
    // row 4. The text comes from the row as shown, not from the tracklist entry.
    const QString shown = app_.rows()[static_cast<std::size_t>(rows.front())].values[tree_column::request];
    const QString clean_req = QString::fromStdString(search_text_for_request(shown.toStdString()));

    const QString source_name = app_.source_var();
    if (source_name.isEmpty()) return;
    // Settings come from a file, so every level is checked before use: get<std::string>() on a
    // value of another type would throw. A source that is missing or malformed ends the search
    // silently, with the clipboard untouched.
    const auto sources = app_.settings.find(kCustomSources);
    if (sources == app_.settings.end() || !sources->is_object()) return;
    const auto source = sources->find(source_name.toStdString());
    if (source == sources->end() || !source->is_string()) return;
    const std::string url_template = source->get<std::string>();
    if (url_template.empty()) return;

    // Comes before any attempt to open the source, because each message below tells the DJ that
    // the text has been copied.
    platform_.clipboard->set_text(clean_req);
    app_.process_pending_events();

    // A template from an older settings file may be no web address at all
    // ("bpmsupreme.com/search"); it is not handed to the desktop, which
    // would take it for a file or do nothing.
    const bool has_query = template_has_query(url_template);
    // Without a place for the text the template is the whole address, and the DJ pastes the text
    // on the site.
    const QString address =
        QString::fromStdString(has_query ? search_address(url_template, clean_req.toStdString()) : url_template);
    // The template is tested, not the filled-in address, and the warning shows it as the DJ wrote
    // it in the settings.
    if (!is_web_address(url_template)) {
        platform_.dialogs->show_warning(
            tr("Source Not Opened"),
            tr("The search URL of %1 is not a web address:\n%2\n\nIt must start with http:// or "
               "https://. Change it with \"⚙️ Edit Online Sources\".\n\n'%3' has been COPIED to your "
               "clipboard.")
                .arg(source_name, QString::fromStdString(url_template), clean_req));
        return;
    }
    // Here the full address is shown, so that the DJ can open it by hand.
    if (!platform_.desktop->open_url(address)) {
        platform_.dialogs->show_warning(
            tr("Source Not Opened"),
            tr("Your web browser could not be started for %1:\n%2\n\n'%3' has been COPIED to your "
               "clipboard.")
                .arg(source_name, address, clean_req));
        return;
    }
    // The address already carries the search, so no hint to paste is needed.
    if (has_query) return;
#ifdef Q_OS_MACOS
    const QString paste_chord = tr("Cmd + V");
#else
    const QString paste_chord = tr("Ctrl + V");
#endif
    platform_.dialogs->show_info(tr("Source Opened"), tr("Opened %1.\n\n'%2' has been COPIED to your clipboard!\n\n"
                                                         "Just click their search bar and Paste (%3).")
                                                          .arg(source_name, clean_req, paste_chord));
}

namespace {

// The file of the first selected row's entry, when it has one that exists.
std::optional<QString> selected_file(DJVantorel& app) {
    // Only the first selected row counts, as in the online search.
    const std::vector<int> rows = app.selected_rows();
    if (rows.empty()) return std::nullopt;
    // There may be no entry for the row, and an entry may have no path, so both are tested before
    // the path is read.
    const TracklistEntry* entry = app.entry_for_row(rows.front());
    if (!entry || !entry->is_linked()) return std::nullopt;
    const QString path = QString::fromStdString(*entry->path);
    // Looked up on the disk at each call, since a linked file may have been moved or its drive
    // unplugged.
    if (!QFileInfo::exists(path)) return std::nullopt;
    return path;
}

}  // namespace

// One button for start and stop: a running preview is ended and nothing new begins, even if
// another row is now selected.
void GigOutputs::toggle_audio_preview() {
    if (app_.audio_process && app_.audio_process->running()) {
        app_.audio_process->terminate();
        app_.audio_process.reset();
        return;
    }
    // A player that has played to its end is no preview to stop: this press
    // starts the selected one.
    app_.audio_process.reset();
    // With no usable file the press does nothing.
    const std::optional<QString> path = selected_file(app_);
    if (!path) return;
    PlayerStart started = platform_.media->play(*path);
    // The error text decides, not the process: on Windows a file that plays gives a null process
    // and no error.
    if (!started.error.isEmpty()) {
        platform_.dialogs->show_error(tr("Audio Error"), tr("Could not play audio.\n%1").arg(started.error));
        return;
    }
    // Kept so that the next press can stop it. A null process is stored as well, and the next
    // press then starts a player again.
    app_.audio_process = std::move(started.process);
}

// Does nothing when the first selected row has no file on the disk.
void GigOutputs::reveal_in_file_manager() {
    if (const std::optional<QString> path = selected_file(app_)) platform_.media->reveal(*path);
}

void GigOutputs::copy_all_tracks_to_clipboard() {
    const std::string text = setlist_text(app_.working_tracklist);
    // An empty setlist leaves what the DJ had on the clipboard.
    if (text.empty()) return;
    platform_.clipboard->set_text(QString::fromStdString(text));
    app_.process_pending_events();
    platform_.dialogs->show_info(
        tr("Copied!"), tr("Entire setlist copied to clipboard!\n\nReady to paste into Tune My Music or Instagram."));
}

}  // namespace djv
