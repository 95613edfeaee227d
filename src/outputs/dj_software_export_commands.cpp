// The gig as a playlist for the DJ's other programs: a VirtualDJ list, a
// rekordbox collection, a Traktor NML or an M3U8.

#include "outputs/gig_outputs.h"

#include "app/command_feedback.h"
#include "app/dj_vantorel.h"
#include "base/file_write.h"
#include "library/database_common.h"
#include "outputs/core/audio_copy.h"
#include "outputs/core/dj_collections.h"
#include "outputs/core/dj_playlist.h"
#include "outputs/core/m3u8.h"
#include "outputs/core/rekordbox_xml.h"
#include "outputs/core/traktor_nml.h"
#include "outputs/core/vdjfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

namespace djv {

namespace {

struct PlaylistForm {
    const char* choice;  // the line the DJ picks
    const char* program;
    const char* suffix;
    const char* filter;
    const char* how_to_import;
};

// In the order offered. The texts are translated where they are shown.
const PlaylistForm kForms[] = {
    {QT_TRANSLATE_NOOP("djv::GigOutputs", "VirtualDJ list (.vdjfolder, in VirtualDJ's MyLists)"), "VirtualDJ",
     ".vdjfolder", QT_TRANSLATE_NOOP("djv::GigOutputs", "VirtualDJ lists (*.vdjfolder)"),
     QT_TRANSLATE_NOOP("djv::GigOutputs",
                       "VirtualDJ shows it under Lists in its browser (start VirtualDJ again if it is running).")},
    {QT_TRANSLATE_NOOP("djv::GigOutputs", "rekordbox (collection XML)"), "rekordbox", ".xml",
     QT_TRANSLATE_NOOP("djv::GigOutputs", "rekordbox XML (*.xml)"),
     QT_TRANSLATE_NOOP("djv::GigOutputs",
                       "In rekordbox, choose this file under Preferences ▸ Advanced ▸ Database ▸ rekordbox xml ▸ "
                       "Imported Library, then find the playlist in the tree under rekordbox xml ▸ Playlists.")},
    {QT_TRANSLATE_NOOP("djv::GigOutputs", "Traktor (.nml playlist)"), "Traktor", ".nml",
     QT_TRANSLATE_NOOP("djv::GigOutputs", "Traktor playlists (*.nml)"),
     QT_TRANSLATE_NOOP("djv::GigOutputs",
                       "In Traktor, right-click Playlists in the browser tree, choose Import Playlist and pick this "
                       "file.")},
    {QT_TRANSLATE_NOOP("djv::GigOutputs", "M3U8 (Serato, Engine DJ, Mixxx)"), "M3U8", ".m3u8",
     QT_TRANSLATE_NOOP("djv::GigOutputs", "M3U8 playlists (*.m3u8)"),
     QT_TRANSLATE_NOOP("djv::GigOutputs",
                       "Serato, Engine DJ and Mixxx import it: drag the file into the program's crates or "
                       "playlists, or use its Import Playlist command.")},
};

}  // namespace

void GigOutputs::export_dj_playlist() {
    std::vector<PlaylistTrack> tracks = playlist_tracks(app_.working_tracklist);
    if (tracks.empty()) {
        platform_.dialogs->show_warning(tr("Nothing to Export"),
                                        tr("No track in the list has a file yet. Match or link the requests first."));
        return;
    }
    QStringList choices;
    for (const PlaylistForm& form : kForms) choices << tr(form.choice);
    const std::optional<int> chosen =
        platform_.dialogs->choose_item(tr("Export Playlist for DJ Software"), tr("Which program is it for?"), choices);
    if (!chosen || *chosen < 0 || *chosen >= static_cast<int>(std::size(kForms))) return;
    const std::size_t form_index = static_cast<std::size_t>(*chosen);
    const PlaylistForm& form = kForms[form_index];

    const std::optional<QString> name =
        platform_.dialogs->ask_string(tr("Export Playlist for DJ Software"), tr("Name your playlist:"));
    if (!name || name->trimmed().isEmpty()) return;
    const QString playlist = name->trimmed();

    // VirtualDJ finds its lists only in the MyLists folder beside its
    // database (a Mac keeps it below Application Support, Windows below the
    // documents); the others import the file from wherever it is, so it goes
    // where the DJ will see it.
    const Environment& env = *platform_.environment;
    QString folder = env.desktop_dir();
    if (form_index == 0) {
        QStringList homes;
        for (const std::string& database : database_locations(env.home_dir().toStdString()).vdj)
            homes << QFileInfo(QString::fromStdString(database)).path() + QStringLiteral("/MyLists");
        homes << QString::fromStdString(vdj_mylists_folder(env.documents_dir().toStdString()));
        for (const QString& lists : homes) {
            if (!QFileInfo(lists).isDir()) continue;
            folder = lists;
            break;
        }
    }
    // The name made safe as the audio export makes a gig's folder name.
    std::string file_name = safe_gig_folder(playlist.toStdString());
    if (file_name.empty()) file_name = "Gig";
    const QString suggested = QDir(folder).filePath(QString::fromStdString(file_name) + QLatin1String(form.suffix));
    const QString path = platform_.dialogs->save_file(tr("Export Playlist for DJ Software"), tr(form.filter),
                                                      QLatin1String(form.suffix), suggested);
    if (path.isEmpty()) return;
    if (const std::optional<std::string> owner = dj_software_collection_owner(path.toStdString())) {
        platform_.dialogs->show_error(
            tr("Error"), tr("%1\n\nThis is where %2 keeps its own collection. DJ Vantorel writes a new file for a "
                            "program to import and never writes over the one it keeps: choose another name.")
                             .arg(QDir::toNativeSeparators(path), QString::fromStdString(*owner)));
        return;
    }

    std::string bytes;
    std::size_t left_out = 0;
    {
        // Each file is looked at for its size and length: hundreds of them on
        // a slow drive take a while, so beside the window.
        BusyCursor busy;
        if (app_.run_while_painting([&tracks]() { add_file_facts(tracks); }, {})) return;
        switch (form_index) {
        case 0: bytes = write_vdjfolder(tracks); break;
        case 1: bytes = write_rekordbox_xml(playlist.toStdString(), tracks); break;
        case 2: bytes = write_traktor_nml(playlist.toStdString(), tracks, running_path_style()); break;
        default:
            left_out = static_cast<std::size_t>(
                std::count_if(tracks.begin(), tracks.end(), [](const PlaylistTrack& t) { return !m3u8_can_hold(t); }));
            bytes = write_m3u8(playlist.toStdString(), tracks);
            break;
        }
    }
    // Written beside any old file and renamed over it: a failed write keeps
    // the old one, and no program finds half a playlist.
    if (auto error = write_file_replacing(path.toStdString(), bytes)) {
        platform_.dialogs->show_error(tr("Error"), QString::fromStdString(*error));
        return;
    }
    emit written(path);
    QString message = tr("Saved the playlist \"%1\" for %2 (%3 tracks):\n%4\n\n%5")
                          .arg(playlist, QString::fromLatin1(form.program))
                          .arg(tracks.size() - left_out)
                          .arg(QDir::toNativeSeparators(path), tr(form.how_to_import));
    if (left_out > 0) {
        message += tr("\n\nLeft out: %1 tracks whose file's path holds a line break, which a playlist cannot hold.")
                       .arg(left_out);
    }
    platform_.dialogs->show_info(tr("Success"), message);
}

}  // namespace djv
