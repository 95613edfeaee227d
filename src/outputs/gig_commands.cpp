// Saving and loading the working tracklist as a gig archive.

#include "app/dj_vantorel.h"
#include "outputs/core/gig_archive.h"

#include <QFile>
#include <QSaveFile>

namespace djv {

namespace {
const QString kJsonFilter = QStringLiteral("JSON (*.json)");
}

void DJVantorel::save_gig() {
    const QString path = platform_.dialogs->save_file(QString(), kJsonFilter, QStringLiteral(".json"));
    if (path.isEmpty()) return;
    const std::string text = write_gig_archive(working_tracklist);
    // Replaced whole or not at all: a failed write keeps the old archive.
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly)) return;
    if (out.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
        out.cancelWriting();
        return;
    }
    out.commit();
}

void DJVantorel::load_gig() {
    const QString path = platform_.dialogs->open_file(QString(), kJsonFilter);
    if (path.isEmpty()) return;
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly)) return;
    const QByteArray bytes = in.readAll();
    auto entries = read_gig_archive(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    // Anything that is not an array of entries leaves the tracklist alone.
    if (!entries) return;
    working_tracklist = std::move(*entries);
    redraw_treeview();
}

}  // namespace djv
