#pragma once
// The tracklist table's model: rows as the last redraw built them. The
// working tracklist stays the single source; a redraw replaces every row in
// one model reset.

#include "app/window_content.h"
#include "outputs/core/tracklist_view.h"

#include <QAbstractTableModel>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace djv {

struct TreeColumn {
    const char* id;
    const char* heading;
    int width;
    Qt::Alignment alignment;
};

// In the order of tree_column.
inline const TreeColumn kTreeColumns[kTreeColumnCount] = {
    //: Heading of the column that numbers the rows.
    {"#", QT_TRANSLATE_NOOP("djv::TracklistModel", "#"), 40, Qt::AlignCenter},
    {"Status", QT_TRANSLATE_NOOP("djv::TracklistModel", "Status"), 100, Qt::AlignCenter},
    {"Artist", QT_TRANSLATE_NOOP("djv::TracklistModel", "Matched Artist"), 180, Qt::AlignLeft | Qt::AlignVCenter},
    {"Title", QT_TRANSLATE_NOOP("djv::TracklistModel", "Matched Title"), 220, Qt::AlignLeft | Qt::AlignVCenter},
    {"BPM", QT_TRANSLATE_NOOP("djv::TracklistModel", "BPM"), 50, Qt::AlignCenter},
    //: The musical key of the song.
    {"Key", QT_TRANSLATE_NOOP("djv::TracklistModel", "Key"), 50, Qt::AlignCenter},
    {"Track Requested", QT_TRANSLATE_NOOP("djv::TracklistModel", "Track Requested"), 250,
     Qt::AlignLeft | Qt::AlignVCenter},
    {"Path", QT_TRANSLATE_NOOP("djv::TracklistModel", "Local File Path"), 300, Qt::AlignLeft | Qt::AlignVCenter},
};

class TracklistModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Replaces every row at once.
    void set_rows(std::vector<TracklistRow> rows);
    const TracklistRow& row_at(int row) const { return rows_[static_cast<std::size_t>(row)]; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<TracklistRow> rows_;
};

}  // namespace djv
