// Filling the library: the music folder scan and the DJ software databases.

#include "app/command_feedback.h"
#include "app/dj_vantorel.h"
#include "library/db_readers.h"
#include "library/folder_scan.h"

#include <QApplication>
#include <QFileInfo>

namespace djv {

// Built afresh for each load, on the same database and seen_paths, so folder scans and database
// readers all add to one library.
LibrarySink DJVantorel::library_sink() { return LibrarySink{database, seen_paths, paint_tick()}; }

void DJVantorel::scan_music_folder() {
    const QString folder = platform_.dialogs->choose_folder(QStringLiteral("Select Your Main Music Folder"),
                                                             platform_.environment->home_dir());
    if (folder.isEmpty()) return;

    set_status(QStringLiteral("Deep Scanning Music Folder..."), QString::fromLatin1(kStatusWorking));
    // Events are processed here so that the new status can be painted before the scan takes over.
    process_pending_events();

    std::size_t count = 0;
    // Two counts are kept because they answer different questions: a folder of 500 files scanned
    // twice gives audio_files 500 both times, but count 0 the second time. Only audio_files at 0
    // means the folder held no audio.
    std::size_t audio_files = 0;
    {
        BusyCursor busy;
        LibrarySink sink = library_sink();
        count = scan_folder_into(folder.toStdString(), sink, &audio_files);
    }

    if (audio_files == 0) {
        set_status(QStringLiteral("🔴 No Audio Files Found"), QString::fromLatin1(kStatusFailure));
        return;
    }
    set_status(QStringLiteral("🟢 Loaded %1 Tracks in Memory").arg(QString::fromStdString(group_thousands(database.size()))),
               QString::fromLatin1(kStatusSuccess));
    // A folder scanned again adds nothing: its files are all loaded already,
    // as the status says, and there is no scan result to report.
    if (count > 0) {
        platform_.dialogs->show_info(
            QStringLiteral("Scan Complete"),
            QStringLiteral("Successfully indexed %1 audio files from your folder and subdirectories!").arg(count));
    }
}

std::size_t DJVantorel::parse_lexicon(const std::string& db_path) {
    LibrarySink sink = library_sink();
    // The djv:: prefix is needed: inside this method the plain name finds the member, not the
    // reader in the namespace.
    return djv::parse_lexicon(db_path, sink);
}

std::size_t DJVantorel::parse_vdj(const std::string& xml_path) {
    LibrarySink sink = library_sink();
    return djv::parse_vdj(xml_path, sink);
}

void DJVantorel::load_local_databases() {
    set_status(QStringLiteral("Scanning Internal Databases..."), QString::fromLatin1(kStatusWorking));
    process_pending_events();

    std::size_t loaded = 0;
    {
        // The block ends the busy cursor before the final status is set. Places that do not exist
        // are skipped, so loaded sums only the files found.
        BusyCursor busy;
        const DatabaseLocations places = database_locations(platform_.environment->home_dir().toStdString());
        for (const auto& path : places.lexicon)
            if (QFileInfo::exists(QString::fromStdString(path))) loaded += parse_lexicon(path);
        for (const auto& path : places.vdj)
            if (QFileInfo::exists(QString::fromStdString(path))) loaded += parse_vdj(path);
    }

    // A reload that adds nothing still ends green when the database already holds tracks; red
    // needs both loaded at 0 and an empty database.
    if (loaded > 0 || !database.empty()) {
        set_status(QStringLiteral("🟢 Loaded %1 Tracks (BPM/Key Ready)").arg(QString::fromStdString(group_thousands(database.size()))),
                   QString::fromLatin1(kStatusSuccess));
    } else {
        set_status(QStringLiteral("🔴 No Database Found"), QString::fromLatin1(kStatusFailure));
    }
}

}  // namespace djv
