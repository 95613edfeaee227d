/*
 * Serves the rows handed over by set_rows() to the table view as text, alignment and colours. The
 * view pulls everything through data() and headerData(), which combine the stored rows with the
 * fixed column table, while each row's tag picks its colours from the theme.
 */
#include "ui/tracklist_model.h"

#include "ui/theme.h"

#include <QBrush>
#include <QColor>

namespace djv {

// The swap must stay between the begin and end calls: they tell views to drop their old indexes,
// selection included.
void TracklistModel::set_rows(std::vector<TracklistRow> rows) {
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

int TracklistModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int TracklistModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kTreeColumnCount; }

QVariant TracklistModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= kTreeColumnCount) return {};
    const TracklistRow& row = rows_[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    // The tooltip repeats the cell's text, so a value cut off by a narrow column can still be
    // read.
    case Qt::ToolTipRole: return row.values[static_cast<std::size_t>(index.column())];
    case Qt::TextAlignmentRole: return QVariant::fromValue(kTreeColumns[index.column()].alignment);
    case Qt::BackgroundRole:
        return QBrush(QColor(QString::fromLatin1(tag_colours(row.tag.toLatin1().constData()).background)));
    case Qt::ForegroundRole:
        return QBrush(QColor(QString::fromLatin1(tag_colours(row.tag.toLatin1().constData()).foreground)));
    // Hands out the raw tag itself, without going through the colours.
    case Qt::UserRole: return row.tag;
    default: return {};
    }
}

QVariant TracklistModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= kTreeColumnCount) return {};
    // A narrow column shortens its heading; the tooltip has it whole.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) return tr(kTreeColumns[section].heading);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));  // headings are centred
    return {};
}

}  // namespace djv
