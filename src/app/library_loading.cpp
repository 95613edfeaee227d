/*
 * Fills the track database from a music folder, the local DJ databases and other DJ libraries,
 * then brings careful matching up to date when it is switched on. Loads write through a sink built
 * on the application's database and seen paths, and report through the status label and
 * records_added. Records from a folder scan are also listed in scanned_records, the queue from
 * which tags are read. Tags are read before the careful index is updated, because the update is
 * handed them. False from either step means the window is closing, and nothing more is shown.
 */
#include "app/library_loading.h"

#include "app/command_feedback.h"
#include "app/dj_vantorel.h"
#include "library/database_common.h"
#include "library/folder_scan.h"
#include "library/lexicon_reader.h"
#include "library/other_libraries.h"
#include "library/tags.h"
#include "library/vdj_reader.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <atomic>

namespace djv {

LibrarySink LibraryLoading::library_sink() { return LibrarySink{app_.database, app_.seen_paths, app_.paint_tick()}; }

void LibraryLoading::scan_music_folder() {
    const QString folder =
        platform_.dialogs->choose_folder(tr("Select Your Main Music Folder"), platform_.environment->home_dir());
    if (folder.isEmpty()) return;

    set_status(tr("Deep Scanning Music Folder..."), QString::fromLatin1(kStatusWorking));
    app_.process_pending_events();

    std::size_t count = 0;
    std::size_t audio_files = 0;
    {
        BusyCursor busy;
        LibrarySink sink = library_sink();
        // New records are appended, so the size before the scan marks where they start: with 1,000
        // before and 1,200 after, records 1000 to 1199 join scanned_records to have their tags
        // read.
        const std::size_t before = app_.database.size();
        count = scan_folder_into(folder.toStdString(), sink, &audio_files);
        for (std::size_t i = before; i < app_.database.size(); ++i) app_.scanned_records.push_back(i);
    }
    if (count > 0) emit records_added(count, app_.database.size());
    // Both steps put back the status they found, so the result of the scan is set after them. If
    // the window is closing, neither status nor dialog follows.
    if (app_.careful_matching && (!read_tags_for_careful_matching() || !prepare_careful_index())) return;

    if (audio_files == 0) {
        set_status(tr("🔴 No Audio Files Found"), QString::fromLatin1(kStatusFailure));
        return;
    }
    set_status(tr("🟢 Loaded %1 Tracks in Memory").arg(QString::fromStdString(group_thousands(app_.database.size()))),
               QString::fromLatin1(kStatusSuccess));
    // A folder scanned again adds nothing: its files are all loaded already,
    // as the status says, and there is no scan result to report.
    if (count > 0) {
        platform_.dialogs->show_info(
            tr("Scan Complete"),
            tr("Successfully indexed %1 audio files from your folder and subdirectories!").arg(count));
    }
}

bool LibraryLoading::read_tags_for_careful_matching() {
    // tags_read counts how many entries at the front of scanned_records are done; the rest are
    // still waiting. With 100 done of 250, the loop below collects the paths of entries 100 to
    // 249.
    if (app_.tags_read >= app_.scanned_records.size()) return true;
    std::vector<std::string> paths;
    for (std::size_t k = app_.tags_read; k < app_.scanned_records.size(); ++k)
        paths.emplace_back(app_.database.view(app_.scanned_records[k]).path);
    const std::size_t total = paths.size();
    // done and stop are atomic because the reading callback shares them with the progress display
    // and the cancel handling while the work runs.
    std::atomic<std::size_t> done{0};
    std::atomic<bool> stop{false};
    std::vector<std::pair<std::size_t, FileTags>> found;
    TagCache cache;
    cache.load(app_.tag_cache_folder.toStdString());
    // Taken before the status is changed below, so that the caller's text and colour can be put
    // back at the end.
    const auto [old_status, old_colour] = status();
    bool closing = false;
    {
        BusyCursor busy(Qt::BusyCursor);
        const auto show_progress = [&]() {
            set_status_text(tr("Reading tags: %1 of %2 files...").arg(done.load()).arg(total));
        };
        // Sets the working colour first, since show_progress changes the text alone and keeps
        // whatever colour is present.
        set_status(QString(), QString::fromLatin1(kStatusWorking));
        show_progress();
        app_.process_pending_events();
        closing = app_.run_with_cancel(
            [&]() {
                // The callback notes how many files are done and returns false once a stop is
                // asked for, which tells the reader to end early.
                found = read_tags_for_paths(paths, &cache, [&](std::size_t n, std::size_t) {
                    done = n;
                    return !stop.load();
                });
            },
            stop, show_progress);
    }
    // What was read is kept, cancelled or not; the rest is read next time.
    for (auto& [k, file_tags] : found) {
        // k counts from the start of this batch, so tags_read must keep its old value until the
        // loop is over: with 100 done before, k = 3 is entry 103 of scanned_records.
        const std::size_t record = app_.scanned_records[app_.tags_read + k];
        // A record already in the index gets its tags added here, before they are moved away in
        // the next step. A record not yet indexed gets them from app_.tags when
        // prepare_careful_index runs.
        if (record < app_.careful_index.size()) app_.careful_index.add_tags(record, file_tags);
        app_.tags.set(record, std::move(file_tags));
    }
    // After a stop the count moves on just as far as the reading got: 100 before and 40 done gives
    // 140, and the next call starts at entry 140.
    app_.tags_read = stop ? app_.tags_read + done.load() : app_.scanned_records.size();
    if (app_.tags_read > app_.scanned_records.size()) app_.tags_read = app_.scanned_records.size();
    (void)cache.save();  // a cache that cannot be written costs only time
    set_status(old_status, old_colour);
    // A cancel alone still returns true, so the caller goes on with the tags it has; false is kept
    // for a closing window.
    return !closing;
}

std::size_t LibraryLoading::parse_lexicon(const std::string& db_path) {
    LibrarySink sink = library_sink();
    return djv::parse_lexicon(db_path, sink);
}

std::size_t LibraryLoading::parse_vdj(const std::string& xml_path) {
    LibrarySink sink = library_sink();
    return djv::parse_vdj(xml_path, sink);
}

void LibraryLoading::load_local_databases() {
    set_status(tr("Scanning Internal Databases..."), QString::fromLatin1(kStatusWorking));
    app_.process_pending_events();

    std::size_t loaded = 0;
    {
        BusyCursor busy;
        const DatabaseLocations places = database_locations(platform_.environment->home_dir().toStdString());
        for (const auto& path : places.lexicon)
            if (QFileInfo::exists(QString::fromStdString(path))) loaded += parse_lexicon(path);
        for (const auto& path : places.vdj)
            if (QFileInfo::exists(QString::fromStdString(path))) loaded += parse_vdj(path);
    }
    // Sent once for both kinds of database together, and not at all when nothing new came in.
    if (loaded > 0) emit records_added(loaded, app_.database.size());

    if (loaded > 0 || !app_.database.empty()) {
        set_status(tr("🟢 Loaded %1 Tracks (BPM/Key Ready)")
                       .arg(QString::fromStdString(group_thousands(app_.database.size()))),
                   QString::fromLatin1(kStatusSuccess));
    } else {
        set_status(tr("🔴 No Database Found"), QString::fromLatin1(kStatusFailure));
    }
    // These records are not put on scanned_records, so there are no tags to read for them and the
    // index can be updated directly. It is the last step, so its result is not needed.
    if (app_.careful_matching) prepare_careful_index();
}

void LibraryLoading::load_other_dj_libraries() {
    set_status(tr("Reading other DJ libraries..."), QString::fromLatin1(kStatusWorking));
    app_.process_pending_events();

    struct Read {
        OtherLibrary kind;
        QString path;
        std::size_t added;
    };
    std::vector<Read> read;
    // The busy cursor lasts for one read only, so the dialogs that follow show the normal pointer.
    // A library that adds 0 tracks is still recorded, and so counts as read in the summary.
    const auto read_one = [&](OtherLibrary kind, const std::string& path) {
        BusyCursor busy;
        LibrarySink sink = library_sink();
        read.push_back({kind, QString::fromStdString(path), read_other_library(kind, path, sink)});
    };
    const Environment& env = *platform_.environment;
    for (const OtherLibraryPlace& place :
         other_library_places(env.home_dir().toStdString(), env.documents_dir().toStdString(),
                              env.music_dir().toStdString(), qEnvironmentVariable("LOCALAPPDATA").toStdString()))
        read_one(place.kind, place.path);

    // Built from read at each call, so the text shown at the end also covers a file picked after
    // the first call.
    const auto summary = [&]() {
        QStringList lines;
        for (const Read& r : read) {
            lines << tr("• %1: %2 new tracks from\n   %3")
                         .arg(QString::fromLatin1(other_library_name(r.kind)),
                              QString::fromStdString(group_thousands(r.added)), QDir::toNativeSeparators(r.path));
        }
        QStringList missing;
        for (const OtherLibrary kind : kOtherLibraries) {
            const bool found = std::any_of(read.begin(), read.end(), [kind](const Read& r) { return r.kind == kind; });
            if (!found) missing << QString::fromLatin1(other_library_name(kind));
        }
        QString text = lines.isEmpty() ? tr("No DJ library was found in its usual place.")
                                       : tr("Read:\n%1").arg(lines.join(QLatin1Char('\n')));
        if (!missing.isEmpty()) text += tr("\n\nNot read: %1.").arg(missing.join(QStringLiteral(", ")));
        return text;
    };
    // False when the DJ closed the window meanwhile: nothing more is asked
    // or told then.
    const auto finish = [&]() {
        // Runs once on each way out, after the last read, so records_added carries one total:
        // 1,200 and 300 new tracks are reported as 1,500.
        std::size_t added = 0;
        for (const Read& r : read) added += r.added;
        if (added > 0) emit records_added(added, app_.database.size());
        if (added > 0 || !app_.database.empty()) {
            set_status(tr("🟢 Loaded %1 Tracks (BPM/Key Ready)")
                           .arg(QString::fromStdString(group_thousands(app_.database.size()))),
                       QString::fromLatin1(kStatusSuccess));
        } else {
            set_status(tr("🔴 No DJ Library Found"), QString::fromLatin1(kStatusFailure));
        }
        return !app_.careful_matching || prepare_careful_index();
    };

    // rekordbox keeps no file of its own to read: the DJ exports one.
    const QString question =
        summary() + tr("\n\nPick a library file to read as well? (rekordbox: File ▸ Export Collection in xml "
                       "format; Traktor: collection.nml; Mixxx: mixxxdb.sqlite; Music: File ▸ Library ▸ Export "
                       "Library.)");
    if (!platform_.dialogs->ask_yes_no(tr("Other DJ Libraries"), question)) {
        finish();
        return;
    }
    const QString file = platform_.dialogs->open_file(
        tr("Pick a DJ Library File"), tr("DJ libraries (*.xml *.nml *.sqlite *.db);;All files (*)"), env.home_dir());
    if (file.isEmpty()) {
        finish();
        return;
    }
    if (!QFileInfo(file).isFile()) {
        // The status still says that libraries are being read, so finish settles it before the
        // error is shown.
        if (!finish()) return;
        platform_.dialogs->show_error(tr("Error"), not_a_file_message(file));
        return;
    }
    const std::optional<OtherLibrary> kind = other_library_kind_of_file(file.toStdString());
    if (!kind) {
        if (!finish()) return;
        platform_.dialogs->show_error(
            tr("Error"), tr("%1\n\nThis is none of the libraries DJ Vantorel reads: a rekordbox collection XML, a "
                            "Traktor collection.nml, Mixxx's mixxxdb.sqlite or a Music library XML.")
                             .arg(QDir::toNativeSeparators(file)));
        return;
    }
    read_one(*kind, file.toStdString());
    if (!finish()) return;
    platform_.dialogs->show_info(tr("Other DJ Libraries"), summary());
}

bool LibraryLoading::prepare_careful_index() {
    // The sizes tell whether the index is behind: 800 indexed of 1,000 records needs an update,
    // equal sizes do not. New tags for records already indexed go in through add_tags instead.
    if (app_.careful_index.size() >= app_.database.size()) return true;
    const auto [old_status, old_colour] = status();
    set_status(tr("Preparing careful matching..."), QString::fromLatin1(kStatusWorking));
    bool closing = false;
    {
        BusyCursor busy(Qt::BusyCursor);
        app_.process_pending_events();
        closing = app_.run_while_painting([this]() { app_.careful_index.update(app_.database, &app_.tags); }, {});
    }
    set_status(old_status, old_colour);
    return !closing;
}

}  // namespace djv
