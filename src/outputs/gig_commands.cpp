// Saving and loading the working tracklist as a gig archive.

#include "outputs/gig_outputs.h"

#include "app/dj_vantorel.h"
#include "base/file_read.h"
#include "base/file_write.h"
#include "outputs/core/gig_archive.h"

#include <QDir>

namespace djv {

namespace {
constexpr const char* kJsonFilter = QT_TRANSLATE_NOOP("djv::GigOutputs", "JSON (*.json)");
}

void GigOutputs::save_gig() {
    const QString path = platform_.dialogs->save_file(QString(), tr(kJsonFilter), QStringLiteral(".json"),
                                                      platform_.environment->home_dir());
    if (path.isEmpty()) return;
    // Replaced whole or not at all: a failed write keeps the old archive.
    if (auto error = write_file_replacing(path.toStdString(), write_gig_archive(app_.working_tracklist))) {
        // The DJ must not leave believing the gig is kept.
        platform_.dialogs->show_error(
            tr("Error"), tr("The gig archive could not be saved:\n%1").arg(QString::fromStdString(*error)));
        return;
    }
    emit written(path);
}

void GigOutputs::load_gig() {
    const QString path = platform_.dialogs->open_file(QString(), tr(kJsonFilter), platform_.environment->home_dir());
    if (path.isEmpty()) return;
    const auto refuse = [&](const QString& why) {
        platform_.dialogs->show_error(
            tr("Error"), tr("The gig archive could not be loaded:\n%1\n\n%2\n\nYour tracklist has not been changed.")
                             .arg(QDir::toNativeSeparators(path), why));
    };
    std::string bytes;
    bool wrong_kind = false;
    if (auto error = read_regular_file(path.toStdString(), bytes, &wrong_kind)) {
        return refuse(wrong_kind ? tr("This is not a regular file (it may be a named pipe or a device). "
                                      "Pick a file saved on a disk.")
                                 : QString::fromStdString(*error));
    }
    GigArchiveRead read = parse_gig_archive(bytes);
    // Anything that is not an array of entries leaves the tracklist alone.
    if (!read.entries) return refuse(QString::fromStdString(read.error));
    app_.working_tracklist = std::move(*read.entries);
    app_.redraw_treeview();
}

}  // namespace djv
